// Cost of the distribution routines of job type 3 for one 16O + 208Pb
// trajectory near grazing (set up as bench_trajectory.cpp: E_cm = 80 MeV,
// low-lying modes, l = 30 at its turning point): tdistri_s (step 0.1 MeV,
// centre 25, as job type 3 calls it), driftnztdis_s and mavtdist_s on its
// grid, edista_s and edistapp_s for the projectile-like fragment (step
// 0.5 MeV), resolution 2 MeV FWHM, accuracy 1e-4.
//
// For each routine: its inversions, the integrand evaluations per inversion
// of its grid inversion (the samples of each characteristic function over
// the points of the call) and of the adaptive point inversion it replaced,
// the cost of one evaluation of its integrand in units of std::exp, and its
// time against the samples it takes evaluated bare: as many evaluations of
// its characteristic function, on a sweep of the same range of t, as its
// grid inversion samples (goal <= 1.2: the inversion's sums and the
// routine's own work add at most a fifth).  The adaptive d01asf cosine +
// sine pairs on the same points, which the routines no longer make, are
// timed for information only.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edista.hpp"
#include "jobs/distributions/edistchi.hpp"
#include "jobs/distributions/edistloss.hpp"
#include "model/records.hpp"
#include "runtime/io.hpp"

#include "bench_inversion.hpp"
#include "bench_job_trajectory.hpp"

namespace {

using bench::bare_pair;
using bench::Point;
using bench::record;
using bench::Recorded;

constexpr double e_cm = 80.0;
constexpr double l_bench = 30.0;
constexpr double accur = 1e-4;
constexpr double delta = 2.0 / 2.35482;
constexpr double loss_step = 0.1;       // grid step of the kinetic-energy loss [MeV]
constexpr double excitation_step = 0.5; // grid step of the excitation energy [MeV]
constexpr int n_pairs = 7;              // back-to-back pairs per routine
constexpr double goal = 1.2;

// Times the routine against its bare pairs; prints one line, returns the
// median ratio.  `integrand` is the routine's real-part integrand.
template <class Integrand>
double compare(const char* name, const std::function<void()>& routine, const std::function<void()>& bare,
               const Recorded& rec, const Integrand& integrand)
{
    jobs::DistInversion& inv = jobs::dist_inversion();
    inv.reset_counts();
    routine();
    const jobs::DistInversion::Counts grid = inv.counts();
    double sink = 0.0;
    const bench::EvaluationCost cost = bench::evaluation_cost(integrand, sink, {200, 50, 5, 0.0, 5.0});
    // The samples of the grid inversion evaluated bare, back to back with
    // the routine.
    const long samples = grid.integrand_calls;
    const auto bare_samples = [&integrand, samples, &sink] {
        double acc = 0.0;
        for (long k = 0; k < samples; ++k) acc += integrand(5.0 * double(k % 1000) / 1000.0);
        sink += acc;
    };
    const bench::PairTiming t = bench::median_ratio(n_pairs, routine, bare_samples);
    const bench::PairTiming a = bench::median_ratio(n_pairs, routine, bare);
    const double n = static_cast<double>(rec.counts.inversions);
    std::printf("%-14s inversions %4ld  evaluations per inversion %6.1f (adaptive %7.1f)  one evaluation %5.1f "
                "exp  per inversion %7.4f ms  over its samples bare %5.3f  (adaptive pair %7.3f ms)\n",
                name, grid.inversions, double(grid.integrand_calls) / double(grid.inversions),
                double(rec.counts.integrand_calls) / n, cost.in_exps(), t.best_f / n * 1e3, t.ratio,
                a.best_g / n * 1e3);
    return t.ratio;
}

// Replays the recorded points on one integrand pair.
template <class Re, class Im>
std::function<void()> replay(const Recorded& rec, const Re& re, const Im& im)
{
    return [&rec, re, im] {
        for (const Point& p : rec.points) bare_pair(re, im, p.e, p.eps);
    };
}

} // namespace

