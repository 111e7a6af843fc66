#include "physics/gammalaw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "numlib/ifail.hpp"
#include "numlib/quadrature.hpp"
#include "numlib/specfun.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

// Exponents beyond which a density is taken as 0 or reported as divergent.
constexpr double density_exp_min = -72.0;
constexpr double density_exp_max = 72.0;

using rt::say;

// Integral of f over [x, infinity) with the fixed tolerance and workspace of
// the tail integrals, failures reported in noisy soft mode.  Returns the
// library's value; ok tells whether it succeeded.
template <class F>
double gamma_tail(F&& f, double x, bool& ok)
{
    double result = 0.0;
    double abserr = 0.0;
    int ifail = nag::soft_noisy;
    nag::d01amf(f, x, nag::d01amf_from_bound, gamma_tail_eps, gamma_tail_eps, result, abserr, gamma_tail_lw,
                gamma_tail_liw, ifail);
    ok = ifail == 0;
    return result;
}

// Shape nu, rate alpha [1/MeV] and log normalisation nu ln alpha - ln Gamma(nu)
// of the gamma law of mean eav [MeV] and variance sig2 [MeV^2].
struct GammaLaw {
    double nu {0.0};
    double alpha {0.0};
    double lognorm {0.0};
};

// The law of eav and sig2; false when ln Gamma(nu) cannot be formed.
bool make_law(double eav, double sig2, GammaLaw& law)
{
    law.nu = eav * eav / sig2;
    law.alpha = eav / sig2;
    int s = nag::hard;
    const double lng = aloggamma(law.nu, s);
    if (s != aloggamma_ok) return false;
    law.lognorm = law.nu * std::log(law.alpha) - lng;
    return true;
}

// Exponent of the density at e > 0: (nu - 1) ln e - alpha e + lognorm.
double density_exponent(const GammaLaw& law, double e)
{
    return (law.nu - 1.0) * std::log(e) - law.alpha * e + law.lognorm;
}

} // namespace

double aloggamma(double x, int& status)
{
    if (x <= 0.0) {
        say(" Error: argument in loggamma .le. 0");
        status = aloggamma_failed;
        return 0.0;
    }
    int ifail = status;
    const double value = nag::s14abf(x, ifail);
    status = ifail == nag::s14abf_failed ? aloggamma_failed : aloggamma_ok;
    return value;
}

double gamma(double x, int& status)
{
    int ifail = nag::soft_noisy;
    const double value = nag::s14aaf(x, ifail);
    status = gamma_failed;
    switch (ifail) {
    case 0: status = gamma_ok; break;
    case nag::s14aaf_too_large: say(" Too large argument in gamma"); break;
    case nag::s14aaf_too_large_negative: say(" Too large negative argument in gamma"); break;
    case nag::s14aaf_too_close_to_zero: say(" Argument in gamma too close to 0"); break;
    case nag::s14aaf_negative_integer: say(" Argument in gamma is negative integer"); break;
    default: break;
    }
    return value;
}

double funnb(double t, const Locchi& loc) { return std::exp((loc.a - 1.0) * std::log(t) - t - loc.alngam); }

double chidist(double a, double x, int& status)
{
    Locchi loc {a, 0.0};
    status = nag::hard;
    loc.alngam = aloggamma(a, status);
    if (status != aloggamma_ok) {
        status = chidist_failed;
        return 0.0;
    }
    bool ok = false;
    const double q = gamma_tail([&loc](double t) { return funnb(t, loc); }, x, ok);
    status = ok ? chidist_ok : chidist_failed;
    return q;
}

double funna(double t, const Locgam& loc)
{
    if (t > 1.0) return std::exp((loc.a - 1.0) * std::log(t) - t);
    return std::pow(t, loc.a - 1.0) * std::exp(-t);
}

double gammainc(double a, double x, int& status)
{
    if (a > gammainc_max_shape) {
        say("too large argument in gammaincompl.");
        status = gammainc_failed;
        return 0.0;
    }
    const Locgam loc {a};
    bool ok = false;
    const double value = gamma_tail([&loc](double t) { return funna(t, loc); }, x, ok);
    if (!ok) {
        status = gammainc_failed;
        return 0.0;
    }
    return value;
}

