// Job type 1: the quantities of a trajectory.  From the probabilities and
// moments of the trajectory: the elastic probability seen with the energy
// resolution and cut-off, the moments without elastic events, the classical
// elastic and reaction cross sections per solid angle, the mean scattering
// angle of the reaction products when the losses set in after the turning
// point (with its laboratory value and cross sections), the capture cross
// section per unit l, the yrast estimate, the elastic and reaction
// probabilities of the emerging trajectory and the change of the distance
// of closest approach.
#include <algorithm>
#include <cmath>
#include <limits>

#include "jobs/job12/leg1.hpp"
#include "jobs/job12/treslim.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/constants.hpp"
#include "physics/kinematics.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

using physics::phys::fwhm_per_sigma;
constexpr double near_one = 1e-5;          // |1 - pel| up to this: no reaction, the moments without elastic events are 0
constexpr double yrast_coefficient = 34.7; // yrast energy = this l^2/A^(5/3) [MeV]

// The elastic probability with the resolution and cut-off; false when the
// resolution integral failed.
bool elastic_probability(const Leg1Answers& a, Leg1Trajectory& t)
{
    const double acc = rec.vdr.accur;
    const auto& leg = rec.leg;
    if (a.tres < acc) {
        t.pelas = rec.ex.pel;
        return true;
    }
    rt::write(model::unit_terminal, "(a,f7.2,/,a,f6.2)",
              {" Calculates probability for kinetic energy loss >", a.telim, "     with energy resolution (FWHM) =",
               a.tres});
    const double sigma = a.tres / fwhm_per_sigma; // of the resolution [MeV]
    ++leg1_state().counts.resolutions;
    int status = treslim_ok;
    treslim_s(sigma, a.telim, acc, t.prelim, status);
    if (status == treslim_failed) return false;
    t.pelas = 1.0 - t.prelim;
    // A trajectory without elastic events (or a captured one) has the
    // logarithm floored: a large negative W, never -infinity.
    const double survival = std::max(t.pelas * leg.ppscat, std::numeric_limits<double>::min());
    t.wweff = 0.25 * (rec.leg1.homega_n + rec.leg1.homega_p) * std::log(survival) / std::sqrt(rec.constant.pi);
    return true;
}

// The drifts and the kinetic-energy loss per reacting event.
void per_reaction(Leg1Trajectory& t)
{
    const auto& leg = rec.leg;
    const double reacting = 1.0 - rec.ex.pel;
    if (std::fabs(reacting) <= near_one) {
        t.drifta0 = t.driftz0 = t.tavs0 = 0.0;
    } else {
        t.drifta0 = leg.drifta / reacting;
        t.driftz0 = leg.driftz / reacting;
        t.tavs0 = leg.tav / reacting;
    }
}

} // namespace

double yrast_energy(double l)
{
    return yrast_coefficient * l * l / std::pow(rec.za.aa + rec.za.aaa, 5.0 / 3.0);
}

bool leg1_quantities()
{
    Leg1State& v = leg1_state();
    Leg1Trajectory& t = v.traj;
    const auto& leg = rec.leg;
    if (!elastic_probability(v.answers, t)) return false;
    t.widea0 = std::sqrt(rec.wid.wid2a0);
    t.wideaa0 = std::sqrt(rec.wid.wid2aa0);
    per_reaction(t);
    t.preac = 1.0 - t.pelas;
    t.sigdrut = t.pelas * leg.dsigcl / leg.dsigruth;
    t.sigreac = leg.dsigcl * t.preac;
    leg1_delayed_loss_angle();
    const double k = leg.wavek;
    t.dsigcapt = 20.0 * rec.constant.pi * leg.al * leg.ppcapt / (k * k);
    t.yrast = yrast_energy(leg.al);
    // The emerging trajectory: what capture leaves of the elastic and the
    // reaction events.
    t.ppel = (1.0 - leg.ppcapt) * t.pelas;
    t.ppra = (1.0 - leg.ppcapt) * t.preac;
    // The change of the distance of closest approach as the delayed-loss
    // orbit sees it: the exit channel's turning point against r.
    t.changer = t.rtex - leg.r;
    return true;
}

} // namespace jobs
