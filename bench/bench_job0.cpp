// Cost of one energy of job type 0, the whole program run in-process from a
// replayed dialogue, counted by callgrind (bench_count.hpp):
//   - 16O + 208Pb with the low-lying modes of both nuclei, standard
//     parameters, E_cm from 70 to 100 MeV in steps of 1 MeV (31 energies):
//     the cost per energy, the shares of the capture search and of the
//     barrier distribution, and the cost per energy as a multiple of one
//     std::exp call counted in the same run.  Goal: at most 5e5 exp calls
//     per energy, the order of what a quantal coupled-channels calculation
//     with the same low-lying couplings needs per energy.
//   - 208Pb + 208Pb at E_cm = 700 MeV, the same options (a barrier
//     distribution of about 10^5 Poisson terms), per energy (the energy
//     computed three times in one job) against one energy of 16O + 208Pb as
//     the baseline program computes it (bench_baseline.hpp, counted alike:
//     the energy of 16O + 208Pb has since become cheaper, its capture search
//     most, and against it as it is now the ratio would rise without the
//     heavy system getting slower).  Goal: at most 4.  The ratio to the
//     energy of 16O + 208Pb as it is now is printed for information.
// An energy's cost is that of the job less that of the same job ended at
// the energy question (its start: the data files read, the reaction set
// up); each of the jobs writes its files in a directory of its own.  The
// four jobs run once to warm up, then once counted; without valgrind they
// run back to back nine times, in alternating order, by processor time,
// with the medians reported, and the yardstick of 16O + 208Pb is 3.0e5
// std::exp calls (its time at fbeb5a4).  Goals count as met with a margin
// of 10 %.
//
// The program works in a scratch directory on a copy of the data files (the
// collective-state table may grow); VELMORA_DIR is set here.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_baseline.hpp"
#include "bench_count.hpp"
#include "bench_job.hpp"

