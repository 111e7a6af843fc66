// Collective modes of projectile and target: giant-resonance systematics,
// the questions that change them, and the low-lying states of the
// collective-state table.
#include "reaction/collective.hpp"

#include <cmath>

#include "dialogue/questions.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/be23.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"

namespace reaction {
namespace {

using model::unit_main;
using model::unit_terminal;
constexpr int lambda_first = 2; // quadrupole
constexpr int lambda_last = 3;  // octupole

// Energy-weighted sum rule and irrotational mass: nuclear radius 1.2 A^(1/3)
// fm and the factor 1.44 MeV fm (e^2 as rounded in these systematics).
constexpr double sum_rule_radius = 1.2;  // [fm]
constexpr double irrotational_e2 = 1.44; // [MeV fm]
constexpr double fm2_per_barn = 100.0;   // b -> fm^2

// Factors of the giant-resonance systematics for lambda 2 and 3, at their
// defaults until the user changes them.
struct GiantFactors {
    double ef[2] {giant_energy_factor_2, giant_energy_factor_3}; // energy factors [MeV]
    double sf[2] {giant_sum_fraction_2, giant_sum_fraction_3};   // fractions of the sum rule
    double fwhm[2] {giant_fwhm_2, giant_fwhm_3};                 // full widths at half maximum [MeV]
    double energy(int lambda) const { return ef[lambda - lambda_first]; }
    double fraction(int lambda) const { return sf[lambda - lambda_first]; }
};

// x^n for a small non-negative or negative integer n, by multiplication.
double ipow(double x, int n)
{
    double r = 1.0;
    for (int k = 0; k < std::abs(n); ++k) r *= x;
    return n < 0 ? 1.0 / r : r;
}

// The three giant-resonance questions: energy factors, sum-rule fractions and
// widths, two numbers each.  An unreadable answer asks the same question
// again; the sixth consecutive one gives up (false).  Good answers are
// recorded in interactive mode as free-format records without comment.
bool ask_giant_factors(GiantFactors& f)
{
    constexpr const char* unreadable = " you must provide two numbers";
    const auto positive = [](double x) { return x > 0.0; };
    const auto not_negative = [](double x) { return x >= 0.0; };
    // An energy factor of 0 or less would give a resonance at no or negative
    // energy (an undefined zero-point amplitude); negative fractions or
    // widths have no meaning.  Such answers are refused after their record,
    // so that a replay refuses them alike.
    if (!dialogue::free_pair("(6(/a))",
                             {" The parameters for the giant resonances are calculated from:",
                              "   Isoscalar quadrupole: energy = 57/A**(1/3),",
                              "     width(FWHM) = 2.5 MeV, strength = 80% of sumrule,",
                              "   Isoscalar octupole: energy = 94/A**(1/3)",
                              "     width(FWHM) = 6.0 MeV, strength = 40% of sumrule,",
                              " You may change this by entering new factors for the energy",
                              "   i.e. Enter: 57, 94 if no change"},
                             f.ef[0], f.ef[1], unreadable, positive))
        return false;
    if (!dialogue::free_pair("(/a/a)", {"  and new fractions of the sum rule", "    i.e. Enter: .8, .4 if no change"},
                             f.sf[0], f.sf[1], unreadable, not_negative))
        return false;
    // An answer ended early by a slash keeps the default of the value not
    // given, as for the factors and fractions.
    if (!dialogue::free_pair("(/a/a)", {"  and new widths", "    i.e. Enter: 2.5, 6.0 if no change"}, f.fwhm[0],
                             f.fwhm[1], unreadable, not_negative))
        return false;
    model::rec.giantwid.gwsig(2) = f.fwhm[0] / fwhm_per_sigma;
    model::rec.giantwid.gwsig(3) = f.fwhm[1] / fwhm_per_sigma;
    return true;
}

// Giant resonance of multipolarity lambda of nucleus i from the systematics:
// energy ef/A^(1/3), strength the fraction sf of the isoscalar
// energy-weighted sum rule, mass parameter the irrotational one divided by sf.
void giant_mode(int i, int lambda, double z, double s, const GiantFactors& f)
{
    auto& r = model::rec;
    const double pi = r.constant.pi;
    const double hb2amu = r.constant.hb2amu;
    const double ef = f.energy(lambda);
    const double sf = f.fraction(lambda);

    const double e = ef / s;
    const double sum_rule = lambda * (6 * lambda + 3) / 8.0 / pi * hb2amu * ipow(s, 2 * lambda - 5)
                            * ipow(sum_rule_radius, 2 * lambda - 2) * z * z;
    const double d_irr = 0.75 / pi / lambda * ipow(s, 5) * irrotational_e2 / hb2amu;

    double& d = r.cd.d23(i, lambda, kind_giant);
    double& c = r.cd.c23(i, lambda, kind_giant);
    d = d_irr / sf;
    c = d * e * e;
    r.zp23.zerop(i, lambda, kind_giant) = std::sqrt(0.5 * e / c);
    r.be23.b23(i, lambda, kind_giant) = sum_rule * sf / e / ipow(fm2_per_barn, lambda);
    r.ebe23.e23(i, lambda, kind_giant) = e;

    model::write_main_and_terminal("(a,f7.3,a,i1,a,e12.3,a,i1,a,f5.2,a)",
               {" Energy =", e, " MeV   BE", lambda, " =", r.be23.b23(i, lambda, kind_giant), " e^2 b^", lambda,
                " width = ", fwhm_per_sigma * r.giantwid.gwsig(lambda), " (giant)"});
}

enum class LowLying { present, absent, failed };

// Lowest state of multipolarity lambda of nucleus i from the collective-state
// table.
LowLying lowlying_mode(int i, int lambda, int iz, int ia, int inelas)
{
    auto& r = model::rec;
    int status = inelas >= inel_low + inel_replay_offset ? physics::be23_never_ask : 0;
    physics::be23c_s(iz, ia, lambda, r.ebe23.e23(i, lambda, kind_lowlying), r.be23.b23(i, lambda, kind_lowlying),
                     r.cd.c23(i, lambda, kind_lowlying), r.cd.d23(i, lambda, kind_lowlying),
                     r.zp23.zerop(i, lambda, kind_lowlying), status);
    switch (status) {
    case physics::be23_defaults: return LowLying::absent;
    case physics::be23_failed: return LowLying::failed;
    case physics::be23_interpolated: rt::write_free_to({unit_terminal, unit_main}, {" Interpolated data:"}); break;
    default: break;
    }
    model::write_main_and_terminal("(a,f7.3,a,i1,a,e12.3,a,i1)",
               {" Energy =", r.ebe23.e23(i, lambda, kind_lowlying), " MeV   BE", lambda, " =",
                r.be23.b23(i, lambda, kind_lowlying), " e^2 b^", lambda});
    return LowLying::present;
}

// The parameters of every present mode of the kinds in use (main output file).
void print_parameters(int inelas)
{
    const auto& r = model::rec;
    rt::write_free(unit_main, {" Parameters for the collective states included:"});
    for (int i = 1; i <= model::n_nuclei; ++i) {
        for (int lambda = lambda_first; lambda <= lambda_last; ++lambda) {
            for (int kind = kind_lowlying; kind <= kind_giant; ++kind) {
                const bool in_use = kind == kind_lowlying ? uses_lowlying(inelas) : uses_giant(inelas);
                if (!in_use || !(r.zp23.zerop(i, lambda, kind) > zerop_present)) continue;
                rt::write(unit_main, "(a,i1,a,f5.2,a,e10.3,a,e10.3,a,f5.4)",
                          {" ", lambda, lambda == 2 ? "+: E = " : "-: E = ", r.ebe23.e23(i, lambda, kind), " C = ",
                           r.cd.c23(i, lambda, kind), " D = ", r.cd.d23(i, lambda, kind), " zerop = ",
                           r.zp23.zerop(i, lambda, kind)});
            }
        }
    }
}

} // namespace

bool uses_lowlying(int inelas) { return inelas >= inel_low; }

bool uses_giant(int inelas)
{
    return inelas != inel_none && inelas != inel_low && inelas != inel_low + inel_replay_offset;
}

int collective_modes(int iout, int inelas, bool ask_giant)
{
    auto& r = model::rec;
    for (int i = 1; i <= model::n_nuclei; ++i)
        for (int lambda = lambda_first; lambda <= lambda_last; ++lambda)
            for (int kind = kind_lowlying; kind <= kind_giant; ++kind) r.ebe23.e23(i, lambda, kind) = 0.0;

    if (inelas == inel_none) {
        rt::write_to({unit_terminal, unit_main}, "(a/a)", {" You are neglecting inelastic scattering", "    Capture unrealistic"});
        return qvaletc_ok;
    }

    const bool low = uses_lowlying(inelas);
    const bool giant = uses_giant(inelas);
    GiantFactors factors;
    if (!giant) {
        rt::write_to({unit_terminal, unit_main}, "(a)", {" You are neglecting giant resonances"});
    } else {
        if (!low) rt::write_to({unit_terminal, unit_main}, "(a/a)", {" You are neglecting low-lying states", "    Capture unrealistic"});
        r.giantwid.gwsig(2) = factors.fwhm[0] / fwhm_per_sigma;
        r.giantwid.gwsig(3) = factors.fwhm[1] / fwhm_per_sigma;
        if (ask_giant && !ask_giant_factors(factors)) return qvaletc_fatal;
    }

    // Modes of projectile (1) and target (2).
    const int iz[2] = {r.iza.iza, r.iza.izaa};
    const int ia[2] = {r.iza.iaa, r.iza.iaaa};
    const double z[2] = {r.za.za, r.za.zaa};
    const double s[2] = {r.parm.aa13, r.parm.aaa13};
    int without_lowlying = 0; // nuclei without any low-lying state
    for (int i = 1; i <= model::n_nuclei; ++i) {
        model::write_main_and_terminal("(a,a)", {" Collective states for ", i == 1 ? r.char_.namea : r.char_.nameaa});
        int absent = 0;
        for (int lambda = lambda_first; lambda <= lambda_last; ++lambda) {
            if (giant) giant_mode(i, lambda, z[i - 1], s[i - 1], factors);
            if (!low) continue;
            switch (lowlying_mode(i, lambda, iz[i - 1], ia[i - 1], inelas)) {
            case LowLying::failed: return qvaletc_fatal;
            case LowLying::absent: ++absent; break;
            case LowLying::present: break;
            }
        }
        if (low && absent == lambda_last - lambda_first + 1) {
            rt::write_free_to({unit_terminal, unit_main}, {" Low-lying states are not included"});
            ++without_lowlying;
        }
    }
    if (without_lowlying == model::n_nuclei) {
        rt::write_free_to({unit_terminal, unit_main}, {" No low-lying data were found"});
        return qvaletc_no_lowlying;
    }

    if (iout == 1) print_parameters(inelas);
    return qvaletc_ok;
}

} // namespace reaction
