// The distribution grid: probability densities that the model gives only
// through their characteristic functions, inverted point by point on a grid
// of 100 energies, and the one frame that every distribution routine of job
// types 3 and 4 runs through.
//
// The grid.  Point `imm` (the centre) lies at energy 0.  Outward from it the
// step is deleloss/2 up to the distance d = |m - imm| = 4 and doubles after
// every doubling point d = 4, 8, 16, 24, 32, ... (4 and every multiple of 8),
// so that 100 points reach tails of thousands of MeV.  The Simpson weight
// of a point is 4/3 del for odd d, 2/3 del for even d and del itself at a
// doubling point (h/3 + 2h/3 where panels of steps h and 2h meet), del being
// the step before the point's doubling: composite Simpson, exact for cubics
// over full panels.  Worked example, imm = 10, deleloss = 1: the energies of
// points 1 .. 19 are -8, -6, -5, -4, -3, -2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5,
// 2, 3, 4, 5, 6, 8 MeV; point 100 lies at 20470 MeV.
//
// The members.  Searching members (`edista_s`, `tdistri_s`, `edistapp_s`, and
// in job type 4 `nzedisa_s`, `nztdis_s`) choose the centre when `imm` is 0 on
// entry (the caller keeps the returned value, so that every trajectory of a
// distribution shares the same energies), then run a downward and an upward
// pass from the centre, each ending when the point's share of the integral
// falls below the member's threshold, and fill the rest of the grid with
// zeros; closing checks compare the integral and moments with what the
// trajectory's records expect.  Fixed-grid members (`driftnztdis_s`,
// `mavtdist_s`, and in job type 4 `mavnzdis_s`) work on the range
// [mmmin, mmmax] that a searching member has just fixed.  Status: 0, or 2
// (`dist_warned`) when the call wrote any warning; never 1.
//
// How a member plugs in (see edista.cpp and edistloss.cpp):
//   1. its row of the tables: `search_policy(SearchMember::..., delta,
//      accur, p_none, zero_partition)` or `fixed_policy(FixedMember::...,
//      accur, pel)`: thresholds, centre rule, shortcut, accuracies and
//      retries, stops, lower-bound raise, messages, all resolved for the call;
//   2. its context record, written completely before the first inversion,
//      and its integrand pair (callables of one real t, edistchi.hpp);
//   3. the engine: `search_grid(policy, expected, invert, re, im, deleloss,
//      imm, mmmax, mmmin, eloss, ppe)`, or for a fixed-grid member
//      `fixed_range_ok` + `walk_fixed_grid` with `fixed_point` at each point.
// The inversion is a parameter: `DistInversion` runs physics::fourier_s
// and counts, the members put a `GridInversion` (one sampling of the
// characteristic function for every point, gridinversion.hpp) in front of
// it, and tests put a script in front of it or hand the engine a fake.
//
// References:
//   R. Piessens, E. de Doncker-Kapenga, C. W. Ueberhuber, D. K. Kahaner,
//     QUADPACK (1983), QAWFE (the Fourier integrals of each point).
//   M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions
//     (1964), 25.4.5 (Simpson's rule).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "physics/fourier.hpp"
#include "runtime/fixed.hpp"

