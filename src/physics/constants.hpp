// Physical constants of the program and the set-up of the ion-ion potential.
//
// `constant_s` is the one writer of the shared records `constant` (physical
// constants) and `parm` (parameters of the nuclear potential).  The potential
// is the Akyuz-Winther parametrisation of a Woods-Saxon well whose depth is
// lowered at higher energies by a mean-field reduction factor.
//
// References:
//   O. Akyuz and A. Winther, in Nuclear Structure and Heavy-Ion Collisions,
//     Proc. Int. School of Physics "Enrico Fermi", Course LXXVII (1981) 492.
//   R. A. Broglia and A. Winther, Heavy Ion Reactions (Benjamin, 1981), ch. III.
#pragma once

#include <numbers>

namespace physics {

// Mathematical constants, from std::numbers.
namespace math {
inline constexpr double pi = std::numbers::pi;
// 1/sqrt(2 pi), the normalisation of a Gaussian of unit width (the same
// double as 0.3989422804014327).
inline constexpr double inv_sqrt_2pi = std::numbers::inv_sqrtpi * std::numbers::sqrt2 / 2.0;
inline constexpr double two_pi = 2.0 * pi;
// sqrt(2 pi), the root of two_pi (std::sqrt(two_pi) to the bit).
inline constexpr double sqrt_2pi = 2.5066282746310002;
} // namespace math

// Physical constants as the program uses them (rounded values, kept fixed so
// that every printed number is reproducible).
namespace phys {
inline constexpr double pi = math::pi;
inline constexpr double hbarc = 197.33;               // hbar c [MeV fm]
inline constexpr double amu = 931.5;                  // atomic mass unit [MeV]
inline constexpr double e2 = 1.4397;                  // elementary charge squared [MeV fm]
inline constexpr double hb2amu = 41.80260751476114;   // hbar^2/amu = 197.33^2/931.5 [MeV fm^2]
// Full width at half maximum of a Gaussian over its sigma, sqrt(8 ln 2), to the
// digits the program has always used for energy resolutions, widths and
// angular smoothing.
inline constexpr double fwhm_per_sigma = 2.35482;
} // namespace phys

// Parameters of the Akyuz-Winther potential.
namespace akyuz {
inline constexpr double cube_root = 0.3333333333333333;  // exponent of A^(1/3)
inline constexpr double gamma0 = 0.95;                  // surface tension coefficient [MeV/fm^2]
inline constexpr double gamma_isospin = 1.8;            // isospin dependence of gamma
inline constexpr double ainv0 = 1.17;                   // 1/a = 1.17 (1 + 0.53 (A_a^-1/3 + A_A^-1/3)) [1/fm]
inline constexpr double ainv_slope = 0.53;
inline constexpr double r0 = 1.2;                       // R_i = 1.2 A_i^(1/3) - 0.09 [fm]
inline constexpr double r_offset = 0.09;                // [fm]
inline constexpr double depth_factor = 16.0;            // V0 = 16 pi gamma a R_a R_A/(R_a + R_A)
// Mean-field reduction zeta = exp(-slope (E (1/A_a + 1/A_A) - e_ref)); zeta = 1
// at E (1/A_a + 1/A_A) = e_ref.
inline constexpr double zeta_slope = 0.008;             // [1/MeV]
inline constexpr double zeta_eref = 5.0;                // [MeV]
} // namespace akyuz

// Status value that tells a potential routine that `constant` and `parm` are
// current; any other value on entry makes it run `constant_s` first.
inline constexpr int constants_current = 1;

// constant_s: fills `constant` and `parm` from the partners `za`, the energy
// `ecm` and the radius shift `vdr`.  A mass number below 1 is raised to 1 in
// `za` (with a warning line).  Stops the program when Z_a = 0.
void constant_s();

// The sum R_a + R_A of the potential radii of the partners in `za` before
// any shift [fm]: the sum that the radius shift vdr moves (constant_s shares
// vdr out in proportion to the two radii, so that both stay positive while
// vdr > -R_a - R_A).
double unshifted_radius_sum();

// Runs `constant_s` unless `status` says the constants are current.
inline void refresh_constants(int status)
{
    if (status != constants_current) constant_s();
}

} // namespace physics
