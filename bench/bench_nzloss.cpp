// Cost of the distributions of one neutron-proton partition of job type 4
// (sub-job 4) against the kinetic-energy-loss distributions of the whole
// trajectory of job type 3: 16O + 208Pb at E_cm = 90 MeV with the low-lying
// modes, the trajectory l = 30.4, 5 units of l inside the grazing l (the
// deeper one of the tests), its transfer distributions from nzdistri_s, the partition
// (1, 0) (one neutron picked up, the strongest transfer partition).  Both
// pairs are set up alike: resolution 2 MeV FWHM, grid step 0.5 MeV,
// accuracy 1e-4, the centre chosen by each searching routine.
//
// nztdis_s is set against tdistri_s, mavnzdis_s (on the grid of nztdis_s)
// against mavtdist_s (on the grid of tdistri_s), each counted once by
// callgrind after a first run (bench_count.hpp; without valgrind, back to
// back by processor time, alternating which goes first, the median ratio of
// the pairs); reported with the inversions and integrand calls of each
// routine (goal <= 1.5).
#include <cmath>
#include <cstdio>
#include <string>

#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edistloss.hpp"
#include "jobs/job4/nzloss.hpp"
#include "model/records.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/io.hpp"

#include "bench_count.hpp"
#include "bench_job_trajectory.hpp"

namespace {

constexpr double e_cm = 90.0;
constexpr double l_bench = 30.4; // 5 units of l inside the grazing l of the energy [hbar]
constexpr double accur = 1e-4;
constexpr double delta = 2.0 / 2.35482; // Gaussian sigma of 2 MeV FWHM [MeV]
constexpr double deleloss = 0.5;        // grid step [MeV]
constexpr int in = 1, ip = 0;           // the partition
constexpr int n_pairs = 9;              // back-to-back pairs per comparison
constexpr double goal = 1.5;

// The counts of one call of `routine`.
template <class F>
jobs::DistInversion::Counts counts_of(F&& routine)
{
    jobs::DistInversion& inv = jobs::dist_inversion();
    inv.reset_counts();
    routine();
    return inv.counts();
}

double compare(const char* name, const char* reference, const jobs::DistInversion::Counts& cf,
               const jobs::DistInversion::Counts& cg, const bench::Compared& t)
{
    std::printf("%-11s inversions %3ld  integrand calls %6ld  %s\n", name, cf.inversions, cf.integrand_calls,
                bench::shown(t.f).c_str());
    std::printf("%-11s inversions %3ld  integrand calls %6ld  %s   ratio %5.3f\n", reference, cg.inversions,
                cg.integrand_calls, bench::shown(t.g).c_str(), t.ratio);
    return t.ratio;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("nzloss");
    std::string terminal;
    double rout = 0.0;
    if (!bench::computed_trajectory_quietly(scratch, e_cm, l_bench, terminal, rout)) return 1;
    auto& r = model::rec;
    auto& t = r.tot;
    int status = 0;
    t.set_ranges(reaction::nzdistri_s(t.irangen, t.irangep, status));
    if (status == reaction::nzdistri_fatal) {
        rt::capture_stdout(nullptr);
        std::printf("nzdistri_s failed\n");
        return 1;
    }

    jobs::GridArray el_nz, ppe_nz, el_t, ppe_t, avm_nz, avm_t, el_avm_nz, el_avm_t;
    int imm_nz = 0, max_nz = 0, min_nz = 0, imm_t = 0, max_t = 0, min_t = 0, st = 0;
    double deviation = 0.0;
    const auto nztdis = [&] {
        imm_nz = 0;
        jobs::nztdis_s(delta, deleloss, accur, imm_nz, max_nz, min_nz, in, ip, el_nz, ppe_nz, st);
    };
    const auto tdistri = [&] {
        imm_t = 0;
        jobs::tdistri_s(delta, deleloss, accur, imm_t, max_t, min_t, el_t, ppe_t, st);
    };
    const auto mavnzdis = [&] {
        el_avm_nz = el_nz;
        jobs::mavnzdis_s(delta, deleloss, accur, imm_nz, max_nz, min_nz, in, ip, el_avm_nz, avm_nz, deviation, st);
    };
    const auto mavtdist = [&] {
        el_avm_t = el_t;
        jobs::mavtdist_s(delta, deleloss, accur, imm_t, max_t, min_t, el_avm_t, avm_t, deviation, st);
    };

    const jobs::DistInversion::Counts c_nz = counts_of(nztdis);
    const jobs::DistInversion::Counts c_t = counts_of(tdistri);
    const jobs::DistInversion::Counts c_mnz = counts_of(mavnzdis);
    const jobs::DistInversion::Counts c_mt = counts_of(mavtdist);
    const bench::Compared loss = bench::compare(n_pairs, nztdis, tdistri);
    const bench::Compared avm = bench::compare(n_pairs, mavnzdis, mavtdist);
    rt::capture_stdout(nullptr);

    std::printf("16O + 208Pb, E_cm = %.0f MeV, l = %.2f (pel = %.6f), partition (%d, %d) of probability %.5f; %s\n",
                e_cm, l_bench, r.ex.pel, in, ip, r.nzdis.P0n(in + t.irangen) * r.nzdis.P0z(ip + t.irangep),
                bench::measure_name());
    double worst = compare("nztdis_s", "tdistri_s", c_nz, c_t, loss);
    worst = std::max(worst, compare("mavnzdis_s", "mavtdist_s", c_mnz, c_mt, avm));
    std::printf("worst ratio %5.3f (goal <= %.1f): %s\n", worst, goal, worst <= goal ? "met" : "MISSED");
    return worst <= goal ? 0 : 1;
}