void prob_s(double eav, double sig2, double e, double& p, int& status)
{
    if (e <= 0.0) {
        p = 1.0;
        status = gammalaw_ok;
        return;
    }
    // The tail of a proper law (a positive, finite shape and argument) is
    // the regularised incomplete gamma function, by its series or continued
    // fraction: the tail integral gives the same to its tolerance at forty
    // times the cost.  Everything else goes to the integral, whose
    // messages tell what went wrong.
    const double a = eav * eav / sig2, x = eav / sig2 * e;
    if (std::isfinite(a) && std::isfinite(x)) {
        double lower = 0.0, upper = 0.0;
        int ifail = nag::soft_silent;
        nag::s14baf(a, x, lower, upper, ifail);
        if (ifail == 0) {
            p = upper;
            status = gammalaw_ok;
            return;
        }
    }
    int s = chidist_ok;
    p = chidist(a, x, s);
    if (s != chidist_ok) {
        say("Error in prob_s");
        status = gammalaw_failed;
        return;
    }
    status = gammalaw_ok;
}

void probdtab_s(double eav, double sig2, double e0, double dele, std::span<double, probdtab_points> p,
                double accur, int& status)
{
    // The accuracy must be positive and below the mean, the variance and the
    // step; a negative mean has no gamma law (its rate would be negative).
    // Written so that NaN inputs are refused too.
    if (!(accur > 0.0 && accur <= eav && accur <= sig2 && accur <= dele)) {
        rt::write(rt::unit_stdout, "(a,/a,4e18.11)",
                  {" wrong input in probdtab_s", " eav,sig2,dele,accur = ", eav, sig2, dele, accur});
        status = gammalaw_failed;
        return;
    }
    std::fill_n(p.begin(), probdtab_cleared, 0.0);
    GammaLaw law;
    if (!make_law(eav, sig2, law)) {
        status = gammalaw_failed;
        return;
    }
    // Density small enough to end the table behind the mean.
    const double acc = accur / eav;
    double e = e0;
    for (int n = 1;; ++n) {
        e += dele;
        if (n > probdtab_points) {
            say(" Number of steps in probdtab_s exceeds dimension");
            rt::write_free(rt::unit_stdout, {"   dele = ", dele, " eav = ", eav, " sig2 = ", sig2});
            status = gammalaw_table_full;
            return;
        }
        double& pn = p[static_cast<std::size_t>(n - 1)];
        if (e < 0.0) {
            pn = 0.0;
            continue;
        }
        const double w = density_exponent(law, e);
        if (w > density_exp_max) {
            say(" probability diverges in probdtab_s");
            status = gammalaw_failed;
            return;
        }
        pn = w < density_exp_min ? 0.0 : std::exp(w);
        if (e >= eav && pn <= acc) break;
    }
    status = law.nu < 1.0 ? gammalaw_shape_below_1 : gammalaw_ok;
}

void probd_s(double eav, double sig2, double e, double& p, int& status)
{
    GammaLaw law;
    if (!make_law(eav, sig2, law)) {
        p = 0.0;
        status = gammalaw_failed;
        return;
    }
    p = e <= 0.0 ? 0.0 : std::exp(density_exponent(law, e));
    status = law.nu < 1.0 ? gammalaw_shape_below_1 : gammalaw_ok;
}