int main()
{
    const bench::Scratch scratch("distributions");
    std::string terminal;
    double rout = 0.0;
    if (!bench::computed_trajectory_quietly(scratch, e_cm, l_bench, terminal, rout)) return 1;
    auto& r = model::rec;

    // The routines as job type 3 calls them, one grid each.
    jobs::GridArray eloss, ppe, dn, dz, avm, eexc, pexc, eapp, papp;
    int imm = 0, mmmax = 0, mmmin = 0, immx = 0, mmaxx = 0, mminx = 0, st = 0;
    double deviation = 0.0;
    const double p0 = r.ex.p0tr;
    const double eavap = 0.5 * r.eav.eavtr / (1.0 - p0);
    const double wid2ap = r.wid.wid2etr / 3.0 / (1.0 - p0) - p0 * eavap * eavap;
    constexpr jobs::Fragment ejectile = jobs::Fragment::ejectile;
    const auto tdistri = [&] { imm = 0, jobs::tdistri_s(delta, loss_step, accur, imm, mmmax, mmmin, eloss, ppe, st); };
    const auto drift = [&] { jobs::driftnztdis_s(delta, loss_step, accur, imm, mmmax, mmmin, eloss, dn, dz, st); };
    const auto mavt = [&] {
        jobs::GridArray e = eloss;
        jobs::mavtdist_s(delta, loss_step, accur, imm, mmmax, mmmin, e, avm, deviation, st);
    };
    const auto edista = [&] {
        immx = 0, jobs::edista_s(ejectile, delta, excitation_step, accur, immx, mmaxx, mminx, eexc, pexc, st);
    };
    const auto edistapp = [&] {
        int i = 0, hi = 0, lo = 0;
        jobs::edistapp_s(ejectile, delta, eavap, wid2ap, p0, excitation_step, accur, i, hi, lo, eapp, papp, st);
    };

    // The contexts the routines write, for the bare pairs.
    const jobs::SearchPolicy tpol = jobs::search_policy(jobs::SearchMember::tdistri, delta, accur, r.ex.pel);
    const jobs::TdisLoc tloc = jobs::tdisloc(tpol.acc / 10.0, delta);
    const jobs::TdisLoc dloc = jobs::tdisloc(accur / 1000.0, delta);
    const jobs::MavtdisLoc mloc = jobs::mavtdisloc(accur / 100.0, delta);
    const jobs::SearchPolicy epol = jobs::search_policy(jobs::SearchMember::edista, delta, accur, r.ex.pel);
    const jobs::EdisLoc eloc = jobs::edisloc(ejectile, epol.acc / 10.0, delta);
    const jobs::EdisAppLoc aloc = jobs::edisapploc(ejectile, delta, eavap, wid2ap, p0, accur);

    const Recorded t_rec = record(tdistri);
    const Recorded d_rec = record(drift);
    const Recorded m_rec = record(mavt);
    const Recorded e_rec = record(edista);
    const Recorded a_rec = record(edistapp);
    // The drift routine inverts the neutron pair, then the proton pair, at
    // each point; a try at its first accuracy starts the next pair.
    const double drift_first = jobs::fixed_policy(jobs::FixedMember::driftnztdis, accur, r.ex.pel).accc_first;
    const auto drift_bare = [&] {
        bool neutron = false;
        for (const Point& p : d_rec.points) {
            if (p.eps == drift_first) neutron = !neutron;
            if (neutron)
                bare_pair(jobs::fdntre {dloc}, jobs::fdntim {dloc}, p.e, p.eps);
            else
                bare_pair(jobs::fdztre {dloc}, jobs::fdztim {dloc}, p.e, p.eps);
        }
    };

    double worst = 0.0;
    std::printf("distributions of one trajectory of 16O + 208Pb, E_cm = %.0f MeV, l = %.1f (pel = %.6f)\n", e_cm,
                l_bench, r.ex.pel);
    worst = std::max(worst, compare("tdistri_s", tdistri, replay(t_rec, jobs::ftre {tloc}, jobs::ftim {tloc}), t_rec,
                                    jobs::ftre {tloc}));
    worst = std::max(worst, compare("driftnztdis_s", drift, drift_bare, d_rec, jobs::fdntre {dloc}));
    worst = std::max(worst, compare("mavtdist_s", mavt,
                                    replay(m_rec, jobs::favmtre {mloc, {}}, jobs::favmtim {mloc, {}}), m_rec,
                                    jobs::favmtre {mloc, {}}));
    worst = std::max(worst, compare("edista_s", edista, replay(e_rec, jobs::fare {eloc}, jobs::faim {eloc}), e_rec,
                                    jobs::fare {eloc}));
    worst = std::max(worst, compare("edistapp_s", edistapp, replay(a_rec, jobs::fapre {aloc}, jobs::fapim {aloc}),
                                    a_rec, jobs::fapre {aloc}));
    rt::capture_stdout(nullptr);
    const bool met = worst <= goal;
    std::printf("worst median ratio to the samples bare %5.3f (goal <= %.1f): %s\n", worst, goal,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
