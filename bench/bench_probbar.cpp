// Speed of the barrier distribution probbar_s for 16O+208Pb at 80 MeV,
// accuracy 1e-4 (the reaction set up by qvaletc_s from a copy of data/):
//   - the typical call: the outputs of the capture search of that energy,
//     with the capture barrier placed by barrierpos_s, as every energy of a
//     run computes them;
//   - the heavy call: 10 selected components of mean phonon number 2.49
//     (an eleventh at 2.5 is not selected), goal below 10 s.
// Prints the number of level-10 Poisson terms, the time per term as a ratio
// to one std::exp call, and the ratio of the heavy to the typical call.
// Timed, not counted: the goal is the seconds a user waits for the heavy
// call (wall time), which no instruction count gives; it lies some ten
// times above the call's time, beyond what the load of a machine moves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/records.hpp"
#include "reaction/barrierpos.hpp"
#include "reaction/capture.hpp"
#include "reaction/probbar.hpp"
#include "runtime/io.hpp"

#include "bench_reaction.hpp"

namespace {

constexpr double goal_seconds = 10.0;
constexpr double e_cm = 80.0;
constexpr double accuracy = 1e-4;

// What the capture search and the barrier position give the barrier
// distribution at one energy.
struct CapturePoint {
    reaction::ComponentArray et2 {};
    reaction::CouplingArray rdur {};
    double phid {0.0};  // angular velocity at capture [MeV]
    double l_capt {0.0};
    double r_capt {0.0}; // [fm]
    double smin {0.0};   // smallest surface distance [fm]
    double vdrcap {0.0}; // radius shift of the capture barrier [fm]
};

// The capture search at e_cm with the low-lying modes of both nuclei, then
// the radius shift that places the barrier of the capture l at e_cm.
bool capture_point(CapturePoint& c)
{
    auto& r = model::rec;
    double rmin = 0, ala = 0, ecapt = 0, theta = 0;
    model::ModeArray almode {}, emode {};
    int status = 0;
    reaction::capture_s(reaction::capture_both_nuclei, reaction::capture_search, 0.0, 12.5, 0.0, rmin, ala, c.smin,
                        c.l_capt, ecapt, c.et2, c.phid, c.rdur, theta, almode, emode, reaction::capture_call_energy, 1,
                        0, reaction::inel_low, status);
    if (status != reaction::capture_ok) return false;
    if (c.smin < 0.0) c.smin = 0.0;
    double homega = 0.0;
    status = 0;
    reaction::barrierpos_s(c.l_capt, e_cm, 1.0, c.vdrcap, c.r_capt, homega, status);
    r.probc.ecapt = e_cm;
    r.probc.icapm = 1;
    return status == reaction::barrierpos_ok;
}

struct Timing {
    double seconds {0.0};
    long terms {0};
    int status {-1};
};

// One probbar_s call with the radius shift and accuracy the per-energy
// sequence gives it.
Timing run(const CapturePoint& c)
{
    auto& r = model::rec;
    r.vdr.vdr = c.vdrcap - accuracy;
    r.vdr.accur = accuracy;
    std::string out;
    rt::capture_stdout(&out);
    Timing t;
    const auto t0 = std::chrono::steady_clock::now();
    reaction::probbar_s(reaction::inel_low, 0, c.r_capt, c.l_capt, c.smin, c.rdur, c.phid, c.et2, t.status);
    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    rt::capture_stdout(nullptr);
    r.vdr.vdr = 0.0;
    t.seconds = dt.count();
    if (std::getenv("BENCH_SHOW")) std::printf("%s", out.c_str()); // the routine's own lines
    const std::string key = "Total number of steps in probbar_s =";
    const auto at = out.find(key);
    if (at != std::string::npos) t.terms = std::stol(out.substr(at + key.size()));
    return t;
}

} // namespace

int main()
{
    const bench::Scratch scratch("probbar");
    std::string set_up_lines;
    rt::capture_stdout(&set_up_lines);
    CapturePoint typical;
    const bool ready = bench::set_up_16o_208pb(scratch, e_cm) && capture_point(typical);
    rt::capture_stdout(nullptr);
    if (!ready) {
        std::printf(" set-up of 16O+208Pb failed:\n%s", set_up_lines.c_str());
        return 1;
    }
    const Timing t_typ = run(typical);

    // Heavy: the same capture point with ten components at 2.49 and one at
    // 2.5 (not selected).
    CapturePoint heavy = typical;
    heavy.et2 = {};
    int filled = 0;
    for (int i = 1; i <= 2; ++i)
        for (int lam = 2; lam <= 3; ++lam)
            for (int c = 1; c <= lam + 1 && filled < 11; ++c, ++filled)
                heavy.et2(i, lam, 1, c) = filled < 10 ? 2.49 : 2.5;
    const Timing t_heavy = run(heavy);

    double sink = 0.0;
    const double t_exp = bench::exp_ns(sink) * 1e-9;
    std::printf(" probbar_s typical 16O+208Pb at 80 MeV (l_capt %.2f): %10.4f s, %9ld level-10 terms, status %d\n",
                typical.l_capt, t_typ.seconds, t_typ.terms, t_typ.status);
    std::printf(" probbar_s 10 slots of mean 2.49:      %10.4f s, %9ld level-10 terms, status %d (goal < %.0f s: %s)\n",
                t_heavy.seconds, t_heavy.terms, t_heavy.status, goal_seconds,
                t_heavy.seconds < goal_seconds ? "met" : "MISSED");
    if (t_heavy.terms > 0)
        std::printf(" time per level-10 term / one std::exp (%.2f ns): %8.2f\n", 1e9 * t_exp,
                    t_heavy.seconds / t_heavy.terms / t_exp);
    std::printf(" heavy / typical call: %10.1f   (checksum %g)\n", t_heavy.seconds / t_typ.seconds, sink);
    return t_heavy.seconds < goal_seconds ? 0 : 1;
}
