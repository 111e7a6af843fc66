// Job type 1: the dialogue of a run, at the first trajectory of its first
// energy: energy resolution and cut-off, the minimum scattering angle (with
// a resolution), the printout names and their tables.  Numeric answers are
// recorded once they pass their checks (a resolution above the widest one
// taken, or a cut-off outside the range taken, is refused after its
// record); the yes/no and tab/no answers as typed, before their check;
// names once accepted.
#include <cmath>
#include <string>
#include <vector>

#include "dialogue/questions.hpp"
#include "jobs/common/resolution.hpp"
#include "jobs/job12/leg1.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using dialogue::Reading;
using dialogue::Refusals;
using model::rec;

constexpr int terminal = model::unit_terminal;

// Rerun comments (40 characters).
constexpr const char* resolution_comment = "     ! energy resolution and cutt-off   ";
constexpr const char* angle_comment = "   !minimum scattering angle (- if from ";
constexpr const char* names_comment = "    ! variable for printout             ";
constexpr const char* tables_comment = "     !tab = table, no = no table        ";
constexpr dialogue::Style rerun40 = dialogue::rerun_comment(40);

void introduction()
{
    rt::write(terminal, "(3(/a)/a,f7.3,a,2(/a))",
              {" You are calculating total cross sections",
               "  summed over N and Z and integrated over excitation energy", "  and transferred angular momentum.",
               " Stepwidth in distance of closest approach r is ", rec.leg.delr, " fm",
               " Standard output is reaction and capture cross sections", " sig_reac and sig_merg"});
}

// Energy resolution (FWHM) and cut-off in kinetic-energy loss.
Reading resolution_question(Leg1State& v)
{
    const double acc = rec.vdr.accur;
    Leg1Answers& a = v.answers;
    for (Refusals refused;; refused.count()) {
        dialogue::prompt("(5(/a))",
                         {" You have the option to obtain elastic scattering",
                          "  with finite (Gaussian) energy resolution (tres)", "  and finite kinetic energy cutoff (telim)",
                          " Enter width (FWHM) and cutoff in MeV:",
                          "   both may be 0, but if cutoff.ne.0 then choose width.ne.0"});
        double tres = a.tres, telim = a.telim;
        const Reading r = dialogue::read_values(v.unreadable, {tres, telim}, " you must provide two numbers",
                                                dialogue::comment40(resolution_comment));
        if (r == Reading::given_up) return r;
        if (r == Reading::unreadable) continue;
        if (tres < 0.0) {
            rt::write_free(terminal, {" Try again!"});
            continue;
        }
        if (tres < acc && std::fabs(telim) > acc) {
            rt::write_free(terminal, {" tres should not be zero when tlim.ne.0"});
            continue;
        }
        dialogue::record_numbers("(2f8.3,a)", {tres, telim}, dialogue::comment40(resolution_comment));
        if (resolution_refused(tres) || loss_cut_refused(telim)) continue;
        a.tres = tres;
        a.telim = telim;
        return Reading::read;
    }
}

// The minimum scattering angle of the finish rule; an entry below the
// accuracy counts from the rainbow angle, a larger one is capped at it (at
// every energy: minimum_angle_from_rainbow).
Reading angle_question(Leg1State& v)
{
    const double acc = rec.vdr.accur;
    Leg1Answers& a = v.answers;
    for (;;) {
        dialogue::prompt("(a/a/a,f6.2)",
                         {" Since the total cross section diverges you should enter",
                          "  the minimum angle to be included (in degrees),",
                          "  if negative or 0, it is measured from the rainbow angle = ", rec.leg.thrain});
        double angle = a.scatminn;
        const Reading r = dialogue::read_values(v.unreadable, {angle}, " you must provide a number",
                                                dialogue::comment40(angle_comment));
        if (r == Reading::given_up) return r;
        if (r == Reading::unreadable) continue;
        a.scatminn = angle;
        dialogue::record_numbers("(f9.3,a)", {angle}, dialogue::comment40(angle_comment));
        a.scatmin = minimum_angle_from_rainbow(angle, rec.leg.thrain, acc);
        return Reading::read;
    }
}

// The lines of the menu of the printout names: its opening lines, a line
// per quantity ("keyword (meaning)"), the request.
const std::vector<std::string>& names_menu()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> l {" You may chose among the variables from the following list",
                                    " (in paranthesis its significance):"};
        for (const Leg1QuantityRow& row : leg1_quantity_rows)
            l.push_back(std::string(" ") + row.keyword + " " + row.meaning);
        l.emplace_back(" Enter the name of one of the variables. Enter: no if no more");
        return l;
    }();
    return lines;
}

// The printout names, up to ten, ended by "no".
void names_question(Leg1Answers& a)
{
    const std::vector<rt::Item> menu(names_menu().begin(), names_menu().end());
    // One repeat of the group more than the lines after the first: its
    // slash ends the menu with a blank line.
    const std::string menu_format = "(a," + std::to_string(menu.size()) + "(/a))";
    a.leg1out = 1;
    for (;;) {
        Leg1Name& name = a.outleg1[static_cast<std::size_t>(a.leg1out - 1)];
        for (Refusals refused;; refused.count()) {
            dialogue::prompt(menu_format, menu);
            dialogue::read_word(name);
            if (name == "no" || leg1_quantity(name)) break;
            rt::write_free(terminal, {" Wrong spelling, try again!"});
        }
        dialogue::record("(a,a)", {name, dialogue::comment40(names_comment)});
        if (name == "no") {
            --a.leg1out;
            return;
        }
        if (a.leg1out == max_leg1_names) return;
        ++a.leg1out;
    }
}

} // namespace

DialogueOutcome leg1_dialogue()
{
    Leg1State& v = leg1_state();
    Leg1Answers& a = v.answers;
    introduction();
    if (resolution_question(v) == Reading::given_up) return DialogueOutcome::given_up;
    if (a.tres > rec.vdr.accur && angle_question(v) == Reading::given_up) return DialogueOutcome::given_up;
    rt::FText<3> answer;
    const bool names = dialogue::yes_no(rerun40, "(a/a/a)",
                                        {" You may obtain intermediate results for the contributing",
                                         "  trajectories stored in tables and in the FOR098.DAT file",
                                         " Enter yes if yes, no if not"},
                                        answer, names_comment, " Try again!");
    if (!names) {
        a.leg1out = 0;
        return DialogueOutcome::answered;
    }
    names_question(a);
    if (a.leg1out > 0) {
        const std::size_t k = dialogue::word_menu(
            "(a/a)", {" If you want tables of the variables which you specified", " Enter: tab.  If not enter: no"},
            {"tab", "no"}, tables_comment, " Try again!", answer, rerun40);
        a.ntab = k == 0 ? 1 : 0;
    }
    return DialogueOutcome::answered;
}

} // namespace jobs
