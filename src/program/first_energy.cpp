#include "program/first_energy.hpp"

#include <cmath>

#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "program/stage.hpp"
#include "reaction/collective.hpp"
#include "reaction/transm.hpp"

namespace program {

namespace {

// True for a name of the printout list (exact, lower case) or "no".
bool printout_name(const rt::FText<7>& name)
{
    static const char* const names[] = {"homega", "phidot", "alpha3", "transk", "c",  "bb", "dd", "ak",
                                        "qopt",   "qs",     "ej",     "c0",     "f0", "dta", "no"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// One name of the printout list, asked until it is one of the list.
rt::FText<7> printout_name_question()
{
    rt::FText<7> name;
    for (Refusals refused;; refused.count()) {
        prompt("(13(/a))",
               {" You may chose to print intermediate variables",
                "  from the following list (in paranthesis their significance):", "  homega (hbar*omega_n, hbar*omega_p)",
                "  phidot (hbar*phidot)", "  alpha3 (phidot/omega_n, phidot/omega_p)", "  transk (k_trans)",
                "  c (k_trans/kappa_n, k_trans/kappa_p)", "  bb (B_n, B_p), dd (D_n, D_p), ak (k_n, k_p)",
                "  qopt (Q_opt^ns, Q_opt^ps), qs (Qs_ns, Qs_np, Qs_ps, Qs_pp)",
                "  ej (J_ns,J_np,J_ps,J_pp), c0 (exp(L_n), exp(L_p))", "  f0 (F0_ns,F0_np,F0_ps,F0_pp)",
                "  dta (dtann,dtanp,dtaann,dtaanp)", " Enter one of the names from the list. Enter: no if no more"});
        read_word(name);
        if (printout_name(name)) return name;
        rt::write_free(unit_terminal, {" wrong spelling, try again!"});
    }
}

} // namespace

// Whether to write the barrier-distribution table (and the widths at
// capture) at every energy.
void barrier_table_question()
{
    RunVars& v = run_vars();
    rt::FText<3>& out = main_state().out;
    for (Refusals refused;; refused.count()) {
        prompt("(4(/a))", {" You may chose to print", "  inelastic and transfer widths at capture distance",
                           "  and a table of the probability distribution of barriers", " Answer: Yes or no"});
        read_word(out);
        if (out == "yes" || out == "no") {
            v.ibartab = out == "yes" ? 1 : 0;
            record("(a,a)", {out, comment60("      !  printout of barrier distribution")});
            return;
        }
        rt::write_free(unit_terminal, {" Try again"});
    }
}

// The barrier distribution on unit 11, the mean barrier its shifts are
// relative to, and the widths at capture in the main output file.
void barrier_table()
{
    const RunVars& v = run_vars();
    const auto& pb = rec.probbar;
    for (int n = 1; n <= model::n_barrier; ++n)
        if (pb.bdens(n) > v.accur0 / 10.0) rt::write(model::unit_bartab, "(2f12.7)", {pb.bshift(n), pb.bdens(n)});
    const std::string name = rt::default_file_name(model::unit_bartab);
    rt::FText<35> file; // the file name in its 35-character field
    file = name;
    rt::write(unit_terminal, "(a,a35)", {" Barrier distribution stored in ", file});
    // The table's zero on the energy axis: the mean capture barrier of the
    // s-wave (that of l is higher by its centrifugal energy at r_capt).
    const double b0 = reaction::capture_barrier(0.0, rec.leg3.r_capt, rec.leg3.l_capt, rec.probc.ecapt);
    rt::write_to({unit_terminal, unit_main}, "(a,f9.4,a)",
                 {" Mean capture barrier for l = 0, the zero of " + name + " =", b0, " MeV"});
    const auto width = [](int i, int lambda) { return std::sqrt(rec.widcin.wid2cinm(i, lambda, reaction::kind_lowlying)); };
    rt::write(unit_main, "(a,2(/a,f6.3,a,f6.3))",
              {" Inelastic widths (MeV) at capture for low-lying states:", " 2+ proj. widc_2a = ", width(1, 2),
               " 2+ targ. widc_2A = ", width(2, 2), " 3+ proj. widc_3a = ", width(1, 3), " 3+ targ. widc_3A = ",
               width(2, 3)});
    rt::write(unit_main, "(a,/,2(a,f6.3))",
              {" Widths (MeV) at capture for transfer of", "  neutrons widc_n = ", std::sqrt(rec.widcns.wid2cn),
               " and protons widc_p= ", std::sqrt(rec.widcns.wid2cp)});
}

// The quantities of the per-trajectory printout, until "no" or 20 names;
// `iout` ends as their number (1 when the first answer is "no").
void printout_names()
{
    RunVars& v = run_vars();
    int& iout = rec.leg.iout;
    constexpr int max_names = 20;
    for (;;) {
        const rt::FText<7> name = printout_name_question();
        v.outgen[iout - 1] = name;
        record("(a,a)", {name, comment60("      !  variable for printout, no = no more")});
        if (name == "no") {
            if (iout > 1) --iout;
            return;
        }
        if (iout == max_names) return;
        ++iout;
    }
}

// The job type of the run: asked until it is one that is implemented (0
// so far); a negative type ends the job.
void job_type_question()
{
    RunVars& v = run_vars();
    for (Refusals refused;; refused.count()) {
        prompt("(14(/a))",
               {" You now specify which kind of job you want performed.", " There are 8 types of jobs (legs):",
                " 0. Only general information (independent of r)",
                " 1. Sum over N and Z and integrated over E* and transferred L",
                " 2. N and Z distribution  integrated over E* and transferred L ",
                "       (cannot include evaporation: If so use 4)",
                " 3. E* distributions, summed over N and Z and integrated over L",
                " 4. E* distributions for each N and Z, integrated over L",
                " 5. L distributions summed over N and Z and integrated over E*",
                " 6. L distributions for each N and Z and integrated over E*",
                " 7. Distributions in E* and transferred L summed over N and Z",
                " 8. Distributions in E* and transferred L for each N and Z",
                " Of these 8 types the first 4 are implemented in various ways",
                "  specified later. Enter which type you want:(exit on leg<0)"});
        int jobtype = v.jobtype;
        if (!read_numbers({jobtype}, not_a_number)) continue;
        record_numbers("(i4,a)", {jobtype}, comment60("      ! leg,  cannot be changed"));
        if (jobtype < 0) throw EndJob {rt::exit_chosen};
        v.jobtype = jobtype;
        if (jobtype == 0) return;
        // Job types 1 to 4 follow trajectories through the routine of their
        // job type; without one the option is not there.
        if (jobs::leg_routine(jobtype) != nullptr) return;
        rt::write_free(unit_terminal, {" This option is not implemented"});
    }
}

} // namespace program
