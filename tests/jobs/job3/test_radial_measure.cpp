// The radial measure of the Wilczynski tables (radial_measure.hpp): the
// cross section per unit r that each trajectory stands for.
//
// References: closed forms for a synthetic sequence (l steps along
// r(l) = r0 + a l^2, r steps with a given S(r)); the strip areas of the l
// steps, 10 pi (l_last^2 - l_first^2)/k^2; the integral over l of the
// trajectories' non-capture probability with 20 pi l/k^2, by Simpson's
// rule on their l (independent of the table's interpolation in r).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "jobs/distributions/radial_measure.hpp"
#include "jobs/job3/leg3_detail.hpp"
#include "leg3_energy_support.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/pchip.hpp"
#include "support/files.hpp"
#include "support/wilczynski_table.hpp"

namespace {

using job_fixture::SteppingClock;
using test_support::Script;

constexpr double pi = std::numbers::pi;

// The integral over r of the monotone cubic (PCHIP) through (r_i, f_i),
// i = first..last: the interpolant the Wilczynski table integrates.
double pchip_integral(const jobs::WilshRadii& r, const jobs::WilshRadii& f, int first, int last)
{
    std::vector<double> x, y;
    for (int i = first; i <= last; ++i) {
        x.push_back(r(i));
        y.push_back(f(i));
    }
    std::vector<double> d(x.size());
    int ifail = nag::soft_silent;
    nag::e01bef(static_cast<int>(x.size()), x, y, d, ifail);
    EXPECT_EQ(ifail, 0);
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        const double h = x[i + 1] - x[i];
        sum += h * (y[i] + y[i + 1]) / 2.0 + h * h * (d[i] - d[i + 1]) / 12.0;
    }
    return sum;
}

// Notes a sequence as the stepping hands it over: trajectory i at l(i),
// irstep 0 for the l steps (the last one 1), then 2, 3, ... for the r steps.
void note_sequence(jobs::RadialSteps& steps, const std::vector<double>& l, const std::vector<double>& s_over_2pi,
                   int lsteps)
{
    auto& leg = model::rec.leg;
    for (std::size_t k = 0; k < l.size(); ++k) {
        const int i = static_cast<int>(k) + 1;
        leg.istep = i;
        leg.al = l[k];
        leg.irstep = i < lsteps ? 0 : i - lsteps + 1;
        jobs::note_trajectory(steps, s_over_2pi[k]);
    }
}

class RadialMeasure : public ::testing::Test {
protected:
    void SetUp() override { model::reset_job(); }
    void TearDown() override { model::reset_job(); }
};

// Twenty l steps from l = 10 along r(l) = 11 + 2e-4 l^2 fm, then five r
// steps with S(r)/(2 pi) = 30 mb/fm, at k = 5/fm: the l steps span their
// strips, 10 pi (48^2 - 10^2)/k^2 mb, over r; the r steps keep their S; an
// energy noted afresh forgets the earlier one.
TEST_F(RadialMeasure, LStepsSpanTheirStripsRStepsKeepTheirJacobian)
{
    const double k = 5.0;
    std::vector<double> l, s;
    auto steps = std::make_unique<jobs::RadialSteps>();
    auto r = std::make_unique<jobs::WilshRadii>();
    auto measure = std::make_unique<jobs::WilshRadii>();
    note_sequence(*steps, std::vector<double>(30, 1.0), std::vector<double>(30, 1.0), 30); // an earlier energy
    for (int i = 1; i <= 25; ++i) {
        const double li = 8.0 + 2.0 * std::min(i, 20) + (i > 20 ? 0.5 * (i - 20) : 0.0);
        l.push_back(li);
        s.push_back(i <= 20 ? 7.0 : 30.0);
        (*r)(i) = i <= 20 ? 11.0 + 2e-4 * li * li : (*r)(20) + 0.1 * (i - 20);
    }
    note_sequence(*steps, l, s, 20);
    ASSERT_EQ(steps->n, 25);
    ASSERT_EQ(steps->lsteps, 20);
    jobs::radial_measure(*r, *steps, k, *measure);

    const double strips = 10.0 * pi * (48.0 * 48.0 - 10.0 * 10.0) / (k * k);
    EXPECT_NEAR(2.0 * pi * pchip_integral(*r, *measure, 1, 20) / strips, 1.0, 1e-3);
    for (int i = 1; i <= 20; ++i) { // dl/dr = 1/(4e-4 l): (10 l/k^2) dl/dr = 10/(4e-4 k^2)
        EXPECT_NEAR((*measure)(i), 10.0 / (4e-4 * k * k), 0.05 * 10.0 / (4e-4 * k * k)) << i;
    }
    for (int i = 21; i <= 25; ++i) EXPECT_EQ((*measure)(i), 30.0) << i;
    for (int i = 26; i <= 30; ++i) EXPECT_EQ((*measure)(i), 0.0) << i;

    // An l step that stands alone (r set back after it) keeps S(r)/(2 pi).
    (*r)(2) = (*r)(1);
    jobs::radial_measure(*r, *steps, k, *measure);
    EXPECT_EQ((*measure)(1), 7.0);
    EXPECT_NE((*measure)(2), 7.0);
}

// ---- whole energies of job type 3, option 4 ---------------------------------------------

