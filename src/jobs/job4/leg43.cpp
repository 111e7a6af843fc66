// Sub-job 3 of job type 4: excitation-energy distributions of selected
// partitions.
#include "jobs/job4/leg43.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "dialogue/questions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/common/resolution.hpp"
#include "jobs/common/trajweight.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/nzedisa.hpp"
#include "jobs/job4/selectnz.hpp"
#include "jobs/job4/subjob_end.hpp"
#include "model/job.hpp"
#include "model/units.hpp"
#include "numlib/clock.hpp"
#include "physics/constants.hpp"
#include "runtime/convert.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using dialogue::Reading;
using dialogue::Refusals;
using model::rec;

constexpr const char* owner = "leg43_s";
constexpr int terminal = model::unit_terminal;
using physics::phys::fwhm_per_sigma;
constexpr double zero_resolution = 0.2; // FWHM of the no-transfer partition at least [MeV]
constexpr const char* not_a_number = " you must provide a number";

// ---- the dialogue ------------------------------------------------------------------

// The fragment: 1 ejectile, 2 recoil (other numbers asked again).
Reading fragment_question(Leg43State& s)
{
    const std::string comment = dialogue::comment50("     !  1 = ejectile, 2 = recoil");
    // Each pass that does not return counts as one refusal. An unreadable reply asks again without
    // recording anything; only `given_up` leaves the loop without a choice.
    for (Refusals refused;; refused.count()) {
        dialogue::prompt("(4(/a))", {" Do you want the energy distribution ", "  of the ejectile or of the recoil?",
                                     " Enter 1 for ejectile or 2 for recoil"});
        int answer = s.fragment ? fragment_number(*s.fragment) : 0; // what an answer cut short by "/" leaves
        const Reading r = dialogue::read_values(s.icheck, {answer}, not_a_number, comment);
        if (r == Reading::given_up) return r;
        if (r == Reading::unreadable) continue;
        // The answer is recorded before it is checked, so an out-of-range number is recorded too,
        // the same way a refused resolution is.
        dialogue::record_numbers("(i5,a)", {answer}, comment);
        // `s.fragment` changes only on a valid choice, so a refused number leaves the earlier
        // fragment as the default for the next pass.
        if (const std::optional<Fragment> chosen = fragment_of(answer)) {
            s.fragment = chosen;
            return Reading::read;
        }
        rt::write_free(terminal, {" Try again"});
    }
}

// The resolution tres (FWHM) [MeV], from 0 to the widest taken; refused
// after its record.
Reading resolution_question(Leg43State& s)
{
    const std::string comment = dialogue::comment50("    !energy resolution(FWHM) in MeV");
    for (Refusals refused;; refused.count()) {
        dialogue::prompt("(3(/a))", {" You may calculate the energy distributions",
                                     "  with a finite energy resolution tres(FWHM).", " Enter tres in MeV"});
        // The kept `tres` seeds the reply, as the fragment answer is seeded with the kept
        // fragment.
        double tres = s.tres;
        const Reading r = dialogue::read_values(s.icheck, {tres}, not_a_number, comment);
        if (r == Reading::given_up) return r;
        if (r == Reading::unreadable) continue;
        dialogue::record_numbers("(f7.4,a)", {tres}, comment);
        if (tres < 0.0) {
            rt::write_free(terminal, {" Try again"});
            continue;
        }
        // `s.tres` stays unchanged until a value passes both the sign check and
        // `resolution_refused`.
        if (resolution_refused(tres)) continue;
        s.tres = tres;
        return Reading::read;
    }
}

