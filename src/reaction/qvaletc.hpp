// Reaction set-up, once per run: masses, Q-values, separation energies,
// Fermi levels, level densities and the transfer parameters of the chosen
// reaction, then the collective modes of projectile and target
// (collective.hpp).
//
// Results go into the shared records `q`, `emas`, `mml`, `cap`, `g_0`, `ba`
// and `ks` (transfer) and `ebe23`, `be23`, `cd`, `zp23`, `giantwid`
// (collective modes).  Inputs: `iza`, `za`, `parm`, `constant`, `salt`,
// `char`, `capt` and the mass and collective-state tables named in
// `velmora_files`.
#pragma once

namespace reaction {

// Q-value options (first argument of qvaletc_s).
inline constexpr int qopt_two_step = 1;   // average over two-step transfers
inline constexpr int qopt_fermi = 2;      // difference of Fermi levels (the default)
inline constexpr int qopt_mean = 3;       // mean of options 1 and 2
inline constexpr int qopt_one_step = 4;   // experimental one-step Q-values

// Inelastic options (third argument).  In replay the main program adds
// `inel_replay_offset` to options 1 and 2: the same kinds of modes, but the
// collective-state table never asks the user for missing data.
inline constexpr int inel_none = -1;        // no collective modes
inline constexpr int inel_giant = 0;        // giant resonances only
inline constexpr int inel_low = 1;          // low-lying states only
inline constexpr int inel_both = 2;         // low-lying states and giant resonances
inline constexpr int inel_replay_offset = 2;

// Status on entry (fourth argument): this value asks the giant-resonance
// questions; any other value does not ask.
inline constexpr int qvaletc_ask_giant = 1;

// Status on return.
inline constexpr int qvaletc_ok = 0;
inline constexpr int qvaletc_fatal = 1;        // mass missing, collective data error, six unreadable answers
inline constexpr int qvaletc_no_lowlying = 3;  // no low-lying collective data for either nucleus

// qvaletc_s: sets up the reaction of the current run.
//   iopt   Q-value option 1 to 4 (constants above; any other value acts as 2),
//   iout   1 prints the additional lines of the set-up,
//   inelas inelastic option -1 to 4 (constants above),
//   ierr   on entry qvaletc_ask_giant to ask for the giant-resonance factors;
//          on return qvaletc_ok, qvaletc_fatal or qvaletc_no_lowlying.
// Lines go to the terminal (unit 6) and the main output file (unit 98); in
// interactive mode the giant-resonance answers are recorded on unit 10.
void qvaletc_s(int iopt, int iout, int inelas, int& ierr);

} // namespace reaction
