// Job type 2: the routine, its dialogue and the start of every energy.
#include "jobs/job12/leg2.hpp"

#include <string>

#include "dialogue/questions.hpp"
#include "jobs/common/leg_sequence.hpp"
#include "jobs/common/legs.hpp"
#include "jobs/job12/leg2_detail.hpp"
#include "model/job.hpp"
#include "model/units.hpp"
#include "physics/elements.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using dialogue::Reading;
using model::rec;
using model::unit_terminal;

constexpr const char* owner = "leg2_s";

// Rerun comments of the dialogue (50 characters).
const std::string aminmb_comment = dialogue::comment50("     !Minimum total cross section in mb");
constexpr const char* angular_comment = "       !angular distributions?";
constexpr const char* names_comment = "      !quantities for printout";
constexpr const char* tab_comment = "      !tab = tables of output,no if not";
const std::string partition_comment = dialogue::comment50("      !deltaN,deltaZ to be printed");
// The record that ends the list of partitions: a replay cannot read it as
// two numbers, which ends the list as the user's answer did.
constexpr const char* end_of_partitions = "no   no   ! more";

// The names the user may choose, with their lines of the prompt.
struct QuantityChoice {
    const char* name;
    const char* line;
};
constexpr QuantityChoice quantity_choices[] = {
    {"sigdrut", " sigdrut (the elastic cross section divided by Rutherford),"},
    {"ww", " ww (the absorptive potential W(r)),"},
    {"tav", " tav (mean total kinetic energy loss for each partition),"},
    {"eava", " eava (mean excitation energy of each ejectile),"},
    {"eavaa", " eavaa (mean excitation energy of each recoil),"},
    {"widtha", " widtha (fluctuation in energy for each ejectile),"},
    {"widthaa", " widthaa (fluctuation in energy for each recoil),"},
    {"width", " width (fluctuation in energy for each partition),"},
    {"avma", " avma (mean angular momentum of each ejectile),"},
    {"avmaa", " avmaa (mean angular momentum of each recoil),"},
    {"avm", " avm (mean angular momentum loss for each partition)."},
};

bool is_quantity(const QuantityName& name)
{
    for (const auto& q : quantity_choices)
        if (name == q.name) return true;
    return false;
}

// The introduction and the question, in both modes, before every reading
// of aminmb; the question is its last line.
void introduction()
{
    rt::write(unit_terminal, "(3(/a)/a,f7.3,a,3(/a))",
              {" You have decided to calculate total cross sections",
               "  for each N and Z,  integrated over excitation energy E*", "  and transferred angular momentum L.",
               " Stepwidth in r is delr =", rec.leg.delr, " fm",
               " Standard output is total reaction and merging cross sections",
               "  and cross sections sig_NZ for each N and Z, for which",
               "  the total cross section is larger than aminmb millibarns"});
    dialogue::prompt_always("(a)", {" Specify aminmb in mb"});
}

// The minimum cross section of the N/Z table; false when given up.
bool minimum_cross_section(Leg2State& s)
{
    for (;;) {
        introduction();
        double aminmb = s.aminmbb;
        switch (dialogue::read_values(s.icheck, {aminmb}, " you must provide a number", aminmb_comment)) {
        case Reading::given_up: return false;
        case Reading::unreadable: continue; // bounded by the six-in-a-row rule
        case Reading::read: break;
        }
        s.aminmbb = aminmb;
        dialogue::record_numbers("(e20.12,a)", {aminmb}, aminmb_comment);
        return true;
    }
}

// One printout name or "no": a misspelt name is asked again and leaves no
// record.
QuantityName quantity_name()
{
    for (dialogue::Refusals refused;; refused.count()) {
        dialogue::prompt("(14(/a))",
                         {" You may obtain further variables from the",
                          "  following list (in paranthesis their significance):", quantity_choices[0].line,
                          quantity_choices[1].line, quantity_choices[2].line, quantity_choices[3].line,
                          quantity_choices[4].line, quantity_choices[5].line, quantity_choices[6].line,
                          quantity_choices[7].line, quantity_choices[8].line, quantity_choices[9].line,
                          quantity_choices[10].line, " Enter one of the names. Enter: no if no more"});
        QuantityName name;
        dialogue::read_word(name);
        if (is_quantity(name) || name == "no") {
            dialogue::record("(a,a)", {name, dialogue::comment50(names_comment)});
            return name;
        }
        rt::write_free(unit_terminal, {" Wrong spelling, try again!"});
    }
}

// The printout names after "dsig", until "no" or twenty names in all.
void quantity_names(Leg2State& s)
{
    for (;;) {
        const QuantityName name = quantity_name();
        if (name == "no") return;
        ++s.leg2out;
        s.outleg2(s.leg2out) = name.view();
        if (s.leg2out >= max_quantities) {
            rt::write_free(unit_terminal, {" There is only room for 20 quantities!"});
            return;
        }
    }
}

