// Quadrature: QAGI (d01amf), QAWFE (d01asf) and the Gill-Miller rule for
// tabulated data (d01gaf).
//
// References:
//   R. Piessens, E. de Doncker-Kapenga, C. W. Ueberhuber, D. K. Kahaner,
//     QUADPACK, Springer (1983): DQAGIE, DQAWOE, DQAWFE, DQELG.
//   P. Wynn, On a device for computing the e_m(S_n) transformation,
//     MTAC 10 (1956) 91 (the epsilon algorithm).
//   P. E. Gill and G. F. Miller, Comput. J. 15 (1972) 80.
#include "numlib/quadrature.hpp"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace nag {
namespace {

constexpr double machine_eps = std::numeric_limits<double>::epsilon();
constexpr double huge_value = std::numeric_limits<double>::max();
constexpr int abandoned = -1; // a callback threw: the exception is pending

// ---- GSL objects kept for reuse ----------------------------------------------
//
// Workspaces and QAWO tables are taken from per-thread pools, so that an
// integration allocates nothing once the pool holds what it needs; an
// integrand that itself integrates takes a second set.

// Levels of Chebyshev moments in a QAWO table: subintervals down to
// cycle/2^50, far below what the subdivision limits allow.
constexpr std::size_t qawo_levels = 50;

struct QuadratureResources {
    gsl_integration_workspace* ws {nullptr}; // subintervals of one integration
    gsl_integration_qawo_table* table {nullptr};
};

class ResourcePool {
public:
    ~ResourcePool()
    {
        for (QuadratureResources& r : free_) {
            if (r.ws) gsl_integration_workspace_free(r.ws);
            if (r.table) gsl_integration_qawo_table_free(r.table);
        }
    }
    QuadratureResources acquire(std::size_t limit, bool need_table)
    {
        QuadratureResources r;
        if (!free_.empty()) {
            r = free_.back();
            free_.pop_back();
        }
        if (r.ws && r.ws->limit < limit) {
            gsl_integration_workspace_free(r.ws);
            r.ws = nullptr;
        }
        if (!r.ws) r.ws = gsl_integration_workspace_alloc(limit);
        if (need_table && !r.table)
            r.table = gsl_integration_qawo_table_alloc(1.0, 1.0, GSL_INTEG_COSINE, qawo_levels);
        return r;
    }
    void release(const QuadratureResources& r) { free_.push_back(r); }

private:
    std::vector<QuadratureResources> free_;
};

thread_local ResourcePool resource_pool;

class PooledResources {
public:
    PooledResources(std::size_t limit, bool need_table) : r_(resource_pool.acquire(limit, need_table)) {}
    ~PooledResources() { resource_pool.release(r_); }
    PooledResources(const PooledResources&) = delete;
    PooledResources& operator=(const PooledResources&) = delete;
    gsl_integration_workspace* ws() const { return r_.ws; }
    gsl_integration_qawo_table* table() const { return r_.table; }

private:
    QuadratureResources r_;
};

// QUADPACK error number of a GSL integration status: 1 subdivision limit,
// 2 roundoff, 3 bad integrand behaviour, 5 divergence.
int quadpack_code(int gsl_status)
{
    switch (gsl_status) {
    case GSL_SUCCESS: return 0;
    case GSL_EMAXITER: return 1;
    case GSL_EROUND: return 2;
    case GSL_EDIVERGE: return 5;
    default: return 3;
    }
}

// ---- the epsilon algorithm ------------------------------------------------------

// Wynn's epsilon algorithm on a sequence of partial sums, as QUADPACK's QELG:
// the table holds the last diagonal of the epsilon scheme; `extrapolate`
// takes the newest partial sum (placed at entry n by the caller) and returns
// the best extrapolated limit with an error estimate from the last three
// results.  Entries are 1-based to follow the scheme's indices.
class EpsilonTable {
public:
    static constexpr int limexp = 50; // longest diagonal kept

