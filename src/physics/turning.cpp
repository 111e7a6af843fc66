#include "physics/turning.hpp"

#include <cmath>

#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/roots.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace physics {

namespace {

// Fixed brackets of the searches [fm].
constexpr double r_innermost = 0.001;     // lower end of the inner searches
constexpr double first_inflection_span = 1.0;
constexpr double second_inflection_span = 50.0;
constexpr double inflection_separation = 5.0; // second inflection at least 5 EPS past the first
constexpr double barrier_scan_step = 0.1;
constexpr double barrier_scan_span = 5.0;
constexpr double barrier_search_span = 20.0;
constexpr double critical_search_span = 10.0;

// Absolute tolerance of every root search: a hundredth of the accuracy.
double root_eps() { return model::rec.vdr.accur / 100.0; }

// Zero of f in [a, b] by c05adf with ETA = 0 in the given failure mode; writes
// x and returns true on success, leaves x alone otherwise.
template <class F>
bool find_root(double a, double b, F&& f, double& x, int mode = nag::soft_silent)
{
    double root = 0.0;
    int ifail = mode;
    nag::c05adf(a, b, root_eps(), 0.0, f, root, ifail);
    if (ifail != 0) return false;
    x = root;
    return true;
}

using rt::say;

// Stops the program after the one-line message of a root function whose
// potential refused r.
[[noreturn]] void stop_after(const char* text)
{
    say(text);
    rt::stop(rt::exit_failed);
}

void accuracy_missing(int& status)
{
    say(" specify accuracy in akyuz");
    status = turnp_error; // the error status of every routine here
}

} // namespace

double fuk(double l, double r)
{
    int s = constants_current;
    const double f = model::rec.ecm.ecm - ueff(l, r, s);
    if (s != potential_ok) stop_after("Error in fuk");
    return f;
}

double eforce(double l, double r)
{
    int s = constants_current;
    const double f = dueff(l, r, s);
    if (s != potential_ok) stop_after("Error in eforce");
    return f;
}

double e2force(double l, double r)
{
    int s = constants_current;
    const double f = d2ueff(l, r, s);
    if (s != potential_ok) stop_after("Error in e2force");
    return f;
}

double forcel(double l, double r)
{
    int s = constants_current;
    return dueff(l, r, s);
}

double force(double r)
{
    int s = constants_current;
    return dueff(0.0, r, s);
}

double fun(double r)
{
    int s1 = constants_current;
    int s2 = constants_current;
    const double f = d2unuc(r, s2) + 3.0 / r * dunuc(r, s1) - 2.0 * coulomb_strength() / (r * r * r);
    if (s1 != potential_ok || s2 != potential_ok) stop_after("Error in fun");
    return f;
}

void turnp_s(double l, double& rin, double& rinside, double& rout, double& ebar, double& emin, int& status)
{
    refresh_constants(status);
    rin = 0.0;
    rinside = 0.0;
    if (l < 0.0) {
        say(" l was lt. 0 in turnp_s. Have put l = 0");
        l = 0.0;
    }
    // Root functions of this call's searches, with l captured (a search
    // nested inside another search's root function leaves the outer one intact).
    const auto fuk_l = [l](double r) { return fuk(l, r); };
    const auto eforce_l = [l](double r) { return eforce(l, r); };
    const auto e2force_l = [l](double r) { return e2force(l, r); };

    const double e = model::rec.ecm.ecm;
    if (e <= 0.0) {
        say(" Error: ecm was le. 0 in turnp_s");
        status = turnp_error;
        return;
    }

    // Far below the barrier the orbit is a Rutherford orbit: distance of
    // closest approach a (1 + sqrt(1 + (l/eta)^2)), a = Z_a Z_A e^2/(2E) half
    // the head-on distance, eta = Z_a Z_A e^2/(hbar v) the Sommerfeld
    // parameter.  With a/eta = hbar v/(2E) this is a + sqrt(a^2 + c l^2/(2E)),
    // the form used here: it stays finite without charge (Z_a Z_A = 0, where
    // eta = 0), giving the centrifugal turning point l sqrt(c/(2E)).
    const double rsum = model::rec.parm.rsum;
    const double a = coulomb_strength() / (2.0 * e);
    const double r_coulomb =
        a + std::sqrt(a * a + centrifugal_coefficient() * l * l / (2.0 * e));
    if (r_coulomb > rsum + nuclear_reach) {
        rout = r_coulomb;
        status = turnp_no_nuclear;
        return;
    }
    if (model::rec.vdr.accur == 0.0) {
        accuracy_missing(status);
        return;
    }

    // Shapes without a usable pocket or with E above the barrier: the outer
    // turning point is the one root of E = U_eff in the whole range.
    auto outer_over_whole_range = [&](int shape_status) {
        if (find_root(r_innermost, turning_search_end, fuk_l, rout)) {
            status = shape_status;
        } else {
            say("turning point outside 50 fm");
            status = turnp_error;
        }
    };

    // Inflection points around the barrier, then barrier top and pocket.
    double r1 = 0.0;
    if (!find_root(rsum, rsum + first_inflection_span, e2force_l, r1)) {
        outer_over_whole_range(turnp_few_inflections);
        return;
    }
    double r2 = 0.0;
    if (!find_root(r1 + inflection_separation * root_eps(), rsum + second_inflection_span, e2force_l, r2)) {
        say("error in turnp_s, only one inflection point");
        outer_over_whole_range(turnp_few_inflections);
        return;
    }
    double rg = 0.0;
    if (!find_root(r1, r2, eforce_l, rg)) {
        outer_over_whole_range(turnp_no_barrier_top);
        return;
    }
    int s = constants_current;
    const double top = ueff(l, rg, s);
    if (s != potential_ok) {
        status = turnp_error;
        return;
    }
    ebar = top;

    double rmin = 0.0;
    if (!find_root(r_innermost, r1, eforce_l, rmin)) {
        say("Error: found no minimum");
        status = turnp_error;
        return;
    }
    s = constants_current;
    const double bottom = ueff(l, rmin, s);
    if (s != potential_ok) {
        status = turnp_error;
        return;
    }
    emin = bottom;

    if (e > ebar) {
        outer_over_whole_range(turnp_above_barrier);
        return;
    }

    // Inside the pocket (only when E lies above its bottom).
    if (e > emin) {
        if (!find_root(r_innermost, rmin, fuk_l, rin) || !find_root(rmin, rg, fuk_l, rinside)) {
            say("Error: could not find inner or inside turning point");
            status = turnp_error;
            return;
        }
    }
    if (find_root(rg, turning_search_end, fuk_l, rout)) {
        status = turnp_normal;
    } else {
        say("turning point outside 50 fm");
        status = turnp_error;
    }
}

