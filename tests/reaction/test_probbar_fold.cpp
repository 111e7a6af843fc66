// The Poisson sum of the barrier distribution against a plain reference:
// the nested sum over the ten slots written straight (one level a loop, by
// recursion), each term one Gaussian with one exp per grid point, on the
// same grid.  The optimised walk sums the terms below the weight acc per
// centre, keeps the running values of its last levels at hand and finds
// each window from the grid's spacing; the reference does none of that.
// Both follow the same rules: a level ends at the first phonon number above
// its mean whose weight is at or below acc/100 (acc/1000 at the last level,
// whose ending weight still counts in the total); a term's window reaches
// sqrt(2 ln(p/tail)) widths to each side, tail = acc/100, or as far as that
// of the weight 2 acc below the weight acc; a window that runs off the grid
// writes its line, a phonon number that reaches its limit the error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/job.hpp"
#include "model/records.hpp"
#include "reaction/detail/probbar_detail.hpp"
#include "reaction/probbar.hpp"
#include "runtime/io.hpp"

namespace {

using reaction::detail::ProbbarSelection;
using reaction::detail::ProbbarSlot;
using reaction::detail::whole_mode;

constexpr int levels = reaction::probbar_slots;
constexpr double sqrt_2pi = 2.5066282746310002;

// What a sum gives: the density on the grid, the summed weights, the
// number of terms folded, the lines written and the outcome.
struct Fold {
    std::vector<double> dens;
    double total {0.0};
    long terms {0};
    long below {0}; // terms below the weight acc (reference only)
    std::string out;
    bool ok {false};
};

// A uniform grid of 481 points from x0 with the step dx.
model::Probbar grid(double x0, double dx)
{
    model::Probbar pb;
    for (int k = 1; k <= model::n_barrier; ++k) pb.bshift(k) = x0 + (k - 1) * dx;
    pb.bstep = dx;
    return pb;
}

// The reference: the straight nested sum.
class Reference {
public:
    Reference(const ProbbarSelection& sel, double w, double acc, const model::Probbar& pb)
        : sel_(sel), w_(w), acc_(acc), pb_(pb), whole_(sel.slot[levels - 1].mselect == whole_mode)
    {
        fold_.dens.assign(model::n_barrier, 0.0);
    }

    Fold run()
    {
        double base = 0.0;
        for (const ProbbarSlot& s : sel_.slot) base += s.ecomp;
        fold_.ok = level(0, 1.0, base, 0.0);
        return fold_;
    }

private:
    // The terms below a term of weight `above` of the levels before j, at
    // the summed shift x_c and whole-mode variance v.
    bool level(int j, double above, double x_c, double v)
    {
        const ProbbarSlot& s = sel_.slot[static_cast<std::size_t>(j)];
        const bool last = j == levels - 1;
        const double limit = last ? acc_ / 1000.0 : acc_ / 100.0;
        double factor = std::exp(-s.alfn);
        for (int n = 0;; ++n) {
            const double p = above * factor;
            if (last) fold_.total += p;
            if (n > s.alfn && p <= limit) return true;
            if (n == reaction::probbar_max_phonons) {
                fold_.out += "  Error in probbar_s: n" + std::to_string(j + 1) + " too large\n";
                return false;
            }
            if (last)
                place(p, x_c, v);
            else if (!level(j + 1, p, x_c, v))
                return false;
            factor *= s.alfn / (n + 1);
            x_c += s.eben;
            v += s.wid2sp;
        }
    }

    // One term: its Gaussian over its window.
    void place(double p, double x_c, double v)
    {
        ++fold_.terms;
        if (p < acc_) ++fold_.below;
        const double sigma = whole_ ? std::sqrt(v + w_) : std::sqrt(w_);
        const double tail = acc_ / 100.0;
        const double half = std::sqrt(2.0 * std::log((p < acc_ ? 2.0 * acc_ : p) / tail)) * sigma;
        const double* g = pb_.bshift.data();
        const double* end = g + model::n_barrier;
        const double* k = std::upper_bound(g, end, x_c - half);
        const double* k_end = std::upper_bound(g, end, x_c + half);
        const double amp = p / (sigma * sqrt_2pi);
        for (const double* x = k; x != end && x <= k_end; ++x) {
            const double u = (x_c - *x) / sigma;
            fold_.dens[static_cast<std::size_t>(x - g)] += amp * std::exp(-0.5 * u * u);
        }
        if (k_end == end) fold_.out += "  Error: More than 481 steps in probbar_s\n";
    }