    // Appends a partial sum.  A full table drops its oldest entry first, as
    // the scheme itself does when its diagonal reaches limexp (the step that
    // ends on convergence to machine accuracy skips that trimming, and more
    // than limexp cycles would otherwise run past the storage).
    void push(double partial_sum)
    {
        if (n_ >= limexp) {
            for (int i = 1; i < n_; ++i) e_[i] = e_[i + 1];
            --n_;
        }
        ++n_;
        e_[n_] = partial_sum;
    }
    int size() const { return n_; }
    // The newest partial sum (the table keeps it at its last entry).
    double last() const { return e_[n_]; }

    void extrapolate(double& result, double& abserr);

private:
    std::array<double, limexp + 3> e_ {};
    int n_ {0};
    std::array<double, 4> res3la_ {}; // last three results, 1-based
    int nres_ {0};
};

void EpsilonTable::extrapolate(double& result, double& abserr)
{
    ++nres_;
    abserr = huge_value;
    result = e_[n_];
    if (n_ < 3) {
        abserr = std::max(abserr, 5.0 * machine_eps * std::abs(result));
        return;
    }
    e_[n_ + 2] = e_[n_];
    const int newelm = (n_ - 1) / 2;
    e_[n_] = huge_value;
    const int num = n_;
    int k1 = n_;
    for (int i = 1; i <= newelm; ++i) {
        const int k2 = k1 - 1, k3 = k1 - 2;
        const double e0 = e_[k3], e1 = e_[k2], e2 = e_[k1 + 2];
        const double e1abs = std::abs(e1);
        const double delta2 = e2 - e1, err2 = std::abs(delta2), tol2 = std::max(std::abs(e2), e1abs) * machine_eps;
        const double delta3 = e1 - e0, err3 = std::abs(delta3), tol3 = std::max(e1abs, std::abs(e0)) * machine_eps;
        if (err2 <= tol2 && err3 <= tol3) {
            // e0, e1 and e2 agree to machine accuracy: converged.
            result = e2;
            abserr = std::max(err2 + err3, 5.0 * machine_eps * std::abs(result));
            return;
        }
        const double e3 = e_[k1];
        e_[k1] = e1;
        const double delta1 = e1 - e3, err1 = std::abs(delta1), tol1 = std::max(e1abs, std::abs(e3)) * machine_eps;
        // Two elements very close, or irregular behaviour: cut the table here.
        if (err1 <= tol1 || err2 <= tol2 || err3 <= tol3) {
            n_ = i + i - 1;
            break;
        }
        const double ss = 1.0 / delta1 + 1.0 / delta2 - 1.0 / delta3;
        if (!(std::abs(ss * e1) > 1.0e-4)) {
            n_ = i + i - 1;
            break;
        }
        const double res = e1 + 1.0 / ss;
        e_[k1] = res;
        k1 -= 2;
        const double error = err2 + std::abs(res - e2) + err3;
        if (error <= abserr) {
            abserr = error;
            result = res;
        }
    }

    // Shift the table.
    if (n_ == limexp) n_ = 2 * (limexp / 2) - 1;
    int ib = num % 2 == 0 ? 2 : 1;
    for (int i = 1; i <= newelm + 1; ++i) {
        e_[ib] = e_[ib + 2];
        ib += 2;
    }
    if (num != n_) {
        int indx = num - n_ + 1;
        for (int i = 1; i <= n_; ++i) e_[i] = e_[indx++];
    }
    if (nres_ < 4) {
        res3la_[nres_] = result;
        abserr = huge_value;
    } else {
        abserr = std::abs(result - res3la_[3]) + std::abs(result - res3la_[2]) + std::abs(result - res3la_[1]);
        res3la_[1] = res3la_[2];
        res3la_[2] = res3la_[3];
        res3la_[3] = result;
    }
    abserr = std::max(abserr, 5.0 * machine_eps * std::abs(result));
}

// ---- QAWFE ------------------------------------------------------------------------

// Final QUADPACK codes of QAWFE (after its renumbering) and ours.
int d01asf_code(int ier)
{
    switch (ier) {
    case 0: return 0;
    case 1: return d01asf_cycle_limit;
    case 3: return d01asf_no_extrapolation;
    default: return d01asf_bad_cycles;
    }
}

const char* d01asf_message(int code)
{
    switch (code) {
    case d01asf_cycle_limit: return "LIMLST cycles were used without reaching the requested accuracy";
    case d01asf_no_extrapolation: return "The extrapolation of the cycle sums does not converge";
    case d01asf_bad_cycles: return "Bad integrand behaviour in one or more cycles (see IERLST)";
    default: return "";
    }
}

// Reduction factor of the accuracy requested of successive cycles.
constexpr double cycle_reduction = 0.9;

// A first cycle longer than this is integrated in pieces (below).
constexpr double long_cycle = 64.0;

// The first cycle [a, a + cycle] in pieces whose ends double their distance
// from a: [a, a + 1], [a + 1, a + 2], [a + 2, a + 4], ..., the last one
// ending at a + cycle, each by QAWO to its share of eps.  At a small
// frequency the cycle (2l + 1) pi/omega grows without bound while the
// integrand still lives near a: the rule's nodes over the whole cycle would
// all miss it and report 0 with no error.  Returns the worst GSL status (at
// once when a callback threw: the guard holds it); the table is left set for
// the whole cycle.
int first_cycle_in_pieces(gsl_function* g, detail::CallbackGuard& guard, const PooledResources& res, double a,
                          double cycle, double eps, std::size_t limit, double& r, double& e)
{
    int pieces = 1;
    for (double end = 1.0; end < cycle; end *= 2.0) ++pieces;
    r = 0.0;
    e = 0.0;
    int worst = GSL_SUCCESS;
    for (double lo = 0.0, hi = 1.0; lo < cycle; lo = hi, hi *= 2.0) {
        const double end = std::min(hi, cycle);
        gsl_integration_qawo_table_set_length(res.table(), end - lo);
        double pr = 0.0, pe = 0.0;
        const int status = gsl_integration_qawo(g, a + lo, eps / pieces, 0.0, limit, res.ws(), res.table(), &pr, &pe);
        if (guard.pending()) return status;
        r += pr;
        e += pe;
        if (worst == GSL_SUCCESS) worst = status;
        if (end == cycle) break;
    }
    gsl_integration_qawo_table_set_length(res.table(), cycle);
    return worst;
}

// The QAWFE cycle loop for omega > 0.  Returns the QUADPACK code (0, 1, 3,
// 6) or `abandoned`.
int qawfe(gsl_function* g, detail::CallbackGuard& guard, double a, double omega, bool sine, double epsabs, int limlst,
          std::size_t limit, double& result, double& abserr, int& lst, std::span<double> erlst,
          std::span<double> rslst, std::span<int> ierlst)
{
    const PooledResources res(limit, true);
    const double l = std::trunc(omega);
    const double cycle = (2.0 * l + 1.0) * std::numbers::pi / omega;
    gsl_integration_qawo_table_set(res.table(), omega, cycle, sine ? GSL_INTEG_SINE : GSL_INTEG_COSINE);

    const double p1 = 1.0 - cycle_reduction;
    double eps = epsabs > std::numeric_limits<double>::min() / p1 ? epsabs * p1 : epsabs;
    const double ep = eps;
    double fact = 1.0, correc = 0.0, errsum = 0.0, drl = 0.0;
    double area = 0.0; // sum of the cycle integrals so far
    int ier = 0, ktmin = 0;
    EpsilonTable table;
    result = 0.0;
    abserr = 0.0;

    enum class Exit { loop_end, extrapolated, partial_sum };
    Exit exit = Exit::loop_end;
    double c1 = a;
    for (lst = 1; lst <= limlst; ++lst) {
        const std::size_t k = static_cast<std::size_t>(lst - 1);
        double r = 0.0, e = 0.0;
        const int status =
            lst == 1 && cycle > long_cycle
                ? first_cycle_in_pieces(g, guard, res, c1, cycle, eps * fact, limit, r, e)
                : gsl_integration_qawo(g, c1, eps * fact, 0.0, limit, res.ws(), res.table(), &r, &e);
        if (guard.pending()) return abandoned;
        rslst[k] = r;
        erlst[k] = e;
        ierlst[k] = quadpack_code(status);
        fact *= cycle_reduction;
        area += r;
        errsum += e;
        drl = 50.0 * std::abs(r);
        // The partial sum is accurate enough when the last cycles are small.
        if (errsum + drl <= epsabs && lst >= 6) {
            exit = Exit::partial_sum;
            break;
        }
        correc = std::max(correc, e);
        if (ierlst[k] != 0) {
            eps = std::max(ep, correc * p1);
            ier = 7;
        }
        if (ier == 7 && errsum + drl <= 10.0 * correc && lst > 5) {
            exit = Exit::partial_sum;
            break;
        }
        table.push(area);
        if (lst > 2) {
            if (lst == limlst) ier = 1;
            double reseps = 0.0, abseps = 0.0;
            table.extrapolate(reseps, abseps);
            ++ktmin;
            if (ktmin >= 15 && abserr <= 1.0e-3 * (errsum + drl)) ier = 4;
            if (!(abseps > abserr && lst != 3)) {
                abserr = abseps;
                result = reseps;
                ktmin = 0;
                if (abserr + 10.0 * correc <= epsabs || (abserr <= epsabs && 10.0 * correc >= epsabs)) {
                    exit = Exit::extrapolated;
                    break;
                }
            }
            if (ier != 0 && ier != 7) {
                exit = Exit::extrapolated;
                break;
            }
        }
        c1 += cycle;
    }
    lst = std::min(lst, limlst);

    // Choose between the extrapolated limit and the plain partial sum.
    bool use_partial_sum = exit == Exit::partial_sum;
    if (!use_partial_sum) {
        abserr += 10.0 * correc;
        if (ier != 0) {
            // With a zero limit or partial sum the relative errors say
            // nothing: a larger absolute error decides first.
            if ((result == 0.0 || area == 0.0) && abserr > errsum) {
                use_partial_sum = true;
            } else if (area != 0.0) {
                if (abserr / std::abs(result) > (errsum + drl) / std::abs(area)) {
                    use_partial_sum = true;
                } else if (ier != 7) {
                    abserr += drl;
                }
            }
        }
    }
    if (use_partial_sum) {
        result = area;
        abserr = errsum + drl;
    }
    if (ier > 2) --ier;
    return ier;
}

} // namespace

