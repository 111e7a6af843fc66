// The grid inversion of every distribution routine against the adaptive
// point inversion, on the records of real trajectories of three systems
// (16O + 208Pb at E_cm = 90 MeV, 40Ca + 208Pb at 215 MeV, 58Ni + 208Pb at
// 258 MeV, one outside and one inside grazing): every density a routine
// returns lies within the accuracy it asks of a point (the first accuracy
// of its row) of the adaptive inversion of the same integrand pair at a
// thousandth of that accuracy (a hundredth or a tenth where it cannot reach
// that); the grid inversion took the points (a few samples per point
// instead of the adaptive integrals); where no grid can be planned (a
// resolution too narrow for its support) every point is the adaptive
// inversion's, to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../program/trajectory_support.hpp"
#include "../distributions/edist_support.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/distributions/edistchi.hpp"
#include "jobs/distributions/edistloss.hpp"
#include "jobs/job4/nzedisa.hpp"
#include "jobs/job4/nzloss.hpp"
#include "physics/angularmom.hpp"
#include "physics/fourier.hpp"
#include "reaction/nzdistri.hpp"

namespace {

using edist_test::Grid;
using jobs::GridArray;

constexpr double accur = 1e-4;
constexpr double delta = 2.0 / 2.35482; // 2 MeV FWHM [MeV]
constexpr double deleloss = 0.5;        // grid step [MeV]
// Accuracies of the reference, as shares of the routine's.
constexpr double reference_shares[] = {1e-3, 1e-2, 1e-1};

class GridInversionTest : public trajectory_test::GrazingSystemTest {
protected:
    // The trajectory l_graz + dl at its turning point with its transfer
    // distributions (origins fixed afresh); false when it was captured.
    bool trajectory(double dl)
    {
        if (!grazing_trajectory(dl)) return false;
        auto& t = model::rec.tot;
        t.irangen = t.irangep = 0;
        int st = 0;
        t.set_ranges(reaction::nzdistri_s(t.irangen, t.irangep, st));
        return st == reaction::nzdistri_ok;
    }

    // Every density of g's range against the adaptive inversion of (re, im)
    // at a thousandth of eps, within eps; the grid inversion took the points.
    // With cell_step, the step of a grid whose points hold the means over
    // their Simpson cells: the adaptive inversion of the density times the
    // cell's box factor sin(t w)/(t w) at the cell's centre.
    template <class Re, class Im>
    void expect_reference(const char* routine, const Grid& g, const GridArray& f, const Re& re, const Im& im,
                          double eps, double cell_step = 0.0)
    {
        SCOPED_TRACE(routine);
        ASSERT_LE(g.mmmin, g.mmmax);
        for (int m = g.mmmin; m <= g.mmmax; ++m) {
            double e = g.eloss(m), w = 0.0;
            if (cell_step > 0.0) {
                const jobs::SimpsonCell cell = jobs::simpson_cell(e, cell_step);
                ASSERT_GT(cell.hi, cell.lo) << "no point of the grid at " << e;
                e = 0.5 * (cell.lo + cell.hi);
                w = 0.5 * (cell.hi - cell.lo);
            }
            const auto box = [w](double t) { return t * w == 0.0 ? 1.0 : std::sin(t * w) / (t * w); };
            const auto re_box = [&](double t) { return re(t) * box(t); };
            const auto im_box = [&](double t) { return im(t) * box(t); };
            // The tightest of the accuracies the adaptive inversion reaches.
            double ref = 0.0;
            int st = -1;
            for (double share : reference_shares) {
                physics::fourier_s(ref, re_box, im_box, e, share * eps, st);
                if (st == physics::fourier_done) break;
            }
            ASSERT_EQ(st, physics::fourier_done) << "reference at " << g.eloss(m);
            EXPECT_NEAR(f(m), ref, eps) << "E = " << g.eloss(m) << " MeV";
        }
    }

