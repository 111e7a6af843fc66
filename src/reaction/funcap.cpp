// Right-hand side of the coupled equations of motion of the capture search.
#include "reaction/funcap.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "model/units.hpp"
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

// Slot k (1-based) of a 0-based array.
inline double at(const double* y, int k) { return y[k - 1]; }

// Nuclear potential and its slope in the surface distance s.
struct Nuclear {
    double u {0.0};    // U_N [MeV]
    double duds {0.0}; // dU_N/ds [MeV/fm]
};
inline Nuclear nuclear(double s)
{
    const auto& p = model::rec.parm;
    const double x = s * p.ainv / 2.0;
    if (x > nuclear_cut) return {};
    const double e = std::exp(x);
    const double ie = 1.0 / e;
    return {-p.vdepth / (e * e + 1.0), p.vdepth * p.ainv / ((e + ie) * (e + ie))};
}

// cos and sin of the multiples 0, phi, 2 phi, 3 phi of an angle (index
// 0..3), from one sine-cosine pair and the addition theorems.  Every entry
// is set by `multiples` (or by value-initialisation, Multiples {}); the
// members carry no initialisers so that the geometry of each evaluation of
// the equations of motion is built in place without clearing it first.
struct Multiples {
    double c[4];
    double s[4];
};
inline Multiples multiples(double phi)
{
    Multiples m;
    const double c1 = std::cos(phi), s1 = std::sin(phi);
    const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * s1 * c1;
    m.c[0] = 1.0;
    m.s[0] = 0.0;
    m.c[1] = c1;
    m.s[1] = s1;
    m.c[2] = c2;
    m.s[2] = s2;
    m.c[3] = c2 * c1 - s2 * s1;
    m.s[3] = s2 * c1 + c2 * s1;
    return m;
}

// The geometry of the coupled trajectory: angles in the frames of the two
// nuclei, deformation sums, surface distance, nuclear and Coulomb terms.
struct Geometry {
    Multiples ang[2];    // of the orbit angle phi_i in the frame of nucleus i = 1, 2 (at index i - 1)
    double dr2[3] {};    // quadrupole deformation sum of nucleus i
    double dr3[3] {};    // octupole deformation sum of nucleus i
    double s {0.0};      // surface distance [fm]
    Nuclear un {};
    double uc {0.0};       // point Coulomb potential [MeV]
    double ucc[3][4] {};   // Coulomb couplings ucc[i][lambda] [MeV]
    double rdudr[3] {};    // R_i dU_N/ds [MeV]
};

[[gnu::always_inline]] inline Geometry geometry(const double* y)
{
    const auto& p = model::rec.parm;
    const int nmin = loc.nmin, nmax = loc.nmax;
    const int nmo = nmax - nmin + 1;
    const double y20 = loc.y20, y22 = loc.y22, y31 = loc.y31, y33 = loc.y33;
    Geometry g;
    // Two like nuclei turn alike: the orbit angle in the target's frame is
    // then that in the projectile's to the last bit, and so are its
    // multiples.
    const double phi1 = at(y, 4) - at(y, 15), phi2 = at(y, 4) - at(y, 16);
    g.ang[0] = multiples(phi1);
    g.ang[1] = std::bit_cast<std::uint64_t>(phi2) == std::bit_cast<std::uint64_t>(phi1) ? g.ang[0] : multiples(phi2);
    for (int i = 1; i <= 2; ++i) {
        const Multiples& m = g.ang[i - 1];
        const double c1 = m.c[1], s1 = m.s[1], c2 = m.c[2], s2 = m.s[2];
        for (int n = nmin; n <= nmax; ++n) {
            const int o = 16 + 14 * ((i - 1) * nmo + (n - nmin));
            g.dr2[i] += y20 * at(y, o + 1) + 2.0 * y22 * (c2 * at(y, o + 3) + s2 * at(y, o + 5));
            g.dr3[i] += 2.0 * y31 * (c1 * at(y, o + 7) + s1 * at(y, o + 9))
                        + 2.0 * y33 * (m.c[3] * at(y, o + 11) + m.s[3] * at(y, o + 13));
        }
    }
    const double r = at(y, 2);
    // The octupole of the projectile points away from the target.
    g.s = r - (1.0 + g.dr2[1] - g.dr3[1]) * p.ra - (1.0 + g.dr2[2] + g.dr3[2]) * p.raa;
    g.un = nuclear(g.s);
    g.rdudr[1] = p.ra * g.un.duds;
    g.rdudr[2] = p.raa * g.un.duds;
    g.uc = physics::coulomb_strength() / r;
    const double rc[3] = {0.0, loc.rca, loc.rcaa};
    for (int i = 1; i <= 2; ++i) {
        const double q = rc[i] / r;
        g.ucc[i][2] = 0.6 * g.uc * q * q;
        g.ucc[i][3] = 3.0 / 7.0 * g.uc * q * q * q;
    }
    return g;
}