namespace detail {

int d01amf_integrate(gsl_function* f, CallbackGuard& guard, double bound, int inf, double epsabs,
                     double epsrel, double& result, double& abserr, int lw, int liw, const char*& message)
{
    install_gsl_quiet_handler();
    result = 0.0;
    abserr = 0.0;
    if ((inf != d01amf_to_bound && inf != d01amf_from_bound && inf != d01amf_whole_line) || lw < 4 || liw < 1) {
        message = "On entry, INF is not -1, 1 or 2, or LW < 4, or LIW < 1";
        return d01amf_bad_arguments;
    }
    const std::size_t limit = static_cast<std::size_t>(std::min(lw / 4, liw));
    const PooledResources res(limit, false);
    int status = GSL_SUCCESS;
    switch (inf) {
    case d01amf_from_bound: status = gsl_integration_qagiu(f, bound, epsabs, epsrel, limit, res.ws(), &result, &abserr); break;
    case d01amf_to_bound: status = gsl_integration_qagil(f, bound, epsabs, epsrel, limit, res.ws(), &result, &abserr); break;
    default: status = gsl_integration_qagi(f, epsabs, epsrel, limit, res.ws(), &result, &abserr); break;
    }
    if (guard.pending()) return abandoned;
    if (status == GSL_EBADTOL || status == GSL_EINVAL) {
        message = "On entry, the tolerances EPSABS and EPSREL cannot be met in this arithmetic";
        return d01amf_bad_arguments;
    }
    int code = quadpack_code(status);
    if (code == 0 && !(std::isfinite(result) && std::isfinite(abserr))) code = d01amf_bad_integrand;
    switch (code) {
    case 0: break;
    case d01amf_subdivision_limit: message = "The maximum number of subdivisions has been reached"; break;
    case d01amf_roundoff: message = "Roundoff error prevents the requested accuracy from being achieved"; break;
    case d01amf_divergent: message = "The integral is probably divergent or slowly convergent"; break;
    default: message = "Extremely bad integrand behaviour occurs around a point of the range"; break;
    }
    return code;
}

int d01asf_integrate(gsl_function* g, CallbackGuard& guard, double a, double omega, int key, double epsabs,
                     double& result, double& abserr, int limlst, int& lst, std::span<double> erlst,
                     std::span<double> rslst, std::span<int> ierlst, int lw, int liw, const char*& message)
{
    install_gsl_quiet_handler();
    result = 0.0;
    abserr = 0.0;
    lst = 0;
    const std::size_t nl = static_cast<std::size_t>(std::max(limlst, 0));
    if ((key != d01asf_cosine && key != d01asf_sine) || !(epsabs > 0.0) || limlst < 3 || lw < 4 || liw < 2
        || erlst.size() < nl || rslst.size() < nl || ierlst.size() < nl) {
        message = "On entry, KEY is not 1 or 2, EPSABS <= 0, LIMLST < 3, LW < 4, LIW < 2 or a list is too short";
        return d01asf_bad_arguments;
    }
    const std::size_t limit = static_cast<std::size_t>(std::min(lw / 4, liw / 2));
    const bool sine = key == d01asf_sine;

    if (omega == 0.0) {
        // cos(0 t) = 1: the plain integral over [a, infinity); sin(0 t) = 0.
        lst = 1;
        int code = 0;
        if (!sine) {
            const PooledResources res(limit, false);
            const int status = gsl_integration_qagiu(g, a, epsabs, 0.0, limit, res.ws(), &result, &abserr);
            if (guard.pending()) return abandoned;
            code = quadpack_code(status);
            if (code == 0 && !std::isfinite(result)) code = 3;
        }
        rslst[0] = result;
        erlst[0] = abserr;
        ierlst[0] = code;
        const int ifail_code = code == 0 ? 0 : (code == 1 ? d01asf_cycle_limit : d01asf_bad_cycles);
        message = d01asf_message(ifail_code);
        return ifail_code;
    }

    const int ier = qawfe(g, guard, a, std::abs(omega), sine, epsabs, limlst, limit, result, abserr, lst,
                          erlst, rslst, ierlst);
    if (ier == abandoned) return abandoned;
    if (sine && omega < 0.0) {
        result = -result;
        for (int k = 0; k < lst; ++k) rslst[static_cast<std::size_t>(k)] = -rslst[static_cast<std::size_t>(k)];
    }
    int code = d01asf_code(ier);
    if (code == 0 && !(std::isfinite(result) && std::isfinite(abserr))) code = d01asf_bad_cycles;
    message = d01asf_message(code);
    return code;
}

} // namespace detail