namespace {

// Where the Taylor series about the centre of a group of bins is taken: its
// half-width at most this share of the distance of the centre from 0, and
// the density's logarithmic slope times the half-width at most this, so
// that its terms fall off at least like 2^n/n! and (1/4)^n.
constexpr double taylor_max_reach = 0.25;
constexpr double taylor_max_slope = 2.0;
// Its most terms: a series that has not converged by then leaves the group
// to smaller groups.
constexpr std::size_t taylor_max_terms = 80;
// The series ends when two terms in a row are below this: the group's mass
// over f(x_c) T, the sum of the moments of its terms, is at least about 1/4
// where the series is taken, and a bin's of a group of 8 at least 1/32.
constexpr double taylor_eps = 1.0e-16;
// Bins of a group at most (halved where the series is not taken).
constexpr int group_bins = 8;
// The series of the lower incomplete gamma function and the continued
// fraction of the upper one: their accuracy and most terms.
constexpr double series_eps = 0.5 * std::numeric_limits<double>::epsilon();
constexpr int lower_series_max_terms = 2000;
constexpr int fraction_max_terms = 500;

// The moments of the bins of a group of g equal bins in u = (x - x_c)/T,
// from -1 to 1: D[n][j] = (u_(j+1)^(n+1) - u_j^(n+1))/(n + 1), u_j = -1 +
// 2j/g, for the bins j < g/2; bin g - 1 - j is the mirror image of bin j,
// its moments (-1)^n D[n][j].
template <int g>
constexpr auto group_moments = [] {
    std::array<std::array<double, g / 2>, taylor_max_terms + 1> d {};
    for (int j = 0; j < g / 2; ++j) {
        const double lo = -1.0 + 2.0 * j / g, hi = -1.0 + 2.0 * (j + 1) / g;
        double lo_power = lo, hi_power = hi; // u^(n+1)
        for (std::size_t n = 0; n <= taylor_max_terms; ++n) {
            d[n][static_cast<std::size_t>(j)] = (hi_power - lo_power) / static_cast<double>(n + 1);
            lo_power *= lo;
            hi_power *= hi;
        }
    }
    return d;
}();
// Groups whose density at the centre follows from the group before, at
// most, before it is computed afresh (the roundings of the chain stay below
// 1e-14).
constexpr int density_chain = 4;

// The gamma law in x = alpha E, with the density's logarithm taken from the
// reference point x_r (the mode a - 1, at least 1).
struct BinLaw {
    double eav {0.0}, sig2 {0.0}; // the law [MeV], [MeV^2]
    double a {0.0};               // shape
    double alpha {0.0};           // rate [1/MeV]
    double xr {1.0};              // reference point
    double log_fr {0.0};          // ln f(x_r)

    double density(double x) const { return std::exp(log_fr + (a - 1.0) * std::log1p((x - xr) / xr) - (x - xr)); }

    // The masses of g bins from x0 to x1 (equal in width but for the
    // rounding of their edges) by the Taylor series of the density about
    // their centre x_c, into m[0..g-1], and the density at x1 into f1; false
    // where the series is not taken or does not converge.  The density at
    // x_c comes from f0, the density at x0, where that is known (not NaN),
    // else afresh.  With T the half-width, r = T/x_c and u = (x - x_c)/T,
    // f(x) = f(x_c) sum G_n u^n with G_0 = 1, G_(-1) = 0 and
    //   G_(n+1) = ((a - 1 - x_c - n) r G_n - T r G_(n-1))/(n + 1),
    // so that bin j holds f(x_c) T sum G_n D[n][j] (group_moments).
    template <int g>
    bool group(double x0, double x1, double f0, std::span<double> m, double& f1) const
    {
        const double xc = 0.5 * (x0 + x1), half = 0.5 * (x1 - x0);
        const double r = half / xc, slope = (a - 1.0 - xc) * r;
        if (!(x0 > 0.0 && r <= taylor_max_reach && std::fabs(slope) <= taylor_max_slope)) return false;
        const double tr = half * r;
        std::array<double, taylor_max_terms + 1> terms; // G_n
        terms[0] = 1.0;
        double previous = 0.0, factor = slope; // G_(n-1); (a - 1 - x_c - n) r
        double all = 1.0;                      // the sum of the G_n: f(x1)/f(x_c)
        double alternating = 1.0;              // the sum of the (-1)^n G_n: f(x0)/f(x_c)
        std::size_t n = 0;                     // the last term
        // Two terms at a time, until both are negligible.
        for (double k = 1.0;; k += 2.0) {
            if (n + 2 > taylor_max_terms) return false;
            const double odd = (factor * terms[n] - tr * previous) / k;
            factor -= r;
            const double even = (factor * odd - tr * terms[n]) / (k + 1.0);
            factor -= r;
            all += odd + even;
            alternating += even - odd;
            previous = odd;
            terms[n + 1] = odd;
            terms[n + 2] = even;
            n += 2;
            if (std::fabs(odd) + std::fabs(even) <= taylor_eps) break;
        }
        const double fc = std::isnan(f0) ? density(xc) : f0 / alternating, scale = fc * half;
        if constexpr (g == 1) {
            double even = 0.0; // the sum over even n of 2 G_n/(n + 1)
            for (std::size_t i = 0; i <= n; i += 2) even += terms[i] / static_cast<double>(i + 1);
            m[0] = 2.0 * scale * even;
        } else {
            constexpr std::size_t h = g / 2;
            const auto& d = group_moments<g>;
            std::array<double, h> even {}, odd {};
#pragma omp simd
            for (std::size_t j = 0; j < h; ++j) even[j] = terms[0] * d[0][j];
            for (std::size_t i = 1; i < n; i += 2) {
#pragma omp simd
                for (std::size_t j = 0; j < h; ++j) {
                    odd[j] += terms[i] * d[i][j];
                    even[j] += terms[i + 1] * d[i + 1][j];
                }
            }
            for (std::size_t j = 0; j < h; ++j) {
                m[j] = scale * (even[j] + odd[j]);
                m[g - 1 - j] = scale * (even[j] - odd[j]);
            }
        }
        f1 = fc * all;
        return true;
    }