    // The routines since the last call inverted their points on grids: a
    // few samples per point, no failure.
    static void expect_grid_points(const char* routine)
    {
        const auto& c = jobs::dist_inversion().counts();
        EXPECT_GT(c.inversions, 0) << routine;
        EXPECT_EQ(c.failures, 0) << routine;
        // The adaptive inversion takes hundreds of calls per point.
        EXPECT_LT(c.integrand_calls, 40 * c.inversions) << routine << ": the points were not the grid inversion's";
        jobs::dist_inversion().reset_counts();
    }
};

TEST_P(GridInversionTest, EveryRoutineWithinItsAccuracyOfTheAdaptiveInversion)
{
    auto& r = model::rec;
    int trajectories = 0;
    for (double dl : {GetParam().dl_outer, GetParam().dl_inner}) {
        SCOPED_TRACE("l_graz + " + std::to_string(dl));
        if (!trajectory(dl)) continue;
        ++trajectories;
        jobs::dist_inversion().reset_counts();
        const double pel = r.ex.pel;

        // The kinetic-energy loss with its drifts and angular momentum.
        Grid t;
        jobs::tdistri_s(delta, deleloss, accur, t.imm, t.mmmax, t.mmmin, t.eloss, t.ppe, t.status);
        const jobs::SearchPolicy tpol = jobs::search_policy(jobs::SearchMember::tdistri, delta, accur, pel);
        const jobs::TdisLoc tloc = jobs::tdisloc(tpol.acc / 10.0, delta);
        ASSERT_FALSE(tpol.shortcut_down || tpol.shortcut_up);
        expect_grid_points("tdistri_s");
        expect_reference("tdistri_s", t, t.ppe, jobs::ftre {tloc}, jobs::ftim {tloc}, tpol.accc_first);

        GridArray dn, dz;
        int st = 0;
        jobs::driftnztdis_s(delta, deleloss, accur, t.imm, t.mmmax, t.mmmin, t.eloss, dn, dz, st);
        expect_grid_points("driftnztdis_s");
        const jobs::TdisLoc dloc = jobs::tdisloc(accur / 1000.0, delta);
        const double deps = jobs::fixed_policy(jobs::FixedMember::driftnztdis, accur, pel).accc_first;
        expect_reference("driftnztdis_s (N)", t, dn, jobs::fdntre {dloc}, jobs::fdntim {dloc}, deps);
        expect_reference("driftnztdis_s (Z)", t, dz, jobs::fdztre {dloc}, jobs::fdztim {dloc}, deps);

        Grid a = t;
        double deviation = 0.0;
        jobs::mavtdist_s(delta, deleloss, accur, a.imm, a.mmmax, a.mmmin, a.eloss, a.ppe, deviation, st);
        expect_grid_points("mavtdist_s");
        const jobs::MavtdisLoc mloc = jobs::mavtdisloc(accur / 100.0, delta);
        expect_reference("mavtdist_s", a, a.ppe, jobs::favmtre {mloc, {}}, jobs::favmtim {mloc, {}},
                         jobs::fixed_policy(jobs::FixedMember::mavtdist, accur, pel).accc_first);

        // The excitation energy of each fragment, exact and approximate.
        for (const jobs::Fragment fragment : {jobs::Fragment::ejectile, jobs::Fragment::recoil}) {
            Grid e;
            jobs::edista_s(fragment, delta, deleloss, accur, e.imm, e.mmmax, e.mmmin, e.eloss, e.ppe, e.status);
            expect_grid_points("edista_s");
            const jobs::SearchPolicy epol = jobs::search_policy(jobs::SearchMember::edista, delta, accur, pel);
            ASSERT_FALSE(epol.shortcut_down || epol.shortcut_up);
            const jobs::EdisLoc eloc = jobs::edisloc(fragment, epol.acc / 10.0, delta);
            expect_reference("edista_s", e, e.ppe, jobs::fare {eloc}, jobs::faim {eloc}, epol.accc_first);
        }
        const double p0 = r.ex.p0tr;
        const double eavap = 0.5 * r.eav.eavtr / (1.0 - p0);
        const double wid2ap = r.wid.wid2etr / 3.0 / (1.0 - p0) - p0 * eavap * eavap;
        Grid app;
        jobs::edistapp_s(jobs::Fragment::ejectile, delta, eavap, wid2ap, p0, deleloss, accur, app.imm, app.mmmax,
                         app.mmmin, app.eloss, app.ppe, app.status);
        expect_grid_points("edistapp_s");
        const jobs::EdisAppLoc aloc = jobs::edisapploc(jobs::Fragment::ejectile, delta, eavap, wid2ap, p0, accur);
        const jobs::SearchPolicy apol =
            jobs::search_policy(jobs::SearchMember::edistapp, delta, accur, p0 * std::exp(-aloc.f0tot));
        ASSERT_FALSE(apol.shortcut_down || apol.shortcut_up);
        expect_reference("edistapp_s", app, app.ppe, jobs::fapre {aloc}, jobs::fapim {aloc}, apol.accc_first);

        // Partitions: the total excitation, its angular momentum, and the
        // ejectile's excitation.
        for (auto [in, ip] : {std::pair {0, 0}, std::pair {1, 0}, std::pair {0, -1}}) {
            SCOPED_TRACE("partition " + std::to_string(in) + " " + std::to_string(ip));
            const double pppnz = r.nzdis.P0n(in + r.tot.irangen) * r.nzdis.P0z(ip + r.tot.irangep);
            if (!(pppnz > 1e-6)) continue;
            Grid nz;
            jobs::nztdis_s(delta, deleloss, accur, nz.imm, nz.mmmax, nz.mmmin, in, ip, nz.eloss, nz.ppe, nz.status);
            const jobs::SearchPolicy npol =
                jobs::search_policy(jobs::SearchMember::nztdis, delta, accur, pel, in == 0 && ip == 0);
            ASSERT_FALSE(npol.shortcut_down || npol.shortcut_up);
            expect_grid_points("nztdis_s");
            // (0,0) is inverted without its elastic events, as the routines do,
            // its points the means over their cells.
            const bool zero = in == 0 && ip == 0;
            const double cells = zero ? deleloss : 0.0;
            const jobs::DescribedEvents described = zero ? jobs::DescribedEvents::without_elastic
                                                         : jobs::DescribedEvents::all;
            const jobs::Nzedis nloc = jobs::nzedis(delta, accur, in, ip, pppnz, described);
            expect_reference("nztdis_s", nz, nz.ppe, jobs::fnzre {nloc}, jobs::fnzim {nloc}, npol.accc_first, cells);
            Grid av = nz;
            jobs::mavnzdis_s(delta, deleloss, accur, av.imm, av.mmmax, av.mmmin, in, ip, av.eloss, av.ppe, deviation,
                             st);
            expect_grid_points("mavnzdis_s");
            const jobs::MavnzdisLoc vloc = jobs::mavnzdisloc(delta, accur, in, ip);
            expect_reference("mavnzdis_s", av, av.ppe, jobs::favnzre {vloc, {}}, jobs::favnzim {vloc, {}},
                             jobs::fixed_policy(jobs::FixedMember::mavnzdis, accur, pel).accc_first, cells);
            Grid fa;
            jobs::nzedisa_s(jobs::Fragment::ejectile, delta, deleloss, accur, fa.imm, fa.mmmax, fa.mmmin, in, ip,
                            fa.eloss, fa.ppe, fa.status);
            expect_grid_points("nzedisa_s");
            const jobs::SearchPolicy fpol = jobs::search_policy(jobs::SearchMember::nzedisa, delta, accur, pel, zero);
            ASSERT_FALSE(fpol.shortcut_down || fpol.shortcut_up);
            const jobs::NzedisLoc floc =
                jobs::nzedisloc(jobs::Fragment::ejectile, in, ip, fpol.acc / 10.0, delta, described);
            expect_reference("nzedisa_s", fa, fa.ppe, jobs::fnzare {floc}, jobs::fnzaim {floc}, fpol.accc_first,
                             cells);
        }
    }
    EXPECT_EQ(trajectories, 2) << "a trajectory was captured";
}

TEST_P(GridInversionTest, WithoutAPlanEveryPointIsTheAdaptiveInversions)
{
    // A resolution of 1 keV over a support of tens of MeV needs more samples
    // than a plan may take: every point goes to the adaptive inversion, as
    // a script that lets every point through sends it.
    ASSERT_TRUE(trajectory(GetParam().dl_outer));
    constexpr double narrow = 0.001;
    Grid fast, adaptive;
    jobs::tdistri_s(narrow, deleloss, accur, fast.imm, fast.mmmax, fast.mmmin, fast.eloss, fast.ppe, fast.status);
    jobs::dist_inversion().set_script([](double, double, double&, int&) { return false; });
    jobs::tdistri_s(narrow, deleloss, accur, adaptive.imm, adaptive.mmmax, adaptive.mmmin, adaptive.eloss,
                    adaptive.ppe, adaptive.status);
    jobs::dist_inversion().set_script({});
    EXPECT_EQ(fast.mmmin, adaptive.mmmin);
    EXPECT_EQ(fast.mmmax, adaptive.mmmax);
    for (int m = 1; m <= jobs::n_grid; ++m) EXPECT_EQ(fast.ppe(m), adaptive.ppe(m)) << m;
}

INSTANTIATE_TEST_SUITE_P(Systems, GridInversionTest, ::testing::ValuesIn(trajectory_test::grazing_systems),
                         [](const auto& param_info) { return std::to_string(param_info.param.aa) + "_208"; });

} // namespace
