// Test support for the distribution routines: integrals of a returned grid
// density by the grid's own weights, the closed-form laws the densities are
// compared with, a fixture with synthetic trajectory records, and one with
// the records of real 16O + 208Pb trajectories at E_cm = 90 MeV.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "../../program/trajectory_support.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/fragment_choice.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "program/trajectory.hpp"
#include "runtime/io.hpp"
#include "support/scratch.hpp"

namespace edist_test {

using jobs::GridArray;

// The name of a choice of fragments, for the traces.
inline std::string fragments_name(jobs::FragmentChoice f)
{
    if (f.is_both()) return "both fragments";
    return f.one() == jobs::Fragment::ejectile ? "ejectile" : "recoil";
}

// One returned grid: centre, range, energies and density.
struct Grid {
    int imm {0};
    int mmmax {0};
    int mmmin {0};
    GridArray eloss {};
    GridArray ppe {};
    int status {-1};
};

// Integral, mean and variance of the density over [mmmin, mmmax] with the
// grid's Simpson weights (the weights are checked against the worked
// example in test_distgrid.cpp).
struct Moments {
    double norm {0.0};
    double mean {0.0};
    double variance {0.0};
};

inline double integral_of(const Grid& g, const GridArray& f, double deleloss)
{
    double sum = 0.0;
    jobs::GridWalk down(deleloss), up(deleloss);
    for (int m = g.imm - 1; m >= 1; --m) {
        const double w = down.weight(g.imm - m);
        if (m >= g.mmmin && m <= g.mmmax) sum += w * f(m);
    }
    for (int m = g.imm; m <= jobs::n_grid; ++m) {
        const double w = up.weight(m - g.imm);
        if (m >= g.mmmin && m <= g.mmmax) sum += w * f(m);
    }
    return sum;
}

inline Moments moments_of(const Grid& g, double deleloss)
{
    GridArray e1, e2;
    for (int m = 1; m <= jobs::n_grid; ++m) {
        e1(m) = g.ppe(m) * g.eloss(m);
        e2(m) = g.ppe(m) * g.eloss(m) * g.eloss(m);
    }
    Moments mo;
    mo.norm = integral_of(g, g.ppe, deleloss);
    mo.mean = integral_of(g, e1, deleloss) / mo.norm;
    mo.variance = integral_of(g, e2, deleloss) / mo.norm - mo.mean * mo.mean;
    return mo;
}

// The normal density of mean mu and sigma s at x.
inline double normal(double x, double mu, double s)
{
    const double u = (x - mu) / s;
    return std::exp(-0.5 * u * u) / (std::sqrt(2.0 * std::numbers::pi) * s);
}

// Poisson probability of k events with mean f.
inline double poisson(int k, double f) { return std::exp(-f + k * std::log(f) - std::lgamma(k + 1.0)); }

// A scratch directory as the working directory (the main output file lands
// there), the terminal captured, the job reset: every record 0.
class DistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::reset_units();
        scratch_.enter();
        rt::capture_stdout(&terminal);
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        rt::reset_units();
        scratch_.leave();
    }

    // A trajectory in which something happens with probability 1 - pel
    // (the shortcuts and thresholds read only pel), with one low-lying
    // phonon of mean number f and energy e on nucleus i, and no transfer.
    static void one_phonon(int i, double f, double e, double pel)
    {
        auto& r = model::rec;
        r.f0in.f0in(i, 2, 1) = f;
        r.ebe23.e23(i, 2, 1) = e;
        r.ex.pel = pel;
        // The moments the fragment's checks expect: those of f e-phonons.
        const double p0 = std::exp(-f);
        if (i == 1) {
            r.ex.pela = p0;
            r.eav.eava0 = f * e / (1.0 - p0);
            r.wid.wid2a = f * e * e;
            r.inel.eavina = f * e;
            r.inel.wid2ina = f * e * e;
        } else {
            r.ex.pelaa = p0;
            r.eav.eavaa0 = f * e / (1.0 - p0);
            r.wid.wid2aa = f * e * e;
            r.inel.eavinaa = f * e;
            r.inel.wid2inaa = f * e * e;
        }
    }

    std::string terminal;

private:
    test_support::ScratchDir scratch_ {"edist"};
};

// The records of 16O + 208Pb trajectories at E_cm = 90 MeV from
// program::trajectory_s: a grazing one (12 units of l above the grazing l:
// the coupled trajectories just above it are captured) and a deeper one
// (5 below), and what the job-type-3 caller hands the routines.
class TrajectoryDistTest : public trajectory_test::SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        energy_and_wave_number(90.0);
        l_graz_ = grazing_l();
        rt::capture_stdout(&terminal);
    }

    enum class Depth { grazing, deeper };
    void trajectory(Depth depth)
    {
        at_l(l_graz_ + (depth == Depth::grazing ? 12.0 : -5.0));
        ASSERT_EQ(program::trajectory_s(program::TrajectoryScope::everything),
                  program::TrajectoryOutcome::computed);
        terminal.clear();
    }

public:
    static constexpr double tres = 2.0;              // resolution FWHM [MeV]
    static constexpr double delta = tres / 2.35482;  // its Gaussian sigma [MeV]
    static constexpr double deleloss = 0.5;          // grid step [MeV]

protected:
    std::string terminal;

private:
    double l_graz_ {0.0};
};

} // namespace edist_test
