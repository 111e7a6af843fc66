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

// Slot k (1-based) of a 0-based array.
FUNCAP_INLINE double at(const double* y, int k) { return y[k - 1]; }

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

// The 1-based slot o after which the mode slots of block (i, n) start.
FUNCAP_INLINE int mode_offset(int i, int n, int nmo) { return 16 + 14 * ((i - 1) * nmo + (n - loc.nmin)); }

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
    const auto& p = model::rec.parm;
    const int nmin = loc.nmin, nmax = loc.nmax;
    const int nmo = nmax - nmin + 1;
    const double y20 = loc.y20, y22 = loc.y22, y31 = loc.y31, y33 = loc.y33;
    Geometry g;
    g.ang = multiples(at(y, 4) - Pair {at(y, 15), at(y, 16)});
    const Multiples& m = g.ang;
    for (int n = nmin; n <= nmax; ++n) {
        const double* v1 = y + mode_offset(1, n, nmo) - 1;
        const double* v2 = y + mode_offset(2, n, nmo) - 1;
        auto q = [&](int k) FUNCAP_LAMBDA { return Pair {v1[k], v2[k]}; };
        g.dr2 += y20 * q(1) + 2.0 * y22 * (m.c2 * q(3) + m.s2 * q(5));
        g.dr3 += 2.0 * y31 * (m.c1 * q(7) + m.s1 * q(9)) + 2.0 * y33 * (m.c3 * q(11) + m.s3 * q(13));
    }
    const double r = at(y, 2);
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

