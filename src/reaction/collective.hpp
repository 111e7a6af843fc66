// Collective modes of projectile and target that couple to the relative
// motion: the quadrupole and octupole surface vibrations of two kinds, the
// lowest 2+ and 3- states (kind 1, from the collective-state table) and the
// isoscalar giant resonances (kind 2, from systematics).  This is the second
// half of the reaction set-up qvaletc_s.
//
// Records written: `ebe23` (e23), `be23` (b23), `cd` (c23, d23), `zp23`
// (zerop), indexed (nucleus, lambda, kind), and `giantwid` (gwsig by lambda).
//
// References:
//   A. Bohr, B. R. Mottelson, Nuclear Structure, Vol. II (1975), ch. 6
//     (energy-weighted sum rule and irrotational mass parameter of surface
//     modes).
#pragma once

#include "dialogue/conventions.hpp"

namespace reaction {

// Kinds of collective modes (third index of the mode arrays).
inline constexpr int kind_lowlying = 1;
inline constexpr int kind_giant = 2;

// A mode counts as present when its zero-point amplitude exceeds this.
inline constexpr double zerop_present = 1e-8;

// Ratio of the full width at half maximum of a Gaussian to its sigma, to the
// four digits the giant-resonance widths have always been entered and printed
// with (the energy resolutions and capture widths use the five-digit
// physics::phys::fwhm_per_sigma; the two differ in the last bits).
inline constexpr double fwhm_per_sigma = 2.3548;

// Default giant-resonance systematics, set again at every call that uses the
// giant resonances: energies ef/A^(1/3), fractions of the energy-weighted sum
// rule and widths.
inline constexpr double giant_energy_factor_2 = 57.0;  // quadrupole [MeV]
inline constexpr double giant_energy_factor_3 = 94.0;  // octupole [MeV]
inline constexpr double giant_sum_fraction_2 = 0.8;
inline constexpr double giant_sum_fraction_3 = 0.4;
inline constexpr double giant_fwhm_2 = 2.5;            // [MeV]
inline constexpr double giant_fwhm_3 = 6.0;            // [MeV]

// Consecutive unreadable answers to the giant-resonance questions that give up.
inline constexpr int giant_max_unreadable = dialogue::max_unreadable;

// True when the inelastic option (-1 to 4) uses the low-lying states, and
// when it uses the giant resonances.
bool uses_lowlying(int inelas);
bool uses_giant(int inelas);

// Sets up the collective modes for the inelastic option `inelas`, asking
// for the giant-resonance factors when `ask_giant` is set (and giant
// resonances are used); `iout` 1 prints the parameters of the modes.
// Returns the status of qvaletc_s: 0, 1 (collective-state data failed or six
// unreadable answers) or 3 (no low-lying data for either nucleus).
int collective_modes(int iout, int inelas, bool ask_giant);

} // namespace reaction
