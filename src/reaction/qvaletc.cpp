// Reaction set-up: masses of the partners, of the compound nucleus and of the
// one- and two-nucleon transfer partners; Q-values, separation energies and
// Fermi levels; level densities, magnetic quantum numbers and transfer
// strengths of the one-nucleon transfer channels ns, np, ps, pp.
//
// Masses: the experimental mass of a nucleus is preferred; a nucleus missing
// from the experimental file is "calculated only", and then all masses it is
// combined with come from the calculated table too, so that differences are
// taken within one table.
//
// References:
//   A. Bohr, B. R. Mottelson, Nuclear Structure, Vol. I (1969), ch. 2
//     (Fermi-gas level densities, rigid-body moments of inertia).
#include "reaction/qvaletc.hpp"

#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/masses.hpp"
#include "reaction/collective.hpp"
#include "runtime/io.hpp"

namespace reaction {
namespace {

using model::unit_main;
using model::unit_terminal;

// Fermi-gas estimates of the Fermi energies: depth 52 MeV, symmetry term
// 22 (N - Z)/A, Coulomb term with radius 1.2 A^(1/3) fm, less 8 MeV binding.
constexpr double fermi_depth = 52.0;      // [MeV]
constexpr double fermi_symmetry = 22.0;   // [MeV]
constexpr double fermi_binding = 8.0;     // [MeV]
constexpr double coulomb_radius = 1.2;    // [fm]
// Level density g0 = 1.5 N/eps_F, scaled by 15/a with the level-density parameter a.
constexpr double level_density_factor = 1.5;
constexpr double level_density_scale = 15.0; // [1/MeV]
// Rigid-body moment of inertia 0.4 A R^2 / (hbar^2/amu), R = 1.2 A^(1/3) fm.
constexpr double rigid_body_factor = 0.4;
// Slopes of the neutron and proton densities: a + b (A_a^-1/3 + A_A^-1/3).
constexpr double slope_n_coeff = 0.5;
constexpr double slope_n_const = 1.16;   // [1/fm]
constexpr double slope_p_coeff = 0.1;
constexpr double slope_p_const = 1.65;   // [1/fm]
// Transfer strengths kbar: channel factors and mass-number scales.
constexpr double kbar_neutron = 0.25;
constexpr double kbar_proton = 0.3;
constexpr double kbar_neutron_mass = 1.6;

// One mass lookup.
struct Lookup {
    bool found {false};
    bool calculated {false}; // served by the calculated table
    double mass {0.0};       // mass excess [MeV]
};

Lookup look_up(int z, int a, int mode)
{
    Lookup l;
    double uncertainty = 0.0;
    int status = mode;
    physics::masse_s(z, a, l.mass, uncertainty, status);
    l.found = status != physics::masse_missing;
    l.calculated = status == physics::masse_calculated;
    return l;
}

// Projectile, target or compound nucleus, looked up in each table separately.
class TwoTableMass {
public:
    TwoTableMass(int z, int a)
        : z_(z), a_(a), exp_(look_up(z, a, physics::masse_exp_only)), calc_(look_up(z, a, physics::masse_table_only))
    {
    }

    int z() const { return z_; }
    int a() const { return a_; }
    bool missing() const { return !exp_.found && !calc_.found; }
    bool calculated_only() const { return !exp_.found; }
    // Lookup mode of the neighbours: the calculated table alone for a
    // nucleus that is calculated only, else the experimental file first.
    int neighbour_mode() const
    {
        return calculated_only() ? physics::masse_table_only : physics::masse_exp_then_table;
    }
    double experimental() const { return exp_.mass; }

    // The calculated mass.  A nucleus in the experimental file that the
    // calculated table lacks takes its experimental mass instead, with a
    // notice on the terminal at its first use.
    double calculated()
    {
        if (calc_.found) return calc_.mass;
        if (!noticed_) {
            physics::calculated_mass_notice(z_, a_);
            noticed_ = true;
        }
        return exp_.mass;
    }

