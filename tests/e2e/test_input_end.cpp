// Where the input of a job runs out, and what standard error says then:
// the question left without an answer, by the first line of its prompt, at
// every question of the dialogue of every job type; and in a replay that
// ends at the end of its input or on unreadable answers, the first answer
// the replay refused, with its question (the records after it were read for
// other questions than they were written for).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

using e2e::Script;
using e2e::Workdir;
namespace fs = std::filesystem;

const std::string end_of_input = "velmora_9: end of input: no answer left on standard input for the question ";

// One question as the terminal shows it (its first prompt line) and the
// answer given to it.
struct Asked {
    const char* question;
    const char* answer;
};

// A dialogue, answered interactively, cut after every answer from `first_cut`
// on (the questions before it are those of another dialogue of the table).
struct Dialogue {
    const char* name;
    std::vector<Asked> steps;
    std::size_t first_cut;
};

void PrintTo(const Dialogue& d, std::ostream* os) { *os << d.name; }

// 16O + 208Pb, standard parameters, low-lying modes, E_cm = 90 MeV, then
// the job type.
std::vector<Asked> standard_start(const char* job_type)
{
    return {
        {"Write OK if this is OK", "OK"},
        {"Enter projectile charge and mass numbers Z_a, A_a (integers)", "8 16 82 208"},
        {"If you want to run calculation with standard parameters", "s"},
        {"Besides the standard output, you may want additional output", "no"},
        {"You must include inelastic scattering due to collective modes.", "1"},
        {"Enter center of mass energy in MeV.", "90"},
        {"You now specify which kind of job you want performed.", job_type},
    };
}

Dialogue job_dialogue(const char* name, const char* job_type, std::vector<Asked> job_steps)
{
    std::vector<Asked> steps = standard_start(job_type);
    const std::size_t first_cut = steps.size();
    steps.insert(steps.end(), job_steps.begin(), job_steps.end());
    return {name, steps, first_cut};
}

const Asked change_energy {"Do you want to change the energy? yes or no", "no"};
const Asked excitation_none {"If excitation functions wanted", "0 0"};

