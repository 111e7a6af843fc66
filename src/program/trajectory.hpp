// What one classical trajectory of job types 1 to 4 contributes: the
// trajectory coupled to the surface vibrations, the mean phonon numbers of
// the collective modes, the four one-nucleon transfer channels (ns, np, ps,
// pp) with their strengths, no-transfer, no-inelastic and elastic
// probabilities, mean energy losses, variances, drifts and angular-momentum
// transfers, the change of the distance of closest approach, the deflection
// angle with the classical and Rutherford cross sections (c.m. and
// laboratory), the single-particle population changes and the chosen
// printout lines.  Everything lands in the shared records that the
// job-type routines read.
//
// Transfer model: a channel with the transfer exponent J (the reduced Q
// value shifted by the recoil term) has the mean number of transferred
// nucleons F0 = exp(L) k i^1erfc(J); the numbers of transfers are Poisson
// distributed, so the probability of no transfer is exp(-F0_n - F0_p) and
// the net transfer has the mean F0_gain - F0_loss and the variance
// F0_gain + F0_loss.  The energy loss of a channel has the mean
// 2 hbar omega B F0 i^2erfc(J)/i^1erfc(J) and the variance
// 6 (hbar omega B)^2 F0 i^3erfc(J)/i^1erfc(J).  The inelastic part takes
// the energy E of each mode from the coupled trajectory: E/e phonons of
// energy e (Poisson), so the mean E and the variance E e.
//
// The trajectory is given by `leg.r`, `leg.al`, `leg.ppcapt` and the radius
// shift in `vdr`; the main program's settings of the run (reduction factor,
// nuclei with modes, Coulomb-excitation and Q-value options) come from
// RunVars.
//
// References:
//   R. A. Broglia and A. Winther, Heavy Ion Reactions (Benjamin, 1981),
//     ch. III (classical cross section, Rutherford scattering).
//   M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions
//     (1964), 7.2 (repeated integrals of erfc).
#pragma once

#include <array>

#include "model/records.hpp"
#include "physics/genfun.hpp"

namespace program {

// The four one-nucleon transfer channels, in the order of every record.
enum TransferChannel : int { channel_ns = 0, channel_np = 1, channel_ps = 2, channel_pp = 3 };
inline constexpr int n_channels = 4;

// Transfer exponent of one channel and its functions.
struct ChannelVars {
    double ej {0.0};        // transfer exponent J
    double efac {0.0};      // exp(-J^2); 0 when the channel is switched off
    int iin {0};            // 1 = switched off (J above 8), else 0
    physics::GnArray g {};  // i^k erfc(J), k = 0..3
    physics::GnArray gg {}; // exp(J^2) i^k erfc(J), k = 0..3 (kept from older trajectories when not computed)
};

// The named quantities of the current trajectory; they persist from one
// trajectory to the next and are all recomputed before use.
struct TrajectoryVars {
    double cappan {0.0};   // half the neutron density slope [1/fm]
    double cappap {0.0};   // half the proton density slope [1/fm]
    double hom2 {0.0};     // (hbar omega)^2 of transfer [MeV^2]
    double homegain {0.0}; // hbar omega of the nuclear inelastic coupling [MeV]
    double phidot2 {0.0};  // (hbar phidot)^2 at r [MeV^2]
    double phidot {0.0};   // hbar phidot at r [MeV]
    double alpha3n {0.0};  // adiabaticity phidot/omega_n
    double alpha3p {0.0};  // adiabaticity phidot/omega_p
    double transk {0.0};   // transferred wave number [1/fm]
    double cn {0.0};       // transk/cappan
    double cp {0.0};       // transk/cappap
    double bn {0.0};       // bn_a + bn_A
    double bp {0.0};       // bp_a + bp_A
    double bbn {0.0};      // B_n
    double bbp {0.0};      // B_p
    double ddn {0.0};      // D_n
    double ddp {0.0};      // D_p
    double c3n2 {0.0};     // angular-momentum factor, neutrons
    double c3p2 {0.0};     // angular-momentum factor, protons
    double alphs3n {0.0};  // reduced adiabaticity, neutrons
    double alphs3p {0.0};  // reduced adiabaticity, protons
    double smin {0.0};     // smallest surface distance of the coupled trajectory [fm]
    double smiun {0.0};    // surface distance of the trajectory [fm]
    double smintr {0.0};   // surface distance for transfer [fm]
    double dsmi {0.0};     // smintr - smiun [fm]
    double en {0.0};       // Fermi factor of the neutron strengths
    double ep {0.0};       // Fermi factor of the proton strengths
    double akn {0.0};      // strength factor k_n
    double akp {0.0};      // strength factor k_p
    double qoptns {0.0};   // optimum Q-value of neutron transfer [MeV]
    double qoptps {0.0};   // optimum Q-value of proton transfer [MeV]
    std::array<double, n_channels> qs {}; // reduced Q-values (ns, np, ps, pp)
    std::array<ChannelVars, n_channels> ch {};
    double c0n {0.0};      // exp(L_n)
    double c0p {0.0};      // exp(L_p)
    double fn {0.0};       // F0_ns + F0_np, not capped
    double fp {0.0};       // F0_ps + F0_pp, not capped
    double p0n {0.0};      // probability of no neutron transfer
    double p0p {0.0};      // probability of no proton transfer
    double f_in {0.0};     // total phonon number F_in
    double e_in {0.0};     // total inelastic energy E_in [MeV]
    double w_in {0.0};     // total inelastic variance W_in [MeV^2]
    double avmch {0.0};    // angular-momentum transfer from the closed form of the check [hbar]
    double forc {0.0};     // force -dU_eff/dr at r [MeV/fm]
    double thetcoul {0.0}; // Coulomb deflection angle of l [rad]
    double thetlab {0.0};  // laboratory scattering angle [rad]
    double g_class {0.0};  // classical cross section [mb/sr]
    model::ModeArray alt {};  // angular momentum taken up by each mode [hbar]
    model::ModeArray hvt {};  // energy taken up by each mode [MeV]
    model::ModeArray avin {}; // copy of alt used in the sums [hbar]
    model::ModeArray eain {}; // copy of hvt used in the sums [MeV]
};

TrajectoryVars& trajectory_vars();

// How far a trajectory is followed.
enum class TrajectoryScope {
    transfer,   // the preparation trajectory of an energy: up to the angular momenta
    everything, // every other trajectory: also deflection, cross sections, populations, printout
};

// How the computation of a trajectory ended.
enum class TrajectoryOutcome {
    computed, // the records hold the trajectory's quantities
    captured, // the coupled trajectory was captured: its set-up is to be repeated
};

// trajectory_s: the quantities of the trajectory in `leg` (r, al, ppcapt)
// with the radius shift in `vdr`.  Fatal conditions (a failed potential,
// deflection or population routine, hbar omega or phidot^2 without a real
// value) end the job through EndJob after their lines.
TrajectoryOutcome trajectory_s(TrajectoryScope scope);

// Parts of trajectory_s, in their order (exposed for tests).
// The mean phonon numbers, energies, variances and angular momenta of the
// modes the inelastic option treats, and their sums by nucleus.
void collective_modes(const model::ModeArray& alt, const model::ModeArray& hvt);
// The change of the distance of closest approach, the transfer
// coefficients, the deflection angle with the cross sections and the
// single-particle population changes.
void scattering_quantities();
// The printout lines of the trajectory (only when `leg.iout` is not 0).
void printouts();

} // namespace program