namespace jobs {

// ---- the grid ---------------------------------------------------------------------

inline constexpr int n_grid = 100; // points of every distribution grid

// Energies [MeV] or densities of one grid, index 1..100.
using GridArray = rt::FArray<double, n_grid>;

// The step [MeV] of the energy-loss grid of a partition whose fragment
// variance is wid2 [MeV^2], with the resolution delta [MeV] (sigma), at the
// accuracy acc: 2 acc^(1/4) (w + delta), w = sqrt(wid2) the width of one
// fragment's loss (0 for a negative variance), rounded up to the next
// 0.1 MeV; tenths beyond the int range saturate.
double loss_grid_step(double acc, double wid2, double delta);

// A range of grid indices first..last (the points a distribution holds,
// mmmin..mmmax); empty when last < first.
struct BinRange {
    int first {1};
    int last {0};
    constexpr bool empty() const { return last < first; }
};

// The smallest range holding both; an empty range adds nothing.
constexpr BinRange range_union(BinRange a, BinRange b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// Status of a distribution routine on return.
enum DistStatus : int {
    dist_ok = 0,     // no warning written
    dist_warned = 2, // the call wrote a warning; its results are returned all the same
};

// True at the distances from the centre after which the step doubles.
constexpr bool doubling_point(int d) { return d == 4 || (d > 0 && d % 8 == 0); }

// One pass outward from the centre: the step to the next point and the
// Simpson weight of each point, doubling the step after a doubling point.
class GridWalk {
public:
    explicit GridWalk(double deleloss) : del_(deleloss / 2.0) {}
    // Distance [MeV] from the last point to the next one outward.
    double step() const { return del_; }
    // Simpson weight [MeV] of the point at distance d from the centre (the
    // centre's weight, d = 0, holds the halves of both sides).
    double weight(int d)
    {
        if (doubling_point(d)) {
            const double w = del_;
            del_ = 2.0 * del_;
            return w;
        }
        return d % 2 == 1 ? 4.0 / 3.0 * del_ : 2.0 / 3.0 * del_;
    }

private:
    double del_;
};

// The Simpson cell of a grid point: the interval [lo, hi] [MeV] around it
// whose length is the point's Simpson weight.  The cells of all points
// tile the energy axis: a point at an odd distance d from the centre owns
// 2/3 of the step on either side, one at an even distance 1/3 of the step
// on either side (at a doubling point 1/3 of the step inward and 1/3 of
// the doubled step outward; the centre 1/3 of the first step on either
// side).  So the Simpson sum of the means of a density over the cells is
// its integral, however narrow its lines.
struct SimpsonCell {
    double lo {0.0}; // [MeV]
    double hi {0.0}; // [MeV]
};

// The cell of the grid point at energy e of the grid of step deleloss
// whose centre lies at energy 0; an empty cell (lo = hi = e) where e is
// no point of the grid (within 1e-9 of its distance).
inline SimpsonCell simpson_cell(double e, double deleloss)
{
    const double x = std::fabs(e);
    GridWalk walk(deleloss);
    double at = 0.0;
    for (int d = 0; d < n_grid; ++d) {
        const double inward = walk.step();
        walk.weight(d);
        const double outward = walk.step();
        if (std::fabs(at - x) <= 1e-9 * (1.0 + x)) {
            const double share = d % 2 == 1 ? 2.0 / 3.0 : 1.0 / 3.0;
            const double in = share * (d == 0 ? outward : inward), out = share * outward;
            return e < 0.0 ? SimpsonCell {e - out, e + in} : SimpsonCell {e - in, e + out};
        }
        if (at > x) break;
        at += outward;
    }
    return {e, e};
}

// ---- the inversion of one point ------------------------------------------------------

// The point inversion of the distribution routines: physics::fourier_s, with
// its inversions, integrand calls and failures counted.  A script, when set
// (tests, benchmarks), sees every point first and may decide it itself.
class DistInversion {
public:
    struct Counts {
        long inversions {0};     // points handed to the inversion
        long integrand_calls {0}; // calls of either integrand, and samples of a grid inversion
        long failures {0};       // inversions that returned fourier_failed
    };
    // Decides a point before the real inversion: true when it has set the
    // density and the status itself.
    using Script = std::function<bool(double e, double eps, double& p, int& status)>;

    void set_script(Script script) { script_ = std::move(script); }
    bool scripted() const { return static_cast<bool>(script_); }
    const Counts& counts() const { return counts_; }
    void reset_counts() { counts_ = {}; }
    // A point that a grid inversion in front of this one took, and its
    // samples (gridinversion.hpp).
    void count_point() { ++counts_.inversions; }
    void count_samples(long n) { counts_.integrand_calls += n; }

    // The density p at the energy e from the real- and imaginary-part
    // integrands, each integral to the absolute accuracy eps; status
    // physics::fourier_done or fourier_failed (p = 0).
    template <class Re, class Im>
    void operator()(double& p, const Re& re, const Im& im, double e, double eps, int& status)
    {
        ++counts_.inversions;
        if (!(script_ && script_(e, eps, p, status))) {
            long& calls = counts_.integrand_calls;
            physics::fourier_s(
                p, [&](double t) { ++calls; return re(t); }, [&](double t) { ++calls; return im(t); }, e, eps,
                status);
        }
        if (status != physics::fourier_done) ++counts_.failures;
    }

private:
    Script script_ {};
    Counts counts_ {};
};

// The inversion the members use unless they are handed another one; part of
// the job's kept state (its counts start again at every job reset).
DistInversion& dist_inversion();

// ---- the searching members' table ---------------------------------------------------

enum class SearchMember { edista, nzedisa, tdistri, edistapp, nztdis };

// Which upward test ends the upward pass (besides term < acc).
enum class UpwardStop {
    above_mean,     // the point lies above the expected mean
    integral_fifth, // the integral so far exceeds 0.2
};

// Which closing checks the member makes.
enum class ClosingChecks {
    moments,            // norm, mean and width, texts from MomentTexts
    norm_plus_elastic,  // the norm only (the density holds the elastic peak)
    approximate,        // norm, mean and width in the forms of the approximate law
};

// Message texts of the moment checks (free-format line, then the labelled values).
struct MomentTexts {
    const char* norm {""};
    const char* norm_label {""};
    const char* mean {""};
    const char* mean_label {""};
    const char* eav_label {""};
    const char* spread {""};
    const char* spread_label {""};
    const char* wide_label {""};
};

// One searching member's row of the table, resolved for one call.
struct SearchPolicy {
    double accur {0.0};            // the overall accuracy of the call
    double delta {0.0};            // Gaussian sigma of the resolution [MeV]
    double gauss_factor {0.0};     // normalisation of G(e) = factor exp(-e^2/(2 delta^2)) [1/MeV]
    double acc {0.0};              // term threshold of both stop tests
    double centre_a {0.0};         // a of the centre formula int(sqrt(-8 ln a) delta/deleloss) + 1
    int centre_default {0};        // centre for imm = 0 instead of the formula (0: use the formula)
    bool centre_min_3 {true};      // a centre of 1 or 2, chosen or given, is raised to 3
    bool shortcut_down {false};    // downward points are G(e), without inversion
    bool shortcut_up {false};      // upward points are G(e), without inversion
    double accc_first {0.0};       // first accuracy handed to the inversion
    double accc_retry_below {0.0}; // a failed point is retried at ten times the accuracy while it is below this
    bool fallback_gauss {false};   // after failed retries G(e), else 0
    UpwardStop upward_stop {UpwardStop::above_mean};
    double skip_term_above {std::numeric_limits<double>::infinity()}; // no upward test while term exceeds this
    bool raise_lower {true};       // upward points with integral < accur raise mmmin
    bool drop_stop_point {false};  // the upward stop point leaves the range with density 0
    bool point_lines {false};      // " mm = ... eloss = ..." and " ppe = ..." lines at each point
    bool below1_on_main {true};    // the below-1 warning also goes to the main output file
    const char* below1_text {""};
    const char* above_text {""};
    ClosingChecks checks {ClosingChecks::moments};
    MomentTexts texts {};
};

// The row of `member` for a call with the resolution delta [MeV], the
// accuracy accur and p_none, the probability of nothing happening (the
// elastic probability pel, for `edistapp_s` p0ap exp(-f0tot), no transfer
// and no phonon of the chosen nuclei); zero_partition tells `nztdis_s`
// and `nzedisa_s` that the partition is (0, 0), the one that holds the
// elastic events: only there do their Gaussian shortcuts apply.
SearchPolicy search_policy(SearchMember member, double delta, double accur, double p_none,
                           bool zero_partition = true);

// What the trajectory's records expect of a searching member's density.
struct Expected {
    double stop_mean {0.0}; // the upward pass may stop only above this energy [MeV]
    double eavch {0.0};     // expected mean [MeV]
    double widech {0.0};    // expected width [MeV]
};

// ---- the fixed-grid members' table ---------------------------------------------------

enum class FixedMember { driftnztdis, mavtdist, mavnzdis };

// One fixed-grid member's row, resolved for one call.
struct FixedPolicy {
    const char* routine {""};           // its name in the no-grid warning
    bool elastic_zero {false};          // every density 0 without inversion (accur > 1 - pel)
    double accc_first {0.0};            // first accuracy handed to the inversion
    double accc_retry_below {0.0};      // retry at ten times the accuracy while it is below this
    const char* diminished_text {nullptr}; // free-format line with e at every retry (none: nullptr)
    const char* neglected_text {nullptr};  // line with e after failed retries in the downward pass
    bool neglect_line {false};          // that line is written (10 accur > 1 - pel)
    bool rebuild_eloss {false};         // the energies are rebuilt from the centre on the way
    double centre_energy {0.0};         // energy of the centre when rebuilt [MeV]
};

FixedPolicy fixed_policy(FixedMember member, double accur, double pel);

// ---- the engine: searching members -----------------------------------------------------

namespace detail {

// G(e), the Gaussian resolution peak of the row; without resolution
// (delta = 0) its limit, the factor at e = 0 and 0 elsewhere (no 0/0).
inline double gauss(const SearchPolicy& pol, double e)
{
    if (pol.delta == 0.0) return e == 0.0 ? pol.gauss_factor : 0.0;
    return pol.gauss_factor * std::exp(-e * e / (2.0 * pol.delta * pol.delta));
}

// The centre of the call: chosen when imm is 0, raised to 3 when the row
// says so; `computed` tells whether it was chosen here.
int choose_centre(const SearchPolicy& pol, double deleloss, int imm, bool& computed);
// A centre outside 1..100 has no grid: the warning, an empty range, zeros;
// a computed centre goes back to 0 so that the next call chooses again.
void no_grid(int& imm, bool computed, int& mmmax, int& mmmin, GridArray& eloss, GridArray& ppe);
void below1_warning(const SearchPolicy& pol);
void above_warning(const SearchPolicy& pol);
void point_line_before(int m, double e);
void point_line_after(double density);

// Running sums of both passes.
struct Sums {
    double sum {0.0};  // integral of the density
    double sume {0.0}; // integral of density times energy [MeV]
    double sumw {0.0}; // integral of density times energy squared [MeV^2]
};

// The closing checks of the row; true when one failed (its lines written).
bool closing_checks(const SearchPolicy& pol, const Expected& expected, const Sums& s);

} // namespace detail

// The density at the point m (energy e) by the row's point rule: G(e) when
// `shortcut`, else the inversion with its retries and fallback.  `warned`
// is set when an inversion failed.
template <class Inversion, class Re, class Im>
double search_point(const SearchPolicy& pol, Inversion& invert, const Re& re, const Im& im, int m, double e,
                    bool shortcut, bool& warned)
{
    double density = 0.0;
    if (shortcut) {
        density = detail::gauss(pol, e);
    } else {
        if (pol.point_lines) detail::point_line_before(m, e);
        double accc = pol.accc_first;
        for (;;) {
            int status = physics::fourier_done;
            double value = 0.0;
            invert(value, re, im, e, accc, status);
            if (status == physics::fourier_done) {
                density = value;
                break;
            }
            warned = true;
            if (accc < pol.accc_retry_below) {
                accc = 10.0 * accc;
                continue;
            }
            density = pol.fallback_gauss ? detail::gauss(pol, e) : 0.0;
            break;
        }
    }
    if (pol.point_lines) detail::point_line_after(density);
    return density;
}

// search_grid: the density of a searching member on the grid, by the row
// `pol`, through the inversion `invert` of the integrand pair (re, im).
// imm: 0 asks for the centre to be chosen (returned), otherwise the centre
// kept from an earlier call; returns mmmin, mmmax, the energies and the
// density (0 outside [mmmin, mmmax]).  True when a warning was written.
template <class Inversion, class Re, class Im>
bool search_grid(const SearchPolicy& pol, const Expected& expected, Inversion& invert, const Re& re, const Im& im,
                 double deleloss, int& imm, int& mmmax, int& mmmin, GridArray& eloss, GridArray& ppe)
{
    ppe.fill(0.0);
    bool warned = false;
    bool computed = false;
    imm = detail::choose_centre(pol, deleloss, imm, computed);
    if (imm < 1 || imm > n_grid) {
        detail::no_grid(imm, computed, mmmax, mmmin, eloss, ppe);
        return true;
    }
    detail::Sums s;
    const auto add = [&s](double term, double e) {
        s.sum += term;
        s.sume += term * e;
        s.sumw += term * e * e;
    };
    eloss(imm) = 0.0;

    // Downward from the point below the centre.
    GridWalk down(deleloss);
    int m = imm - 1;
    for (; m >= 1; --m) {
        eloss(m) = eloss(m + 1) - down.step();
        const double density = search_point(pol, invert, re, im, m, eloss(m), pol.shortcut_down, warned);
        ppe(m) = density;
        const double term = density * down.weight(imm - m);
        add(term, eloss(m));
        if (term < pol.acc) break;
    }
    if (m < 1) {
        mmmin = 1;
        detail::below1_warning(pol);
        warned = true;
    } else {
        mmmin = m;
        for (int k = m - 1; k >= 1; --k) {
            eloss(k) = eloss(k + 1) - down.step();
            down.weight(imm - k);
        }
    }

    // Upward from the centre.
    GridWalk up(deleloss);
    int stop = 0;
    for (m = imm; m <= n_grid; ++m) {
        if (m > imm) eloss(m) = eloss(m - 1) + up.step();
        const double density = search_point(pol, invert, re, im, m, eloss(m), pol.shortcut_up, warned);
        ppe(m) = density;
        const double term = density * up.weight(m - imm);
        add(term, eloss(m));
        if (term > pol.skip_term_above) continue; // the elastic peak is still being passed
        const bool beyond = pol.upward_stop == UpwardStop::above_mean ? eloss(m) > expected.stop_mean : s.sum > 0.2;
        if (beyond && term < pol.acc) {
            stop = m;
            break;
        }
        if (pol.raise_lower && s.sum < pol.accur) mmmin = m;
    }
    if (stop == 0) {
        stop = n_grid;
        detail::above_warning(pol);
        warned = true;
    }
    mmmax = stop;
    if (pol.drop_stop_point) {
        ppe(stop) = 0.0;
        mmmax = stop - 1;
    }
    for (int k = stop + 1; k <= n_grid; ++k) {
        eloss(k) = eloss(k - 1) + up.step();
        up.weight(k - imm);
    }
    // A raised lower bound leaves the negligible points below it out of the range.
    for (int k = 1; k < mmmin; ++k) ppe(k) = 0.0;

    if (detail::closing_checks(pol, expected, s)) warned = true;
    return warned;
}

// empty_grid: the grid of a searching member that has nothing to distribute
// (a partition of probability 0): the centre chosen or kept as search_grid
// does, the energies of all 100 points by the grid rule, the density 0 and
// the empty range mmmin = 1, mmmax = 0.  A centre outside 1..100 has no grid
// (the warning of search_grid, energies 0, a computed centre back to 0):
// true then.
bool empty_grid(const SearchPolicy& pol, double deleloss, int& imm, int& mmmax, int& mmmin, GridArray& eloss,
                GridArray& ppe);

// ---- the engine: fixed-grid members ------------------------------------------------------

// True when [mmmin, mmmax] is a non-empty range of the grid around a centre
// in 1..100; otherwise the no-grid warning of the member is written.
bool fixed_range_ok(const FixedPolicy& pol, int imm, int mmmin, int mmmax);

// Walks the grid of centre imm from imm - 1 down to mmmin, then from imm up
// to mmmax, with the grid's weights, rebuilding the energies when the row
// says so, and calls point(m, e, fact, downward) at every point of
// [mmmin, mmmax].
template <class Point>
void walk_fixed_grid(const FixedPolicy& pol, double deleloss, int imm, int mmmin, int mmmax, GridArray& eloss,
                     Point&& point)
{
    if (pol.rebuild_eloss) eloss(imm) = pol.centre_energy;
    GridWalk down(deleloss);
    for (int m = imm - 1; m >= mmmin; --m) {
        if (pol.rebuild_eloss) eloss(m) = eloss(m + 1) - down.step();
        const double fact = down.weight(imm - m);
        if (m <= mmmax) point(m, eloss(m), fact, true);
    }
    GridWalk up(deleloss);
    for (int m = imm; m <= mmmax; ++m) {
        if (pol.rebuild_eloss && m > imm) eloss(m) = eloss(m - 1) + up.step();
        const double fact = up.weight(m - imm);
        if (m >= mmmin) point(m, eloss(m), fact, false);
    }
}

namespace detail {
void fixed_line(const char* text, double e);
} // namespace detail

// A mean that the integral of a fixed-grid member's density does not
// reproduce: the free-format line, then the integral and the expected value
// in "(2(a,f9.6))", on the terminal.
void not_reproduced(const char* line, const char* integral_label, double integral, const char* label,
                    double expected);

// The value of a fixed-grid member at energy e by the row's point rule: 0
// for an elastic trajectory; otherwise the inversion, retried at ten times
// the accuracy (with the row's line) while the accuracy is below the row's
// bound, and 0 after failed retries (with the row's line in the downward
// pass).  `warned` is set when an inversion failed.
template <class Inversion, class Re, class Im>
double fixed_point(const FixedPolicy& pol, Inversion& invert, const Re& re, const Im& im, double e, bool downward,
                   bool& warned)
{
    if (pol.elastic_zero) return 0.0;
    double accc = pol.accc_first;
    for (;;) {
        int status = physics::fourier_done;
        double value = 0.0;
        invert(value, re, im, e, accc, status);
        if (status == physics::fourier_done) return value;
        warned = true;
        if (accc < pol.accc_retry_below) {
            accc = 10.0 * accc;
            if (pol.diminished_text) detail::fixed_line(pol.diminished_text, e);
            continue;
        }
        if (downward && pol.neglect_line && pol.neglected_text) detail::fixed_line(pol.neglected_text, e);
        return 0.0;
    }
}

} // namespace jobs
