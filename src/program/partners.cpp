// The reaction of a run: projectile and target, the inelastic option and
// the reaction set-up.
#include "program/partners.hpp"

#include "physics/constants.hpp"
#include "physics/elements.hpp"
#include "program/failure.hpp"
#include "program/stage.hpp"
#include "reaction/qvaletc.hpp"

namespace program {

namespace {

// E_cm divided by the reduced mass number A_a A_A/(A_a + A_A) at which the
// mean-field reduction factor of the potential is 1 [MeV].
constexpr double unreduced_energy_per_nucleon = 5.0;

} // namespace

// Asks for projectile and target until both can be named; prints them.
void reaction_partners()
{
    auto& iza = rec.iza;
    for (Refusals refused;; refused.count()) {
        prompt("(/a/a)", {" Enter projectile charge and mass numbers Z_a, A_a (integers)",
                          "  and target charge and mass numbers Z_A and A_A (integers):"});
        if (!read_numbers({iza.iza, iza.iaa, iza.izaa, iza.iaaa}, " your entry was not four numbers")) continue;
        record_numbers("(4i5,a24)", {iza.iza, iza.iaa, iza.izaa, iza.iaaa},
                       comment60("      ! Z_a,A_a,Z_A,A_A"));
        rec.za.za = iza.iza;
        rec.za.aa = iza.iaa;
        rec.za.zaa = iza.izaa;
        rec.za.aaa = iza.iaaa;
        int st_a = physics::element_named, st_aa = physics::element_named;
        physics::element_s(iza.iza, iza.iaa, rec.char_.namea, st_a);
        physics::element_s(iza.izaa, iza.iaaa, rec.char_.nameaa, st_aa);
        // A nucleus without neutrons has no neutron-transfer channels and no
        // neutron level density, one without protons no Coulomb field and no
        // proton level density: both are refused like a nucleus that cannot
        // be named.
        const auto unusable = [](int z, int a) { return z < 1 || a - z < 1; };
        if (unusable(iza.iza, iza.iaa)) st_a = physics::element_unknown;
        if (unusable(iza.izaa, iza.iaaa)) st_aa = physics::element_unknown;
        if (st_a == physics::element_unknown) rt::write_free(unit_terminal, {" The projectile is unknown!"});
        if (st_aa == physics::element_unknown) rt::write_free(unit_terminal, {" The target is unknown!"});
        if (st_a == physics::element_unknown || st_aa == physics::element_unknown) continue;
        rt::write_free(unit_terminal, {" Projectile is ", rec.char_.namea, ", Target is ", rec.char_.nameaa});
        model::write_main_and_terminal("(a,i3,a,i4/a,i3,a,i4)",
                              {" Projectile charge and mass no. Za =", iza.iza, " , Aa =", iza.iaa,
                               " Target charge and mass no. ZA =", iza.izaa, " , AA =", iza.iaaa});
        return;
    }
}

// The energy and constants of the run's set-up: E_cm where the reduction
// factor is 1.
void provisional_energy()
{
    rec.ecm.ecm = unreduced_energy_per_nucleon / (1.0 / rec.za.aa + 1.0 / rec.za.aaa);
    physics::constant_s();
}

// Asks for the inelastic option (-1..2) until it is one of them.
void inelastic_option()
{
    for (Refusals refused;; refused.count()) {
        prompt("(9(/a))", {" You must include inelastic scattering due to collective modes.",
                           "  in order to obtain realistic estimates for close collisions",
                           "  and for total cross sections", " The low-lying modes are crucial, giant normally unimportant",
                           " You have four options:", "  Enter 1 if only low-lying modes",
                           "  Enter 2 if both low-lying and high-lying (giant) modes",
                           "  Enter 0 if only high-lying (giant) modes", "  Enter -1 if no inelastic modes."});
        int option = rec.inel.inel;
        if (!read_numbers({option}, not_a_number)) continue;
        record_numbers("(i4,a60)", {option}, comment60("   !inelastic options"));
        if (option >= -1 && option <= 2) {
            rec.inel.inel = option;
            return;
        }
        rt::write_free(unit_terminal, {" Try again inelast"});
    }
}

// The reaction set-up of the run (masses, Q-values, collective modes).
void reaction_setup()
{
    int& inel = rec.inel.inel;
    RunVars& vars = run_vars();
    // In replay the collective-state table never asks for missing data.
    const bool low_lying = inel == reaction::inel_low || inel == reaction::inel_both;
    vars.inelas = low_lying && !interactive() ? inel + reaction::inel_replay_offset : inel;
    int status = vars.iqvalst;
    reaction::qvaletc_s(vars.iopt, rec.leg.iout, vars.inelas, status);
    if (status == reaction::qvaletc_fatal) end_job_failed();
    if (status == reaction::qvaletc_no_lowlying) {
        // Without low-lying data the option drops them: 1 becomes -1 (no
        // modes), 2 becomes 0 (giant resonances only).
        inel -= reaction::inel_low - reaction::inel_none;
        rt::write_free(unit_terminal, {"   so low-lying modes not included, and capture is unrealistic"});
    }
}

} // namespace program