namespace {

constexpr int n_warm_up = 1;
constexpr int n_repeats = 9;
constexpr int n_energies = 31;          // 70 to 100 MeV in steps of 1 MeV
constexpr double goal_exp_calls = 5e5;  // most exp calls an energy of 16O + 208Pb may cost
constexpr double goal_heavy = 4.0;      // most energies of 16O + 208Pb at fbeb5a4 one of 208Pb + 208Pb may cost
constexpr double oxygen_exps = 3.0e5;   // one energy of 16O + 208Pb at fbeb5a4 in std::exp calls, timed
constexpr double margin = 0.9;          // a goal met by less than 10 % is not met

// The dialogues, as a rerun file holds them, and the same ended at the
// energy question.
const std::string oxygen_start = "auto\n8 16 82 208\ns\nno\n1\n";
const std::string oxygen_job = oxygen_start + "70\n0\n1 100\nno\n";
// 208Pb + 208Pb: the energy of 700 MeV computed three times in one job (the
// energy changed to itself), so that the end of the job is shared as for
// the excitation function of 16O + 208Pb.
constexpr int n_lead_energies = 3;
const std::string lead_start = "auto\n82 208 82 208\ns\nno\n1\n";
const std::string lead_job = lead_start + "700\n0\n0 0\nyes\n700\nyes\n700\nno\nno\n";

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = bench::rerun_counted(argc, argv); status >= 0) return status;
    // The program reads its data files from the scratch directory.
    const bench::Scratch scratch("job0");
    bench::data_directory(scratch);
    const bool counted = bench::counting();
    // The per-energy capture search (its call from the energy's sequence,
    // not the single captures of trajectories) and the barrier distribution.
    const int capture_watch = bench::watch("reaction::capture_s(", "program::energy_sequence");
    const int probbar_watch = bench::watch("reaction::probbar_s(");

    struct Job {
        const std::string* dialogue;
        int energies; // 0: ends at the energy question (status 2)
    };
    struct Run {
        double cost {0.0};
        double capture {0.0}; // of it in the capture searches
        double probbar {0.0}; // and in the barrier distributions
    };
    const Job jobs[4] = {{&oxygen_start, 0}, {&oxygen_job, n_energies}, {&lead_start, 0}, {&lead_job, n_lead_energies}};
    std::vector<double> oxygen, lead, ratios, capture_share, probbar_share, lead_probbar;
    const int warm_up = counted ? 1 : n_warm_up, repeats = counted ? 1 : n_repeats;
    for (int rep = 0; rep < warm_up + repeats; ++rep) {
        Run t[4];
        for (int q = 0; q < 4; ++q) {
            const int k = rep % 2 == 0 ? q : 3 - q;
            bench::JobRun run;
            const double c0 = bench::inside(capture_watch), p0 = bench::inside(probbar_watch);
            t[k].cost = bench::cost([&] { run = bench::replay_job(scratch, *jobs[k].dialogue, "job" + std::to_string(k)); });
            // Counted: the instructions in the two steps; timed: the
            // program's own profile (wall time).
            t[k].capture = counted ? bench::inside(capture_watch) - c0 : run.profile.capture / run.total * run.cpu;
            t[k].probbar = counted ? bench::inside(probbar_watch) - p0 : run.profile.probbar / run.total * run.cpu;
            const int want_status = jobs[k].energies == 0 ? 2 : 0;
            if (run.status != want_status || run.profile.energies != jobs[k].energies) {
                std::printf("job %d failed: status %d after %d energies\n", k, run.status, run.profile.energies);
                return 1;
            }
        }
        if (rep < warm_up) continue;
        const double o = (t[1].cost - t[0].cost) / n_energies;
        const double l = (t[3].cost - t[2].cost) / n_lead_energies;
        oxygen.push_back(o);
        lead.push_back(l);
        ratios.push_back(l / o);
        capture_share.push_back(t[1].capture / (t[1].cost - t[0].cost));
        probbar_share.push_back(t[1].probbar / (t[1].cost - t[0].cost));
        lead_probbar.push_back(t[3].probbar / (t[3].cost - t[2].cost));
    }

    double sink = 0.0;
    // One std::exp over the arguments the sweep below gives.
    const double one_exp = bench::cost_per_call([](double x) { return std::exp(-x); }, sink, {1000, 4000, 5, 2.0, 22.0});
    // The yardstick: one energy of 16O + 208Pb as the baseline program
    // computes it, counted alike; timed, its time at fbeb5a4.
    const double yardstick = counted ? bench::baseline_energy(scratch, "baseline", oxygen_start, oxygen_job, n_energies)
                                     : oxygen_exps * one_exp;
    if (yardstick < 0.0) return 1;
    const double per_energy = median(oxygen);
    const double exp_calls = per_energy / one_exp;
    const double heavy_now = median(ratios);
    const double heavy = yardstick > 0.0 ? median(lead) / yardstick : -1.0;
    const bool met_exp = exp_calls <= goal_exp_calls * margin;
    const bool met_heavy = heavy >= 0.0 && heavy <= goal_heavy * margin;
    std::printf("16O + 208Pb, job type 0, E_cm 70 to 100 MeV in steps of 1 MeV (%d energies); %s\n", n_energies,
                counted ? bench::measure_name() : "processor time, medians of 9");
    std::printf("one energy           %s\n", bench::shown(per_energy).c_str());
    std::printf("  capture search     %8.1f %%\n", 100.0 * median(capture_share));
    std::printf("  barrier distrib.   %8.1f %%\n", 100.0 * median(probbar_share));
    std::printf("std::exp             %s\n", bench::shown(one_exp).c_str());
    std::printf("energy / exp         %8.3g   goal <= %.0e: %s\n", exp_calls, goal_exp_calls,
                met_exp ? "met" : "MISSED");
    std::printf("208Pb + 208Pb at E_cm = 700 MeV: one energy %s\n", bench::shown(median(lead)).c_str());
    std::printf("  barrier distrib.   %8.1f %%\n", 100.0 * median(lead_probbar));
    if (heavy >= 0.0)
        std::printf("  / one energy of 16O + 208Pb at fbeb5a4 (%s) %6.2f   goal <= %.0f: %s\n",
                    bench::shown(yardstick).c_str(), heavy, goal_heavy, met_heavy ? "met" : "MISSED");
    else
        std::printf("  / one energy of 16O + 208Pb at fbeb5a4: MISSED (not measured: no baseline program)\n");
    std::printf("  (information: / one energy of 16O + 208Pb now %6.2f)\n", heavy_now);
    std::printf("(goals count as met with a margin of %.0f %%; checksum %g)\n", 100.0 * (1.0 - margin), sink);
    return met_exp && met_heavy ? 0 : 1;
}