// Energies and angular momentum of the mode lambda of a block from its 14
// slots v(1..14): a single block, or two side by side.
template <class V, class Slot>
FUNCAP_INLINE void mode_energies(Slot v, int lambda, V c, V d, V& hpot, V& hkin, V& alvib)
{
    if (lambda == 2) {
        hpot = c * (v(1) * v(1) / 2.0 + v(3) * v(3) + v(5) * v(5));
        hkin = (v(2) * v(2) / 2.0 + v(4) * v(4) + v(6) * v(6)) / d;
        alvib = -4.0 * (v(4) * v(5) + v(6) * v(3));
        return;
    }
    hpot = c * (v(7) * v(7) + v(9) * v(9) + v(11) * v(11) + v(13) * v(13));
    hkin = (v(8) * v(8) + v(10) * v(10) + v(12) * v(12) + v(14) * v(14)) / d;
    alvib = -2.0 * (v(8) * v(9) + v(10) * v(7)) - 6.0 * (v(12) * v(13) + v(14) * v(11));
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
// E3 t + 3 phi, E3 t + phi, E3 t - phi, E3 t - 3 phi (c = 1..7), phi the
// angle of the reference orbit given by its multiples (the same for both).
struct Phases {
    Pair c[8];
    Pair s[8];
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
    p.c[1] = ca * c2 - sa * s2;
    p.s[1] = sa * c2 + ca * s2;
    p.c[2] = ca;
    p.s[2] = sa;
    p.c[3] = ca * c2 + sa * s2;
    p.s[3] = sa * c2 - ca * s2;
    p.c[4] = cb * c3 - sb * s3;
    p.s[4] = sb * c3 + cb * s3;
    p.c[5] = cb * c1 - sb * s1;
    p.s[5] = sb * c1 + cb * s1;
    p.c[6] = cb * c1 + sb * s1;
    p.s[6] = sb * c1 - cb * s1;
    p.c[7] = cb * c3 + sb * s3;
    p.s[7] = sb * c3 - cb * s3;
    return p;
}

// Coupling factors A, B, C3, C1 of the blocks (1, n) and (2, n) for the
// couplings rdu2, rdu3.
struct Factors {
    Pair a, b, c3, c1;
};
FUNCAP_INLINE Factors factors(int n, Pair rdu2, Pair rdu3)
{
    const Pair sigma = {-1.0, 1.0};
    const Pair s2 = load(&loc.ampsc(1, 2, n)), s3 = load(&loc.ampsc(1, 3, n));
    return {s2 * loc.y22 * rdu2, s2 * loc.y20 * rdu2, sigma * s3 * loc.y33 * rdu3, sigma * s3 * loc.y31 * rdu3};
}

// The lanes of the nuclei whose modes move (`ipt`).
FUNCAP_INLINE Mask moving_nuclei(int ipt) { return Mask {ipt == 0 || ipt == 1 ? -1 : 0, ipt == 0 || ipt == 2 ? -1 : 0}; }

inline double nonzero(double omega) { return omega == 0.0 ? omega_floor : omega; }

// The amplitudes of every component at the closest approach: the running
// integrals plus the end term of each phase at its frequency.
void snapshot(const double* y, const Geometry& g, double tau, double tau_u_phidot, int neq2)
{
    const auto& e23 = model::rec.ebe23.e23;
    const int nmo = loc.nmax - loc.nmin + 1;
    loc.phid = tau_u_phidot / tau;
    const double ph = loc.phid;
    const double t = at(y, 1);
    const Multiples phiu = multiples(both(at(y, 9)));
    const Pair rdu2 = g.ucc2 - g.rdudr, rdu3 = g.ucc3 - g.rdudr;
    for (int i = 1; i <= 2; ++i) {
        if (loc.ipt != 0 && loc.ipt != i) continue;
        loc.rdur(i, 2) = rdu2[i - 1];
        loc.rdur(i, 3) = rdu3[i - 1];
    }
    for (int n = loc.nmin; n <= loc.nmax; ++n) {
        const Factors k = factors(n, load(&loc.rdur(1, 2)), load(&loc.rdur(1, 3)));
        const Phases p = phases(load(&e23(1, 2, n)), load(&e23(1, 3, n)), t, phiu);
        for (int i = 1; i <= 2; ++i) {
            if (loc.ipt != 0 && loc.ipt != i) continue;
            const int l = i - 1;
            const int a = neq2 + 14 * ((i - 1) * nmo + (n - loc.nmin));
            const double e2 = e23(i, 2, n), e3 = e23(i, 3, n);
            const double om[8] = {0.0, e2 + 2.0 * ph, e2, e2 - 2.0 * ph, e3 + 3.0 * ph, e3 + ph, e3 - ph, e3 - 3.0 * ph};
            auto q = [&](int c) { return p.c[c][l] / nonzero(om[c]); };
            auto s = [&](int c) { return p.s[c][l] / nonzero(om[c]); };
            auto& qv = loc.qvib;
            auto& pv = loc.pvib;
            qv(i, 2, n, 1) = -at(y, a + 2) - k.a[l] * q(1);
            pv(i, 2, n, 1) = at(y, a + 1) - k.a[l] * s(1);
            qv(i, 2, n, 2) = -at(y, a + 4) - k.b[l] * q(2);
            pv(i, 2, n, 2) = at(y, a + 3) - k.b[l] * s(2);
            qv(i, 2, n, 3) = -at(y, a + 6) - k.a[l] * q(3);
            pv(i, 2, n, 3) = at(y, a + 5) - k.a[l] * s(3);
            qv(i, 3, n, 1) = k.c3[l] * q(4) - at(y, a + 8);
            pv(i, 3, n, 1) = k.c3[l] * s(4) + at(y, a + 7);
            qv(i, 3, n, 2) = k.c1[l] * q(5) - at(y, a + 10);
            pv(i, 3, n, 2) = k.c1[l] * s(5) + at(y, a + 9);
            qv(i, 3, n, 3) = -at(y, a + 12) - k.c1[l] * q(6);
            pv(i, 3, n, 3) = at(y, a + 11) - k.c1[l] * s(6);
            qv(i, 3, n, 4) = -at(y, a + 14) - k.c3[l] * q(7);
            pv(i, 3, n, 4) = at(y, a + 13) - k.c3[l] * s(7);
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

ModeState mode_state(const double* y, int o, int i, int lambda, int n)
{
    const auto& cd = model::rec.cd;
    ModeState m;
    const double* v = y + o - 1;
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
    const int neq1 = 28 * nmo + 17, neq2 = 36 * nmo + 16;
    const double y20 = loc.y20, y22 = loc.y22, y31 = loc.y31, y33 = loc.y33;
    const double anharm = loc.anharm, hbarv = loc.hbarv;
    const Damping damping {loc.gamma, loc.sdamp, loc.dampf};
    const Mask moving = moving_nuclei(loc.ipt);
    auto F = [f](int k) FUNCAP_LAMBDA -> double& { return f[k - 1]; };

    const double tau = at(y, 2) / hbarv;
    F(1) = tau;
    const Geometry g = geometry(y);
    const double r = at(y, 2);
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
        // Slot k of the blocks (1, n) and (2, n) at v1[k], v2[k], their
        // derivatives at d1[k], d2[k]; their rate slots.
        const int o1 = mode_offset(1, n, nmo), o2 = mode_offset(2, n, nmo);
        const double* v1 = y + o1 - 1;
        const double* v2 = y + o2 - 1;
        double* d1 = f + o1 - 1;
        double* d2 = f + o2 - 1;
        double* r1 = f + neq1 + 4 * (n - nmin) - 1;
        double* r2 = f + neq1 + 4 * (nmo + n - nmin) - 1;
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
            r1[lam - 2] = fl[0];
            r2[lam - 2] = fl[1];
            r1[lam] = fe[0];
            r2[lam] = fe[1];
            return gam;
        };

        // Quadrupole.  Velocities p/D and the friction force gamma p/D, one
        // division for the mode.
        Pair torque_q;
        {
            const Pair q20 = slot(1), p20 = slot(2), q22c = slot(3), p22c = slot(4), q22s = slot(5), p22s = slot(6);
            const Pair c = load(&cd.c23(1, 2, n)), d = load(&cd.d23(1, 2, n));
            Pair hpot, hkin, alvib;
            mode_energies(slot, 2, c, d, hpot, hkin, alvib);
            const Pair gam = rates(2, c, d, hpot, hkin, alvib);
            torque_q = -4.0 * y22 * (a.s2 * q22c - a.c2 * q22s) * f2;
            const Mask m = moving & (d < mode_absent);
            const Pair ce = c + 2.0 * anharm * hpot;
            const Pair inv_d = 1.0 / d, tau_d = tau * inv_d, gm_d = gam * inv_d;
            put(1, m, p20 * tau_d);
            put(3, m, p22c * tau_d);
            put(5, m, -p22s * tau_d);
            put(2, m, (y20 * f2 - ce * q20 - gm_d * p20) * tau);
            put(4, m, (y22 * f2 * a.c2 - ce * q22c - gm_d * p22c) * tau);
            put(6, m, (ce * q22s - y22 * f2 * a.s2 - gm_d * p22s) * tau);
        }
        // Octupole, with the sign of odd multipoles seen from each nucleus.
        {
            const Pair q31c = slot(7), p31c = slot(8), q31s = slot(9), p31s = slot(10);
            const Pair q33c = slot(11), p33c = slot(12), q33s = slot(13), p33s = slot(14);
            const Pair c = load(&cd.c23(1, 3, n)), d = load(&cd.d23(1, 3, n));
            Pair hpot, hkin, alvib;
            mode_energies(slot, 3, c, d, hpot, hkin, alvib);
            const Pair gam = rates(3, c, d, hpot, hkin, alvib);
            torque_n[n - nmin] =
                torque_q - sgn * (2.0 * y31 * (a.s1 * q31c - a.c1 * q31s) + 6.0 * y33 * (a.s3 * q33c - a.c3 * q33s)) * f3;
            const Mask m = moving & (d < mode_absent);
            const Pair ce = c + 2.0 * anharm * hpot;
            const Pair fo = sgn * f3;
            const Pair inv_d = 1.0 / d, tau_d = tau * inv_d, gm_d = gam * inv_d;
            put(7, m, p31c * tau_d);
            put(9, m, -p31s * tau_d);
            put(11, m, p33c * tau_d);
            put(13, m, -p33s * tau_d);
            put(8, m, (y31 * fo * a.c1 - ce * q31c - gm_d * p31c) * tau);
            put(10, m, (ce * q31s - y31 * fo * a.s1 - gm_d * p31s) * tau);
            put(12, m, (y33 * fo * a.c3 - ce * q33c - gm_d * p33c) * tau);
            put(14, m, (ce * q33s - y33 * fo * a.s3 - gm_d * p33s) * tau);
        }
    }
    // The torque summed block by block in the order of the blocks.
    double torque = 0.0;
    for (int l = 0; l < 2; ++l)
        for (int n = 0; n < nmo; ++n) torque += torque_n[n][l];

    // Relative motion, with the torque of the deformed nuclei on the orbit.
    const double dudr =
        g.un.duds - (g.uc + 3.0 * (g.ucc2[0] * g.dr2[0] + g.ucc2[1] * g.dr2[1]) + 4.0 * (g.ucc3[1] * g.dr3[1] - g.ucc3[0] * g.dr3[0])) / r;
    const double l = at(y, 5);
    F(2) = kk * at(y, 3) * tau;
    F(3) = (kk * l * l / (r * r * r) - dudr) * tau;
    F(4) = kk * l / (r * r) * tau;
    F(5) = torque * tau;

    // Reference trajectory in the undeformed potential.
    const double ru = at(y, 7);
    const double dudrr = nuclear(ru - p.ra - p.raa).duds - zz / (ru * ru);
    const double tau_u = ru / hbarv;
    const double lu = at(y, 10);
    F(6) = tau_u;
    F(7) = kk * at(y, 8) * tau_u;
    F(8) = (kk * lu * lu / (ru * ru * ru) - dudrr) * tau_u;
    F(9) = kk * lu / (ru * ru) * tau_u;
    F(10) = 0.0;

    // Friction bookkeeping and the rotation of the nuclei.
    F(11) = zdotcal[0] * tau;
    F(12) = zdotcal[1] * tau;
    F(13) = zdotch[0] * tau;
    F(14) = zdotch[1] * tau;
    F(15) = loc.spinsw * at(y, 11) * tau / loc.rigmoma;
    F(16) = loc.spinsw * at(y, 12) * tau / loc.rigmomaa;

    // First-order amplitudes along the reference trajectory (not part of the
    // system while no snapshot is wanted; 0 for the modes of a nucleus held
    // still).
    const bool amplitudes = loc.ifinal != 0 || loc.iin != 0;
    if (amplitudes) {
        const auto& e23 = rec.ebe23.e23;
        const double t = at(y, 1);
        const Multiples phiu = multiples(both(at(y, 9)));
        for (int n = nmin; n <= nmax; ++n) {
            const int a1 = neq2 + 14 * (n - nmin), a2 = neq2 + 14 * (nmo + n - nmin);
            const Factors k = factors(n, g.ucc2 - g.rdudr, g.ucc3 - g.rdudr);
            const Phases ph = phases(load(&e23(1, 2, n)), load(&e23(1, 3, n)), t, phiu);
            const Pair amp[8] = {Pair {}, k.a, k.b, k.a, -k.c3, -k.c1, k.c1, k.c3};
            for (int c = 1; c <= 7; ++c) {
                const Pair fc = where(moving, amp[c] * ph.c[c] * tau), fs = where(moving, amp[c] * ph.s[c] * tau);
                F(a1 + 2 * c - 1) = fc[0];
                F(a2 + 2 * c - 1) = fc[1];
                F(a1 + 2 * c) = fs[0];
                F(a2 + 2 * c) = fs[1];
            }
        }
    }

    // Closest approach so far.
    if (r < loc.rmin) loc.rmin = r;
    if (g.s < loc.smin) loc.smin = g.s;
    if (g.s == loc.smin && loc.ifinal != 0 && loc.iin != 1) snapshot(y, g, tau, F(9), neq2);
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