    const ProbbarSelection& sel_;
    double w_, acc_;
    const model::Probbar& pb_;
    bool whole_;
    Fold fold_;
};

// The optimised walk on a copy of the grid.
Fold optimised(const ProbbarSelection& sel, double w, double acc, model::Probbar pb)
{
    Fold f;
    pb.bdens.fill(0.0);
    rt::capture_stdout(&f.out);
    f.ok = reaction::detail::poisson_fold(sel, w, acc, pb, f.total, f.terms);
    rt::capture_stdout(nullptr);
    f.dens.assign(pb.bdens.data(), pb.bdens.data() + model::n_barrier);
    return f;
}

// A selection of the given slots (from slot 10 down), the others empty.
ProbbarSelection selection(std::initializer_list<ProbbarSlot> filled)
{
    ProbbarSelection sel;
    int k = levels;
    for (const ProbbarSlot& s : filled) sel.slot[static_cast<std::size_t>(--k)] = s;
    for (ProbbarSlot& s : sel.slot) s.ecomp = -s.alfn * s.eben;
    return sel;
}

// A component (no phonon variance) or a whole mode of mean phonon number
// alfn, shifting the barrier by eben per phonon.
ProbbarSlot component(double alfn, double eben) { return {2, 3, 1, -3, alfn, eben, 0.0, 0.0}; }
ProbbarSlot whole(double alfn, double eben, double wid2sp) { return {2, 3, 1, whole_mode, alfn, eben, 0.0, wid2sp}; }

struct Case {
    const char* what;
    ProbbarSelection sel;
    double w;              // Gaussian variance of every term [MeV^2]
    double x0, dx;         // the grid [MeV]
    bool ok;               // the sum ends without an error line
    bool off_grid;         // some window runs off the grid
};

TEST(ProbbarFold, OptimisedWalkEqualsTheStraightNestedSum)
{
    constexpr double acc = 1e-4;
    const Case cases[] = {
        // Five components, two pairs of them alike (the terms of one pair
        // share their centres): thousands of terms below the weight acc.
        {"components in classes",
         selection({component(1.2, 3.5), component(1.2, 3.5), component(2.5, 2.0), component(0.8, 1.3),
                    component(0.8, 1.3)}),
         1.0, -40.0, 100.0 / 480, true, false},
        // Whole modes, each phonon adding its variance; the last slot a
        // whole mode too.
        {"whole modes",
         selection({whole(1.5, 2.6, 0.04), whole(1.5, 2.6, 0.04), whole(0.7, 4.1, 0.09), whole(3.0, 1.1, 0.01)}),
         0.5, -30.0, 80.0 / 480, true, false},
        // The same components on a grid too short for their upper tail.
        {"windows off the grid",
         selection({component(1.2, 3.5), component(1.2, 3.5), component(2.5, 2.0), component(0.8, 1.3),
                    component(0.8, 1.3)}),
         1.0, -40.0, 50.0 / 480, true, true},
        // A mean phonon number beyond the limit of a slot's index.
        {"phonon number at its limit", selection({component(1.0, 2.0), component(40.0, 0.5), component(0.5, 3.0)}),
         1.0, -40.0, 100.0 / 480, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::reset_job();
        const model::Probbar pb = grid(c.x0, c.dx);
        const Fold ref = Reference(c.sel, c.w, acc, pb).run();
        const Fold opt = optimised(c.sel, c.w, acc, pb);
        ASSERT_EQ(ref.ok, c.ok) << ref.out;
        EXPECT_EQ(opt.ok, ref.ok);
        EXPECT_EQ(opt.out, ref.out);
        EXPECT_EQ(ref.out.find("More than 481") != std::string::npos, c.off_grid) << ref.out;
        if (!c.ok) continue; // the optimised walk places its centres only at the end
        EXPECT_EQ(opt.terms, ref.terms);
        EXPECT_GT(ref.below, 1000) << "of " << ref.terms << " terms";
        // The weights in the same order: the same total to the bit.
        EXPECT_EQ(opt.total, ref.total);
        // The Gaussians by recurrence against one exp per point, and the
        // weights of a centre summed in another order: 1e-12 of the peak.
        const double peak = *std::max_element(ref.dens.begin(), ref.dens.end());
        ASSERT_GT(peak, 0.0);
        for (int k = 0; k < model::n_barrier; ++k)
            ASSERT_NEAR(opt.dens[static_cast<std::size_t>(k)], ref.dens[static_cast<std::size_t>(k)], 1e-12 * peak)
                << "k = " << k << ", x = " << pb.bshift(k + 1);
    }
    model::reset_job();
}

} // namespace
