#include "jobs/distributions/bin_angles.hpp"

#include <cmath>

#include "jobs/common/exit_channel.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/kinematics.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

// A value that may not reach a table or a sum unless finite.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

} // namespace

bool BinAngleWalk::next(const LossBin& bin, BinAngle& angle)
{
    const auto& rec = model::rec;
    const ExitChanges& x = bin.exit;
    angle = {};
    double ph = 0.0, dph = 0.0; // the bin's angle, 0 for none
    if (exit_channel_open(x.de, x.da, x.dz)) { // E - loss > 0, every fragment number positive
        double w0 = rec.scatang.w0, rturn_exit = 0.0;
        int status = 0;
        scatangleavx_s(entrance_, x, ph_, dph_, rturn_exit, w0, rec.scatang.delw, status);
        ++calls_;
        if (status == scatangleavx_failed) {
            if (failed_ == FailedAngle::ends_the_job) return false;
            rt::write_free(model::unit_terminal, {"  Error for tloss = ", -x.de});
        }
        if (angle_usable(ph_, dph_)) {
            ph = ph_;
            dph = dph_;
        } else {
            ph_ = dph_ = 0.0;
        }
    } else {
        ph_ = dph_ = 0.0; // a closed channel leaves the next bin no angle to keep
    }
    if (ph == 0.0) return true; // no angle: angle and cross sections 0

    const auto& leg = rec.leg;
    const double theta = rec.constant.pi - ph;
    angle.theta = theta;
    angle.dsig = finite_or_zero(bin.density * leg.dsigcl *
                                physics::cm_conversion(leg.thetael, leg.dthetadrho, theta, dph, acc_));
    const double tau = physics::velocity_ratio(rec.ecm.ecm, x.de, rec.za.aa, rec.za.aaa, x.da);
    const physics::LabConversion lab = physics::lab_conversion(theta, tau, acc_);
    angle.theta_lab = lab.theta_lab;
    angle.dsig_lab = finite_or_zero(lab.jacobian * angle.dsig);
    return true;
}

} // namespace jobs
