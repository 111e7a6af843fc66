// The inversion of a whole distribution grid from one sampling of its
// characteristic function (physics/fourier_grid.hpp), in front of the
// point-by-point inversion (`DistInversion`, the adaptive Fourier integrals
// of every point), which stays the reference and takes every point the fast
// one cannot.
//
// A distribution routine makes one `GridInversion` per integrand pair and
// call, with the support of the pair's density, and hands it to the engine
// of distgrid.hpp in place of the point inversion.  At its first point it
// samples the pair's characteristic function once (one evaluation gives
// both parts: the real-part integrand's `whole(t)`); every point is then a
// sum over the samples.  A point goes to the point inversion instead when
//   - the point inversion has a script (tests, benchmarks decide points);
//   - there is no plan: no resolution, no support (a measure that is not
//     positive, a generating function out of range), or more samples than
//     fourier_grid_max_samples;
//   - the energy lies outside the plan's alias-free range;
//   - the last samples are not negligible (the function did not decay as
//     its resolution factor promises).
//
// The supports (Chernoff bounds from the moment generating functions) of
// the model's densities: a sum of independent Poisson numbers of transfer
// events per channel c (event energy hbar omega B u, u of density
// proportional to u exp(-u^2 - 2 J_c u), shifted by -Q_c in the kinetic-
// energy loss) and of phonons (lines of energy e and Gaussian width sig),
// with the resolution delta:
//
//   log M(s) = sum_c c1_c g_1(J_c - s hbar omega B_c/2) exp(-s Q_c) - F_0
//            + sum_lines f exp(s e + s^2 sig^2/2) - f0tot + delta^2 s^2/2,
//
// the characteristic function of edistchi.hpp at t = -i s.  One fragment's
// share of each event lies between 0 and the whole event, so its support
// lies within that of the whole excitation for s > 0, and its events only
// lower M(s) for s < 0.  A partition's density is the whole one restricted
// to the partition and divided by its probability; the approximate law's,
// a gamma law (or a line) with the phonons.  The densities weighted by
// drifts or angular momenta have the support of their unweighted density;
// their weights are bounded by the numbers of events, which the tolerance
// of their supports covers.
#pragma once

#include <cmath>

#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edistchi.hpp"
#include "physics/fourier_grid.hpp"

namespace jobs {

// ---- the supports -------------------------------------------------------------------

// Which energy of the model a density belongs to.
enum class LossForm {
    kinetic,    // the kinetic-energy loss: the events shifted by -Q_c
    excitation, // the excitation energy of both fragments: no shift
    fragment,   // one fragment's share of the excitation
};

// The support of a density of the model with the channels ch, the phonon
// lines ph (mean numbers summing to f0tot) and the resolution delta [MeV],
// outside which it is below tol; the density divided by `norm` (a
// partition's probability, 1 otherwise).
physics::DensitySupport loss_support(LossForm form, const ChannelLoc& ch, const PhononLines& ph, double f0tot,
                                     double delta, double tol, double norm = 1.0);

// The support of the approximate law's density.
physics::DensitySupport approximate_support(const EdisAppLoc& loc, double tol);

// The tolerance of a support, as a share of the first accuracy the routine
// asks of a point: for a density, and for a density weighted by drifts or
// angular momenta (weights of up to a thousand).
inline constexpr double support_share = 1e-3;
inline constexpr double weighted_support_share = 1e-6;

// ---- the inversion ------------------------------------------------------------------

class GridInversion {
public:
    // In front of `base`, for a density of resolution delta [MeV] and
    // support sup.
    GridInversion(DistInversion& base, double delta, const physics::DensitySupport& sup);

    // As DistInversion: the density p at e; status physics::fourier_done, or
    // the point inversion's status where it took the point.
    template <class Re, class Im>
    void operator()(double& p, const Re& re, const Im& im, double e, double eps, int& status)
    {
        if (!takes(e) || !sample(re)) {
            base_(p, re, im, e, eps, status);
            return;
        }
        p = samples_.density(e);
        status = physics::fourier_done;
        base_.count_point();
    }

