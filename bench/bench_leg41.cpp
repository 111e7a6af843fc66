// Cost of sub-job 1's own work per trajectory of job type 4: the mass
// correction with its excitation-energy bins (`enzcor_s`), the sums of the
// uncorrected and corrected cross sections over the 50 by 50 slots, and the
// mass tables of both fragments (`emass_s`, read from the calculated table
// once per energy, here shared among the 36 trajectories of the energy),
// against the quantities of the same trajectory that the main program
// computes before it calls job type 4 (`trajectory_s`: 16O + 208Pb at
// E_cm = 90 MeV with the low-lying modes, l = 30 at its turning point).
// Goal: at most a half.  Back-to-back pairs, median ratio.

#include <cstdio>
#include <string>

#include "jobs/job4/fragments.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/selectnz.hpp"
#include "model/records.hpp"
#include "program/trajectory.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/io.hpp"

#include "bench_job_trajectory.hpp"
#include "bench_timing.hpp"

namespace {

constexpr double l_bench = 30.0;
constexpr double goal = 0.5;          // sub-job 1's work / trajectory quantities
constexpr int pairs = 21;
constexpr int trajectories = 36;      // of 16O + 208Pb at E_cm = 90 MeV: one mass-table build among them

jobs::FragmentMasses masses;
jobs::CorrectedPartitions corrected;
jobs::PartitionArray sig, sigcor;

// One trajectory's correction and sums, as sub-job 1 does them.
void per_trajectory()
{
    auto& r = model::rec;
    const int ievap = static_cast<int>(jobs::FragmentMode::ejectile);
    jobs::corrected_trajectory(masses, corrected, ievap);
    const auto& l4 = r.leg4;
    const double ws = 1.0 * r.leg.ppscat;
    for (int m = l4.zmin4 + r.tot.irangep; m <= l4.zmax4 + r.tot.irangep; ++m)
        for (int n = l4.nmin4 + r.tot.irangen; n <= l4.nmax4 + r.tot.irangen; ++n) {
            sigcor(n, m) += ws * corrected.pnzcor(n, m);
            sig(n, m) += ws * l4.pnz(n, m);
        }
}

void one_energy()
{
    jobs::energy_mass_tables(masses);
    for (int k = 0; k < trajectories; ++k) per_trajectory();
}

} // namespace

int main()
{
    const bench::Scratch scratch("leg41");
    std::string terminal;
    double r_turn = 0.0;
    if (!bench::set_up_trajectory_quietly(scratch, 90.0, l_bench, terminal, r_turn)) return 1;
    auto& r = model::rec;
    const auto trajectory = [] { program::trajectory_s(program::TrajectoryScope::everything); };
    trajectory();
    // The origins of the energy, as the preparation step fixes them, and the
    // energy's ranges those of this trajectory.
    r.tot.irangen = 10;
    r.tot.irangep = 10;
    auto& l4 = r.leg4;
    int status = 0;
    l4.set_ranges(reaction::nzdistri_s(r.tot.irangen, r.tot.irangep, status));
    r.tot.inmin = l4.nmin4, r.tot.inmax = l4.nmax4, r.tot.izmin = l4.zmin4, r.tot.izmax = l4.zmax4;
    jobs::leg4_partitions();
    jobs::leg4_moments00();
    r.leg.istep = 2; // the bin width, once fixed, is kept
    jobs::energy_mass_tables(masses);
    per_trajectory();
    const int nmin = l4.nmin4, nmax = l4.nmax4, zmin = l4.zmin4, zmax = l4.zmax4;

    const bench::PairTiming own = bench::median_ratio(pairs, one_energy, bench::repeated(trajectories, trajectory));
    // For information: the two parts alone.
    const auto trajectories_of_energy = bench::repeated(trajectories, trajectory);
    const bench::PairTiming corr = bench::median_ratio(pairs, bench::repeated(trajectories, per_trajectory), trajectories_of_energy);
    const bench::PairTiming tab = bench::median_ratio(pairs, [] { jobs::energy_mass_tables(masses); }, trajectories_of_energy);
    rt::capture_stdout(nullptr);

    const bool ok = own.ratio <= goal;
    std::printf("16O + 208Pb, E_cm = 90 MeV, l = %.1f: dN %d..%d, dZ %d..%d, bin width %.3f MeV\n", l_bench, nmin, nmax,
                zmin, zmax, corrected.delex);
    std::printf("sub-job 1 per trajectory %8.2f us   trajectory_s %8.3f ms   median ratio %6.4f (goal <= %.1f: %s)\n",
                own.best_f / trajectories * 1e6, own.best_g / trajectories * 1e3, own.ratio, goal,
                ok ? "met" : "NOT met");
    std::printf("  correction and sums    %8.2f us   median ratio %6.4f (information)\n",
                corr.best_f / trajectories * 1e6, corr.ratio);
    std::printf("  mass tables per energy %8.2f ms   median ratio %6.4f of the energy's trajectories (information)\n",
                tab.best_f * 1e3, tab.ratio);
    return ok ? 0 : 1;
}
