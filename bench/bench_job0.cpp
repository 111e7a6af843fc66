// Cost of one energy of job type 0, the whole program run in-process from a
// replayed dialogue:
//   - 16O + 208Pb with the low-lying modes of both nuclei, standard
//     parameters, E_cm from 70 to 100 MeV in steps of 1 MeV (31 energies):
//     the time per energy, the shares of the capture search and of the
//     barrier distribution, and the time per energy as a multiple of one
//     std::exp call timed in the same run.  Goal: at most 5e5 exp calls per
//     energy, the order of what a quantal coupled-channels calculation with
//     the same low-lying couplings needs per energy.
//   - 208Pb + 208Pb at E_cm = 700 MeV, the same options (a barrier
//     distribution of about 10^5 Poisson terms), per energy (the energy
//     computed three times in one job) against one energy of 16O + 208Pb as
//     it cost at fbeb5a4, a fixed yardstick of 3.0e5 std::exp calls (the
//     energy of 16O + 208Pb has since become cheaper, its capture search
//     most, and against it as it is now the ratio would rise without the
//     heavy system getting slower).  Goal: at most 4.  The ratio to the
//     energy of 16O + 208Pb as it is now is printed for information.
// An energy's time is that of the job less that of the same job ended at
// the energy question (its start: the data files read, the reaction set up);
// each of the jobs writes its files in a directory of its own.
// The four jobs of a repetition run back to back, in alternating order, and
// the medians over the repetitions are reported.  Job times are processor
// times (user and system): on a machine with more work than processors the
// wall clock also counts the waits for a processor.  (The shares of the
// capture search and the barrier distribution are wall-clock times of the
// program's own profile.)  Goals count as met with a margin of 10 %.
//
// The program works in a scratch directory on a copy of the data files (the
// collective-state table may grow); VELMORA_DIR is set here.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_job.hpp"

namespace {

constexpr int n_warm_up = 1;
constexpr int n_repeats = 9;
constexpr int n_energies = 31;          // 70 to 100 MeV in steps of 1 MeV
constexpr double goal_exp_calls = 5e5;  // most exp calls an energy of 16O + 208Pb may cost
constexpr double goal_heavy = 4.0;      // most energies of 16O + 208Pb at fbeb5a4 one of 208Pb + 208Pb may cost
constexpr double oxygen_exps = 3.0e5;   // one energy of 16O + 208Pb at fbeb5a4 in std::exp calls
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

int main()
{
    // The program reads its data files from the scratch directory.
    const bench::Scratch scratch("job0");
    bench::data_directory(scratch);

    struct Job {
        const std::string* dialogue;
        int energies; // 0: ends at the energy question (status 2)
    };
    const Job jobs[4] = {{&oxygen_start, 0}, {&oxygen_job, n_energies}, {&lead_start, 0}, {&lead_job, n_lead_energies}};
    std::vector<double> oxygen, lead, ratios, capture_share, probbar_share, lead_probbar;
    for (int rep = 0; rep < n_warm_up + n_repeats; ++rep) {
        bench::JobRun t[4];
        for (int q = 0; q < 4; ++q) {
            const int k = rep % 2 == 0 ? q : 3 - q;
            t[k] = bench::replay_job(scratch, *jobs[k].dialogue, "job" + std::to_string(k));
            const int want_status = jobs[k].energies == 0 ? 2 : 0;
            if (t[k].status != want_status || t[k].profile.energies != jobs[k].energies) {
                std::printf("job %d failed: status %d after %d energies\n", k, t[k].status, t[k].profile.energies);
                return 1;
            }
        }
        if (rep < n_warm_up) continue;
        const double o = (t[1].cpu - t[0].cpu) / n_energies;
        const double l = (t[3].cpu - t[2].cpu) / n_lead_energies;
        oxygen.push_back(o);
        lead.push_back(l);
        ratios.push_back(l / o);
        // The program's own profile is in wall time: shares of the wall time.
        capture_share.push_back(t[1].profile.capture / (t[1].total - t[0].total));
        probbar_share.push_back(t[1].profile.probbar / (t[1].total - t[0].total));
        lead_probbar.push_back(t[3].profile.probbar / (t[3].total - t[2].total));
    }

    double sink = 0.0;
    // One std::exp in processor time too, best of five runs of 4e6 calls.
    double t_exp = 1e300;
    for (int rep = 0; rep < 5; ++rep) {
        const double c0 = bench::cpu_seconds();
        double acc = 0.0;
        for (int i = 0; i < 4000000; ++i) acc += std::exp(-(2.0 + 20.0 * (i % 1000) / 1000.0));
        t_exp = std::min(t_exp, (bench::cpu_seconds() - c0) * 1e9 / 4e6);
        sink += acc;
    }
    const double per_energy = median(oxygen);
    const double exp_calls = per_energy * 1e9 / t_exp;
    const double heavy_now = median(ratios);
    const double heavy = median(lead) * 1e9 / t_exp / oxygen_exps;
    const bool met_exp = exp_calls <= goal_exp_calls * margin;
    const bool met_heavy = heavy <= goal_heavy * margin;
    std::printf("16O + 208Pb, job type 0, E_cm 70 to 100 MeV in steps of 1 MeV (%d energies); medians of %d\n",
                n_energies, n_repeats);
    std::printf("time per energy      %8.3f ms\n", per_energy * 1e3);
    std::printf("  capture search     %8.1f %%\n", 100.0 * median(capture_share));
    std::printf("  barrier distrib.   %8.1f %%\n", 100.0 * median(probbar_share));
    std::printf("std::exp             %8.2f ns\n", t_exp);
    std::printf("energy / exp         %8.3g   goal <= %.0e: %s\n", exp_calls, goal_exp_calls,
                met_exp ? "met" : "MISSED");
    std::printf("208Pb + 208Pb at E_cm = 700 MeV: time per energy %8.3f ms\n", median(lead) * 1e3);
    std::printf("  barrier distrib.   %8.1f %%\n", 100.0 * median(lead_probbar));
    std::printf("  / one energy of 16O + 208Pb at fbeb5a4 (%.1e std::exp) %6.2f   goal <= %.0f: %s\n", oxygen_exps,
                heavy, goal_heavy, met_heavy ? "met" : "MISSED");
    std::printf("  (information: / one energy of 16O + 208Pb now %6.2f)\n", heavy_now);
    std::printf("(goals count as met with a margin of %.0f %%; checksum %g)\n", 100.0 * (1.0 - margin), sink);
    return met_exp && met_heavy ? 0 : 1;
}
