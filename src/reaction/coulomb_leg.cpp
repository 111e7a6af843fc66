// The far incoming leg of a capture trajectory: the Rutherford orbit, each
// mode's linear response to its Coulomb coupling, and the orbit's angular
// momentum and energy from the conservation laws.
//
// References: L. N. G. Filon, Proc. R. Soc. Edinburgh 49 (1928) 38 (products
// of a smooth factor and an exponential integrated piece by piece, the smooth
// factor by an interpolating polynomial).
#include "reaction/coulomb_leg.hpp"

#include <array>
#include <cmath>
#include <complex>

#include "model/records.hpp"
#include "physics/potential.hpp"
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
// The smooth factors of a piece: 3 for the quadrupole (1, cos 2phi, sin 2phi)
// and 4 for the octupole (cos phi, sin phi, cos 3phi, sin 3phi).
constexpr int n_factors = 7;
constexpr int octupole_first = 3;

using Poly = std::array<double, nodes>;     // coefficients of x^0 .. x^7
using Moments = std::array<cplx, nodes>;   // of x^0 .. x^7

// The coefficients of the polynomial through (x_j, f_j), by divided
// differences and the expansion of Newton's form.
Poly interpolate(const Poly& x, Poly f)
{
    for (int k = 1; k < nodes; ++k)
        for (int j = nodes - 1; j >= k; --j) f[j] = (f[j] - f[j - 1]) / (x[j] - x[j - k]);
    Poly c {};
    c[0] = f[nodes - 1];
    for (int k = nodes - 2; k >= 0; --k) {
        // c := c (x - x_k) + f_k
        for (int q = nodes - 1; q >= 1; --q) c[q] = c[q - 1] - x[k] * c[q];
        c[0] = f[k] - x[k] * c[0];
    }
    return c;
}

// The moments of a piece of middle tc and half length h: M_k = integral over
// the piece of e^(mu (t1 - t)) x^k dt/h, x = (t - tc)/h.  With z = -mu h they
// are e^(mu (t1 - tc)) times the integral over [-1, 1] of e^(z x) x^k dx.
// ea and eb are e^(mu (t1 - t)) at the piece's ends (of size at most 1 for a
// damped or undamped mode).
Moments moments(cplx mu, double h, cplx ea, cplx eb)
{
    Moments m {};
    const cplx z = -mu * h;
    if (std::abs(z) >= recurrence_from) {
        // Integration by parts: M_k = (eb - (-1)^k ea)/z - (k/z) M_(k-1).
        const cplx iz = 1.0 / z;
        m[0] = (eb - ea) * iz;
        for (int k = 1; k < nodes; ++k) m[k] = ((k % 2 == 0 ? eb - ea : eb + ea) - double(k) * m[k - 1]) * iz;
        return m;
    }
    // The sum over j of z^j/j! times the integral of x^(k+j), 2/(k+j+1) for
    // even k + j; then times e^(mu (t1 - tc)) = eb e^(-z).
    cplx term = 1.0;
    for (int j = 0; std::norm(term) > 1e-36; ++j) {
        for (int k = j % 2; k < nodes; k += 2) m[k] += term * (2.0 / (k + j + 1));
        term *= z / double(j + 1);
    }
    const cplx f = eb * std::exp(-z);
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
    // e^(mu (t1 - t)) at the start of the current piece.
    cplx e1, e2;
    // The integrals of e^(mu (t1 - t)) r^-(lambda+1) g_c(phi) dt of its
    // components c, for mu1 and mu2.
    std::array<cplx, 4> j1 {}, j2 {};
};