// The followed partitions, until an answer that is not two numbers.
void followed_partitions(Leg2State& s)
{
    int l = 1;
    dialogue::Refusals refused; // partitions beyond the tenth, in a row
    for (;;) {
        dialogue::prompt("(a/a/a/a,i3,a)",
                         {" Now you must specify the values of delta N and delta Z,",
                          "  i.e. the change in projectile neutron and proton numbers,",
                          "  for which the intermediate results are to be tabulated.", " Enter", l,
                          ". selected delta N and delta Z: iselectn,iselectz", "  no no if no more"});
        int dn = 0, dz = 0;
        // A plain read: an answer that is not two numbers ends the list,
        // without message and without counting towards the unreadable rule.
        const bool readable = rt::read_answer(dialogue::dialogue_unit(), {dn, dz});
        dialogue::counted_answer();
        if (!readable) break;
        dialogue::record_numbers("(2i4,a)", {dn, dz}, partition_comment);
        if (l > max_partitions) {
            // Recorded as read, so that a replay refuses it alike.
            rt::write_free(unit_terminal, {" There is only room for 10 partitions!"});
            refused.count();
            continue;
        }
        s.iselectn(l) = dn;
        s.iselectz(l) = dz;
        ++l;
    }
    dialogue::record("(a)", {end_of_partitions});
    s.lnzmax = l - 1;
    rt::write(unit_terminal, "(a,i2,a)", {" You have asked for ", s.lnzmax, " angular distributions"});
}

} // namespace

void leg2_detail::partition_names(Leg2State& s, int l)
{
    const auto& z = rec.iza;
    const int dn = s.iselectn(l), dz = s.iselectz(l);
    s.table_names(l) = table_file_name(model::unit_partition_table(l));
    int status = physics::element_named; // names for printing: a nucleus without one keeps the last
    physics::element_s(z.iza + dz, z.iaa + dn + dz, s.elem1(l), status);
    physics::element_s(z.izaa - dz, z.iaaa - dn - dz, s.elem2(l), status);
}

Leg2State& leg2_state() { return model::job_state<Leg2State>(); }

DialogueOutcome leg2_dialogue(Leg2State& s)
{
    if (!minimum_cross_section(s)) return DialogueOutcome::given_up;

    rt::FText<3> yes;
    const bool angular = dialogue::yes_no(dialogue::rerun_comment(50), "(/a/a/a)",
                                          {" You may obtain results for each r i.e. angular distributions",
                                           "  stored in the FOR098.DAT file.", " If so enter: yes. Enter: no if not."},
                                          yes, angular_comment, " try again!");
    if (!angular) {
        s.leg2out = 0;
        s.ntab = 0;
        s.lnzmax = 0;
        return DialogueOutcome::answered;
    }

    s.leg2out = 1;
    s.outleg2(1) = "dsig";
    dialogue::prompt("(4(/a))", {" You now obtain for each value of r:",
                                 "  The mean scattering angle and differential cross section",
                                 "  for each partition as well as the elastic scattering angle",
                                 "  and the probability for capture and for elastic scattering."});
    quantity_names(s);

    rt::FText<3> tab;
    const std::size_t k = dialogue::word_menu("(a/a)",
                                              {" If you want a table of r, and the quantities you specified",
                                               "  enter tab.     If not enter: no"},
                                              {"no", "tab"}, tab_comment, " Try again!", tab,
                                              dialogue::rerun_comment(50));
    s.ntab = k == 1 ? 1 : 0;

    followed_partitions(s);
    return DialogueOutcome::answered;
}

void leg2_prepare_energy(Leg2State& s)
{
    rt::claim_units(model::unit_partition_table(1), model::unit_partition_table(max_partitions), owner);
    rt::claim_units(model::unit_plot_sig, model::unit_plot_log, owner);
    for (int k = 1; k <= n_plot_files; ++k) s.plot_names(k) = table_file_name(model::unit_plot_sig - 1 + k);

    for (int l = 1; l <= s.lnzmax; ++l) leg2_detail::partition_names(s, l);

    rec.leg.sig_reac = 0.0;
    s.profile = Leg2Profile {};
    s.sig.fill(0.0);
    s.rav.fill(0.0);
}

namespace {

// Job type 2 in the sequence of a job-type routine.  A dialogue given up
// leaves the run with the answers in force (the earlier answers of the run,
// the rest as the last run left them).
struct Leg2Steps : LegStepsBase {
    static constexpr AfterGivenUp after_given_up = AfterGivenUp::answers_in_force;
    Leg2State& s;

    RunDialogue& run() { return s.run; }
    DialogueOutcome dialogue() { return leg2_dialogue(s); }
    void start_of_energy() { leg2_prepare_energy(s); }
    bool trajectory() { return leg2_detail::trajectory_quantities(s); }
    Trajweight& weight() { return s.weight; }
    void add(double factor) { leg2_detail::add_trajectory(s, factor); }
    bool finished() const { return elastic_within_accuracy(); }
    void end_of_energy() { leg2_energy_end(s); }
    void going_on() { leg2_detail::coulomb_line(); }
};

} // namespace

int leg2_trajectory(Leg2State& s)
{
    Leg2Steps steps {{}, s};
    return trajectory_sequence(steps);
}

void leg2_s(int nestep, int& status)
{
    Leg2Steps steps {{}, leg2_state()};
    status = leg_sequence(steps, nestep);
}

} // namespace jobs
