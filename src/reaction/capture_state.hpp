// The state vector of the capture search's equations of motion (funcap.hpp):
// where each quantity lies, in one place.  The right-hand side, the
// closed-form leg, the search's start and its step balance, and the tests,
// read and write a state by the names here only; a new multipolarity or kind
// of mode changes this file and the equations, not the offsets of their
// readers.
//
// Slots (0-based), for nmo kinds of mode treated (1 or 2):
//    0 .. 4   t, r, k_r, phi, l of the coupled trajectory
//    5 .. 9   the same of the uncoupled reference trajectory
//   10, 11    angular momentum taken by friction into projectile, target
//   12, 13    energy dissipated by friction in projectile, target
//   14, 15    rotation angles of projectile and target       (StateSlot)
// then three runs of 2 nmo blocks, one block per nucleus i and kind n, in
// the order b = (i - 1) nmo + (n - nmin):
//   the modes: 14 slots per block, the coordinate q and momentum p of each
//     real component of the quadrupole and the octupole     (ModeSlot)
//   the friction rates: 4 slots per block, the dissipated angular momentum
//     and energy of the quadrupole and the octupole         (RateSlot)
//   the first-order amplitudes: 14 slots per block, the cosine and sine
//     integrals of each magnetic component                  (AmplitudeSlot)
// 64 nmo + 16 equations in all.  While a trajectory records no amplitudes
// the system ends before them (36 nmo + 16 equations): their derivatives
// would all be 0.
#pragma once

namespace reaction {

// The multipolarities of the modes.
inline constexpr int quadrupole = 2;
inline constexpr int octupole = 3;
inline constexpr int multipolarities = octupole - quadrupole + 1;

// The slots before the blocks.  Units: time hbar/MeV, distance fm, radial
// momentum as a wave number 1/fm, angles rad, angular momenta hbar,
// energies MeV.
struct StateSlot {
    enum : int {
        t, r, kr, phi, l,                  // the coupled trajectory
        t_u, r_u, kr_u, phi_u, l_u,        // the uncoupled reference trajectory
        friction_l_a, friction_l_aa,       // angular momentum taken by friction into projectile, target
        friction_e_a, friction_e_aa,       // energy dissipated by friction in projectile, target
        rotation_a, rotation_aa,           // rotation angles of projectile, target
        blocks                             // the first slot of the blocks
    };
};

// The slots of a mode block: the coordinate q and the momentum p of each
// real component of the block's modes, side by side.  The real components:
// of the quadrupole mu = 0 (20) and the cosine and sine parts of mu = 2
// (22c, 22s); of the octupole the cosine and sine parts of mu = 1 and of
// mu = 3.  Each p is D times the velocity of its q, but minus that for the
// sine parts (their q moves as -p/D).
struct ModeSlot {
    enum Component : int { c20, c22c, c22s, c31c, c31s, c33c, c33s, components };
    enum : int { q20, p20, q22c, p22c, q22s, p22s, q31c, p31c, q31s, p31s, q33c, p33c, q33s, p33s, size };
    static constexpr int q(int component) { return 2 * component; }
    static constexpr int p(int component) { return 2 * component + 1; }
    // The components of multipolarity lambda: first and one past the last.
    static constexpr int first(int lambda) { return lambda == quadrupole ? c20 : c31c; }
    static constexpr int end(int lambda) { return lambda == quadrupole ? c31c : components; }
};
static_assert(ModeSlot::q(ModeSlot::c33s) == ModeSlot::q33s && ModeSlot::size == 2 * ModeSlot::components);

// The slots of a block's friction rates: the angular momentum and the
// energy that the friction of each multipolarity's mode has dissipated.
struct RateSlot {
    static constexpr int angular_momentum(int lambda) { return lambda - quadrupole; }
    static constexpr int energy(int lambda) { return multipolarities + lambda - quadrupole; }
    static constexpr int size = 2 * multipolarities;
};

// The slots of a block's first-order amplitudes: the cosine and the sine
// integral of each magnetic component m = 0 .. 6, mu = +2, 0, -2 of the
// quadrupole and +3, +1, -1, -3 of the octupole.  Component m is the
// component c = (lambda - mu)/2 + 1 of multipolarity lambda in the arrays of
// the closest-approach snapshot (ComponentArray).
struct AmplitudeSlot {
    static constexpr int components = 7;
    static constexpr int cos(int m) { return 2 * m; }
    static constexpr int sin(int m) { return 2 * m + 1; }
    static constexpr int lambda(int m) { return m < 3 ? quadrupole : octupole; }
    static constexpr int component(int m) { return m < 3 ? m + 1 : m - 2; }
    static constexpr int size = 2 * components;
};

// A view of one mode block of a state (T = const double) or of its
// derivatives (T = double), indexed by ModeSlot.
template <class T>
class ModeBlock {
public:
    constexpr explicit ModeBlock(T* first) : v_(first) {}
    constexpr T& operator[](int slot) const { return v_[slot]; }

private:
    T* v_;
};

// The layout of the state for the kinds of mode nmin .. nmax.
class StateLayout {
public:
    constexpr StateLayout(int nmin, int nmax) : nmin_(nmin), nmo_(nmax - nmin + 1) {}

    constexpr int blocks() const { return 2 * nmo_; }
    // The block of nucleus i (1 projectile, 2 target) and kind n.
    constexpr int block(int i, int n) const { return (i - 1) * nmo_ + (n - nmin_); }
    // The first slots of block b's modes, friction rates and amplitudes.
    constexpr int modes(int b) const { return StateSlot::blocks + ModeSlot::size * b; }
    constexpr int rates(int b) const { return modes(blocks()) + RateSlot::size * b; }
    constexpr int amplitudes(int b) const { return rates(blocks()) + AmplitudeSlot::size * b; }
    // The number of equations, with or without the amplitudes.
    constexpr int size(bool with_amplitudes) const { return with_amplitudes ? amplitudes(blocks()) : amplitudes(0); }

    template <class T>
    constexpr ModeBlock<T> mode_block(T* y, int b) const
    {
        return ModeBlock<T>(y + modes(b));
    }

private:
    int nmin_;
    int nmo_;
};

// Number of equations for nmo kinds of mode; while no first-order amplitudes
// are wanted only the first ones, up to the amplitude slots, form the system.
constexpr int capture_neq(int nmo) { return StateLayout(1, nmo).size(true); }
constexpr int capture_neq_without_amplitudes(int nmo) { return StateLayout(1, nmo).size(false); }
static_assert(capture_neq(1) == 80 && capture_neq(2) == 144 && capture_neq_without_amplitudes(2) == 88);

// Largest state vector of the capture search (the callers' arrays).
inline constexpr int capture_state_size = 200;
static_assert(capture_state_size >= capture_neq(2));

} // namespace reaction