// Stiffness and mass parameter of one mode.
struct ModeConstants {
    double c {0.0}; // stiffness C [MeV]
    double d {0.0}; // mass parameter D [hbar^2/MeV]
};
inline ModeConstants mode_constants(int i, int lambda, int n)
{
    const auto& cd = model::rec.cd;
    return {cd.c23(i, lambda, n), cd.d23(i, lambda, n)};
}

// Energies and angular momentum of the mode lambda of a block from its 14
// slots v[1..14] (v[0] unused).
[[gnu::always_inline]] inline ModeState mode_energies(const double* v, int lambda, ModeConstants k)
{
    const double c = k.c, d = k.d;
    if (lambda == 2) {
        return {c * (v[1] * v[1] / 2.0 + v[3] * v[3] + v[5] * v[5]),
                (v[2] * v[2] / 2.0 + v[4] * v[4] + v[6] * v[6]) / d, -4.0 * (v[4] * v[5] + v[6] * v[3])};
    }
    return {c * (v[7] * v[7] + v[9] * v[9] + v[11] * v[11] + v[13] * v[13]),
            (v[8] * v[8] + v[10] * v[10] + v[12] * v[12] + v[14] * v[14]) / d,
            -2.0 * (v[8] * v[9] + v[10] * v[7]) - 6.0 * (v[12] * v[13] + v[14] * v[11])};
}

// The damping options of the capture search, read once per evaluation.
struct Damping {
    double gamma {0.0};
    double sdamp {0.0};
    double dampf {0.0};
};

// Friction coefficient of mode (i, lambda, n) with vibrational energy hvib.
inline double friction(int i, int lambda, int n, ModeConstants k, double hvib, const Damping& o)
{
    double& gam = loc.gamlast(i, lambda, n);
    if (n == 2) {
        gam = model::rec.giantwid.gwsig(lambda);
        return gam;
    }
    if (o.gamma == 0.0) {
        if (o.sdamp == 0.0) gam = 0.0;
        else if (o.dampf == 0.0) gam = o.sdamp;
        else gam = 2.0 * o.dampf * std::sqrt(k.c * k.d);
    } else if (o.sdamp == 0.0) {
        gam = o.dampf == 0.0 ? o.gamma * hvib : 2.0 * o.dampf * hvib * k.d;
    } else {
        // Contradictory options: keep the coefficient of the last evaluation.
        rt::write_free(model::unit_terminal, {" Error gamma.ne.0..and.sdamp.ne.0."});
    }
    return gam;
}

