// Inversion of the deflection function: the classical trajectories that
// reach a given scattering angle.
#include <algorithm>
#include <cmath>

#include "model/records.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/deflection_detail.hpp"
#include "physics/interpolate.hpp"
#include "physics/rainbow.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

// Target of the current inversion; read by tofrho.
struct Rhofthetaloc {
    double theta {0.0}; // target scattering angle [rad]
    double k {0.0};     // wave number [1/fm]
};
Rhofthetaloc rhofthetaloc;

constexpr int inversion_steps = 20; // zero steps per branch

using rt::say;

void zero_give_up(int nmax)
{
    rt::write(rt::unit_stdout, "(a,i5,a)", {" Error in zero_s: zero not found after ", nmax});
    say(" Check whether func(xneg)<0 and func(xpos)>0");
}

// One branch: the impact parameter with theta(rho) = target between xneg
// (theta below the target) and xpos (above), then its l and turning point.
bool solve_branch(double xneg, double xpos, double& l, double& rturn)
{
    const double eps = model::rec.vdr.accur;
    double rho = 0.5 * (xneg + xpos);
    int n = 0;
    int st = zero_evaluate;
    while (st == zero_evaluate) {
        double f = 0.0;
        double df = 0.0;
        int s = constants_current;
        tofrho(rho, f, df, s);
        if (s != 0) return false;
        zero(f, df, xneg, xpos, rho, n, inversion_steps, eps, st);
    }
    if (st != zero_converged) return false;
    l = rho * rhofthetaloc.k;
    const Turning tp = turning_points(l);
    rturn = tp.rout;
    return tp.status != turnp_error;
}

} // namespace

void zero(double f, double df, double& xneg, double& xpos, double& x, int& n, int nmax, double eps, int& status)
{
    detail::zero_step(f, df, xneg, xpos, x, n, nmax, eps, status, zero_give_up);
}

void tofrho(double rho, double& f, double& df, int& status)
{
    double aux = 0.0;
    double theta = 0.0;
    double dphi = 0.0;
    int s = constants_current;
    scatangle_s(rho * rhofthetaloc.k, aux, theta, dphi, s);
    if (s == scatangle_error) {
        say(" Error in tofrho");
        status = 1;
        return;
    }
    f = theta - rhofthetaloc.theta;
    df = -dphi;
    status = 0;
}

void rhoftheta_s(double theta, double& rC, double& rM, double& rI, double& lC, double& lM, double& lI,
                 int& status)
{
    refresh_constants(status);
    rC = rM = rI = lC = lM = lI = 0.0;
    const double acc = model::rec.vdr.accur;
    const Coulomb orbit = coulomb_orbit(0.0);
    const double k = orbit.k;
    rhofthetaloc = {theta, k};
    const double rho_c = orbit.a / std::tan(0.5 * theta); // Rutherford impact parameter
    if (!(acc > 0.0)) {
        say("accur.lt.0 in roftheta_s");
        status = rhotheta_error;
        return;
    }

    double thC = 0.0;
    double thN = 0.0;
    double lrC = 0.0;
    double lrN = 0.0;
    int rs = constants_current;
    rainbow_s(thC, thN, lrC, lrN, rs);
    if (rs == rainbow_error) {
        status = rhotheta_error;
        return;
    }

    // Brackets in rho: theta falls below the target just outside the
    // Rutherford point and on the far side of each rainbow from its branch;
    // it lies above the target near rho = 0 and at the Coulomb rainbow.
    const double rho_out = rho_c * (1.0 + acc);
    const double rho_in = acc * rho_c;
    const double rhoC = lrC / k;
    const double rhoN = lrN / k;
    bool coulomb = false;
    bool middle = false;
    bool inner = false;
    double middle_neg = 0.0;
    switch (rs) {
    case rainbow_none:
        coulomb = true;
        status = rhotheta_coulomb;
        break;
    case rainbow_one:
    case rainbow_coulomb: {
        if (theta > thC) {
            status = rhotheta_beyond;
            return;
        }
        // The middle branch starts at the grazing orbit.
        const Grazing g = grazing();
        if (g.status == lgraz_error) {
            status = rhotheta_error;
            return;
        }
        middle_neg = g.l_gr / k * (1.0 + acc);
        coulomb = middle = true;
        status = rhotheta_two;
        break;
    }
    default: // nuclear and Coulomb rainbow
        if (theta > thC) {
            inner = true;
            status = rhotheta_above_coul;
        } else if (theta > thN) {
            inner = middle = coulomb = true;
            middle_neg = rhoN * (1.0 + acc);
            status = rhotheta_three;
        } else {
            coulomb = true;
            status = rhotheta_below_nuc;
        }
        break;
    }

    const bool found = (!coulomb || solve_branch(std::max(rho_out, rhoC * (1.0 + acc)),
                                                 rs == rainbow_none ? rho_in : rhoC * (1.0 + acc), lC, rC))
                       && (!middle || solve_branch(middle_neg, rhoC * (1.0 - acc), lM, rM))
                       && (!inner || solve_branch(rhoN * (1.0 - acc), rho_in, lI, rI));
    if (!found) {
        say("Error in tofrho_s");
        status = rhotheta_error;
    }
}

} // namespace physics
