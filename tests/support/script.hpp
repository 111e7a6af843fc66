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
    // A standard run: 16O + 208Pb, standard parameters, no additional output,
    // low-lying modes, E_cm = 100 MeV.
    Script& run() { return partners().standard().no_output().inelastic().energy(); }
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