// The eight trigonometric factors of the amplitude integrands of one block:
// the phases E2 t + 2 phi, E2 t, E2 t - 2 phi, E3 t + 3 phi, E3 t + phi,
// E3 t - phi, E3 t - 3 phi (c = 1..7), phi the angle of the reference orbit
// given by its multiples (the same for every block).
struct Phases {
    double c[8] {};
    double s[8] {};
};
Phases phases(double e2, double e3, double t, const Multiples& phi)
{
    // Two more sine-cosine pairs and the addition theorems give all seven.
    const double ca = std::cos(e2 * t), sa = std::sin(e2 * t); // E2 t
    const double cb = std::cos(e3 * t), sb = std::sin(e3 * t); // E3 t
    const double c1 = phi.c[1], s1 = phi.s[1];
    const double c2 = phi.c[2], s2 = phi.s[2];
    const double c3 = phi.c[3], s3 = phi.s[3];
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

// Coupling factors A, B, C3, C1 of one block for the couplings rdu(lambda).
struct Factors {
    double a {0.0}, b {0.0}, c3 {0.0}, c1 {0.0};
};
Factors factors(int i, int n, double rdu2, double rdu3)
{
    const double sigma = i == 1 ? -1.0 : 1.0;
    const double s2 = loc.ampsc(i, 2, n), s3 = loc.ampsc(i, 3, n);
    return {s2 * loc.y22 * rdu2, s2 * loc.y20 * rdu2, sigma * s3 * loc.y33 * rdu3, sigma * s3 * loc.y31 * rdu3};
}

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
    const Multiples phiu = multiples(at(y, 9));
    for (int i = 1; i <= 2; ++i) {
        if (loc.ipt != 0 && loc.ipt != i) continue;
        loc.rdur(i, 2) = g.ucc[i][2] - g.rdudr[i];
        loc.rdur(i, 3) = g.ucc[i][3] - g.rdudr[i];
        for (int n = loc.nmin; n <= loc.nmax; ++n) {
            const int a = neq2 + 14 * ((i - 1) * nmo + (n - loc.nmin));
            const double e2 = e23(i, 2, n), e3 = e23(i, 3, n);
            const Factors k = factors(i, n, loc.rdur(i, 2), loc.rdur(i, 3));
            const Phases p = phases(e2, e3, t, phiu);
            const double om[8] = {0.0, e2 + 2.0 * ph, e2, e2 - 2.0 * ph, e3 + 3.0 * ph, e3 + ph, e3 - ph, e3 - 3.0 * ph};
            auto q = [&](int c) { return p.c[c] / nonzero(om[c]); };
            auto s = [&](int c) { return p.s[c] / nonzero(om[c]); };
            auto& qv = loc.qvib;
            auto& pv = loc.pvib;
            qv(i, 2, n, 1) = -at(y, a + 2) - k.a * q(1);
            pv(i, 2, n, 1) = at(y, a + 1) - k.a * s(1);
            qv(i, 2, n, 2) = -at(y, a + 4) - k.b * q(2);
            pv(i, 2, n, 2) = at(y, a + 3) - k.b * s(2);
            qv(i, 2, n, 3) = -at(y, a + 6) - k.a * q(3);
            pv(i, 2, n, 3) = at(y, a + 5) - k.a * s(3);
            qv(i, 3, n, 1) = k.c3 * q(4) - at(y, a + 8);
            pv(i, 3, n, 1) = k.c3 * s(4) + at(y, a + 7);
            qv(i, 3, n, 2) = k.c1 * q(5) - at(y, a + 10);
            pv(i, 3, n, 2) = k.c1 * s(5) + at(y, a + 9);
            qv(i, 3, n, 3) = -at(y, a + 12) - k.c1 * q(6);
            pv(i, 3, n, 3) = at(y, a + 11) - k.c1 * s(6);
            qv(i, 3, n, 4) = -at(y, a + 14) - k.c3 * q(7);
            pv(i, 3, n, 4) = at(y, a + 13) - k.c3 * s(7);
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

ModeState mode_state(const double* y, int o, int i, int lambda, int n)
{
    return mode_energies(y + o - 1, lambda, mode_constants(i, lambda, n));
}

CoupledPotential coupled_potential(const double* y)
{
    const Geometry g = geometry(y);
    const double u = g.uc + g.un.u + g.ucc[2][2] * g.dr2[2] + g.ucc[2][3] * g.dr3[2] + g.ucc[1][2] * g.dr2[1]
                     - g.ucc[1][3] * g.dr3[1];
    return {g.s, u};
}

void funcap(double /*w*/, const double* __restrict y, double* __restrict f)
{
    const auto& rec = model::rec;
    const auto& p = rec.parm;
    const double zz = physics::coulomb_strength();
    const double kk = rec.constant.hb2amu / loc.redmas;
    // The search's constants in locals: the stores into f below cannot
    // change them, so they are read once.
    const int nmin = loc.nmin, nmax = loc.nmax, ipt = loc.ipt;
    const int nmo = nmax - nmin + 1;
    const int neq1 = 28 * nmo + 17, neq2 = 36 * nmo + 16;
    const double y20 = loc.y20, y22 = loc.y22, y31 = loc.y31, y33 = loc.y33;
    const double anharm = loc.anharm, hbarv = loc.hbarv;
    const Damping damping {loc.gamma, loc.sdamp, loc.dampf};
    auto F = [f](int k) -> double& { return f[k - 1]; };

    const double tau = at(y, 2) / hbarv;
    F(1) = tau;
    const Geometry g = geometry(y);
    const double r = at(y, 2);

    // Per block (nucleus i, kind n) in one pass, every slot of the block
    // written (0 for an absent mode, or the modes of a nucleus held still):
    // mode energies, friction rates and their totals, the torque of the
    // deformed nuclei on the orbit, and the vibrations driven by the
    // interaction and damped by friction.
    const double sgn[3] = {0.0, loc.sgna, loc.sgnaa};
    double zdotcal[3] {}, zdotch[3] {};
    double torque = 0.0;
    for (int i = 1; i <= 2; ++i) {
        const double f2 = g.rdudr[i] - g.ucc[i][2], f3 = g.rdudr[i] - g.ucc[i][3];
        const Multiples& a = g.ang[i - 1];
        const bool moving = ipt == 0 || ipt == i;
        for (int n = nmin; n <= nmax; ++n) {
            const int b = (i - 1) * nmo + (n - nmin);
            const int o = 16 + 14 * b, m = neq1 + 4 * b;
            const double* __restrict v = y + o - 1; // v[k]: mode slot k = 1..14 of the block
            double* __restrict dv = f + o - 1;
            const ModeConstants mc[4] = {{}, {}, mode_constants(i, 2, n), mode_constants(i, 3, n)};
            double hpot[4] {}, gam[4] {};
            for (int lam = 2; lam <= 3; ++lam) {
                const ModeState ms = mode_energies(v, lam, mc[lam]);
                hpot[lam] = ms.hpot;
                gam[lam] = friction(i, lam, n, mc[lam], ms.hpot + ms.hkin, damping);
                const double d = mc[lam].d;
                if (d < mode_absent) {
                    const double rate_l = gam[lam] / d * ms.alvib;
                    const double rate_e = 2.0 * gam[lam] / d * ms.hkin;
                    zdotcal[i] += rate_l;
                    zdotch[i] += rate_e;
                    F(m + lam - 2) = rate_l * tau;
                    F(m + lam) = rate_e * tau;
                } else {
                    F(m + lam - 2) = 0.0;
                    F(m + lam) = 0.0;
                }
            }

            torque += -4.0 * y22 * (a.s[2] * v[3] - a.c[2] * v[5]) * f2
                      - sgn[i]
                            * (2.0 * y31 * (a.s[1] * v[7] - a.c[1] * v[9])
                               + 6.0 * y33 * (a.s[3] * v[11] - a.c[3] * v[13]))
                            * f3;

            const double d2 = mc[2].d;
            if (moving && d2 < mode_absent) {
                const double ce = mc[2].c + 2.0 * anharm * hpot[2];
                const double fq = g.rdudr[i] - g.ucc[i][2];
                // Velocities p/D and the friction force gamma p/D, one
                // division for the mode.
                const double inv_d = 1.0 / d2, tau_d = tau * inv_d, gm_d = gam[2] * inv_d;
                dv[1] = v[2] * tau_d;
                dv[3] = v[4] * tau_d;
                dv[5] = -v[6] * tau_d;
                dv[2] = (y20 * fq - ce * v[1] - gm_d * v[2]) * tau;
                dv[4] = (y22 * fq * a.c[2] - ce * v[3] - gm_d * v[4]) * tau;
                dv[6] = (ce * v[5] - y22 * fq * a.s[2] - gm_d * v[6]) * tau;
            } else {
                std::fill(dv + 1, dv + 7, 0.0);
            }
            const double d3 = mc[3].d;
            if (moving && d3 < mode_absent) {
                const double ce = mc[3].c + 2.0 * anharm * hpot[3];
                const double fo = sgn[i] * (g.rdudr[i] - g.ucc[i][3]);
                const double inv_d = 1.0 / d3, tau_d = tau * inv_d, gm_d = gam[3] * inv_d;
                dv[7] = v[8] * tau_d;
                dv[9] = -v[10] * tau_d;
                dv[11] = v[12] * tau_d;
                dv[13] = -v[14] * tau_d;
                dv[8] = (y31 * fo * a.c[1] - ce * v[7] - gm_d * v[8]) * tau;
                dv[10] = (ce * v[9] - y31 * fo * a.s[1] - gm_d * v[10]) * tau;
                dv[12] = (y33 * fo * a.c[3] - ce * v[11] - gm_d * v[12]) * tau;
                dv[14] = (ce * v[13] - y33 * fo * a.s[3] - gm_d * v[14]) * tau;
            } else {
                std::fill(dv + 7, dv + 15, 0.0);
            }
        }
    }

    // Relative motion, with the torque of the deformed nuclei on the orbit.
    const double dudr = g.un.duds
                        - (g.uc + 3.0 * (g.ucc[1][2] * g.dr2[1] + g.ucc[2][2] * g.dr2[2])
                           + 4.0 * (g.ucc[2][3] * g.dr3[2] - g.ucc[1][3] * g.dr3[1]))
                              / r;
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
    F(11) = zdotcal[1] * tau;
    F(12) = zdotcal[2] * tau;
    F(13) = zdotch[1] * tau;
    F(14) = zdotch[2] * tau;
    F(15) = loc.spinsw * at(y, 11) * tau / loc.rigmoma;
    F(16) = loc.spinsw * at(y, 12) * tau / loc.rigmomaa;

    // First-order amplitudes along the reference trajectory (not part of the
    // system while no snapshot is wanted; 0 for the modes of a nucleus held
    // still).
    const bool amplitudes = loc.ifinal != 0 || loc.iin != 0;
    const auto& e23 = rec.ebe23.e23;
    const double t = at(y, 1);
    const Multiples phiu = amplitudes ? multiples(at(y, 9)) : Multiples {};
    for (int i = 1; amplitudes && i <= 2; ++i) {
        for (int n = nmin; n <= nmax; ++n) {
            const int a = neq2 + 14 * ((i - 1) * nmo + (n - nmin));
            if (ipt != 0 && ipt != i) {
                std::fill(f + a, f + a + 14, 0.0);
                continue;
            }
            const Factors k = factors(i, n, g.ucc[i][2] - g.rdudr[i], g.ucc[i][3] - g.rdudr[i]);
            const Phases ph = phases(e23(i, 2, n), e23(i, 3, n), t, phiu);
            const double amp[8] = {0.0, k.a, k.b, k.a, -k.c3, -k.c1, k.c1, k.c3};
            for (int c = 1; c <= 7; ++c) {
                F(a + 2 * c - 1) = amp[c] * ph.c[c] * tau;
                F(a + 2 * c) = amp[c] * ph.s[c] * tau;
            }
        }
    }

    // Closest approach so far.
    if (r < loc.rmin) loc.rmin = r;
    if (g.s < loc.smin) loc.smin = g.s;
    if (g.s == loc.smin && loc.ifinal != 0 && loc.iin != 1) snapshot(y, g, tau, F(9), neq2);
}

} // namespace reaction
