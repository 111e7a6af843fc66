#include "physics/gammalaw.hpp"

#include <algorithm>
#include <cmath>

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

double facrat(int n)
{
    double product = 1.0;
    for (int i = 0; i < n; i += 2) product *= static_cast<double>(i + 1) / static_cast<double>(i + 2);
    return std::sqrt(product);
}

double facratt(int n) { return facrat(n); }

} // namespace physics
