// Cost of the job-type-4 driver's own work per trajectory: the partition
// probabilities, the two trace records (FOR065.DAT, FOR066.DAT), the
// moments of the no-transfer partition and the cross sections per
// partition, over the 50 by 50 slots, against the quantities of the same
// trajectory that the main program computes before it calls the driver
// (`trajectory_s`: 16O + 208Pb at E_cm = 80 MeV with the low-lying modes,
// l = 30 at its turning point, as bench_trajectory.cpp).  Goal: at most a
// tenth.  For information, the same with the trajectory's distributions
// (`nzdistri_s`, which the driver calls first).  Counted by callgrind
// (bench_count.hpp), each piece once after a first run; without valgrind,
// back-to-back pairs by processor time, the median ratio.

#include <cstdio>
#include <string>

#include "jobs/job4/leg4.hpp"
#include "model/records.hpp"
#include "program/trajectory.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/io.hpp"

#include "bench_job_trajectory.hpp"
#include "bench_count.hpp"

namespace {

constexpr double l_bench = 30.0;
constexpr double goal = 0.1;          // driver work / trajectory quantities
constexpr int pairs = 21;
constexpr int drivers_per_timing = 20; // driver calls timed against one trajectory

void distributions()
{
    auto& r = model::rec;
    auto& l4 = r.leg4;
    int status = 0; // print switch off
    l4.set_ranges(reaction::nzdistri_s(r.tot.irangen, r.tot.irangep, status));
}

void driver_work()
{
    jobs::leg4_partitions();
    jobs::leg4_traces();
    jobs::leg4_moments00();
    jobs::leg4_cross_sections();
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("leg4");
    std::string terminal;
    double r_turn = 0.0;
    if (!bench::set_up_trajectory_quietly(scratch, 80.0, l_bench, terminal, r_turn)) return 1;
    auto& r = model::rec;
    const auto trajectory = [] { program::trajectory_s(program::TrajectoryScope::everything); };
    trajectory();
    // The origins of the energy, as the preparation step fixes them.
    r.tot.irangen = 0;
    r.tot.irangep = 0;
    distributions();

    const bench::Compared own = bench::compare(pairs, bench::repeated(drivers_per_timing, driver_work), trajectory);
    const bench::Compared with_dist = bench::compare(
        pairs, bench::repeated(drivers_per_timing, [] { distributions(); driver_work(); }), trajectory);
    rt::capture_stdout(nullptr);

    const double ratio = own.ratio / drivers_per_timing;
    const bool ok = ratio <= goal;
    const auto& l4 = r.leg4;
    std::printf("16O + 208Pb, E_cm = 80 MeV, l = %.1f: dN %d..%d, dZ %d..%d\n", l_bench, l4.nmin4, l4.nmax4, l4.zmin4,
                l4.zmax4);
    std::printf("%s\n", bench::measure_name());
    std::printf("driver's own work        %s   trajectory_s %s   ratio %6.4f (goal <= %.1f: %s)\n",
                bench::shown(own.f / drivers_per_timing).c_str(), bench::shown(own.g).c_str(), ratio, goal,
                ok ? "met" : "NOT met");
    std::printf("  with nzdistri_s        %s   trajectory_s %s   ratio %6.4f (information)\n",
                bench::shown(with_dist.f / drivers_per_timing).c_str(), bench::shown(with_dist.g).c_str(),
                with_dist.ratio / drivers_per_timing);
    return ok ? 0 : 1;
}