    double mass(bool from_calculated) { return from_calculated ? calculated() : experimental(); }

private:
    int z_;
    int a_;
    Lookup exp_;
    Lookup calc_;
    bool noticed_ {false};
};

// Transfer channels in the order ns, np, ps, pp.
enum Channel { ns, np, ps, pp, n_channels };

struct ChannelSpec {
    int dz;        // charge moved from projectile to target by one step
    int da;        // nucleons moved from projectile to target by one step
    bool proton;   // proton transfer
    bool stripping;
    std::string_view projectile_text; // binding energy in the projectile (or projectile + 1)
    std::string_view target_text;     // binding energy in the target (or target + 1)
    std::string_view q_text;
    std::string_view average_text;
};

constexpr ChannelSpec channel_spec[n_channels] = {
    {0, 1, false, true, " Binding energy of neutron in projectile = ",
     " Binding energy of neutron in target +1 neutron = ", "  Q-value for neutron stripping = ",
     " Average Q-value for neutron stripping "},
    {0, -1, false, false, " Binding energy of neutron in projectile + 1neutron = ",
     " Binding energy of neutron in target = ", "  Q-value for neutron pick-up =   ",
     " Average Q-value for neutron pick-up "},
    {1, 1, true, true, " Binding energy of proton in projectile = ", " Binding energy of proton in target +1 proton = ",
     "  Q-value for proton stripping =  ", " Average Q-value for proton stripping "},
    {-1, -1, true, false, " Binding energy of proton in projectile + 1 proton  = ",
     " Binding energy of proton in target = ", "  Q-value for proton pick-up =    ",
     " Average Q-value for proton pick-up "},
};

// Masses of one transfer step: the partners a, A become a - (dz, da) and
// A + (dz, da).
struct StepMasses {
    double ma {0.0};         // projectile mass used [MeV]
    double mA {0.0};         // target mass used [MeV]
    double da {0.0};         // projectile difference Ma - m_a [MeV]
    double dA {0.0};         // target difference MA - m_A [MeV]
    double q {0.0};          // Q-value Ma + MA - m_a - m_A [MeV]
    bool calculated {false}; // a mass of the calculated table entered
};

// Looks up the two neighbours of a transfer of (dz, da); false when one of
// them is missing (masse_s has written its message).
bool step_masses(TwoTableMass& a, TwoTableMass& A, int dz, int da, StepMasses& out)
{
    const Lookup na = look_up(a.z() - dz, a.a() - da, a.neighbour_mode());
    if (!na.found) return false;
    const Lookup nA = look_up(A.z() + dz, A.a() + da, A.neighbour_mode());
    if (!nA.found) return false;
    // A partner is taken from the table its neighbour came from.
    const bool a_calc = na.calculated || a.calculated_only();
    const bool A_calc = nA.calculated || A.calculated_only();
    out.ma = a.mass(a_calc);
    out.mA = A.mass(A_calc);
    out.da = out.ma - na.mass;
    out.dA = out.mA - nA.mass;
    out.q = out.ma + out.mA - na.mass - nA.mass;
    out.calculated = a_calc || A_calc;
    return true;
}

// The eight mass differences of `emas`, projectile and target, in channel order.
void set_differences(model::Emas& em, std::span<const double, n_channels> proj, std::span<const double, n_channels> targ)
{
    em.dans = proj[ns];
    em.danp = proj[np];
    em.daps = proj[ps];
    em.dapp = proj[pp];
    em.daans = targ[ns];
    em.daanp = targ[np];
    em.daaps = targ[ps];
    em.daapp = targ[pp];
}

void calculated_notice(bool calculated)
{
    if (calculated) rt::write_free(unit_main, {"      Calculated values were used"});
}

// Separation energy of a nucleon from the compound nucleus, from its
// neighbour (z, a) = CN less that nucleon; 0 with a message when a mass is
// missing.
double cn_separation(TwoTableMass& cn, bool cn_calculated, int z, int a, double nucleon, std::string_view message)
{
    const Lookup nb = look_up(z, a, cn_calculated ? physics::masse_table_only : physics::masse_exp_then_table);
    if (!nb.found || cn.missing()) {
        rt::write_free(unit_terminal, {message});
        return 0.0;
    }
    return nb.mass + nucleon - cn.mass(cn_calculated || nb.calculated);
}

// Transfer parameters: masses, Q-values and everything derived from them.
int transfer_setup(int iopt, int iout)
{
    auto& r = model::rec;
    auto& em = r.emas;
    const bool more = iout == 1;

    // 1. Nucleon masses.
    const Lookup neutron = look_up(0, 1, physics::masse_exp_then_table);
    if (!neutron.found) return qvaletc_fatal;
    em.dmn = neutron.mass;
    const Lookup hydrogen = look_up(1, 1, physics::masse_exp_then_table);
    if (!hydrogen.found) return qvaletc_fatal;
    em.dmh = hydrogen.mass;

    // 2. Projectile and target.
    TwoTableMass a(r.iza.iza, r.iza.iaa);
    if (a.missing()) return qvaletc_fatal;
    TwoTableMass A(r.iza.izaa, r.iza.iaaa);
    if (A.missing()) return qvaletc_fatal;

    // 3. Compound nucleus and the fusion Q-value, within one table.
    TwoTableMass cn(a.z() + A.z(), a.a() + A.a());
    bool cn_calculated = cn.calculated_only();
    if (cn.missing()) {
        rt::write_free(unit_terminal, {" Could not find mass of compound nucleus"});
        r.mml.qfus = 0.0;
    } else if (cn_calculated || a.calculated_only() || A.calculated_only()) {
        r.mml.qfus = a.calculated() + A.calculated() - cn.calculated();
        cn_calculated = true;
    } else {
        r.mml.qfus = a.experimental() + A.experimental() - cn.experimental();
    }

    // 4. Separation energies of the compound nucleus.
    r.mml.sncn = cn_separation(cn, cn_calculated, cn.z(), cn.a() - 1, em.dmn,
                               " Could not find mass of compound nucleus - N");
    r.mml.spcn = cn_separation(cn, cn_calculated, cn.z() - 1, cn.a() - 1, em.dmh,
                               " Could not find mass of compound nucleus - P");

    // 5. One-step channels: Q-values and separation energies (S in the
    // projectile side: S(a) for stripping, S(a+1) for pick-up; in the target
    // side: S(A+1) for stripping, S(A) for pick-up).
    StepMasses one[n_channels];
    double s_proj[n_channels] {};
    double s_targ[n_channels] {};
    for (int c = ns; c < n_channels; ++c) {
        const ChannelSpec& spec = channel_spec[c];
        if (!step_masses(a, A, spec.dz, spec.da, one[c])) return qvaletc_fatal;
        const double nucleon = spec.proton ? em.dmh : em.dmn;
        if (spec.stripping) {
            s_proj[c] = nucleon - one[c].da;
            s_targ[c] = one[c].dA + nucleon;
        } else {
            s_proj[c] = one[c].da + nucleon;
            s_targ[c] = nucleon - one[c].dA;
        }
        if (more) {
            rt::write(unit_terminal, "(a,f10.5)", {spec.projectile_text, s_proj[c]});
            rt::write(unit_terminal, "(a,f10.5)", {spec.target_text, s_targ[c]});
        }
        model::write_main_and_terminal("(a,f7.2,a)", {spec.q_text, one[c].q, " MeV"});
        calculated_notice(one[c].calculated);
    }
    const double sn_a = s_proj[ns], sn_a1 = s_proj[np], sp_a = s_proj[ps], sp_a1 = s_proj[pp];
    const double sn_A1 = s_targ[ns], sn_A = s_targ[np], sp_A1 = s_targ[ps], sp_A = s_targ[pp];

    // 6. Fermi levels and masses corrected for the odd-even staggering.
    const double fermian = -(sn_a + sn_a1) / 2;
    const double fermiaan = -(sn_A + sn_A1) / 2;
    const double fermiap = -(sp_a + sp_a1) / 2;
    const double fermiaap = -(sp_A + sp_A1) / 2;
    {
        const double sn = (sn_a + sn_a1) / 2, sp = (sp_a + sp_a1) / 2;
        em.emcora = one[pp].ma + ((sn_a - sn) - sp + sp_a) / 2;
        const double snA = (sn_A + sn_A1) / 2, spA = (sp_A + sp_A1) / 2;
        em.emcoraa = one[pp].mA + ((sn_A - snA) - spA + sp_A) / 2;
    }

    // 7. Two-step averages.
    double aqq[n_channels] {};
    double two_da[n_channels] {};
    double two_dA[n_channels] {};
    if (iopt == qopt_two_step || iopt == qopt_mean) {
        for (int c = ns; c < n_channels; ++c) {
            const ChannelSpec& spec = channel_spec[c];
            StepMasses two;
            if (!step_masses(a, A, 2 * spec.dz, 2 * spec.da, two)) return qvaletc_fatal;
            two_da[c] = two.da / 2;
            two_dA[c] = two.dA / 2;
            aqq[c] = two.q / 2;
            if (more) model::write_main_and_terminal("(a,f7.2,a)", {spec.average_text, aqq[c], " MeV"});
            calculated_notice(two.calculated);
        }
    }

    // The transfer parameters below need both neutrons and protons in both
    // partners (the one-nucleon neighbours of such a nucleus never exist, so
    // this guards only against dividing by zero).
    const double za = r.za.za, aa = r.za.aa, zaa = r.za.zaa, aaa = r.za.aaa;
    if (za < 1 || zaa < 1 || aa - za < 1 || aaa - zaa < 1) {
        rt::write_free(unit_terminal, {" Error in qvaletc_s: a partner without neutrons or protons"});
        return qvaletc_fatal;
    }

    // 8. Form-factor radii and density slopes.
    const double s_a = r.parm.aa13, s_A = r.parm.aaa13;
    const double ra = r.salt.r0 * s_a;
    const double rA = r.salt.r0 * s_A;
    r.cap.rrsum = ra + rA;
    const double x = 1 / s_a + 1 / s_A;
    r.cap.slopen = slope_n_coeff * x + slope_n_const;
    r.cap.slopep = slope_p_coeff * x + slope_p_const;

    // 9. Slopes, Fermi levels and corrected masses.
    if (more) {
        rt::write(unit_main, "(a,f6.3,a)", {" Average exponential slope of neutron density =", r.cap.slopen, " 1/fm"});
        rt::write(unit_main, "(a,f6.3,a)", {" Average exponential slope of proton density =", r.cap.slopep, " 1/fm"});
        for (const int unit : {unit_terminal, unit_main}) {
            rt::write(unit, "(a,f10.5,a)", {" Fermi level for neutrons in projectile = ", fermian, " MeV"});
            rt::write(unit, "(a,f10.5,a)", {" Fermi level for protons in projectile = ", fermiap, " MeV"});
            rt::write(unit, "(a,f10.5,a)", {" Fermi level for neutrons in target = ", fermiaan, " MeV"});
            rt::write(unit, "(a,f10.5,a)", {" Fermi level for protons in target = ", fermiaap, " MeV"});
        }
        rt::write(unit_terminal, "(a,f10.5,a)", {" Corrected mass of projectile = ", em.emcora, " MeV"});
        rt::write(unit_terminal, "(a,f10.5,a)", {" Corrected mass of target = ", em.emcoraa, " MeV"});
    }

    // 10. Fermi energies.
    const double e2 = r.constant.e2;
    const double epsna = fermi_depth - fermi_symmetry * (aa - 2 * za) / aa - fermi_binding;
    const double epsnaa = fermi_depth - fermi_symmetry * (aaa - 2 * zaa) / aaa - fermi_binding;
    const double epspa =
        fermi_depth + fermi_symmetry * (aa - 2 * za) / aa - za * e2 / (coulomb_radius * s_a) - fermi_binding;
    const double epspaa =
        fermi_depth + fermi_symmetry * (aaa - 2 * zaa) / aaa - zaa * e2 / (coulomb_radius * s_A) - fermi_binding;
    if (more) {
        rt::write(unit_main, "(a,f5.1,a/a,f5.1,a)",
                  {" Fermi energies in projectile, for neutrons", epsna, " MeV",
                   "                            and for protons", epspa, " MeV"});
        rt::write(unit_main, "(a,f5.1,a/a,f5.1,a)",
                  {" Fermi energies in target, for neutrons", epsnaa, " MeV",
                   "                        and for protons", epspaa, " MeV"});
    }

    // 11. Single-particle level densities at the Fermi surface.
    auto& g = r.g_0;
    const double alevn = r.salt.alevn, alevp = r.salt.alevp;
    g.g0na = level_density_factor * (aa - za) / epsna * level_density_scale / alevn;
    g.g0naa = level_density_factor * (aaa - zaa) / epsnaa * level_density_scale / alevn;
    g.g0pa = level_density_factor * za / epspa * level_density_scale / alevp;
    g.g0paa = level_density_factor * zaa / epspaa * level_density_scale / alevp;
    if (more) {
        rt::write(unit_main, "(a,2f5.2,a)", {" Level density for neutrons in a and A", g.g0na, g.g0naa, " 1/MeV"});
        rt::write(unit_main, "(a,2f5.2,a)", {" Level density for protons  in a and A", g.g0pa, g.g0paa, " 1/MeV"});
    }

    // 12. Mean square magnetic quantum numbers (rigid-body moments of inertia
    // over level densities) and the angular-momentum form-factor parameter.
    const double hb2amu = r.constant.hb2amu;
    const double ja = rigid_body_factor * aa * std::pow(coulomb_radius * s_a, 2) / hb2amu;
    const double jA = rigid_body_factor * aaa * std::pow(coulomb_radius * s_A, 2) / hb2amu;
    auto& b = r.ba;
    b.bn_a = (aa - za) / aa * ja / g.g0na;
    b.bn_A = (aaa - zaa) / aaa * jA / g.g0naa;
    b.bp_a = ja * (za / aa) / g.g0pa;
    b.bp_A = jA * (zaa / aaa) / g.g0paa;
    r.mml.S_l = r.salt.aml / (2 * (std::sqrt(b.bn_a) + std::sqrt(b.bn_A)));
    if (more) {
        rt::write(unit_main, "(a,4f5.1)", {" <m**2> (bn_a,bp_a,bn_A,bp_A) for a and A =", b.bn_a, b.bp_a, b.bn_A, b.bp_A});
        rt::write(unit_main, "(a,f4.3)", {" S_l =", r.mml.S_l});
    }

    // 13. Transfer-strength coefficients.
    {
        const double cn_ = kbar_neutron * r.salt.cckn;
        const double cp = kbar_proton * r.salt.cckp;
        const double h = std::pow(0.5 * hb2amu, 2);
        const double rho = std::pow(ra * rA / (ra + rA), 2);
        const double p = std::pow(r.constant.pi, 1.5) / 4;
        r.ks.kbarn = (kbar_neutron_mass / aaa) * (kbar_neutron_mass / aa) * p * g.g0na * g.g0naa * h * rho * cn_;
        r.ks.kbarp = (1 / aaa) * (1 / aa) * p * g.g0pa * g.g0paa * h * rho * cp;
        if (more)
            rt::write(unit_main, "(a,2f5.2)", {" kbar coefficients for neutrons and protons", r.ks.kbarn, r.ks.kbarp});
    }

    // 14. Effective Q-values and mass differences by the Q-value option.
    auto& q = r.q;
    switch (iopt) {
    case qopt_two_step:
        q = {aqq[ns], aqq[np], aqq[ps], aqq[pp]};
        set_differences(em, two_da, two_dA);
        break;
    case qopt_mean: {
        // Mean of the two-step averages and the one-step values made
        // antisymmetric between stripping and pick-up.
        // The reverse of a channel moves the same nucleon the other way.
        constexpr Channel reverse[n_channels] = {np, ns, pp, ps};
        auto mean = [](double x1, double x2, double two) { return ((x1 - x2) / 2 + two) / 2; };
        double mean_q[n_channels] {}, mean_da[n_channels] {}, mean_dA[n_channels] {};
        for (int c = ns; c < n_channels; ++c) {
            const StepMasses& rev = one[reverse[c]];
            mean_q[c] = mean(one[c].q, rev.q, aqq[c]);
            mean_da[c] = mean(one[c].da, rev.da, two_da[c]);
            mean_dA[c] = mean(one[c].dA, rev.dA, two_dA[c]);
        }
        q = {mean_q[ns], mean_q[np], mean_q[ps], mean_q[pp]};
        set_differences(em, mean_da, mean_dA);
        break;
    }
    case qopt_one_step:
        q = {one[ns].q, one[np].q, one[ps].q, one[pp].q};
        set_differences(em, std::array {one[ns].da, one[np].da, one[ps].da, one[pp].da},
                        std::array {one[ns].dA, one[np].dA, one[ps].dA, one[pp].dA});
        em.emcora = one[pp].ma;
        em.emcoraa = one[pp].mA;
        break;
    default: // qopt_fermi
        q.qns = fermian - fermiaan;
        q.qnp = -q.qns;
        q.qps = fermiap - fermiaap;
        q.qpp = -q.qps;
        em.dans = fermian + em.dmn;
        em.danp = -em.dans;
        em.daans = -fermiaan - em.dmn;
        em.daanp = -em.daans;
        em.daps = fermiap + em.dmh;
        em.dapp = -em.daps;
        em.daaps = -fermiaap - em.dmh;
        em.daapp = -em.daaps;
        break;
    }

    // 15. The Q-values in use.
    model::write_main_and_terminal("(a,4f7.3,a)", {" Q-values used: qns,qnp,qps,qpp =", q.qns, q.qnp, q.qps, q.qpp, " MeV"});
    return qvaletc_ok;
}

} // namespace

void qvaletc_s(int iopt, int iout, int inelas, int& ierr)
{
    const bool ask_giant = ierr == qvaletc_ask_giant;
    ierr = transfer_setup(iopt, iout);
    if (ierr != qvaletc_ok) return;
    ierr = collective_modes(iout, inelas, ask_giant);
}

} // namespace reaction