// Intermediate results for every trajectory, and the name question after
// "yes" (one answer, which changes nothing else).
void intermediate_questions(Leg43State& s)
{
    rt::FText<3> answer;
    const bool yes = dialogue::yes_no(dialogue::rerun_comment(50), "(a/a)",
                                      {" You may obtain intermediate results for each value of r",
                                       " stored in FOR098.DAT file. Enter yes, or no if not."},
                                      answer, "    !  intermediate results", nullptr);
    // `leg4out` is what `Leg43Steps::trajectory` tests to decide whether `intermediate_results`
    // runs.
    s.leg4out = yes ? 1 : 0;
    if (!yes) return;
    dialogue::prompt("(a/a/a/a)", {" You now obtain for each value of r:",
                                   " The scattering angle, dsig_el/dsig_Ruth, dsig_reac/dO",
                                   " as well as cross sections d^2sig_NZ/dO/dE* or d^2sig_NZ/dO/dT",
                                   " and the differential reaction cross section."});
    dialogue::word_question(dialogue::rerun_comment(50), "(a/a/a/a)",
                            {" In addition you may obtain the variables from",
                             " the following list (in paranthesis its significance):",
                             " Enter name of variable, no if no more", " (not implemented! enter no)"},
                            s.outleg4, "    !  not implemented, enter no");
    if (s.outleg4 == "no") s.outleg4 = "edist";
}

// The fragment of the run, once its dialogue has chosen it.
Fragment fragment(const Leg43State& s) { return s.fragment.value(); }

// The fragment question has to come first, because `selectnz_s` receives `fragment(s)`, and
// `std::optional::value` throws `std::bad_optional_access` while no fragment has been chosen.
DialogueOutcome leg43_dialogue(Leg43State& s)
{
    if (fragment_question(s) == Reading::given_up) return DialogueOutcome::given_up;

    // Exactly one quantity, the per-trajectory energy distribution, is handed to `selectnz_s` with
    // its unit.
    static constexpr std::array<int, 1> istore {model::unit_edis_trajectory};
    static const std::array<QuantityName, 1> xname {QuantityName("edis")};
    int status = selectnz_ok;
    selectnz_s(s.lnzmax, istore, xname, 1, rec.vdr.accur, fragment(s), status);
    // A failure inside `selectnz_s` is reported as fatal. Giving up one of this file's own
    // questions is reported as `given_up`, which `after_given_up` turns into the end of the run.
    if (status == selectnz_given_up) return DialogueOutcome::fatal;

    if (resolution_question(s) == Reading::given_up) return DialogueOutcome::given_up;
    // This prompt only informs the user. The 0.2 MeV floor itself is applied per partition by
    // `leg43_delta`.
    if (s.tres < zero_resolution)
        dialogue::prompt("(2(/a))",
                         {" If you have selected delta_N=delta_Z=0,", "   tres will be set equal to .2 for this partition"});
    rt::write(terminal, "(/a/a/a,f7.3,a/a/a)",
              {" You calculate total cross section distributions in energy", " for selected N and Z integrated over L ",
               " Stepwidth in r is delr =", rec.leg.delr, " fm", " Standard output is  sig_reac, sig_merg",
               " as well as total cross sections dsig_NZ/dE* or dsig_NZ/dT."});
    intermediate_questions(s);
    return DialogueOutcome::answered;
}

// ---- one partition -----------------------------------------------------------------------

// A selected partition at the current trajectory.
struct Partition : PartitionSlots {
    bool no_transfer() const { return dn == 0 && dz == 0; }
    // pnz of the trajectory (without elastic events); 0 for a slot outside
    // the arrays.
    double pnz() const { return inside ? rec.leg4.pnz(n, m) : 0.0; }
};

Partition partition(int l) { return {selected_partition_slots(l)}; }

bool ejectile(const Leg43State& s) { return fragment(s) == Fragment::ejectile; }
const rt::FText<5>& fragment_name(const Leg43State& s, int l)
{
    return ejectile(s) ? rec.element.elem1(l) : rec.element.elem2(l);
}

void for_r_line() { rt::write_free(terminal, {"     for r = ", rec.leg.r}); }