    // The mean of the density over [lo, hi] [MeV] (lo < hi), the cell of
    // the point at e: from the samples where the cell lies in the
    // alias-free range, else the point inversion of the characteristic
    // function times the box's factor sin(t w)/(t w), w = (hi - lo)/2, at
    // the cell's centre.  A script of the point inversion decides the
    // point at e itself.
    template <class Re, class Im>
    void mean(double& p, const Re& re, const Im& im, double e, double lo, double hi, double eps, int& status)
    {
        if (base_.scripted()) {
            base_(p, re, im, e, eps, status);
            return;
        }
        if (takes(lo) && takes(hi) && sample(re)) {
            p = samples_.mean(lo, hi);
            status = physics::fourier_done;
            base_.count_point();
            return;
        }
        const double w = 0.5 * (hi - lo);
        const auto box = [w](double t) {
            const double x = t * w;
            return x == 0.0 ? 1.0 : std::sin(x) / x;
        };
        base_(p, [&](double t) { return re(t) * box(t); }, [&](double t) { return im(t) * box(t); }, 0.5 * (lo + hi),
              eps, status);
    }

    // Leads `twin`, a grid of the same resolution and support whose
    // characteristic function comes out of the same evaluation as this
    // one's: both(t, mine, twins) gives both values at t.  When this grid
    // samples first, it samples the twin's function with its own, and the
    // twin takes those samples when it first needs them (counted then, as
    // its own sampling would count them); a twin that samples first samples
    // alone, and so does this grid then.  `both` must outlive the grids'
    // use.
    template <class Both>
    void lead(GridInversion& twin, const Both& both)
    {
        if (twin.plan_.ok != plan_.ok || twin.plan_.h != plan_.h || twin.plan_.n != plan_.n) return;
        twin_ = &twin;
        both_ = &both;
        sample_both_ = [](const void* f, const physics::FourierPlan& plan, physics::SampledFourier& mine,
                          physics::SampledFourier& twins) {
            physics::SampledFourier::sample_pair(plan, mine, twins, *static_cast<const Both*>(f));
        };
    }

private:
    // |g| allowed at the end of the samples.
    static constexpr double tail_max = 1e-13;

    // Samples the pair's characteristic function once; false when the plan
    // fails on them.
    template <class Re>
    bool sample(const Re& re)
    {
        if (!sampled_) {
            if (presampled_) {
                // the leader's samples are already ours
            } else if (twin_ && !twin_->sampled_ && !twin_->presampled_) {
                sample_both_(both_, plan_, samples_, twin_->samples_);
                twin_->presampled_ = true;
            } else {
                samples_.sample(plan_, [&re](double t) { return re.whole(t); });
            }
            sampled_ = true;
            base_.count_samples(samples_.samples());
            if (!(samples_.tail() <= tail_max)) plan_.ok = false;
        }
        return plan_.ok;
    }

    bool takes(double e) const
    {
        return plan_.ok && !base_.scripted() && e > plan_.alias_lo && e < plan_.alias_hi;
    }

    DistInversion& base_;
    physics::FourierPlan plan_;
    bool sampled_ {false};
    bool presampled_ {false}; // a leading twin has sampled for this grid
    GridInversion* twin_ {nullptr};
    const void* both_ {nullptr};
    void (*sample_both_)(const void*, const physics::FourierPlan&, physics::SampledFourier&,
                         physics::SampledFourier&) {nullptr};
    physics::SampledFourier samples_;
};

// The point rule of a grid whose points hold the means of the density over
// their Simpson cells (distgrid.hpp) instead of its values: where its lines
// are narrower than the steps, the grid's Simpson sums still give its
// integral.  In front of a GridInversion, for the grid of step deleloss;
// an energy that is no point of that grid gets the density's value, and
// every point where `means` is false (the density's values, as the
// GridInversion alone gives them).
class CellMeans {
public:
    CellMeans(GridInversion& grid, double deleloss, bool means) : grid_(grid), deleloss_(deleloss), means_(means) {}

    template <class Re, class Im>
    void operator()(double& p, const Re& re, const Im& im, double e, double eps, int& status)
    {
        if (!means_) {
            grid_(p, re, im, e, eps, status);
            return;
        }
        const SimpsonCell cell = simpson_cell(e, deleloss_);
        if (!(cell.hi > cell.lo)) {
            grid_(p, re, im, e, eps, status);
            return;
        }
        grid_.mean(p, re, im, e, cell.lo, cell.hi, eps, status);
    }

private:
    GridInversion& grid_;
    double deleloss_;
    bool means_;
};

} // namespace jobs
