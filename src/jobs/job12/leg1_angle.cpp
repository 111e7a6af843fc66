// Job type 1: the mean scattering angle of the reaction products of a
// trajectory.  The reaction is taken to change the relative motion only
// after the turning point: along the outgoing branch the energy falls by
// the mean kinetic-energy loss of the reacting events, l by their mean
// angular-momentum loss, and the fragments take up the mean mass and charge
// drifts.  The angle of that orbit and its derivative by the impact
// parameter give the c.m. cross section of the reaction products; the
// laboratory angle and cross section follow with the velocity ratio of the
// exit channel.
#include "jobs/common/exit_channel.hpp"
#include "jobs/common/scatangleavx.hpp"
#include "jobs/job12/leg1.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/kinematics.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {
using model::rec;
} // namespace

void leg1_delayed_loss_angle()
{
    Leg1Trajectory& t = leg1_state().traj;
    const auto& leg = rec.leg;
    t.dell = -rec.mav.avm0;
    t.delecm = -t.tavs0;
    // The record's w0 is moved by the orbit integration: it gets a copy.
    double w0 = rec.scatang.w0;
    const double delw = rec.scatang.delw;
    double ph = 0.0, dph = 0.0, rtex = 0.0;
    bool found = false;
    if (exit_channel_open(t.delecm, t.drifta0, t.driftz0)) {
        ++leg1_state().counts.orbits;
        int status = scatangleavx_ok;
        scatangleavx_s(leg.al, ph, dph, rtex, t.delecm, t.dell, t.drifta0, t.driftz0, w0, delw, status);
        found = status == scatangleavx_ok && angle_usable(ph, dph);
    }
    if (!found) {
        // The angle quantities of the previous trajectory stay.
        rt::write_free(model::unit_terminal, {" Could not find scattering angle for l = ", leg.al});
        return;
    }
    leg1_reaction_angle(ph, dph, rtex);
}

void leg1_reaction_angle(double ph, double dph, double rtex)
{
    Leg1Trajectory& t = leg1_state().traj;
    const auto& leg = rec.leg;
    const double acc = rec.vdr.accur;
    const double pi = rec.constant.pi;
    t.ph = ph, t.dph = dph, t.rtex = rtex;
    t.thetav = pi - ph;
    t.dsigreac = t.sigreac * physics::cm_conversion(leg.thetael, leg.dthetadrho, t.thetav, dph, acc);
    t.thetavdg = 180.0 * t.thetav / pi;
    const auto& za = rec.za;
    t.taua = physics::velocity_ratio(rec.ecm.ecm, t.delecm, za.aa, za.aaa, t.drifta0);
    const physics::LabConversion lab = physics::lab_conversion(t.thetav, t.taua, acc);
    t.thetrlab = lab.theta_lab;
    t.thetrlabdg = 180.0 * t.thetrlab / pi;
    t.dsigreaclab = lab.jacobian * t.dsigreac;
}

} // namespace jobs
