// Cost of sub-job 2 of job type 4 per trajectory: its own work (the mass
// correction `enzcor_s`, the evaporation cascade `evap_s`, the weight and
// the sums, through `leg42_s` itself) with the mass tables of the energy
// (`emass_s` for both fragments, once per energy) shared among the
// trajectories of the energy, against the quantities the main program
// computes for the same trajectories before the driver runs
// (`trajectory_s`).  16O + 208Pb at E_cm = 90 MeV with the low-lying modes,
// ejectiles, l = 30 at its turning point; an energy of that job weighs 36
// trajectories.  Goal: at most a half.  Counted by callgrind
// (bench_count.hpp), each piece once after a first run; without valgrind,
// back-to-back pairs by processor time, the median ratio.  The trajectory's
// quantities are a fixed yardstick: trajectory_s as it cost at fbeb5a4,
// 6 482 097 instructions (counted by callgrind 3.19 in fbeb5a4's own
// bench_leg42, the build of `make bench`'s baseline; timed, 80 000 std::exp
// calls of the sweep below): its coupled trajectory has since become
// cheaper, and against it as it is now the ratio would rise without the
// sub-job getting slower; the ratio to it as it is now is printed for
// information.  For information too, the same without the mass tables, and
// the share of the mass correction in it.

#include <cmath>
#include <cstdio>
#include <string>

#include "jobs/job4/fragments.hpp"
#include "jobs/job4/leg4.hpp"
#include "jobs/job4/leg42.hpp"
#include "model/records.hpp"
#include "program/trajectory.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/io.hpp"

#include "bench_job_trajectory.hpp"
#include "bench_count.hpp"

namespace {

constexpr double e_bench = 90.0;
constexpr double l_bench = 30.0;
constexpr double goal = 0.5;                 // sub-job work / trajectory quantities at fbeb5a4
constexpr double trajectory_at_fbeb = 6482097.0; // trajectory_s at fbeb5a4 [instructions]
constexpr double trajectory_exps = 80000.0;      // the same in std::exp calls, timed
constexpr int pairs = 15;
constexpr int trajectories_per_energy = 36; // of the job at E_cm = 90 MeV

// The trajectory's ranges as the driver hands them to the sub-job (the
// sub-job narrows them in place).
struct Ranges {
    int nmin4, nmax4, zmin4, zmax4;
};
Ranges trajectory_ranges {};

void hand_over()
{
    auto& l4 = model::rec.leg4;
    l4.nmin4 = trajectory_ranges.nmin4;
    l4.nmax4 = trajectory_ranges.nmax4;
    l4.zmin4 = trajectory_ranges.zmin4;
    l4.zmax4 = trajectory_ranges.zmax4;
}

// One later trajectory of the energy (its counters and ranges put back, so
// that every call is alike).
int subjob_trajectory()
{
    hand_over();
    auto& leg = model::rec.leg;
    leg.istep = 2;
    leg.irstep = 0;
    int nestep = 2, status = 0;
    jobs::leg42_s(nestep, status);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    const bench::Scratch scratch("leg42");
    std::string terminal;
    double r_turn = 0.0;
    if (!bench::set_up_trajectory_quietly(scratch, e_bench, l_bench, terminal, r_turn)) return 1;
    auto& r = model::rec;
    const auto trajectory = [] { program::trajectory_s(program::TrajectoryScope::everything); };
    trajectory();
    // The energy's origins and ranges, as the preparation step fixes them,
    // and the driver's work of the trajectory.
    auto& l4 = r.leg4;
    r.tot.irangen = 0;
    r.tot.irangep = 0;
    int status = 0;
    l4.set_ranges(reaction::nzdistri_s(r.tot.irangen, r.tot.irangep, status));
    r.tot.inmin = l4.nmin4;
    r.tot.inmax = l4.nmax4;
    r.tot.izmin = l4.zmin4;
    r.tot.izmax = l4.zmax4;
    trajectory_ranges = {l4.nmin4, l4.nmax4, l4.zmin4, l4.zmax4};
    jobs::leg4_partitions();
    jobs::leg4_moments00();
    // The first trajectory of the energy: mass tables, cleared sums, the
    // bin width.
    jobs::Leg42State& s = jobs::leg42_state();
    s.ievap = jobs::Fragment::ejectile;
    r.leg.istep = 1;
    int nestep = 2;
    status = 0;
    jobs::leg42_s(nestep, status);
    if (status != jobs::leg_next || subjob_trajectory() != jobs::leg_next) {
        rt::capture_stdout(nullptr);
        std::printf("sub-job 2 did not run: status %d\n", status);
        return 1;
    }

    const auto mass_tables = [&s] {
        hand_over();
        jobs::energy_mass_tables(s.masses);
    };
    const auto energy_share = [&] {
        mass_tables();
        for (int k = 0; k < trajectories_per_energy; ++k) subjob_trajectory();
    };
    const bench::Compared t =
        bench::compare(pairs, energy_share, bench::repeated(trajectories_per_energy, trajectory));
    double exp_sink = 0.0;
    const double yardstick =
        bench::counting() ? trajectory_at_fbeb
                          : trajectory_exps * bench::cost_per_call([](double x) { return std::exp(-x); }, exp_sink,
                                                                   {1000, 4000, 5, 2.0, 22.0});
    const double against_yardstick = t.f / trajectories_per_energy / yardstick;
    const bench::Compared own = bench::compare(pairs, bench::repeated(trajectories_per_energy, subjob_trajectory),
                                               bench::repeated(trajectories_per_energy, trajectory));
    const double emass = bench::cost(mass_tables);
    const double correction = bench::cost([&s] {
        for (int k = 0; k < trajectories_per_energy; ++k) {
            hand_over();
            jobs::corrected_trajectory(s.masses, s.corrected, s.ievap);
        }
    });
    rt::capture_stdout(nullptr);

    const bool ok = against_yardstick <= goal;
    std::printf("16O + 208Pb, E_cm = %.0f MeV, l = %.1f: dN %d..%d, dZ %d..%d, bins of %.3f MeV\n", e_bench, l_bench,
                l4.nmin4, l4.nmax4, l4.zmin4, l4.zmax4, s.corrected.delex);
    std::printf("%s\n", bench::measure_name());
    std::printf("sub-job 2 per trajectory %s (emass_s %s per energy)   over trajectory_s at fbeb5a4 %6.4f (goal <= "
                "%.1f: %s)\n",
                bench::shown(t.f / trajectories_per_energy).c_str(), bench::shown(emass).c_str(), against_yardstick,
                goal, ok ? "met" : "NOT met");
    std::printf("  (information: trajectory_s now %s, ratio %6.4f)\n",
                bench::shown(t.g / trajectories_per_energy).c_str(), t.ratio);
    if (exp_sink == 0.5) std::printf(" ");
    std::printf("  without the mass tables %s   trajectory_s %s   ratio %6.4f (information)\n",
                bench::shown(own.f / trajectories_per_energy).c_str(),
                bench::shown(own.g / trajectories_per_energy).c_str(), own.ratio);
    std::printf("    of which the mass correction %s (enzcor_s, shared with sub-job 1)\n",
                bench::shown(correction / trajectories_per_energy).c_str());
    return ok ? 0 : 1;
}