    // P(a, x) by its series for 0 <= x <= a + 1 (where it converges fast);
    // false where it is not taken or does not converge.
    bool lower(double x, double& p) const
    {
        if (x <= 0.0) {
            p = 0.0;
            return true;
        }
        if (!(x <= a + 1.0)) return false;
        double term = 1.0, sum = 1.0;
        for (int j = 1; j < lower_series_max_terms; ++j) {
            term *= x / (a + j);
            sum += term;
            if (term <= series_eps * sum) {
                p = x * density(x) / a * sum;
                return true;
            }
        }
        return false;
    }

    // Q(a, x) for x > a + 1 by the continued fraction of Gamma(a, x),
    // evaluated by the modified Lentz method: Q = x f(x) / (x + 1 - a -
    // 1 (1 - a)/(x + 3 - a - 2 (2 - a)/(x + 5 - a - ...))); false where it is
    // not taken or does not converge.
    bool upper(double x, double& q) const
    {
        if (!(x > a + 1.0)) return false;
        constexpr double tiny = std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();
        double b = x + 1.0 - a, c = 1.0 / tiny, d = 1.0 / b, h = d;
        for (int i = 1; i < fraction_max_terms; ++i) {
            const double an = -i * (i - a);
            b += 2.0;
            d = an * d + b;
            if (std::fabs(d) < tiny) d = tiny;
            c = b + an / c;
            if (std::fabs(c) < tiny) c = tiny;
            d = 1.0 / d;
            const double delta = d * c;
            h *= delta;
            if (std::fabs(delta - 1.0) <= series_eps) {
                q = x * density(x) * h;
                return true;
            }
        }
        return false;
    }

    // The bound of the mass above x, beyond the mode, from the density f at x
    // (gammalaw.hpp); infinite at and below the mode.
    double tail_bound(double x, double f) const
    {
        if (a < 1.0) return x > 0.0 ? f : std::numeric_limits<double>::infinity();
        return x > a - 1.0 ? f * x / (x - a + 1.0) : std::numeric_limits<double>::infinity();
    }
};

// The law's tail probability at e (x = alpha e): by the continued fraction
// where it is taken, else by prob_s; false after prob_s's lines when it
// cannot be computed.
bool tail_at(const BinLaw& law, bool representable, double e, double x, double& q)
{
    if (representable && law.upper(x, q)) return true;
    int status = gammalaw_ok;
    prob_s(law.eav, law.sig2, e, q, status);
    return status == gammalaw_ok;
}

// The bins from bin k on (edges x(k), ..) of the largest group of g, g/2,
// .., 1 bins whose series is taken, by BinLaw::group: their number, 0 where
// none is.
template <int g, class Edges>
std::size_t group_from(const BinLaw& law, const Edges& x, std::size_t k, double f0, std::span<double> masses, double& f1)
{
    if (k + g <= masses.size() && law.group<g>(x(k), x(k + g), f0, masses.subspan(k, g), f1)) return g;
    if constexpr (g > 1) return group_from<g / 2>(law, x, k, f0, masses, f1);
    return 0;
}

} // namespace

