// Dialogue scripts composed from the named steps of a run, in the order the
// program asks them, so that a new question changes one place here.
//
//   Script().opening().run().end()            one standard run, then "no"
//   Script().opening().partners("5 10 83 208").standard().no_output()
//           .inelastic(2).energy("60").end()
#pragma once

#include <initializer_list>
#include <string>

namespace test_support {

class Script {
public:
    // The opening question: "OK" (interactive) or "auto" (replay).
    Script& opening(const std::string& word = "OK") { return line(word); }
    // Projectile and target: "Z_a A_a Z_A A_A".
    Script& partners(const std::string& numbers = "8 16 82 208") { return line(numbers); }
    // Parameter choice: standard parameters.
    Script& standard() { return line("s"); }
    // Parameter choice: the change menu with its letters and their answers,
    // closed by the letter N.
    Script& change(std::initializer_list<std::string> letters_and_answers)
    {
        line("c");
        for (const auto& a : letters_and_answers) line(a);
        return line("N");
    }
    // Parameter choice: the change menu with its letters and answers, left
    // by E (the run restarts at the partners).
    Script& change_and_exit(std::initializer_list<std::string> letters_and_answers)
    {
        line("c");
        for (const auto& a : letters_and_answers) line(a);
        return line("E");
    }
    // Parameter choice: the accuracy only.
    Script& accuracy(const std::string& value) { return line("a").line(value); }
    // Parameter choice: exit.
    Script& exit_choice() { return line("e"); }
    // Additional output and special options: neither.
    Script& no_output() { return line("no"); }
    // Additional output ("yes") without special options.
    Script& additional_output() { return line("yes"); }
    // Special options ("opt", or "both" with additional output): the
    // adiabaticity and the population answer.
    Script& special_options(const std::string& adiabaticity, const std::string& populations,
                            const std::string& word = "opt")
    {
        return line(word).line(adiabaticity).line(populations);
    }
    // Inelastic option -1..2.
    Script& inelastic(int option = 1) { return line(std::to_string(option)); }
    // The three giant-resonance answers (after the change-menu letter G).
    Script& giant(const std::string& energies, const std::string& fractions, const std::string& widths)
    {
        return line(energies).line(fractions).line(widths);
    }
    // The energy entry: centre-of-mass energy [MeV].
    Script& energy(const std::string& ecm = "100") { return line(ecm); }
    // The energy entry as laboratory energy: 0, then E_lab [MeV].
    Script& lab_energy(const std::string& elab) { return line("0").line(elab); }
    // The energy entry per nucleon: 0, 0, then E_lab/A [MeV].
    Script& energy_per_nucleon(const std::string& eps) { return line("0").line("0").line(eps); }
    // The confirmation of a doubtful energy.
    Script& confirm(const std::string& word = "yes") { return line(word); }
    // With additional output, at the first energy of a run: the barrier
    // table ("yes" or "no") and the printout names, closed by "no".
    Script& barrier_table(const std::string& word = "no") { return line(word); }
    Script& printout(std::initializer_list<std::string> names = {})
    {
        for (const auto& n : names) line(n);
        return line("no");
    }
    // The job type, at the first energy of a run (0 to 4, negative ends the job).
    Script& job_type(int type = 0) { return line(std::to_string(type)); }
    // The excitation function: step and end energy, "0 0" for none.
    Script& excitation(const std::string& step_and_end = "0 0") { return line(step_and_end); }
    // Job types 1 to 4, at the first energy of a run: results in the
    // c.m. system ("cm"), the laboratory ("lab") or both ("both").
    Script& results_system(const std::string& word = "cm") { return line(word); }
    // The processor time allowed for an excitation function of job types 1
    // to 4 [min].
    Script& allowed_time(const std::string& minutes = "10") { return line(minutes); }
    // Job type 1, at the first energy of a run: the energy resolution (FWHM)
    // and the cut-off in kinetic-energy loss, "tres telim" [MeV]; with a
    // resolution the minimum scattering angle follows.
    Script& job1_resolution(const std::string& tres_telim = "0 0") { return line(tres_telim); }
    Script& job1_minimum_angle(const std::string& degrees) { return line(degrees); }
    // Job type 1: no intermediate results, or the printout names (ended by
    // "no" when fewer than ten) and the answer about their tables.
    Script& job1_no_names() { return line("no"); }
    Script& job1_names(std::initializer_list<std::string> names, const std::string& tables = "tab")
    {
        line("yes");
        for (const auto& n : names) line(n);
        if (names.size() < 10) line("no");
        return names.size() > 0 ? line(tables) : *this;
    }
    // Job type 3: the option (1 to 4), the energy resolution [MeV] and the
    // minimum scattering angle [degree].
    Script& leg3(int option, const std::string& resolution = "2", const std::string& minimum_angle = "-5")
    {
        return line(std::to_string(option)).line(resolution).line(minimum_angle);
    }
    // Job type 3, option 1: the per-trajectory output, "yes" or "no".
    Script& leg3_output(const std::string& word = "yes") { return line(word); }
    // Job type 3, options 1 and 4: the quantities to tabulate, closed by "no".
    Script& leg3_names(std::initializer_list<std::string> names = {})
    {
        for (const auto& n : names) line(n);
        return line("no");
    }
    // Job type 3, option 1 with quantities: their tables, "yes" or "no".
    Script& leg3_tables(const std::string& word = "yes") { return line(word); }
    // Job type 4, at the first trajectory of the first energy of a run: the
    // sub-job menu (1 to 5; 0 ends the job).
    Script& subjob(int choice) { return line(std::to_string(choice)); }
    // The partition selection of sub-jobs 3 and 4: the offer of the largest
    // cross sections ("yes" or "no", interactive only), the number of
    // partitions and one pair "dN dZ" per partition.
    Script& largest_cross_sections(const std::string& word = "no") { return line(word); }
    Script& partitions(int n) { return line(std::to_string(n)); }
    Script& partition(int dn, int dz) { return line(std::to_string(dn) + " " + std::to_string(dz)); }
    // After an energy without excitation function: keep it (the run ends)
    // or change it (the energy question follows).
    Script& keep_energy() { return line("no"); }
    Script& change_energy() { return line("yes"); }
    // Job type 0 at a single energy, which the run keeps.
    Script& job0() { return job_type(0).excitation().keep_energy(); }
    // A standard run: 16O + 208Pb, standard parameters, no additional output,
    // low-lying modes, job type 0 at E_cm = 100 MeV.
    Script& run() { return partners().standard().no_output().inelastic().energy().job0(); }
    // The new-run question: another run follows.
    Script& new_run() { return line("yes"); }
    // The new-run question: the job ends.
    Script& end() { return line("no"); }
    // Any answer lines not covered by a step (unreadable answers and the like).
    Script& line(const std::string& text)
    {
        text_ += text;
        text_ += '\n';
        return *this;
    }
    // The answers so far, one per line.
    const std::string& text() const { return text_; }
    operator std::string() const { return text_; }

private:
    std::string text_;
};

inline std::string operator+(const Script& a, const Script& b) { return a.text() + b.text(); }
inline std::string operator+(const std::string& a, const Script& b) { return a + b.text(); }
inline std::string operator+(const Script& a, const std::string& b) { return a.text() + b; }

} // namespace test_support