using WilczynskiFlux = leg3_energy::Leg3Energy;

using test_support::numbers;

// A Wilczynski table per steradian integrated over solid angle and TKE [mb].
double table_integral(const std::string& text) { return test_support::WilczynskiTable(text).integral(); }

// The capture probability of every trajectory, from its printout.
std::vector<double> capture_probabilities(const std::string& main)
{
    std::vector<double> p;
    const std::string key = " Capture probability = ";
    for (const std::string& line : test_support::split_lines(main))
        if (line.rfind(key, 0) == 0) p.push_back(numbers(line.substr(key.size())).at(0));
    return p;
}

struct System {
    const char* name;
    std::string partners, energy; // energy: the answers of the energy entry
    double strips_within;         // (a): the tolerance of the strip identity
};

// 16O + 208Pb at E_cm 90 MeV, 40Ca + 208Pb at E_cm 210 MeV, 58Ni + 208Pb at
// E_lab 330 MeV, job type 3, option 4, minimum angle -5: every trajectory
// is an l step.
//
// (a) Over them the measure handed to the table, integrated over r as the
// table interpolates it, spans the strips of the l steps: within 1e-3 where
// r(l) is smooth.  Where the turning points step (40Ca: from the first l
// step to the second r moves 0.084 fm, later 0.071; 58Ni: from l = 24 to 26
// 0.055 fm, 0.013 and 0.017 fm per step on either side, where the l steps
// leave the region without barrier), a measure given at the trajectories
// and interpolated between them misses the strips there by 1e-3 and 3e-3;
// those trajectories are captured at 99.7 %, so the table, weighing them by
// their non-capture probability, misses nothing of it.
//
// (b) The c.m. table, integrated over solid angle and TKE, holds the
// integral over l of the trajectories' non-capture probability with
// 20 pi l/k^2 within 0.5 %, and the laboratory table the same within 1e-3.
// With a resolution of 2 MeV the table's TKE rows of 1 MeV sample the
// elastic peak finely enough; at 1 MeV (sigma 0.42 MeV) their sum misses
// its integral by up to some 4 % (see MODEL-NOTES.md).
TEST_F(WilczynskiFlux, TablesHoldTheFluxOfTheLSteps)
{
    const System systems[] = {
        {"16O + 208Pb", "8 16 82 208", "90", 1e-3},
        {"40Ca + 208Pb", "20 40 82 208", "210", 2e-3},
        {"58Ni + 208Pb", "28 58 82 208", "0\n330", 4e-3},
    };
    for (const System& sys : systems) {
        SCOPED_TRACE(sys.name);
        fresh_job();
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename().string().rfind("FOR", 0) == 0) std::filesystem::remove(e.path());
        const std::string answers = Script()
                                        .opening()
                                        .partners(sys.partners)
                                        .standard()
                                        .no_output()
                                        .inelastic(1)
                                        .energy(sys.energy)
                                        .job_type(3)
                                        .excitation()
                                        .results_system("both")
                                        .leg3(4, "2", "-5")
                                        .leg3_names({"scatang"})
                                        .keep_energy()
                                        .end();
        SteppingClock clock(0.001);
        terminal_.clear();
        ASSERT_EQ(job(answers, clock), 0) << terminal_.substr(terminal_.size() > 2000 ? terminal_.size() - 2000 : 0);
        const jobs::Leg3State& s = jobs::leg3_state();
        const jobs::RadialSteps& steps = s.radial;
        const double k = model::rec.leg.wavek;
        const int n = steps.lsteps;
        ASSERT_EQ(n, steps.n) << "every trajectory an l step";
        ASSERT_GT(n, 10);

        // (a)
        const double strips = 10.0 * pi * (steps.l(n) * steps.l(n) - steps.l(1) * steps.l(1)) / (k * k);
        EXPECT_NEAR(2.0 * pi * pchip_integral(s.rstep, s.measure, 1, n) / strips, 1.0, sys.strips_within);

        // (b) Simpson's rule on the l steps, 2 apart (an odd count of
        // intervals leaves the last to the trapezoid rule).
        const std::vector<double> pcapt = capture_probabilities(main_output());
        ASSERT_EQ(static_cast<int>(pcapt.size()), n);
        const auto f = [&](int i) {
            return 20.0 * pi * steps.l(i) / (k * k) * (1.0 - pcapt[static_cast<std::size_t>(i - 1)]);
        };
        double over_l = 0.0;
        int i = 1;
        for (; i + 2 <= n; i += 2) over_l += (steps.l(i + 2) - steps.l(i)) / 6.0 * (f(i) + 4.0 * f(i + 1) + f(i + 2));
        if (i < n) over_l += (steps.l(n) - steps.l(i)) / 2.0 * (f(i) + f(n));
        const double cm = table_integral(test_support::read_file(dir_ / "FOR057.DAT"));
        const double lab = table_integral(test_support::read_file(dir_ / "FOR058.DAT"));
        EXPECT_NEAR(cm / over_l, 1.0, 5e-3) << cm << " mb against " << over_l << " mb";
        EXPECT_NEAR(lab / cm, 1.0, 1e-3) << lab << " mb against " << cm << " mb";
    }
}

} // namespace