bool gamma_bin_masses(double eav, double sig2, double e0, double de, std::span<double> masses, double negligible,
                      int& count, double& tail)
{
    BinLaw law {eav, sig2, eav * eav / sig2, eav / sig2};
    bool representable = std::isfinite(law.a) && std::isfinite(law.alpha) && law.a > 0.0 && law.alpha > 0.0;
    if (representable) {
        law.xr = std::max(law.a - 1.0, 1.0);
        int s = nag::soft_silent;
        const double lng = aloggamma(law.a, s);
        law.log_fr = (law.a - 1.0) * std::log(law.xr) - law.xr - lng;
        representable = s == aloggamma_ok && std::isfinite(law.log_fr);
    }
    const std::size_t n = masses.size();
    const auto e = [e0, de](std::size_t k) { return e0 + static_cast<double>(k) * de; }; // edge k [MeV]
    const auto x = [&law, &e](std::size_t k) { return law.alpha * e(k); };

    // P and Q at the upper edge of the last bin taken alone by them, which a
    // bin taken alone next takes at its lower edge (each a function of the
    // edge's index alone).
    struct KeptEdge {
        std::size_t k {std::numeric_limits<std::size_t>::max()};
        double value {0.0};
    } p_kept, q_kept;
    const auto lower = [&](std::size_t j, double& p) {
        if (j == p_kept.k) {
            p = p_kept.value;
            return true;
        }
        return law.lower(std::max(x(j), 0.0), p);
    };
    const auto tail_of = [&](std::size_t j, double& q) {
        if (j == q_kept.k) {
            q = q_kept.value;
            return true;
        }
        return tail_at(law, representable, e(j), x(j), q);
    };

    constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;         // of the bins so far
    double f_edge = unknown;  // the density at edge k, where known
    int chained = 0;          // groups since the density was computed afresh
    for (std::size_t k = 0; k < n;) {
        // Bins k, k + 1, .. as one group where a series is taken (8, else 4,
        // 2 or 1 bins), else bin k by the lower series or the tail
        // probabilities.
        const double f0 = chained < density_chain ? f_edge : unknown;
        double f1 = unknown; // the density at the upper edge of the bins taken
        std::size_t g = representable ? group_from<group_bins>(law, x, k, f0, masses, f1) : 0;
        chained = g > 0 && std::isnan(f0) ? 1 : chained + 1;
        if (g == 0) {
            g = 1;
            double& m = masses[k];
            double p_lo = 0.0, p_hi = 0.0, q_lo = 0.0, q_hi = 0.0;
            if (!(x(k + 1) > 0.0)) {
                m = 0.0; // below the law
            } else if (representable && lower(k, p_lo) && lower(k + 1, p_hi)) {
                m = p_hi - p_lo;
                p_kept = {k + 1, p_hi};
            } else {
                if (!tail_of(k, q_lo) || !tail_of(k + 1, q_hi)) return false;
                m = q_lo - q_hi;
                q_kept = {k + 1, q_hi};
            }
        }
        for (std::size_t j = k; j < k + g; ++j) sum += masses[j];
        k += g;
        // Beyond the mode, stop once the rest is surely negligible.
        if (representable && k < n && x(k) > law.a - 1.0) {
            if (std::isnan(f1)) f1 = law.density(x(k));
            const double bound = law.tail_bound(x(k), f1);
            if (bound <= negligible * sum) {
                count = static_cast<int>(k);
                tail = bound;
                return true;
            }
        }
        f_edge = f1;
    }
    count = static_cast<int>(n);
    return tail_of(n, tail);
}

double facrat(int n)
{
    double product = 1.0;
    for (int i = 0; i < n; i += 2) product *= static_cast<double>(i + 1) / static_cast<double>(i + 2);
    return std::sqrt(product);
}

double facratt(int n) { return facrat(n); }

} // namespace physics