// Both densities of partition l at this trajectory (step skipped below the
// threshold), with its terminal lines.
void partition_step(Leg43State& s, int l)
{
    const Partition p = partition(l);
    const double acc = rec.vdr.accur;
    rt::write(terminal, "(a,a5/,a,i3,a,i3,a)",
              {ejectile(s) ? "  Calculates distribution in energy of ejectile "
                           : "  Calculates distribution in energy of recoil ",
               fragment_name(s, l), " for delta N =", p.dn, " and delta Z =", p.dz, " (of projectile)"});
    // This is the CPU clock reading whose difference is written at the end of the step, including
    // for a partition that was skipped.
    const double t1 = nag::x05baf();
    const double delta = leg43_delta(s.tres, p.no_transfer(), acc);
    const double prob = p.pnz(); // for (0,0) without elastic events, as its density
    // With acc = 0.001 the threshold is 1e-6. Below it nothing is stored, so `add_trajectory` and
    // `intermediate_results` use the rows of the last computed trajectory, weighted with this
    // trajectory's `pnz`.
    if (prob < acc * acc) {
        rt::write_free(terminal, {" Cross section too small for this accuracy"});
    } else {
        // `start_of_energy_sums` clears `grid_set`, so the step is chosen once per energy.
        // Resetting `iml` to 0 lets `nzedisa_s` pick the centre again, and the `imm` it returns is
        // kept in `s.iml(l)` for the later trajectories of the energy.
        if (s.grid_set(l) == 0) {
            // The grid of the energy: its step from this, the partition's
            // first computed trajectory, its centre chosen by the inversion.
            s.delel(l) = loss_grid_step(acc, rec.nzdis.wid2eadist(p.n, p.m), delta);
            s.iml(l) = 0;
            s.grid_set(l) = 1;
        }
        GridArray eloss {}, ppe {}, ppapp {};
        // `imm`, `mmmin`, `mmmax` and `eloss` from `nzedisa_s` are passed on to the approximate
        // law, so both density columns belong to the same grid rows.
        int imm = s.iml(l), mmmax = 0, mmmin = 0, status = dist_ok;
        nzedisa_s(fragment(s), delta, s.delel(l), acc, imm, mmmax, mmmin, p.dn, p.dz, eloss, ppe, status);
        s.iml(l) = imm;
        if (status == dist_warned) for_r_line();

        // The gamma law: for (0,0) the moments without no-transfer events
        // and the no-transfer probability, and without its elastic events,
        // as the numerical density; a transfer partition has no events
        // without transfer.
        const auto& nz = rec.nzdis;
        // The status is cleared so that a warning from the inversion does not write a second "for
        // r" line after the approximate law.
        status = dist_ok;
        if (p.no_transfer())
            edistapp_without_elastic_s(fragment(s), delta, 0.5 * nz.eavdist00, nz.wid2dist00 / 3.0, rec.ex.p0tr,
                                       s.delel(l), acc, imm, mmmax, mmmin, eloss, ppapp, status);
        else
            edistapp_s(fragment(s), delta, 0.5 * nz.eavdist(p.n, p.m), nz.wid2eadist(p.n, p.m), 0.0, s.delel(l), acc,
                       imm, mmmax, mmmin, eloss, ppapp, status);
        if (status == dist_warned) for_r_line();

        // Only the computed rows `mmmin..mmmax` go to the terminal, while all `n_grid` points are
        // copied into the state.
        for (int i = mmmin; i <= mmmax; ++i)
            rt::write(terminal, "(a,f8.3,2(a,f7.5))", {" eloss = ", eloss(i), " ppe = ", ppe(i), " ppapp = ", ppapp(i)});
        for (int i = 1; i <= n_grid; ++i) {
            s.enzloss(l, i) = eloss(i);
            s.pnze(l, i) = ppe(i);
            s.pnzeapp(l, i) = ppapp(i);
        }
        // This clamps the row count used by the later loops to the stored grid. For example,
        // `mmmax` = 120 with `n_grid` = 100 gives 100, and a negative `mmmax` gives 0, so no rows
        // are printed or summed.
        s.mnzmax(l) = std::max(0, std::min(mmmax, n_grid));
    }
    rt::write(terminal, "(a,i3,a,f7.2,a/a,i3,a)",
              {" CPU time for", l, ". energy distribution =", nag::x05baf() - t1, " sec.", "   You ordered", s.lnzmax,
               " distributions"});
}

// ---- intermediate results ------------------------------------------------------------------