// ---- d01gaf -------------------------------------------------------------------------

namespace {

constexpr int cubic_points = 4; // points of each cubic

// Nodes of the two-point Gauss-Legendre rule on [-1/2, 1/2] (exact for cubics).
constexpr double gauss_half_offset = 0.5 / std::numbers::sqrt3;

// The two Gauss nodes of [lo, hi] and the weight of each, half its length.
struct GaussPair {
    double t1, t2, half;
};

GaussPair gauss_pair(double lo, double hi)
{
    const double h = hi - lo, mid = 0.5 * (lo + hi);
    return {mid - gauss_half_offset * h, mid + gauss_half_offset * h, 0.5 * h};
}

// Value at t of the Lagrange basis cubic of the four points xs that is 1 at
// xs[i] and 0 at the others.
double basis_at(const double* xs, int i, double t)
{
    double w = 1.0;
    for (int j = 0; j < cubic_points; ++j) {
        if (j != i) w *= (t - xs[j]) / (xs[i] - xs[j]);
    }
    return w;
}

// Value at t of the cubic through the four points (xs[k], ys[k]).
double cubic_at(const double* xs, const double* ys, double t)
{
    double sum = 0.0;
    for (int i = 0; i < cubic_points; ++i) sum += basis_at(xs, i, t) * ys[i];
    return sum;
}

// Integral over [lo, hi] of the cubic through the four points from index s.
double cubic_integral(std::span<const double> x, std::span<const double> y, int s, double lo, double hi)
{
    const double* xs = x.data() + s;
    const double* ys = y.data() + s;
    const GaussPair g = gauss_pair(lo, hi);
    return g.half * (cubic_at(xs, ys, g.t1) + cubic_at(xs, ys, g.t2));
}

// First point of the cubic that integrates interval j (x[j] to x[j + 1]) of
// n points: the cubic centred on the interval; at the ends the end cubics.
int main_cubic(int j, int n) { return std::clamp(j - 1, 0, n - cubic_points); }

// n >= 4 points, as many values (or weights) and strictly monotonic
// abscissae; otherwise d01gaf's failure.
bool rule_usable(std::span<const double> x, std::size_t values, int n, int& ifail)
{
    if (n < cubic_points || x.size() < static_cast<std::size_t>(n) || values < static_cast<std::size_t>(n)) {
        fail(ifail, d01gaf_too_few_points, "D01GAF", "On entry, N < 4");
        return false;
    }
    const bool increasing = x[1] > x[0];
    for (int i = 1; i < n; ++i) {
        const double step = x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i - 1)];
        if (!(increasing ? step > 0.0 : step < 0.0)) {
            fail(ifail, d01gaf_not_monotonic, "D01GAF", "On entry, X is neither strictly increasing nor strictly decreasing");
            return false;
        }
    }
    return true;
}

} // namespace

