#include "physics/angularmom.hpp"

#include <cmath>

#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/roots.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace physics {

namespace {

using rt::say;

// Angular momentum carried by the kinetic energy t at distance r.
double l_of_kinetic(double r, double t) { return r * std::sqrt(2.0 * t / centrifugal_coefficient()); }

// Potential energy U_N(R) + Z_a Z_A e^2/R at the sum of radii; false (after
// the routine's error line) when the potential refuses R.
bool potential_at_rsum(double& u)
{
    const double rsum = model::rec.parm.rsum;
    int s = constants_current;
    u = unuc(rsum, s) + coulomb_strength() / rsum;
    if (s != potential_ok) {
        say(" Error in lgraz_s");
        return false;
    }
    return true;
}

// Regimes without grazing orbit (no barrier, above the critical energy): the
// l of the full kinetic energy at R.  False (after the error line) when that
// energy is negative or the potential refuses R.
bool l_at_rsum(double& l, double& u)
{
    if (!potential_at_rsum(u)) return false;
    const double t = model::rec.ecm.ecm - u;
    if (t < 0.0) {
        say(" Error in lgraz_s");
        return false;
    }
    l = l_of_kinetic(model::rec.parm.rsum, t);
    return true;
}

// The end of `lgraz_s` in a regime without grazing orbit: r_gr = `r`, l_gr
// the l of the full kinetic energy at R and u the potential energy there
// [MeV]; returns `regime`, or `lgraz_error` (l_gr and u kept) when R fails.
int without_grazing_orbit(double r, int regime, double& l_gr, double& r_gr, double& u)
{
    double l = 0.0;
    double u_rsum = 0.0;
    r_gr = r;
    if (!l_at_rsum(l, u_rsum)) return lgraz_error;
    l_gr = l;
    u = u_rsum;
    return regime;
}

} // namespace

double ful(double r)
{
    int s1 = constants_current;
    int s2 = constants_current;
    const double f = unuc(r, s1) + 0.5 * r * dunuc(r, s2) + coulomb_strength() / (2.0 * r) - model::rec.ecm.ecm;
    if (s1 != potential_ok || s2 != potential_ok) {
        say("error in ful");
        rt::stop(rt::exit_failed);
    }
    return f;
}

void lgraz_s(double& ecrit, double& lcrit, double& ebar, double& l_gr, double& r_gr, int& status)
{
    refresh_constants(status);
    const double e = model::rec.ecm.ecm;
    const double rsum = model::rec.parm.rsum;

    // s-wave barrier.
    double rbar = 0.0;
    int sb = constants_current;
    ebar_s(ebar, rbar, sb);
    if (sb == ebar_error) {
        status = lgraz_error;
        return;
    }
    if (e < ebar) {
        r_gr = rbar;
        status = lgraz_below_barrier;
        return;
    }
    if (sb == ebar_no_barrier) {
        // No s-wave barrier: every partial wave reaches R.
        status = without_grazing_orbit(rsum, lgraz_no_barrier, l_gr, r_gr, ecrit);
        return;
    }

    // Critical point.  Without a real critical angular momentum no partial
    // wave l > 0 has a barrier top inside the s-wave barrier radius (there
    // dU_N/dr < Z_a Z_A e^2/r^2): the s-wave barrier is the only barrier, so
    // the critical energy is the s-wave barrier itself (critical l = 0) and
    // every energy above it is above the critical energy.  (Taking no upper
    // limit instead would send every such energy into a grazing search on
    // [R, rbar] that has no solution and end the job.)
    double rcrit = rsum;
    int sc = constants_current;
    ecrit_s(ecrit, lcrit, rcrit, sc);
    if (sc == ecrit_error || sc == ecrit_not_found) {
        status = lgraz_error;
        return;
    }
    if (sc == ecrit_no_critical) {
        ecrit = ebar;
        lcrit = 0.0;
    }
    if (e > ecrit) {
        double u_rsum = 0.0;
        status = without_grazing_orbit(rcrit, lgraz_above_critical, l_gr, r_gr, u_rsum);
        return;
    }

    const double acc = model::rec.vdr.accur;
    if (acc == 0.0) {
        say(" specify accuracy in akyuz");
        status = lgraz_error;
        return;
    }

    // Grazing radius: barrier top of height E between rcrit and rbar.
    double rg = 0.0;
    int ifail = nag::soft_silent;
    nag::c05adf(rcrit, rbar, acc / 100.0, lgraz_eta, ful, rg, ifail);
    if (ifail != 0) {
        say(" lgrazing could not be found");
        rt::write_free(rt::unit_stdout, {" ifail in C05ADF =", ifail});
        status = lgraz_error;
        return;
    }
    r_gr = rg;

    int s = constants_current;
    const double slope = dunuc(rg, s);
    if (s != potential_ok) {
        status = lgraz_error;
        return;
    }
    const double zze2 = coulomb_strength();
    const double l2 = (slope - zze2 / (rg * rg)) * rg * rg * rg / centrifugal_coefficient();
    if (l2 < 0.0) {
        rt::write_free(rt::unit_stdout, {" lgraz^2 = ", l2, " lgraz put = 0"});
        l_gr = 0.0;
    } else {
        l_gr = std::sqrt(l2);
    }
    status = lgraz_normal;
}

double alofr(double r, int& status)
{
    const bool quiet = status == alofr_outside_barrier; // caller expects r below the barrier
    refresh_constants(status);

    double ecrit = 0.0;
    double lcrit = 0.0;
    double ebar = 0.0;
    double l_gr = 0.0;
    double r_gr = 0.0;
    int regime = constants_current;
    lgraz_s(ecrit, lcrit, ebar, l_gr, r_gr, regime);
    if (regime == lgraz_error) {
        status = alofr_error;
        return 0.0;
    }
    if (regime == lgraz_normal && r_gr >= r) {
        status = alofr_inside;
        return 0.0;
    }

    int s = constants_current;
    const double t = model::rec.ecm.ecm - unuc(r, s) - coulomb_strength() / r;
    if (s != potential_ok) {
        status = alofr_error;
        return 0.0;
    }
    if (t < 0.0) {
        if (!quiet) say(" rturn below barrier in alofr");
        status = alofr_outside_barrier;
        return 0.0;
    }
    status = regime == lgraz_above_critical && r_gr > r ? alofr_inside : alofr_normal;
    return l_of_kinetic(r, t);
}

} // namespace physics