void intermediate_results(const Leg43State& s)
{
    const auto& leg = rec.leg;
    // Only `ilab` = 1 selects laboratory values. Any other value selects centre-of-mass values.
    const bool lab = leg.ilab == 1;
    rt::write(terminal, "(/a,f5.2,a)", {"   Calculation for r =", leg.r, " fm"});
    rt::write(model::unit_main, "(a,f7.2,a,f5.2,a)", {"  Results for l = ", leg.al, " (r = ", leg.r, " fm)"});
    rt::write(model::unit_main, "(/a,f7.2,a,f5.2,a)", {"  Results for l = ", leg.al, " (r = ", leg.r, " fm)"});
    if (lab)
        model::write_main_and_terminal("(a,f7.2,a)", {" Elastic laboratory scattering angle=", leg.thetaellabdg, " degrees"});
    else
        model::write_main_and_terminal("(a,f7.2,a)", {" Elastic scattering angle =", leg.thetaeldg, " degrees"});
    model::write_main_and_terminal("(a,d11.4)", {" Elastic cross section/Rutherford =", leg.sigdrut});
    if (lab) {
        rt::write(terminal, "(a,d11.4,a)", {" Reaction cross section  i lab = ", leg.dsigreaclab, " mb/sterad"});
        rt::write(model::unit_main, "(a,d11.4,a)", {" Reaction cross section in lab = ", leg.dsigreaclab, " mb/sterad"});
    } else {
        model::write_main_and_terminal("(a,d11.4,a)", {" Reaction cross section =", leg.dsigreacl, " mb/sterad"});
    }

    const double acc = rec.vdr.accur;
    // Rows in the laboratory with ilab = 1, else (0 and 2) in the centre of
    // mass, as their header says.
    const double dsigcl = lab ? leg.dsigcllab : leg.dsigcl;
    for (int l = 1; l <= s.lnzmax; ++l) {
        const Partition p = partition(l);
        const int ll = partition_table_unit(model::unit_edis_trajectory + l);
        // The unit is claimed under this routine's name before anything is written to it.
        rt::claim_unit(ll, owner);
        // Headers are written only at the first trajectory of an energy. Later trajectories append
        // rows under them.
        if (leg.istep == 1) {
            rt::write_to({model::unit_main, ll}, "(a,a5)",
                         {ejectile(s) ? " Distribution in excitation energy of ejectile "
                                      : " Distribution in excitation energy of recoil ",
                          fragment_name(s, l)});
            for (int unit : {model::unit_main, ll}) {
                rt::write(unit, "(a,i3,a,i3)", {"  with delta N =", p.dn, " and delta Z =", p.dz});
                // This line is skipped for `tres` at or below the accuracy, which matches
                // `leg43_delta` falling back to the 0.2 MeV sigma there.
                if (s.tres > acc) rt::write(unit, "(a,f5.2,a)", {"  and energy resolution ", s.tres, " Mev"});
            }
            if (lab) rt::write_free_to({model::unit_main, ll}, {"   in laboratory system"});
            rt::write_to({model::unit_main, ll}, "(a)", {"      E*_b   P(E*_b)   P(E*_b)  dsig/dO/dE"});
            rt::write_to({model::unit_main, ll}, "(a)", {"      MeV     /MeV     (appr.)   mb/sr/MeV"});
        }
        for (int i = 1; i <= s.mnzmax(l); ++i)
            rt::write_to({model::unit_main, ll}, "(f10.1,2f10.4,e12.3)",
                         {s.enzloss(l, i), s.pnze(l, i), s.pnzeapp(l, i), p.pnz() * s.pnze(l, i) * dsigcl});
    }
}

// ---- sums and the end of the energy -------------------------------------------------------------

void start_of_energy_sums(Leg43State& s)
{
    // Both sums and `sig_reac` start from zero each energy. Clearing `grid_set` forces every
    // partition to choose a new grid step at its first computed trajectory.
    s.signzetot.fill(0.0);
    s.signzeapptot.fill(0.0);
    s.grid_set.fill(0);
    rec.leg.sig_reac = 0.0;
}