void d01gaf(std::span<const double> x, std::span<const double> y, int n, double& ans, double& er, int& ifail)
{
    ans = 0.0;
    er = 0.0;
    if (!rule_usable(x, y.size(), n, ifail)) return;

    double sum = 0.0, err = 0.0;
    for (int j = 0; j + 1 < n; ++j) {
        const double lo = x[static_cast<std::size_t>(j)], hi = x[static_cast<std::size_t>(j + 1)];
        const int s = main_cubic(j, n);
        const double main = cubic_integral(x, y, s, lo, hi);
        sum += main;
        // A neighbouring cubic that also spans the interval gives the error.
        int alt = -1;
        if (s - 1 >= std::max(j - 2, 0)) {
            alt = s - 1;
        } else if (s + 1 <= std::min(j, n - cubic_points)) {
            alt = s + 1;
        }
        if (alt >= 0) err += std::abs(cubic_integral(x, y, alt, lo, hi) - main);
    }
    ans = sum;
    er = err;
    succeed(ifail);
}

void d01gaf_weights(std::span<const double> x, int n, std::span<double> w, int& ifail)
{
    std::fill_n(w.begin(), std::min(static_cast<std::size_t>(std::max(n, 0)), w.size()), 0.0);
    if (!rule_usable(x, w.size(), n, ifail)) return;
    for (int j = 0; j + 1 < n; ++j) {
        const int s = main_cubic(j, n);
        const double* xs = x.data() + s;
        const GaussPair g = gauss_pair(x[static_cast<std::size_t>(j)], x[static_cast<std::size_t>(j + 1)]);
        for (int i = 0; i < cubic_points; ++i)
            w[static_cast<std::size_t>(s + i)] += g.half * (basis_at(xs, i, g.t1) + basis_at(xs, i, g.t2));
    }
    succeed(ifail);
}

} // namespace nag