void ebar_s(double& ebar, double& rbar, int& status)
{
    refresh_constants(status);
    const double rsum = model::rec.parm.rsum;

    // No barrier top found: report the potential at R.
    auto no_barrier = [&] {
        int s = constants_current;
        rbar = rsum;
        ebar = ueff(0.0, rsum, s);
        status = s == potential_ok ? ebar_no_barrier : ebar_error;
    };

    // Step outwards from R until U_eff(0, r) rises.
    double r = rsum;
    while (force(r) <= 0.0) {
        r += barrier_scan_step;
        if (r > rsum + barrier_scan_span) {
            no_barrier();
            return;
        }
    }
    if (model::rec.vdr.accur == 0.0) {
        accuracy_missing(status);
        return;
    }
    double top = 0.0;
    if (!find_root(r, rsum + barrier_search_span, force, top)) {
        // Rising slope but no top within R + 20: treated as no barrier.
        no_barrier();
        return;
    }
    int s = constants_current;
    rbar = top;
    ebar = ueff(0.0, top, s);
    status = s == potential_ok ? ebar_found : ebar_error;
}

void elbar_s(double l, double& ebar, double& rbar, int& status)
{
    refresh_constants(status);
    const auto forcel_l = [l](double r) { return forcel(l, r); };
    if (model::rec.vdr.accur <= 0.0) {
        accuracy_missing(status);
        return;
    }
    const double rsum = model::rec.parm.rsum;
    double top = rsum;
    const bool found = find_root(rsum, rsum + barrier_search_span, forcel_l, top);
    int s = constants_current;
    rbar = top;
    ebar = ueff(l, top, s);
    if (s != potential_ok) {
        status = elbar_error;
    } else {
        status = found ? elbar_found : elbar_search_failed;
    }
}

void ecrit_s(double& ecrit, double& lcrit, double& rcrit, int& status)
{
    refresh_constants(status);
    if (model::rec.vdr.accur == 0.0) {
        accuracy_missing(status);
        return;
    }
    const double rsum = model::rec.parm.rsum;
    double rc = rsum;
    if (!find_root(rsum, rsum + critical_search_span, fun, rc)) {
        rt::write_free(rt::unit_stdout, {" No critical radius between", rsum, " and", rsum + critical_search_span,
                                         " fm: the critical energy cannot be found"});
        status = ecrit_not_found;
        return;
    }
    rcrit = rc;

    // l^2 whose barrier top lies at rc: dU_eff/dr = 0 there.
    const auto& za = model::rec.za;
    const double mu = za.aa * za.aaa / ((za.aa + za.aaa) * model::rec.constant.hb2amu);
    const double zze2 = coulomb_strength();
    int s = constants_current;
    const double slope = dunuc(rc, s);
    if (s != potential_ok) {
        say(" error1 in ecrit");
        status = ecrit_error;
        return;
    }
    const double l2 = (slope - zze2 / (rc * rc)) * mu * rc * rc * rc;
    if (l2 < 0.0) {
        rcrit = rsum;
        status = ecrit_no_critical;
        return;
    }
    lcrit = std::sqrt(l2);
    s = constants_current;
    ecrit = unuc(rc, s) + zze2 / rc + l2 / (2.0 * mu * rc * rc);
    if (s != potential_ok) {
        say(" error2 in ecrit");
        status = ecrit_error;
        return;
    }
    status = ecrit_found;
}

} // namespace physics