const Dialogue dialogues[] = {
    // The main program's questions: the change menu with every letter, the
    // special options, the giant resonances, a doubtful energy, the
    // laboratory energies, the additional output of job type 0, a new
    // energy, a new run, and a data question of the collective states.
    {"main_program_and_job_type_0",
     {
         {"Write OK if this is OK", "OK"},
         {"Enter projectile charge and mass numbers Z_a, A_a (integers)", "8 16 82 208"},
         {"If you want to run calculation with standard parameters", "c"},
         {"You have the possibility to change the following parameters:", "Q"},
         {"In the program the Q-values are taken as difference between", "2"},
         {"You have the possibility to change the following parameters:", "I"},
         {"The program uses the ion-ion potential of Akyuz-Kestrup", "0"},
         {"You have the possibility to change the following parameters:", "R"},
         {"The program uses a nuclear radius parameter of r_0 = 1.27 fm", "1.27"},
         {"You have the possibility to change the following parameters:", "D"},
         {"Level densities are calculated with level density parameter a=8", "8 8"},
         {"You have the possibility to change the following parameters:", "F"},
         {"The formfactors for transfer are calculated as in the paper", "1 1"},
         {"You may also enter a correction factor for the angular", "1"},
         {"You have the possibility to change the following parameters:", "P"},
         {"In the calculation of energy distributions collective", "1 5"},
         {"You have the possibility to change the following parameters:", "L"},
         {"The scattering angle for a given reaction is calculated", ".5 1"},
         {"In a Wilczinsky plot the angular distributions are smoothed", "6"},
         {"You have the possibility to change the following parameters:", "B"},
         {"Barrier penetration is calculated by WKB-method using the", "0"},
         {"You have the possibility to change the following parameters:", "A"},
         {"Standard accuracy is .0001. You may change this by", "0.0001"},
         {"You have the possibility to change the following parameters:", "C"},
         {"In the program Coulomb excitation is included for smaller", "3"},
         {"You have the possibility to change the following parameters:", "G"},
         {"You have the possibility to change the following parameters:", "N"},
         {"Besides the standard output, you may want additional output", "both"},
         {"If you want to run transfer reactions as a diffusion process", "1"},
         {"If you want to calculate population of single particle states", "no"},
         {"You must include inelastic scattering due to collective modes.", "2"},
         {"The parameters for the giant resonances are calculated from:", "57 94"},
         {"and new fractions of the sum rule", "0.8 0.4"},
         {"and new widths", "2.5 6"},
         {"Enter center of mass energy in MeV.", "30"},
         {"Do you really want this? (yes or no)", "no"},
         {"Enter center of mass energy in MeV.", "0"},
         {"Enter laboratory bombarding energy in MeV.", "0"},
         {"Enter laboratory energy per nucleon in MeV.", "5.625"},
         {"You may chose to print", "yes"},
         {"You may chose to print intermediate variables", "homega"},
         {"You may chose to print intermediate variables", "no"},
         {"You now specify which kind of job you want performed.", "0"},
         excitation_none,
         {"Do you want to change the energy? yes or no", "yes"},
         {"Enter center of mass energy in MeV.", "95"},
         change_energy,
         {"Do you want make a new run? yes or no", "yes"},
         {"Enter projectile charge and mass numbers Z_a, A_a (integers)", "16 38 82 208"},
         {"If you want to run calculation with standard parameters", "s"},
         {"Besides the standard output, you may want additional output", "no"},
         {"You must include inelastic scattering due to collective modes.", "1"},
         {"For Z = 16 A =  38 Enter Energy in MeV , B(E3) in e^2 b^3", "0 0"},
         {"Enter center of mass energy in MeV.", "120"},
         {"You now specify which kind of job you want performed.", "0"},
         excitation_none,
         change_energy,
         {"Do you want make a new run? yes or no", "no"},
     },
     0},
    // Job type 1 with an excitation function (its time question).
    job_dialogue("job_type_1", "1",
                 {
                     {"If excitation functions wanted", "5 95"},
                     {"Warning: For some options this may take excessive CPU time", "10"},
                     {"Do you want results in the laboratory system?", "cm"},
                     {"You have the option to obtain elastic scattering", "2 10"},
                     {"Since the total cross section diverges you should enter", "-5"},
                     {"You may obtain intermediate results for the contributing", "yes"},
                     {"You may chose among the variables from the following list", "thet"},
                     {"You may chose among the variables from the following list", "no"},
                     {"If you want tables of the variables which you specified", "tab"},
                     {"Do you want make a new run? yes or no", "no"},
                 }),
    // Job type 2 after the change menu (its question of the step in r).
    {"job_type_2",
     {
         {"Write OK if this is OK", "OK"},
         {"Enter projectile charge and mass numbers Z_a, A_a (integers)", "8 16 82 208"},
         {"If you want to run calculation with standard parameters", "c"},
         {"You have the possibility to change the following parameters:", "N"},
         {"Besides the standard output, you may want additional output", "no"},
         {"You must include inelastic scattering due to collective modes.", "1"},
         {"Enter center of mass energy in MeV.", "90"},
         {"You now specify which kind of job you want performed.", "2"},
         {"To keep stated accuracy you should use delr = 0.200 fm.", "0"},
         excitation_none,
         {"Do you want results in the laboratory system?", "lab"},
         {"Specify aminmb in mb", "0.01"},
         {"You may obtain results for each r i.e. angular distributions", "yes"},
         {"You may obtain further variables from the", "tav"},
         {"You may obtain further variables from the", "no"},
         {"If you want a table of r, and the quantities you specified", "tab"},
         {"Now you must specify the values of delta N and delta Z,", "0 0"},
         {"Now you must specify the values of delta N and delta Z,", "no no"},
         change_energy,
     },
     8},
    job_dialogue("job_type_3_option_1", "3",
                 {
                     excitation_none,
                     {"Do you want results in the laboratory system?", "cm"},
                     {"You have the following choices:", "1"},
                     {"You must calculate the energy distributions", "2"},
                     {"Since the total cross section diverges you should enter", "-5"},
                     {"You may obtain the results for each trajectory", "no"},
                     {"Besides the energy distribution (edist)", "driftn"},
                     {"Besides the energy distribution (edist)", "no"},
                     {"If you want tables of each of the quantities you specified", "yes"},
                     change_energy,
                 }),
    job_dialogue("job_type_3_option_4", "3",
                 {
                     excitation_none,
                     {"Do you want results in the laboratory system?", "both"},
                     {"You have the following choices:", "4"},
                     {"You must calculate the energy distributions", "2"},
                     {"Since the total cross section diverges you should enter", "-5"},
                     {"Besides the TKE versus angle (Wilczynski plot)", "scatang"},
                     {"Besides the TKE versus angle (Wilczynski plot)", "no"},
                     change_energy,
                 }),
    job_dialogue("subjob_1", "4",
                 {
                     excitation_none,
                     {"Do you want results in the laboratory system?", "cm"},
                     {"You have the following choices:", "1"},
                     {"Do you want energy distribution of ejectiles or recoils?", "1"},
                     change_energy,
                 }),
    job_dialogue("subjob_2", "4",
                 {
                     excitation_none,
                     {"Do you want results in the laboratory system?", "cm"},
                     {"You have the following choices:", "2"},
                     {"Do you want energy distribution of ejectiles or recoils?", "2"},
                     change_energy,
                 }),
    job_dialogue("subjob_3", "4",
                 {
                     excitation_none,
                     {"Do you want results in the laboratory system?", "cm"},
                     {"You have the following choices:", "3"},
                     {"Do you want the energy distribution", "1"},
                     {"You must now specify the values of delta N and delta Z", "yes"},
                     {"You might want to see the next five largest cross sections,", "no"},
                     {"Now, first enter number of cases to be calculated", "2"},
                     {"Enter  1. selected delta N and delta Z (iselectn,iselectz)", "0 0"},
                     {"Enter  2. selected delta N and delta Z (iselectn,iselectz)", "1 0"},
                     {"You may calculate the energy distributions", "1"},
                     {"You may obtain intermediate results for each value of r", "yes"},
                     {"In addition you may obtain the variables from", "no"},
                     change_energy,
                 }),
    job_dialogue("subjob_4", "4",
                 {
                     excitation_none,
                     {"Do you want results in the laboratory system?", "both"},
                     {"You have the following choices:", "4"},
                     {"You may obtain a table to make a Wilczynski plot", "yes"},
                     {"You may also obtain the results for each trajectory", "yes"},
                     {"Besides the energy distribution (edist)", "mavdis"},
                     {"Besides the energy distribution (edist)", "no"},
                     {"If you want tables of each of the quantities you specified", "yes"},
                     {"You must now specify the values of delta N and delta Z", "no"},
                     {"Now, first enter number of cases to be calculated", "1"},
                     {"Enter  1. selected delta N and delta Z (iselectn,iselectz)", "0 0"},
                     {"You may calculate the energy distributions with a finite", "1 -20"},
                     {"Since the total cross section diverges you should enter", "-10"},
                     {"Do you want Wilczynski plot as dsig/dE/dO in mb/MeV/sterad", "sr"},
                     change_energy,
                 }),
    job_dialogue("subjob_5", "4",
                 {
                     excitation_none,
                     {"Do you want results in the laboratory system?", "cm"},
                     {"You have the following choices:", "5"},
                     {"You must calculate the energy distributions", "2"},
                     change_energy,
                 }),
};

