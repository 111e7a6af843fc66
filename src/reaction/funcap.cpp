// Right-hand side of the coupled equations of motion of the capture search.
//
// The two nuclei are treated side by side: every quantity of a nucleus
// (angles, deformation sums, couplings, the energies, friction and equations
// of its modes, its amplitude integrands) is a pair whose first element
// belongs to the projectile and whose second to the target, computed by the
// same operations in the same order for both.  The mode constants of the
// shared records are stored with the nucleus as first index, so each pair is
// read at once.  The sines and cosines of the angles and phases come two at
// a time from numlib's inline pair (to an ulp of the library's).  The whole
// evaluation is compiled twice, for the baseline processor and for AVX (the
// same rounded operations either way), and one is chosen at the first call.
#include "reaction/funcap.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/units.hpp"
#include "numlib/sincos_pair.hpp"
#include "physics/potential.hpp"
#include "runtime/io.hpp"

namespace reaction {

namespace {

Captureloc loc {};

// Beyond this value of s/(2a) the nuclear potential and its slope are taken
// as exactly 0 (no overflow of the exponential).
constexpr double nuclear_cut = 40.0;
// Frequency used in place of an exactly vanishing one in the end terms of
// the amplitudes (a rotational state at exact resonance) [MeV].
constexpr double omega_floor = 1.0e-20;

// Everything the right-hand side calls is inlined into it, so that it is
// compiled for the instruction set of each of its two entry points.
#define FUNCAP_INLINE [[gnu::always_inline]] inline
#define FUNCAP_LAMBDA __attribute__((always_inline))

// A quantity of both nuclei: [0] the projectile's, [1] the target's.
using Pair = nag::DoublePair;
using Mask = std::int64_t __attribute__((vector_size(2 * sizeof(double))));

// Two neighbours in memory (the entries of nucleus 1 and 2 of a mode array).
FUNCAP_INLINE Pair load(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
FUNCAP_INLINE void store(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }
FUNCAP_INLINE Pair both(double a) { return Pair {a, a}; }
// v where the mask is set, +0 elsewhere.
FUNCAP_INLINE Pair where(Mask m, Pair v) { return reinterpret_cast<Pair>(reinterpret_cast<Mask>(v) & m); }

// Nuclear potential and its slope in the surface distance s.
struct Nuclear {
    double u {0.0};    // U_N [MeV]
    double duds {0.0}; // dU_N/ds [MeV/fm]
};
FUNCAP_INLINE Nuclear nuclear(double s)
{
    const auto& p = model::rec.parm;
    const double x = s * p.ainv / 2.0;
    if (x > nuclear_cut) return {};
    const double e = std::exp(x);
    const double ie = 1.0 / e;
    return {-p.vdepth / (e * e + 1.0), p.vdepth * p.ainv / ((e + ie) * (e + ie))};
}

// cos and sin of an angle and of its double and triple, from one
// sine-cosine pair and the addition theorems; of a pair of angles side by
// side.
struct Multiples {
    Pair c1, s1, c2, s2, c3, s3;
};
FUNCAP_INLINE Multiples multiples(Pair phi)
{
    Multiples m;
    const nag::SinCosPair sc = nag::sincos(phi);
    m.c1 = sc.cos;
    m.s1 = sc.sin;
    m.c2 = m.c1 * m.c1 - m.s1 * m.s1;
    m.s2 = 2.0 * m.s1 * m.c1;
    m.c3 = m.c2 * m.c1 - m.s2 * m.s1;
    m.s3 = m.s2 * m.c1 + m.c2 * m.s1;
    return m;
}

// The geometry of the coupled trajectory: angles in the frames of the two
// nuclei, deformation sums, surface distance, nuclear and Coulomb terms.
struct Geometry {
    Multiples ang;  // of the orbit angle phi_i in the frame of nucleus i
    Pair dr2 {};    // quadrupole deformation sum of each nucleus
    Pair dr3 {};    // octupole deformation sum of each nucleus
    double s {0.0}; // surface distance [fm]
    Nuclear un {};
    double uc {0.0}; // point Coulomb potential [MeV]
    Pair ucc2 {};    // Coulomb couplings ucc(i, 2), ucc(i, 3) [MeV]
    Pair ucc3 {};
    Pair rdudr {}; // R_i dU_N/ds [MeV]
};

FUNCAP_INLINE Geometry geometry(const double* y)
{
    using S = ModeSlot;
    const auto& p = model::rec.parm;
    const int nmin = loc.nmin, nmax = loc.nmax;
    const StateLayout layout = loc.layout();
    const double y20 = loc.y20, y22 = loc.y22, y31 = loc.y31, y33 = loc.y33;
    Geometry g;
    g.ang = multiples(y[StateSlot::phi] - Pair {y[StateSlot::rotation_a], y[StateSlot::rotation_aa]});
    const Multiples& m = g.ang;
    for (int n = nmin; n <= nmax; ++n) {
        const ModeBlock v1 = layout.mode_block(y, layout.block(1, n));
        const ModeBlock v2 = layout.mode_block(y, layout.block(2, n));
        auto q = [&](int k) FUNCAP_LAMBDA { return Pair {v1[k], v2[k]}; };
        g.dr2 += y20 * q(S::q20) + 2.0 * y22 * (m.c2 * q(S::q22c) + m.s2 * q(S::q22s));
        g.dr3 += 2.0 * y31 * (m.c1 * q(S::q31c) + m.s1 * q(S::q31s))
                 + 2.0 * y33 * (m.c3 * q(S::q33c) + m.s3 * q(S::q33s));
    }
    const double r = y[StateSlot::r];
    // The octupole of the projectile points away from the target.
    g.s = r - (1.0 + g.dr2[0] - g.dr3[0]) * p.ra - (1.0 + g.dr2[1] + g.dr3[1]) * p.raa;
    g.un = nuclear(g.s);
    g.rdudr = Pair {p.ra, p.raa} * g.un.duds;
    g.uc = physics::coulomb_strength() / r;
    const Pair q = Pair {loc.rca, loc.rcaa} / r;
    g.ucc2 = 0.6 * g.uc * q * q;
    g.ucc3 = 3.0 / 7.0 * g.uc * q * q * q;
    return g;
}

// Energies and angular momentum of the mode lambda of a block from its
// slots v(ModeSlot): a single block, or two side by side.
template <class V, class Slot>
FUNCAP_INLINE void mode_energies(Slot v, int lambda, V c, V d, V& hpot, V& hkin, V& alvib)
{
    using S = ModeSlot;
    if (lambda == quadrupole) {
        hpot = c * (v(S::q20) * v(S::q20) / 2.0 + v(S::q22c) * v(S::q22c) + v(S::q22s) * v(S::q22s));
        hkin = (v(S::p20) * v(S::p20) / 2.0 + v(S::p22c) * v(S::p22c) + v(S::p22s) * v(S::p22s)) / d;
        alvib = -4.0 * (v(S::p22c) * v(S::q22s) + v(S::p22s) * v(S::q22c));
        return;
    }
    hpot = c * (v(S::q31c) * v(S::q31c) + v(S::q31s) * v(S::q31s) + v(S::q33c) * v(S::q33c)
                + v(S::q33s) * v(S::q33s));
    hkin = (v(S::p31c) * v(S::p31c) + v(S::p31s) * v(S::p31s) + v(S::p33c) * v(S::p33c)
            + v(S::p33s) * v(S::p33s))
           / d;
    alvib = -2.0 * (v(S::p31c) * v(S::q31s) + v(S::p31s) * v(S::q31c))
            - 6.0 * (v(S::p33c) * v(S::q33s) + v(S::p33s) * v(S::q33c));
}

// The damping options of the capture search, read once per evaluation.
struct Damping {
    double gamma {0.0};
    double sdamp {0.0};
    double dampf {0.0};
};

// Friction coefficients of the modes (1, lambda, n) and (2, lambda, n) with
// stiffness c, mass parameter d and vibrational energy hvib; kept as the
// coefficients of the last evaluation.
FUNCAP_INLINE Pair friction(int lambda, int n, Pair c, Pair d, Pair hvib, const Damping& o)
{
    double* last = &loc.gamlast(1, lambda, n);
    Pair gam = load(last);
    if (n == 2) {
        gam = both(model::rec.giantwid.gwsig(lambda));
    } else if (o.gamma == 0.0) {
        if (o.sdamp == 0.0) gam = both(0.0);
        else if (o.dampf == 0.0) gam = both(o.sdamp);
        else gam = 2.0 * o.dampf * Pair {std::sqrt(c[0] * d[0]), std::sqrt(c[1] * d[1])};
    } else if (o.sdamp == 0.0) {
        gam = o.dampf == 0.0 ? o.gamma * hvib : 2.0 * o.dampf * hvib * d;
    } else {
        // Contradictory options: keep the coefficients of the last
        // evaluation, with the line of each mode.
        for (int i = 0; i < 2; ++i) rt::write_free(model::unit_terminal, {" Error gamma.ne.0..and.sdamp.ne.0."});
    }
    store(last, gam);
    return gam;
}

// The trigonometric factors of the amplitude integrands of the blocks
// (1, n) and (2, n): the phases E2 t + 2 phi, E2 t, E2 t - 2 phi,
// E3 t + 3 phi, E3 t + phi, E3 t - phi, E3 t - 3 phi of the magnetic
// components m = 0 .. 6 (AmplitudeSlot), phi the angle of the reference
// orbit given by its multiples (the same for both).
struct Phases {
    Pair c[AmplitudeSlot::components];
    Pair s[AmplitudeSlot::components];
};
FUNCAP_INLINE Phases phases(Pair e2, Pair e3, double t, const Multiples& phi)
{
    // Two more sine-cosine pairs and the addition theorems give all seven.
    const nag::SinCosPair a = nag::sincos(e2 * t), b = nag::sincos(e3 * t);
    const Pair ca = a.cos, sa = a.sin; // E2 t
    const Pair cb = b.cos, sb = b.sin; // E3 t
    const Pair c1 = phi.c1, s1 = phi.s1;
    const Pair c2 = phi.c2, s2 = phi.s2;
    const Pair c3 = phi.c3, s3 = phi.s3;
    Phases p;
    p.c[0] = ca * c2 - sa * s2;
    p.s[0] = sa * c2 + ca * s2;
    p.c[1] = ca;
    p.s[1] = sa;
    p.c[2] = ca * c2 + sa * s2;
    p.s[2] = sa * c2 - ca * s2;
    p.c[3] = cb * c3 - sb * s3;
    p.s[3] = sb * c3 + cb * s3;
    p.c[4] = cb * c1 - sb * s1;
    p.s[4] = sb * c1 + cb * s1;
    p.c[5] = cb * c1 + sb * s1;
    p.s[5] = sb * c1 - cb * s1;
    p.c[6] = cb * c3 + sb * s3;
    p.s[6] = sb * c3 - cb * s3;
    return p;
}

// The strengths of the amplitude integrands of the magnetic components
// m = 0 .. 6 of the blocks (1, n) and (2, n) for the couplings rdu2, rdu3:
// A, B, A, -C3, -C1, C1, C3 of the coupling factors A, B, C3, C1.
struct Strengths {
    Pair of[AmplitudeSlot::components];
};
FUNCAP_INLINE Strengths strengths(int n, Pair rdu2, Pair rdu3)
{
    const Pair sigma = {-1.0, 1.0};
    const Pair s2 = load(&loc.ampsc(1, 2, n)), s3 = load(&loc.ampsc(1, 3, n));
    const Pair a = s2 * loc.y22 * rdu2, b = s2 * loc.y20 * rdu2;
    const Pair c3 = sigma * s3 * loc.y33 * rdu3, c1 = sigma * s3 * loc.y31 * rdu3;
    return {{a, b, a, -c3, -c1, c1, c3}};
}

// The lanes of the nuclei whose modes move (`ipt`).
FUNCAP_INLINE Mask moving_nuclei(int ipt) { return Mask {ipt == 0 || ipt == 1 ? -1 : 0, ipt == 0 || ipt == 2 ? -1 : 0}; }

inline double nonzero(double omega) { return omega == 0.0 ? omega_floor : omega; }

// The amplitudes of every component at the closest approach: the running
// integrals plus the end term of each phase at its frequency.
void snapshot(const double* y, const Geometry& g, double tau, double tau_u_phidot)
{
    const auto& e23 = model::rec.ebe23.e23;
    const StateLayout layout = loc.layout();
    loc.phid = tau_u_phidot / tau;
    const double ph = loc.phid;
    const double t = y[StateSlot::t];
    const Multiples phiu = multiples(both(y[StateSlot::phi_u]));
    const Pair rdu2 = g.ucc2 - g.rdudr, rdu3 = g.ucc3 - g.rdudr;
    for (int i = 1; i <= 2; ++i) {
        if (loc.ipt != 0 && loc.ipt != i) continue;
        loc.rdur(i, 2) = rdu2[i - 1];
        loc.rdur(i, 3) = rdu3[i - 1];
    }
    for (int n = loc.nmin; n <= loc.nmax; ++n) {
        const Strengths k = strengths(n, load(&loc.rdur(1, 2)), load(&loc.rdur(1, 3)));
        const Phases p = phases(load(&e23(1, 2, n)), load(&e23(1, 3, n)), t, phiu);
        for (int i = 1; i <= 2; ++i) {
            if (loc.ipt != 0 && loc.ipt != i) continue;
            const int l = i - 1;
            const double* a = y + layout.amplitudes(layout.block(i, n));
            const double e2 = e23(i, 2, n), e3 = e23(i, 3, n);
            const double om[AmplitudeSlot::components] = {e2 + 2.0 * ph, e2, e2 - 2.0 * ph, e3 + 3.0 * ph,
                                                          e3 + ph,       e3 - ph, e3 - 3.0 * ph};
            for (int m = 0; m < AmplitudeSlot::components; ++m) {
                const int lambda = AmplitudeSlot::lambda(m), c = AmplitudeSlot::component(m);
                const double w = nonzero(om[m]);
                loc.qvib(i, lambda, n, c) = -a[AmplitudeSlot::sin(m)] - k.of[m][l] * (p.c[m][l] / w);
                loc.pvib(i, lambda, n, c) = a[AmplitudeSlot::cos(m)] - k.of[m][l] * (p.s[m][l] / w);
            }
        }
    }
}

} // namespace

Captureloc& captureloc() { return loc; }

void set_capture_options()
{
    loc.gamma = -1.0;
    loc.sdamp = 0.0;
    loc.dampf = 0.1;
    loc.anharm = 0.0;
    loc.spinsw = 1.0;
}

bool beyond_nuclear_reach(double r)
{
    const auto& p = model::rec.parm;
    return (r - p.ra - p.raa) * p.ainv / 2.0 > nuclear_cut;
}

ModeState mode_state(ModeBlock<const double> v, int i, int lambda, int n)
{
    const auto& cd = model::rec.cd;
    ModeState m;
    mode_energies([v](int k) { return v[k]; }, lambda, cd.c23(i, lambda, n), cd.d23(i, lambda, n), m.hpot, m.hkin,
                  m.alvib);
    return m;
}

CoupledPotential coupled_potential(const double* y)
{
    const Geometry g = geometry(y);
    const double u = g.uc + g.un.u + g.ucc2[1] * g.dr2[1] + g.ucc3[1] * g.dr3[1] + g.ucc2[0] * g.dr2[0]
                     - g.ucc3[0] * g.dr3[0];
    const double coulomb =
        g.uc + g.ucc2[1] * g.dr2[1] + g.ucc3[1] * g.dr3[1] + g.ucc2[0] * g.dr2[0] - g.ucc3[0] * g.dr3[0];
    return {g.s, u, coulomb};
}

namespace {

// The right-hand side (funcap).
FUNCAP_INLINE void evaluate(const double* __restrict y, double* __restrict f)
{
    const auto& rec = model::rec;
    const auto& p = rec.parm;
    const auto& cd = rec.cd;
    const double zz = physics::coulomb_strength();
    const double kk = rec.constant.hb2amu / loc.redmas;
    // The search's constants in locals: the stores into f below cannot
    // change them, so they are read once.
    const int nmin = loc.nmin, nmax = loc.nmax;
    const int nmo = nmax - nmin + 1;
    const StateLayout layout = loc.layout();
    const double y20 = loc.y20, y22 = loc.y22, y31 = loc.y31, y33 = loc.y33;
    const double anharm = loc.anharm, hbarv = loc.hbarv;
    const Damping damping {loc.gamma, loc.sdamp, loc.dampf};
    const Mask moving = moving_nuclei(loc.ipt);
    using S = StateSlot;
    using M = ModeSlot;

    const double tau = y[S::r] / hbarv;
    f[S::t] = tau;
    const Geometry g = geometry(y);
    const double r = y[S::r];
    const Multiples& a = g.ang;

    // Per pair of blocks (kind n of both nuclei), every slot written (0 for
    // an absent mode, or the modes of a nucleus held still): mode energies,
    // friction rates and their totals, the torque of the deformed nuclei on
    // the orbit, and the vibrations driven by the interaction and damped by
    // friction.
    const Pair sgn = {loc.sgna, loc.sgnaa};
    const Pair f2 = g.rdudr - g.ucc2, f3 = g.rdudr - g.ucc3;
    Pair zdotcal {}, zdotch {};
    Pair torque_n[2] {};
    for (int n = nmin; n <= nmax; ++n) {
        // The mode slots of the blocks (1, n) and (2, n) in v1, v2, their
        // derivatives in d1, d2; their rate slots.
        const int b1 = layout.block(1, n), b2 = layout.block(2, n);
        const ModeBlock v1 = layout.mode_block(y, b1), v2 = layout.mode_block(y, b2);
        const ModeBlock d1 = layout.mode_block(f, b1), d2 = layout.mode_block(f, b2);
        double* r1 = f + layout.rates(b1);
        double* r2 = f + layout.rates(b2);
        auto slot = [&](int k) FUNCAP_LAMBDA { return Pair {v1[k], v2[k]}; };
        auto put = [&](int k, Mask m, Pair x) FUNCAP_LAMBDA {
            x = where(m, x);
            d1[k] = x[0];
            d2[k] = x[1];
        };
        // The friction of mode lambda and its rates (0 for an absent mode).
        auto rates = [&](int lam, Pair c, Pair d, Pair hpot, Pair hkin, Pair alvib) FUNCAP_LAMBDA {
            const Pair gam = friction(lam, n, c, d, hpot + hkin, damping);
            const Mask active = d < mode_absent;
            const Pair rate_l = where(active, gam / d * alvib);
            const Pair rate_e = where(active, 2.0 * gam / d * hkin);
            zdotcal += rate_l;
            zdotch += rate_e;
            const Pair fl = rate_l * tau, fe = rate_e * tau;
            r1[RateSlot::angular_momentum(lam)] = fl[0];
            r2[RateSlot::angular_momentum(lam)] = fl[1];
            r1[RateSlot::energy(lam)] = fe[0];
            r2[RateSlot::energy(lam)] = fe[1];
            return gam;
        };

        // Quadrupole.  Velocities p/D and the friction force gamma p/D, one
        // division for the mode.
        Pair torque_q;
        {
            const Pair q20 = slot(M::q20), p20 = slot(M::p20), q22c = slot(M::q22c), p22c = slot(M::p22c);
            const Pair q22s = slot(M::q22s), p22s = slot(M::p22s);
            const Pair c = load(&cd.c23(1, 2, n)), d = load(&cd.d23(1, 2, n));
            Pair hpot, hkin, alvib;
            mode_energies(slot, quadrupole, c, d, hpot, hkin, alvib);
            const Pair gam = rates(quadrupole, c, d, hpot, hkin, alvib);
            torque_q = -4.0 * y22 * (a.s2 * q22c - a.c2 * q22s) * f2;
            const Mask m = moving & (d < mode_absent);
            const Pair ce = c + 2.0 * anharm * hpot;
            const Pair inv_d = 1.0 / d, tau_d = tau * inv_d, gm_d = gam * inv_d;
            put(M::q20, m, p20 * tau_d);
            put(M::q22c, m, p22c * tau_d);
            put(M::q22s, m, -p22s * tau_d);
            put(M::p20, m, (y20 * f2 - ce * q20 - gm_d * p20) * tau);
            put(M::p22c, m, (y22 * f2 * a.c2 - ce * q22c - gm_d * p22c) * tau);
            put(M::p22s, m, (ce * q22s - y22 * f2 * a.s2 - gm_d * p22s) * tau);
        }
        // Octupole, with the sign of odd multipoles seen from each nucleus.
        {
            const Pair q31c = slot(M::q31c), p31c = slot(M::p31c), q31s = slot(M::q31s), p31s = slot(M::p31s);
            const Pair q33c = slot(M::q33c), p33c = slot(M::p33c), q33s = slot(M::q33s), p33s = slot(M::p33s);
            const Pair c = load(&cd.c23(1, 3, n)), d = load(&cd.d23(1, 3, n));
            Pair hpot, hkin, alvib;
            mode_energies(slot, octupole, c, d, hpot, hkin, alvib);
            const Pair gam = rates(octupole, c, d, hpot, hkin, alvib);
            torque_n[n - nmin] =
                torque_q - sgn * (2.0 * y31 * (a.s1 * q31c - a.c1 * q31s) + 6.0 * y33 * (a.s3 * q33c - a.c3 * q33s)) * f3;
            const Mask m = moving & (d < mode_absent);
            const Pair ce = c + 2.0 * anharm * hpot;
            const Pair fo = sgn * f3;
            const Pair inv_d = 1.0 / d, tau_d = tau * inv_d, gm_d = gam * inv_d;
            put(M::q31c, m, p31c * tau_d);
            put(M::q31s, m, -p31s * tau_d);
            put(M::q33c, m, p33c * tau_d);
            put(M::q33s, m, -p33s * tau_d);
            put(M::p31c, m, (y31 * fo * a.c1 - ce * q31c - gm_d * p31c) * tau);
            put(M::p31s, m, (ce * q31s - y31 * fo * a.s1 - gm_d * p31s) * tau);
            put(M::p33c, m, (y33 * fo * a.c3 - ce * q33c - gm_d * p33c) * tau);
            put(M::p33s, m, (ce * q33s - y33 * fo * a.s3 - gm_d * p33s) * tau);
        }
    }
    // The torque summed block by block in the order of the blocks.
    double torque = 0.0;
    for (int l = 0; l < 2; ++l)
        for (int n = 0; n < nmo; ++n) torque += torque_n[n][l];

    // Relative motion, with the torque of the deformed nuclei on the orbit.
    const double dudr =
        g.un.duds - (g.uc + 3.0 * (g.ucc2[0] * g.dr2[0] + g.ucc2[1] * g.dr2[1]) + 4.0 * (g.ucc3[1] * g.dr3[1] - g.ucc3[0] * g.dr3[0])) / r;
    const double l = y[S::l];
    f[S::r] = kk * y[S::kr] * tau;
    f[S::kr] = (kk * l * l / (r * r * r) - dudr) * tau;
    f[S::phi] = kk * l / (r * r) * tau;
    f[S::l] = torque * tau;

    // Reference trajectory in the undeformed potential.
    const double ru = y[S::r_u];
    const double dudrr = nuclear(ru - p.ra - p.raa).duds - zz / (ru * ru);
    const double tau_u = ru / hbarv;
    const double lu = y[S::l_u];
    f[S::t_u] = tau_u;
    f[S::r_u] = kk * y[S::kr_u] * tau_u;
    f[S::kr_u] = (kk * lu * lu / (ru * ru * ru) - dudrr) * tau_u;
    f[S::phi_u] = kk * lu / (ru * ru) * tau_u;
    f[S::l_u] = 0.0;

    // Friction bookkeeping and the rotation of the nuclei.
    f[S::friction_l_a] = zdotcal[0] * tau;
    f[S::friction_l_aa] = zdotcal[1] * tau;
    f[S::friction_e_a] = zdotch[0] * tau;
    f[S::friction_e_aa] = zdotch[1] * tau;
    f[S::rotation_a] = loc.spinsw * y[S::friction_l_a] * tau / loc.rigmoma;
    f[S::rotation_aa] = loc.spinsw * y[S::friction_l_aa] * tau / loc.rigmomaa;

    // First-order amplitudes along the reference trajectory (not part of the
    // system while no snapshot is wanted; 0 for the modes of a nucleus held
    // still).
    if (loc.records_amplitudes()) {
        const auto& e23 = rec.ebe23.e23;
        const double t = y[S::t];
        const Multiples phiu = multiples(both(y[S::phi_u]));
        for (int n = nmin; n <= nmax; ++n) {
            double* a1 = f + layout.amplitudes(layout.block(1, n));
            double* a2 = f + layout.amplitudes(layout.block(2, n));
            const Strengths k = strengths(n, g.ucc2 - g.rdudr, g.ucc3 - g.rdudr);
            const Phases ph = phases(load(&e23(1, 2, n)), load(&e23(1, 3, n)), t, phiu);
            for (int m = 0; m < AmplitudeSlot::components; ++m) {
                const Pair fc = where(moving, k.of[m] * ph.c[m] * tau), fs = where(moving, k.of[m] * ph.s[m] * tau);
                a1[AmplitudeSlot::cos(m)] = fc[0];
                a2[AmplitudeSlot::cos(m)] = fc[1];
                a1[AmplitudeSlot::sin(m)] = fs[0];
                a2[AmplitudeSlot::sin(m)] = fs[1];
            }
        }
    }

    // Closest approach so far.
    if (r < loc.rmin) loc.rmin = r;
    if (g.s < loc.smin) loc.smin = g.s;
    if (g.s == loc.smin && loc.ifinal != 0 && loc.iin != 1) snapshot(y, g, tau, f[S::phi_u]);
}

// The right-hand side compiled for the baseline processor and for AVX (the
// same rounded operations in the same order: AVX has no fused multiply-add,
// only the encoding differs), one chosen at the first call.
void evaluate_baseline(const double* y, double* f) { evaluate(y, f); }
#if defined(__x86_64__) && !defined(__AVX__)
[[gnu::target("avx")]] void evaluate_avx(const double* y, double* f) { evaluate(y, f); }
#endif

using Evaluation = void (*)(const double*, double*);
Evaluation chosen_evaluation()
{
#if defined(__x86_64__) && !defined(__AVX__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx")) return evaluate_avx;
#endif
    return evaluate_baseline;
}

} // namespace

void funcap(double /*w*/, const double* y, double* f)
{
    static const Evaluation evaluation = chosen_evaluation();
    evaluation(y, f);
}

#undef FUNCAP_LAMBDA
#undef FUNCAP_INLINE

} // namespace reaction