void add_trajectory(Leg43State& s, double w)
{
    for (int l = 1; l <= s.lnzmax; ++l) {
        // `wp` combines the trajectory weight, the partition probability and `ppscat`. For
        // example, w = 2 mb, `pnz` = 0.1 and `ppscat` = 0.5 give 0.1 mb, which is multiplied by
        // each density value in 1/MeV.
        const double wp = w * partition(l).pnz() * rec.leg.ppscat;
        for (int i = 1; i <= s.mnzmax(l); ++i) {
            s.signzetot(l, i) += wp * s.pnze(l, i);
            s.signzeapptot(l, i) += wp * s.pnzeapp(l, i);
        }
    }
}

// Sub-job 3 in the sequence of a job-type routine.  A dialogue given up
// leaves the run without partitions: every later energy of the run ends at
// once, writing nothing.
struct Leg43Steps : SubjobSteps<Leg43State> {
    static constexpr AfterGivenUp after_given_up = AfterGivenUp::run_ends;

    DialogueOutcome dialogue() { return leg43_dialogue(s); }
    void start_of_energy() { start_of_energy_sums(s); }
    void trajectory()
    {
        // The partition steps must run before `intermediate_results`, because that function prints
        // the rows these steps have just stored.
        for (int l = 1; l <= s.lnzmax; ++l) partition_step(s, l);
        if (s.leg4out != 0) intermediate_results(s);
    }
    void add(double factor) { add_trajectory(s, factor); }
    // `leg43_totals` reads the sums accumulated by `add` over the energy's trajectories.
    void end_of_energy() { leg43_totals(); }
};

} // namespace

Leg43State& leg43_state() { return model::job_state<Leg43State>(); }

double leg43_delta(double tres, bool no_transfer, double acc)
{
    // For a transfer partition with `tres` = 0.5 and acc = 0.01 the result is 0.5/2.35482 ≈ 0.212
    // MeV. For (0,0) with `tres` = 0.1 it is 0.2/2.35482 ≈ 0.085 MeV, and for any partition with
    // `tres` below acc it is also 0.085 MeV.
    if ((no_transfer && tres < zero_resolution) || tres < acc) return zero_resolution / fwhm_per_sigma;
    return tres / fwhm_per_sigma;
}

void leg43_totals()
{
    const Leg43State& s = leg43_state();
    const double acc = rec.vdr.accur;
    rt::write_free_to({terminal, model::unit_main}, {std::string(48, '-')});
    for (int l = 1; l <= s.lnzmax; ++l) {
        const Partition p = partition(l);
        const int u = model::unit_edis_totals + l;
        rt::claim_unit(u, owner);
        // Every line of a partition's totals goes to the main file, the terminal and the
        // partition's totals unit, in that order.
        const auto out = [u](std::string_view fmt, rt::Items items) {
            rt::write_to({model::unit_main, terminal, u}, fmt, items);
        };
        out("(a,a5)", {ejectile(s) ? " Total excitation energy cross section of ejectile "
                                   : " Total excitation energy cross section of recoil ",
                       fragment_name(s, l)});
        out("(a,i4,a,i4)", {"  with delta_N =", p.dn, " and delta_Z =", p.dz});
        if (s.tres > acc) out("(a,f5.2,a)", {"  and energy resolution ", s.tres, " Mev"});
        out("(a)", {"  E*_b MeV  signze mb/MeV  signzeapptot mb/MeV"});
        // All `n_grid` points are scanned, not only `mnzmax`. The first row is always written, so
        // each partition shows at least one line, and later rows are written only where the
        // numerical sum exceeds the accuracy.
        for (int i = 1; i <= n_grid; ++i)
            if (i == 1 || s.signzetot(l, i) > acc)
                out("(f7.1,2d15.4)", {s.enzloss(l, i), s.signzetot(l, i), s.signzeapptot(l, i)});
    }
    rt::write_to({terminal, model::unit_main}, "(a)", {std::string(46, '-')});
    write_reaction_totals();
}

void leg43_s(int nestep, int& status)
{
    // `leg_sequence` calls the step methods on this object according to `nestep` and returns the
    // status that the caller receives.
    Leg43Steps steps {{{}, leg43_state()}};
    status = leg_sequence(steps, nestep);
}

} // namespace jobs