class InputEnd : public ::testing::TestWithParam<Dialogue> {};

// Cut after every answer, the job ends with status 2 and names the question
// asked next, which the terminal shows.  (A job cut in a directory writes
// its files anew there, so one directory serves every cut.)
TEST_P(InputEnd, EveryQuestionOfTheDialogueIsNamedWhereTheInputEnds)
{
    const Dialogue& d = GetParam();
    Workdir w(std::string("cut_") + d.name);
    std::string answers;
    for (std::size_t k = 0; k < d.steps.size(); ++k) {
        const char* question = d.steps[k].question;
        if (k >= d.first_cut) {
            const e2e::Result r = w.run(answers);
            EXPECT_EQ(r.status, 2) << d.name << ", cut before answer " << k + 1;
            EXPECT_EQ(r.err, end_of_input + "\"" + question + "\"\n") << d.name << ", cut before answer " << k + 1;
            EXPECT_NE(r.out.find(" " + std::string(question)), std::string::npos)
                << d.name << ": the terminal does not show \"" << question << "\"";
        }
        answers += d.steps[k].answer;
        answers += '\n';
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogues, InputEnd, ::testing::ValuesIn(dialogues),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// In a replay that ends at the end of its input or on unreadable answers,
// standard error also names the first answer the replay refused, by record,
// text and question, unless the line names that record already.  The rerun
// file's records that hold a comment alone (the place of an accuracy after
// "s") are passed over by every replay and are not named.
TEST(ReplayEnd, NamesTheFirstAnswerTheReplayRefused)
{
    const std::string job2_rerun =
        test_support::read_file(fs::path(VELMORA_SOURCE_DIR) / "tests/e2e/expected/job2/FOR010.DAT");
    std::string edited = job2_rerun;
    const std::string energy_record = "  90.00000      ! Center of mass energy";
    ASSERT_NE(edited.find(energy_record), std::string::npos);
    edited.replace(edited.find(energy_record), 10, " l60.00000");
    const std::string energy_refused =
        "; the first answer the replay refused: record 7 \" l60.00000      ! Center of mass energy\" refused at "
        "\"Enter center of mass energy in MeV.\")\n";
    const std::string to_energy = Script().opening("auto").partners().standard().no_output().inelastic(1);
    const struct {
        const char* what;
        std::string input;
        int status;
        std::string err;
    } cases[] = {
        // The energy record of a stored job's rerun file edited: the job type
        // is taken as the energy, and the job ends on later records.
        {"typo in the energy of a rerun file", edited, 1,
         "velmora_9: the job failed: your entry was not a number (at record 19 of the input; the first of these "
         "unreadable answers in a row begins at record 14" +
             energy_refused},
        {"end of input after a refused energy", to_energy + Script().line("x90").energy("90"), 2,
         end_of_input + "\"You now specify which kind of job you want performed.\" (the last answer read is at "
                        "record 7 of the input: \"90\"; the first answer the replay refused: record 6 \"x90\" "
                        "refused at \"Enter center of mass energy in MeV.\")\n"},
        {"unreadable job types after a refused energy",
         to_energy + Script().line("x90").energy("90").line("a").line("b").line("c").line("d").line("e").line("f"), 1,
         "velmora_9: the job failed: your entry was not a number (at record 13 of the input; the first of these "
         "unreadable answers in a row begins at record 8; the first answer the replay refused: record 6 \"x90\" "
         "refused at \"Enter center of mass energy in MeV.\")\n"},
        // Named once where it is the last answer read, or the first of the
        // unreadable ones.
        {"the refused answer is the last one read", to_energy + Script().line("x90"), 2,
         end_of_input + "\"Enter center of mass energy in MeV.\" (the last answer read, at record 6 of the input, "
                        "was refused: \"x90\")\n"},
        {"the refused answer begins the unreadable run",
         to_energy + Script().line("a").line("b").line("c").line("d").line("e").line("f"), 1,
         "velmora_9: the job failed: your entry was not a number (at record 11 of the input; the first of these "
         "unreadable answers in a row begins at record 6)\n"},
        // The stored rerun file cut before its new-run answer: its comment
        // record after "s" is refused by the next question, and nothing else.
        {"rerun comment alone", job2_rerun.substr(0, job2_rerun.rfind("no       ! new run")), 2,
         end_of_input + "\"Do you want make a new run? yes or no\" (the last answer read is at record 24 of the "
                        "input: \"no       ! New energy\")\n"},
        // Typed answers: no record is named.
        {"interactive", Script().opening().partners().standard().no_output().inelastic(1).line("x90").energy("90"),
         2, end_of_input + "\"You now specify which kind of job you want performed.\"\n"},
    };
    for (const auto& c : cases) {
        Workdir w("replay_end");
        const e2e::Result r = w.run(c.input);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

} // namespace