// The linear friction coefficient of mode (lambda, n) far out under the
// damping options (the laws of the equations of motion with the vibrational
// energy taken as 0); false for contradictory options.
bool linear_friction(int lambda, int n, double c, double d, double& gamma)
{
    const auto& loc = captureloc();
    if (n == 2) {
        gamma = model::rec.giantwid.gwsig(lambda);
        return true;
    }
    if (loc.gamma == 0.0) {
        gamma = loc.sdamp == 0.0 ? 0.0 : loc.dampf == 0.0 ? loc.sdamp : 2.0 * loc.dampf * std::sqrt(c * d);
        return true;
    }
    gamma = 0.0; // of the size of the vibrational energy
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
            for (int lambda = 2; lambda <= 3; ++lambda) {
                const double c = cd.c23(i, lambda, n), d = cd.d23(i, lambda, n);
                if (!(d < mode_absent)) continue;
                double gamma = 0.0;
                linear_friction(lambda, n, c, d, gamma);
                Oscillator& o = osc[k++];
                o.i = i;
                o.lambda = lambda;
                o.n = n;
                o.d = d;
                const double beta = gamma / (2.0 * d), omega2 = c / d;
                const double disc = beta * beta - omega2;
                o.conjugate = disc < 0.0;
                // At exactly critical damping the two roots are taken a hair
                // apart.
                const cplx root = o.conjugate ? cplx(0.0, std::sqrt(-disc))
                                              : cplx(std::max(std::sqrt(disc), 1e-9 * std::sqrt(omega2)), 0.0);
                o.mu1 = -beta + root;
                o.mu2 = -beta - root;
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

OrbitPoint orbit_point(const RutherfordOrbit& o, double w, double phi_asymptote)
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

} // namespace

bool coulomb_leg_holds()
{
    double gamma = 0.0;
    return captureloc().nmin == 2 || linear_friction(2, 1, 1.0, 1.0, gamma);
}

void coulomb_leg(const RutherfordOrbit& orbit, double kk, double w0, double w1, double* y)
{
    const auto& loc = captureloc();
    const double zz = physics::coulomb_strength();
    std::array<Oscillator, 8> osc {};
    const int nosc = oscillators(osc);
    const double t1 = orbit.t(w1);
    const double phi_asymptote = std::asin(orbit.se / orbit.eps);

    // The Duhamel integrals, piece by piece from the start.
    constexpr double pi = 3.14159265358979323846;
    const int pieces = std::max(1, static_cast<int>(std::ceil((w1 - w0) / piece_w - 1e-9)));
    const double hw = (w1 - w0) / pieces;
    double ta = orbit.t(w0);
    for (int k = 0; k < nosc; ++k) {
        osc[k].e1 = std::exp(osc[k].mu1 * (t1 - ta));
        if (!osc[k].conjugate) osc[k].e2 = std::exp(osc[k].mu2 * (t1 - ta));
    }
    for (int s = 0; s < pieces; ++s) {
        const double wa = w0 + s * hw, wb = s + 1 == pieces ? w1 : wa + hw;
        const double tb = s + 1 == pieces ? t1 : orbit.t(wb);
        const double tc = (ta + tb) / 2.0, h = (tb - ta) / 2.0;
        // The smooth factors at the Chebyshev points of the piece in w, as
        // polynomials in x = (t - tc)/h.
        Poly x {};
        std::array<Poly, n_factors> f {};
        for (int j = 0; j < nodes; ++j) {
            const double u = std::cos((2 * j + 1) * pi / (2 * nodes));
            const OrbitPoint p = orbit_point(orbit, (wa + wb) / 2.0 + u * (wb - wa) / 2.0, phi_asymptote);
            x[j] = (p.t - tc) / h;
            for (int c = 0; c < n_factors; ++c) f[c][j] = p.f[c];
        }
        std::array<Poly, n_factors> poly {};
        for (int c = 0; c < n_factors; ++c) poly[c] = interpolate(x, f[c]);
        for (int k = 0; k < nosc; ++k) {
            Oscillator& o = osc[k];
            const int first = o.lambda == 2 ? 0 : octupole_first, count = o.lambda == 2 ? 3 : 4;
            auto add = [&](cplx mu, cplx& e, std::array<cplx, 4>& acc) {
                const cplx eb = std::exp(mu * (t1 - tb));
                const Moments m = moments(mu, h, e, eb);
                for (int c = 0; c < count; ++c) {
                    cplx sum = 0.0;
                    for (int q = 0; q < nodes; ++q) sum += poly[first + c][q] * m[q];
                    acc[c] += h * sum;
                }
                e = eb;
            };
            add(o.mu1, o.e1, o.j1);
            if (!o.conjugate) add(o.mu2, o.e2, o.j2);
        }
        ta = tb;
    }

    // The modes: coordinate q = (integral of G F) and velocity q' = (integral
    // of G' F) of each component; its momentum D q', or -D q' for the
    // components whose coordinate moves as -p/D (funcap.hpp).
    const int nmo = loc.nmax - loc.nmin + 1;
    const double rc[2] = {loc.rca, loc.rcaa}, sgn[2] = {loc.sgna, loc.sgnaa};
    struct Component {
        double strength; // F r^(lambda+1) [MeV fm^(lambda+1)]
        int slot;        // of its coordinate in the block (1 .. 14), its momentum next
        double psign;    // momentum = psign D q'
    };
    for (int k = 0; k < nosc; ++k) {
        const Oscillator& o = osc[k];
        double* v = y + 16 + 14 * ((o.i - 1) * nmo + (o.n - loc.nmin)) - 1; // v[1 .. 14]: the block's slots
        const double rci = rc[o.i - 1];
        std::array<Component, 4> comp {};
        int ncomp = 0;
        if (o.lambda == 2) {
            const double k2 = -0.6 * zz * rci * rci;
            comp = {Component {loc.y20 * k2, 1, 1.0}, Component {loc.y22 * k2, 3, 1.0},
                    Component {loc.y22 * k2, 5, -1.0}, Component {}};
            ncomp = 3;
        } else {
            const double k3 = sgn[o.i - 1] * (-3.0 / 7.0) * zz * rci * rci * rci;
            comp = {Component {loc.y31 * k3, 7, 1.0}, Component {loc.y31 * k3, 9, -1.0},
                    Component {loc.y33 * k3, 11, 1.0}, Component {loc.y33 * k3, 13, -1.0}};
            ncomp = 4;
        }
        const cplx dmu = o.mu1 - o.mu2;
        for (int c = 0; c < ncomp; ++c) {
            const cplx j2 = o.conjugate ? std::conj(o.j1[c]) : o.j2[c];
            const double g = std::real((o.j1[c] - j2) / dmu);
            const double gdot = std::real((o.mu1 * o.j1[c] - o.mu2 * j2) / dmu);
            v[comp[c].slot] = comp[c].strength * g / o.d;
            v[comp[c].slot + 1] = comp[c].psign * comp[c].strength * gdot;
        }
    }

    // The orbits at w1: the reference trajectory on the Rutherford orbit; the
    // coupled one at the same point, with the angular momentum and the energy
    // that the modes have not taken.
    const double r1 = orbit.r(w1), phi1 = orbit.phi(w1);
    y[0] = y[5] = t1;
    y[1] = y[6] = r1;
    y[3] = y[8] = phi1;
    y[4] = y[9] = orbit.al;
    y[7] = -std::sqrt(std::max(2.0 * (orbit.e - zz / r1) / kk - (orbit.al / r1) * (orbit.al / r1), 0.0));
    double lvib = 0.0, evib = 0.0;
    for_each_mode(y, [&](int, int, int, int, const ModeState& ms) {
        lvib += ms.alvib;
        evib += ms.hpot + ms.hkin;
    });
    y[4] = orbit.al - lvib;
    const double u = coupled_potential(y).u;
    y[2] = -std::sqrt(std::max(2.0 * (orbit.e - evib - u) / kk - (y[4] / r1) * (y[4] / r1), 0.0));
}

} // namespace reaction
