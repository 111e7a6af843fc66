// The far incoming leg of a capture trajectory: the Rutherford orbit, each
// mode's linear response to its Coulomb coupling, and the orbit's angular
// momentum and energy from the conservation laws.
//
// References: L. N. G. Filon, Proc. R. Soc. Edinburgh 49 (1928) 38 (products
// of a smooth factor and an exponential integrated piece by piece, the smooth
// factor by an interpolating polynomial).
#include "reaction/coulomb_leg.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "reaction/capture_state.hpp"
#include "reaction/funcap.hpp"

namespace reaction {

namespace {

using cplx = std::complex<double>;

// The leg is cut into pieces of at most 0.2 in w.  On each the smooth factor
// of every integrand (r^-(lambda+1) times the cosine or sine of a multiple of
// the orbit angle) is replaced by the polynomial in time of degree 7 through
// its values at 8 points (the Chebyshev points of the piece in w), and the
// products of those polynomials with the modes' exponentials are integrated
// exactly.  Over a piece r^-4 changes by a factor of e^0.8 at most and the
// interpolation holds it to some 1e-8 of its size; the rule holds for any
// frequency of the modes, slow or fast.
constexpr int nodes = 8;
constexpr double piece_w = 0.2;
// |mu h| from which the moments follow from their upward recurrence, and
// below which from their power series.  Each step of the recurrence carries
// an error of the step before times k/|mu h|: from |mu h| = 2 on, the seven
// steps magnify it by at most 7!/2^7 = 39.
constexpr double recurrence_from = 2.0;
// The smooth factors of a piece, one for each real component of a block's
// modes (capture_state.hpp): 3 for the quadrupole (1, cos 2phi, sin 2phi)
// and 4 for the octupole (cos phi, sin phi, cos 3phi, sin 3phi).
constexpr int n_factors = ModeSlot::components;

using Poly = std::array<double, nodes>;     // coefficients of x^0 .. x^7
using Moments = std::array<cplx, nodes>;   // of x^0 .. x^7
// The smooth factors side by side: their values at the nodes, or their
// polynomials' coefficients of x^0 .. x^7.
using Factors = std::array<std::array<double, n_factors>, nodes>;

// The coefficients of the polynomials through (x_j, f_j) of all factors at
// once, by divided differences and the expansion of Newton's form.
Factors interpolate(const Poly& x, Factors f)
{
    for (int k = 1; k < nodes; ++k) {
        for (int j = nodes - 1; j >= k; --j) {
            const double dx = x[j] - x[j - k];
            for (int c = 0; c < n_factors; ++c) f[j][c] = (f[j][c] - f[j - 1][c]) / dx;
        }
    }
    Factors p {};
    p[0] = f[nodes - 1];
    for (int k = nodes - 2; k >= 0; --k) {
        // p := p (x - x_k) + f_k
        for (int q = nodes - 1; q >= 1; --q)
            for (int c = 0; c < n_factors; ++c) p[q][c] = p[q - 1][c] - x[k] * p[q][c];
        for (int c = 0; c < n_factors; ++c) p[0][c] = f[k][c] - x[k] * p[0][c];
    }
    return p;
}

// The moments of a piece of middle tc and half length h, from ta to tb:
// M_k = integral over the piece of e^(mu (tb - t)) x^k dt/h, x = (t - tc)/h.
// With z = -mu h they are e^(mu (tb - tc)) = e^(-z) times the integral over
// [-1, 1] of e^(z x) x^k dx.  ea is e^(mu (tb - ta)) (of size at most 1 for
// a damped or undamped mode).
Moments moments(cplx mu, double h, cplx ea)
{
    Moments m {};
    const cplx z = -mu * h;
    if (std::abs(z) >= recurrence_from) {
        // Integration by parts: M_k = (1 - (-1)^k ea)/z - (k/z) M_(k-1).
        const cplx iz = 1.0 / z, even = 1.0 - ea, odd = 1.0 + ea;
        m[0] = even * iz;
        for (int k = 1; k < nodes; ++k) m[k] = ((k % 2 == 0 ? even : odd) - double(k) * m[k - 1]) * iz;
        return m;
    }
    // The sum over j of z^j/j! times the integral of x^(k+j), 2/(k+j+1) for
    // even k + j; then times e^(-z).
    cplx term = 1.0;
    for (int j = 0; std::norm(term) > 1e-36; ++j) {
        for (int k = j % 2; k < nodes; k += 2) m[k] += term * (2.0 / (k + j + 1));
        term *= z / double(j + 1);
    }
    const cplx f = std::exp(-z);
    for (auto& v : m) v *= f;
    return m;
}

// One oscillator: a mode (i, lambda, n) with stiffness C, mass D and linear
// friction gamma.  Its response function G(tau) (D G'' + gamma G' + C G = 0,
// G(0) = 0, G'(0) = 1/D) is (e^(mu1 tau) - e^(mu2 tau))/(D (mu1 - mu2)), with
// mu = -beta +- sqrt(beta^2 - omega0^2), beta = gamma/(2D), omega0^2 = C/D.
// Below critical damping mu1 and mu2 are complex conjugates, and so are the
// integrals with them: only mu1's are taken.
struct Oscillator {
    int i {0}, lambda {0}, n {0};
    double d {0.0};
    cplx mu1, mu2;
    bool conjugate {true};
    // 1/(mu1 - mu2) for real roots, 1/Im mu1 for conjugate ones.
    double inv_split {0.0};
    // The friction coefficient per MeV of vibrational energy that the leg
    // leaves out, and the integral over time of the rate it would damp the
    // mode's momenta with, gamma_E hvib/D, from the start to the current
    // piece's start, with that rate there.
    double per_energy {0.0};
    double damped {0.0};
    double rate {0.0};
    // The integrals of e^(mu (t - t')) r^-(lambda+1) g_c(phi) dt' from the
    // start to the time t of the current piece's start, of its components c,
    // for mu1 and mu2.
    std::array<cplx, 4> j1 {}, j2 {};
};

// The friction of mode (lambda, n) far out under the damping options: a
// coefficient gamma = linear + per_energy hvib (the laws of the equations of
// motion: the giant resonances' widths, a constant or critical-fraction
// friction, or one of the size of the vibrational energy hvib); false for
// contradictory options.
struct FarFriction {
    double linear {0.0};
    double per_energy {0.0};
};
bool far_friction(int lambda, int n, double c, double d, FarFriction& f)
{
    const auto& loc = captureloc();
    f = {};
    if (n == 2) {
        f.linear = model::rec.giantwid.gwsig(lambda);
        return true;
    }
    if (loc.gamma == 0.0) {
        f.linear = loc.sdamp == 0.0 ? 0.0 : loc.dampf == 0.0 ? loc.sdamp : 2.0 * loc.dampf * std::sqrt(c * d);
        return true;
    }
    f.per_energy = loc.dampf == 0.0 ? loc.gamma : 2.0 * loc.dampf * d;
    return loc.sdamp == 0.0;
}

// The oscillators of the modes that move; their count.
int oscillators(std::array<Oscillator, 8>& osc)
{
    const auto& loc = captureloc();
    const auto& cd = model::rec.cd;
    int k = 0;
    for (int i = 1; i <= 2; ++i) {
        if (loc.ipt != 0 && loc.ipt != i) continue;
        for (int n = loc.nmin; n <= loc.nmax; ++n) {
            for (int lambda = quadrupole; lambda <= octupole; ++lambda) {
                const double c = cd.c23(i, lambda, n), d = cd.d23(i, lambda, n);
                if (!(d < mode_absent)) continue;
                FarFriction friction;
                far_friction(lambda, n, c, d, friction);
                Oscillator& o = osc[k++];
                o.i = i;
                o.lambda = lambda;
                o.n = n;
                o.d = d;
                o.per_energy = friction.per_energy;
                const double beta = friction.linear / (2.0 * d), omega2 = c / d;
                const double disc = beta * beta - omega2;
                // At and near critical damping (beta within some 1e-10 of
                // omega0) the roots are taken split by 1e-5 omega0 to either
                // side of -beta.  The response sinh(s tau) e^(-beta tau)/(s D)
                // of a split s differs from the critical tau e^(-beta tau)/D
                // by (s tau)^2/6 relative, some 2e-11 over the time 1/beta it
                // lasts; a split much finer loses the difference of the two
                // nearly equal integrals to rounding (1e-6 of the modes with
                // a split of 1e-9 omega0).
                const double split = 1e-5 * std::sqrt(omega2);
                o.conjugate = disc < -split * split;
                const cplx root = o.conjugate ? cplx(0.0, std::sqrt(-disc))
                                              : cplx(std::max(std::sqrt(std::max(disc, 0.0)), split), 0.0);
                o.mu1 = -beta + root;
                o.mu2 = -beta - root;
                o.inv_split = o.conjugate ? 1.0 / std::imag(root) : 1.0 / (2.0 * std::real(root));
            }
        }
    }
    return k;
}

// The point of the orbit at w: time, and the smooth factors of the
// integrands.
struct OrbitPoint {
    double t {0.0};
    std::array<double, n_factors> f {};
};

OrbitPoint orbit_point(const physics::Coulomb& o, double w, double phi_asymptote)
{
    // sinh and cosh from one exponential: w stays well below 0 on the leg.
    const double ew = std::exp(w), iew = 1.0 / ew;
    const double sh = (ew - iew) / 2.0, ch = (ew + iew) / 2.0;
    const double den = o.eps * ch + 1.0;
    const double r = o.a * den;
    const double phi = std::asin(sh * o.se / den) + phi_asymptote;
    OrbitPoint p;
    p.t = (o.eps * sh + w) * o.a / o.hbarv;
    const double r3 = 1.0 / (r * r * r), r4 = r3 / r;
    const double c1 = std::cos(phi), s1 = std::sin(phi);
    const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * s1 * c1;
    const double c3 = c2 * c1 - s2 * s1, s3 = s2 * c1 + c2 * s1;
    p.f = {r3, r3 * c2, r3 * s2, r4 * c1, r4 * s1, r4 * c3, r4 * s3};
    return p;
}

// The modes' slots of the state y from the integrals of the oscillators:
// coordinate q = (integral of G F) and velocity q' = (integral of G' F) of
// each component; its momentum D q', or -D q' for the components whose
// coordinate moves as -p/D (capture_state.hpp).
void set_modes(const std::array<Oscillator, 8>& osc, int nosc, double zz, double* y)
{
    const auto& loc = captureloc();
    const StateLayout layout = loc.layout();
    const double rc[2] = {loc.rca, loc.rcaa}, sgn[2] = {loc.sgna, loc.sgnaa};
    // The force on each real component, F r^(lambda+1) [MeV fm^(lambda+1)],
    // and the sign of its momentum, momentum = psign D q'.
    struct Component {
        double strength;
        double psign;
    };
    for (int k = 0; k < nosc; ++k) {
        const Oscillator& o = osc[k];
        const ModeBlock v = layout.mode_block(y, layout.block(o.i, o.n));
        const double rci = rc[o.i - 1];
        std::array<Component, ModeSlot::components> comp {};
        if (o.lambda == quadrupole) {
            const double k2 = -0.6 * zz * rci * rci;
            comp[ModeSlot::c20] = {loc.y20 * k2, 1.0};
            comp[ModeSlot::c22c] = {loc.y22 * k2, 1.0};
            comp[ModeSlot::c22s] = {loc.y22 * k2, -1.0};
        } else {
            const double k3 = sgn[o.i - 1] * (-3.0 / 7.0) * zz * rci * rci * rci;
            comp[ModeSlot::c31c] = {loc.y31 * k3, 1.0};
            comp[ModeSlot::c31s] = {loc.y31 * k3, -1.0};
            comp[ModeSlot::c33c] = {loc.y33 * k3, 1.0};
            comp[ModeSlot::c33s] = {loc.y33 * k3, -1.0};
        }
        // With complex conjugate roots mu1 - mu2 = 2i Im mu1 and the
        // integrals of mu2 are those of mu1 conjugated: (J1 - J2)/(mu1 - mu2)
        // = Im J1/Im mu1.
        const int first = ModeSlot::first(o.lambda);
        for (int c = first; c < ModeSlot::end(o.lambda); ++c) {
            const cplx j1 = o.j1[c - first], j2 = o.j2[c - first];
            double g = 0.0, gdot = 0.0;
            if (o.conjugate) {
                g = std::imag(j1) * o.inv_split;
                gdot = std::imag(o.mu1 * j1) * o.inv_split;
            } else {
                g = std::real(j1 - j2) * o.inv_split;
                gdot = std::real(o.mu1 * j1 - o.mu2 * j2) * o.inv_split;
            }
            v[ModeSlot::q(c)] = comp[c].strength * g / o.d;
            v[ModeSlot::p(c)] = comp[c].psign * comp[c].strength * gdot;
        }
    }
}

// The shift of the coupled orbit that the leg leaves out.  The modes and
// their Coulomb couplings take the energy dE = hvib + U_couplings from the
// relative motion, whose kinetic energy K falls short of the Rutherford
// orbit's by it: the coupled orbit runs behind by the time integral of
// dE/(2K) (trapezoidal over the pieces), and lies off the Rutherford orbit's
// point by that time's share of r/|dr/dt|.  (Against the equations of
// motion, for 238U + 238U: 30 to 40 % above the shift of r they give.)
class OrbitLag {
public:
    // Adds a piece of duration dt [hbar/MeV] ending at distance r [fm] of the
    // orbit of angular momentum al, where the Rutherford orbit's kinetic
    // energy is kinetic and the modes hold de [MeV]; returns the relative
    // shift up to there.  kk = hbar^2/(amu times the reduced mass number).
    double add(double kk, double al, double r, double kinetic, double dt, double de)
    {
        const double rate = de / (2.0 * kinetic);
        lag_ += (rate_ + rate) / 2.0 * dt;
        rate_ = rate;
        // hbar dr/dt = kk k_r.
        const double rdot = kk * std::sqrt(std::max(2.0 * kinetic / kk - (al / r) * (al / r), 0.0));
        return std::abs(lag_) * rdot / r;
    }

private:
    double lag_ {0.0};  // [hbar/MeV]
    double rate_ {0.0}; // at the end of the last piece
};

} // namespace

bool coulomb_leg_holds()
{
    FarFriction friction;
    return captureloc().nmin == 2 || far_friction(2, 1, 1.0, 1.0, friction);
}

double coulomb_leg(const physics::Coulomb& orbit, double kk, double w0, double w1, double tolerance, double* y)
{
    if (!(w1 > w0)) return w0;
    const StateLayout layout = captureloc().layout();
    const double zz = physics::coulomb_strength();
    std::array<Oscillator, 8> osc {};
    const int nosc = oscillators(osc);
    const double phi_asymptote = std::asin(orbit.se / orbit.eps);
    // The state at the end of each piece, the modes with the orbit's point,
    // looked at before the leg goes on to there.
    std::array<double, capture_state_size> end {};
    std::copy(y, y + layout.size(false), end.begin());
    const int modes_first = layout.modes(0), modes_end = layout.rates(0);
    OrbitLag lag;

    // The Duhamel integrals, piece by piece from the start; after each piece
    // the modes there, and the size of what the leg leaves out up to there.
    const int pieces = std::max(1, static_cast<int>(std::ceil((w1 - w0) / piece_w - 1e-9)));
    const double hw = (w1 - w0) / pieces;
    double ta = orbit.t(w0), wend = w0;
    for (int s = 0; s < pieces; ++s) {
        const double wa = w0 + s * hw, wb = s + 1 == pieces ? w1 : wa + hw;
        const double tb = orbit.t(wb);
        const double tc = (ta + tb) / 2.0, h = (tb - ta) / 2.0;
        // The smooth factors at the Chebyshev points of the piece in w, as
        // polynomials in x = (t - tc)/h.
        Poly x {};
        Factors f {};
        for (int j = 0; j < nodes; ++j) {
            const double u = std::cos((2 * j + 1) * physics::math::pi / (2 * nodes));
            const OrbitPoint p = orbit_point(orbit, (wa + wb) / 2.0 + u * (wb - wa) / 2.0, phi_asymptote);
            x[j] = (p.t - tc) / h;
            f[j] = p.f;
        }
        const Factors poly = interpolate(x, f);
        for (int k = 0; k < nosc; ++k) {
            Oscillator& o = osc[k];
            const int first = ModeSlot::first(o.lambda), count = ModeSlot::end(o.lambda) - first;
            auto add = [&](cplx mu, std::array<cplx, 4>& acc) {
                const cplx ea = std::exp(mu * (tb - ta));
                const Moments m = moments(mu, h, ea);
                for (int c = 0; c < count; ++c) {
                    cplx sum = 0.0;
                    for (int q = 0; q < nodes; ++q) sum += poly[q][first + c] * m[q];
                    acc[c] = ea * acc[c] + h * sum;
                }
            };
            add(o.mu1, o.j1);
            if (!o.conjugate) add(o.mu2, o.j2);
        }

        // What the leg has left out up to the piece's end, relative to what
        // it keeps: the largest share of a mode's momenta that the friction
        // of the size of its vibrational energy would have damped, plus the
        // shift of the orbit's position.
        set_modes(osc, nosc, zz, end.data());
        const double r = orbit.r(wb);
        end[StateSlot::r] = r;
        end[StateSlot::phi] = orbit.phi(wb);
        double damped = 0.0, evib = 0.0;
        for (int k = 0; k < nosc; ++k) {
            Oscillator& o = osc[k];
            const ModeState ms =
                mode_state(layout.mode_block<const double>(end.data(), layout.block(o.i, o.n)), o.i, o.lambda, o.n);
            const double hvib = ms.hpot + ms.hkin;
            evib += hvib;
            const double rate = std::abs(o.per_energy) * hvib / o.d;
            o.damped += (o.rate + rate) / 2.0 * (tb - ta);
            o.rate = rate;
            damped = std::max(damped, o.damped);
        }
        const double couplings = coupled_potential(end.data()).coulomb - zz / r;
        const double shift = lag.add(kk, orbit.l, r, orbit.e - zz / r, tb - ta, evib + couplings);
        if (!(damped + shift <= tolerance)) break; // also when not a number
        std::copy(end.begin() + modes_first, end.begin() + modes_end, y + modes_first);
        wend = wb;
        ta = tb;
    }
    if (wend == w0) return w0;

    // The orbits at wend: the reference trajectory on the Rutherford orbit;
    // the coupled one at the same point, with the angular momentum and the
    // energy that the modes have not taken.
    using S = StateSlot;
    const double r1 = orbit.r(wend), phi1 = orbit.phi(wend);
    y[S::t] = y[S::t_u] = orbit.t(wend);
    y[S::r] = y[S::r_u] = r1;
    y[S::phi] = y[S::phi_u] = phi1;
    y[S::l] = y[S::l_u] = orbit.l;
    y[S::kr_u] = -std::sqrt(std::max(2.0 * (orbit.e - zz / r1) / kk - (orbit.l / r1) * (orbit.l / r1), 0.0));
    double lvib = 0.0, evib = 0.0;
    for_each_mode(y, [&](int, int, int, int, const ModeState& ms) {
        lvib += ms.alvib;
        evib += ms.hpot + ms.hkin;
    });
    y[S::l] = orbit.l - lvib;
    const double u = coupled_potential(y).u;
    y[S::kr] = -std::sqrt(std::max(2.0 * (orbit.e - evib - u) / kk - (y[S::l] / r1) * (y[S::l] / r1), 0.0));
    return wend;
}

} // namespace reaction
