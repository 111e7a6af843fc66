// Internals of probbar_s shared by its two source files: the selection of
// the states treated as Poisson distributions and the Poisson sum on the
// barrier grid.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/records.hpp"
#include "reaction/probbar.hpp"

namespace reaction::detail {

// Magnetic quantum number that marks a whole mode in a slot.
inline constexpr int whole_mode = 99;
// Poisson mean of an empty slot: it contributes n = 0 only.
inline constexpr double empty_mean = 1e-8;

// One state treated explicitly: a mode (or one magnetic component of it)
// whose phonon number is Poisson distributed, each phonon shifting the
// barrier by eben.
struct ProbbarSlot {
    int iselect {0};          // nucleus (1 projectile, 2 target)
    int lamselect {0};        // multipolarity
    int nselect {0};          // kind (1 low-lying, 2 giant)
    int mselect {0};          // magnetic quantum number, whole_mode for a whole mode
    double alfn {empty_mean}; // Poisson mean
    double eben {0.0};        // energy per phonon [MeV]
    double ecomp {0.0};       // shift -alfn eben that keeps the mean at 0 [MeV]
    double wid2sp {0.0};      // variance per phonon of a whole mode [MeV^2]
};

// Outcome of the selection passes.
struct ProbbarSelection {
    std::array<ProbbarSlot, probbar_slots> slot {}; // slot k at index k - 1
    int lowest {probbar_slots + 1}; // lowest filled slot of the last pass (slots fill from 10 down)
    double w {0.0};                 // remaining Gaussian variance [MeV^2]
    bool whole_modes {false};       // the last pass selected whole modes
    bool raised {false};            // thresholds raised: more candidates than slots
    bool slot10_filled {false};     // slot 10 was filled in some pass
    double esmin {0.4};             // final energy threshold [MeV]
    double probmin {0.001};         // final probability threshold
};

// Kinds of collective modes in use by the inelastic option (kind 1
// low-lying, 2 giant): none, one or the other.
struct KindsInUse {
    int first {1};
    int last {0}; // empty when last < first
};
KindsInUse probbar_kinds(int inel);

// Selection passes of the states for explicit treatment; w0 = widc^2.
ProbbarSelection select_states(KindsInUse kinds, double phid, const ComponentArray& et2, double w0);

// exp(-u^2/2), u = (x_c - x)/sigma, at the points x of a uniform grid of
// spacing dx taken in ascending order, without one exp per point: with
// d = dx/sigma the ratio of neighbours is G(u - d)/G(u) = exp(u d - d^2/2),
// and that ratio itself changes by the factor exp(-d^2) from one point to
// the next.  The products drift by a few ulps per point; the pair is taken
// afresh from exp at the first point and every `anchor_every` points, which
// holds the values to about 1e-14 relative.  For the window of a term, |u|
// up to a few tens (the ratio exp(u d) must stay finite).
class GaussianSteps {
public:
    static constexpr int anchor_every = 32;

    GaussianSteps(double x_c, double sigma, double dx)
        : x_c_(x_c), inv_sigma_(1.0 / sigma), d_(dx / sigma), decay_(std::exp(-d_ * d_))
    {
    }
    // The value at x, the next point of the grid after the one before
    // (any point, for the first call).
    double at(double x)
    {
        if (since_anchor_ == anchor_every) {
            const double u = (x_c_ - x) * inv_sigma_;
            value_ = std::exp(-0.5 * u * u);
            ratio_ = std::exp(u * d_ - 0.5 * d_ * d_);
            since_anchor_ = 0;
        } else {
            value_ *= ratio_;
            ratio_ *= decay_;
        }
        ++since_anchor_;
        return value_;
    }

private:
    double x_c_, inv_sigma_, d_, decay_;
    double value_ {0.0}, ratio_ {0.0};
    int since_anchor_ {anchor_every};
};

// exp(-u^2/2) of one width sigma on a uniform grid of spacing dx, for many
// centres: from the first point x_0 of a window on, with u_0 = (x_c -
// x_0)/sigma and d = dx/sigma,
//   exp(-(u_0 - j d)^2/2) = exp(-u_0^2/2) exp(u_0 d)^j exp(-j^2 d^2/2),
// the last factor a table made once for the width, the power a running
// product (two of them, a point apart, stepping by exp(2 u_0 d), so that
// neighbouring points are independent).  Two exp per window, three
// multiplications per point; the values hold about 1e-13 relative over
// the 481 points of the grid.  For windows around their centre (|u_0| up
// to a few tens).
class GaussianRow {
public:
    GaussianRow(double sigma, double dx, int points);
    // Adds amp exp(-u_j^2/2) to out[j], j = 0 .. count - 1, for the points
    // x_0 + j dx (count at most `points`).
    void add(double* out, int count, double x_0, double x_c, double amp) const;

private:
    double inv_sigma_, d_;
    std::vector<double> tail_; // exp(-j^2 d^2/2), j = 0 .. points - 1
};

// The barrier grid with -inf before its first point: point k of the grid
// (from 0) at place k + 1.
struct PaddedGrid {
    std::array<double, model::n_barrier + 1> value {};

    explicit PaddedGrid(const model::Probbar& pb)
    {
        value[0] = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < model::n_barrier; ++k) value[k + 1] = pb.bshift.data()[k];
    }
};

// The window of a Gaussian on the barrier grid, the points from the first
// above its lower end to the first above its upper end (the grid's end
// excluded), as places on the padded grid: the window of other ends lower
// <= upper is the same exactly when each end lies below the window's point
// for it and not below the point before (-inf before the grid).  For a
// window of one point the test of the upper end against the point before
// follows from that of the lower end.  A NaN end is never held.
struct GridWindow {
    std::int16_t first {1}; // place of the first point
    std::int16_t last {1};  // place of the last point

    // From the grid points k .. k_end (from 0), k_end before the grid's end.
    static GridWindow of(std::ptrdiff_t k, std::ptrdiff_t k_end)
    {
        return {static_cast<std::int16_t>(k + 1), static_cast<std::int16_t>(k_end + 1)};
    }
    bool holds(const PaddedGrid& grid, double lower, double upper) const
    {
        const double* g = grid.value.data();
        return g[first] > lower && !(g[first - 1] > lower) && g[last] > upper && !(g[last - 1] > upper);
    }
};

// Poisson sum of the selected slots, each term a Gaussian of width
// sqrt(w) (plus the phonon variances of whole modes) folded onto the grid
// of `pb` (bshift set, bdens zero on entry).  Adds the Poisson weights of
// all terms to `total` and counts the folded terms.  Returns false after
// the error line of a Poisson index reaching its limit.
bool poisson_fold(const ProbbarSelection& sel, double w, double acc, model::Probbar& pb, double& total, long& terms);

} // namespace reaction::detail
