// Single-particle populations after the transfer along one trajectory.
//
// Transfer empties levels of the donor near its Fermi surface and fills
// levels of the acceptor.  With the transfer exponent J of a channel and the
// energy scale B hbar omega of its kind of nucleon, a level at the energy
// eps relative to the Fermi level has x = eps/(B hbar omega) - J and the
// occupation
//   1 - (2 - erfc x) Delta   at or below the Fermi level,
//   Delta erfc x             above it,
// Delta the largest change of the population of that kind (record `pop`).
// The four kinds: neutrons and protons of the projectile (an, ap) and of
// the target (An, Ap).
#pragma once

namespace reaction {

inline constexpr int population_ok = 0;

// population_s: appends one table to unit 19 (model::unit_populations,
// FOR019.DAT): the header " energy above Fermi level, pop_an, pop_ap,
// pop_An, pop_Ap", then 42 rows (f26.4,4f8.4) of eps and the four
// occupations, eps = -10..0 MeV by 0.5 with the formula below the Fermi
// level, then eps = 0..10 MeV with the formula above it.  Reads `pop`,
// `bhom` and `ej` of the current trajectory; status := population_ok.
void population_s(int& status);

} // namespace reaction
