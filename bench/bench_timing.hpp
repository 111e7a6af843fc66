// Timing loops shared by the benchmarks, where they time (bench_count.hpp
// counts instructions where valgrind is at hand): the best time per call of
// a function of one real argument over repeated sweeps of that argument,
// the best wall time of a whole piece of work over repeated runs, the
// median ratio of two pieces of work timed back to back, and the process's
// processor time.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

namespace bench {

// Arguments and repetitions of one measurement.
struct Sweep {
    int points {1000};  // arguments per sweep, spread over [lo, hi)
    int sweeps {4000};  // sweeps per measurement
    int repeats {5};    // best of these measurements is reported
    double lo {2.0};
    double hi {22.0};
};

// Best time per call [ns] of f over the sweeps (odd sweeps shift the
// arguments by half a spacing); `sink` keeps the results alive.
template <class F>
double time_per_call(F&& f, double& sink, const Sweep& s = {})
{
    double best = 1e300;
    for (int rep = 0; rep < s.repeats; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        double acc = 0.0;
        for (int sweep = 0; sweep < s.sweeps; ++sweep) {
            for (int i = 0; i < s.points; ++i) {
                const double x = s.lo + (s.hi - s.lo) * (i + 0.5 * (sweep & 1)) / s.points;
                acc += f(x);
            }
        }
        const auto t1 = std::chrono::steady_clock::now();
        sink += acc;
        const double ns =
            std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(s.sweeps) * s.points);
        if (ns < best) best = ns;
    }
    return best;
}

// Best wall time [s] of f() over `repeats` runs.
template <class F>
double best_seconds(int repeats, F&& f)
{
    double best = 1e300;
    for (int rep = 0; rep < repeats; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        best = std::min(best, dt.count());
    }
    return best;
}

// Processor time of this process so far [s], user and system: unlike the
// wall clock it does not run while the process waits for a processor of an
// overloaded machine.
inline double cpu_seconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Two pieces of work compared in back-to-back pairs.
struct PairTiming {
    double ratio {0.0};  // median over the pairs of time(f)/time(g)
    double best_f {0.0}; // best processor time of f [s]
    double best_g {0.0}; // best processor time of g [s]
};

// Times f() and g() back to back `pairs` times (alternating which goes
// first), so that both see the same state of the machine; the median of the
// pairs' ratios does not flip with the load of the machine.  Processor time
// of this process: the waits of a loaded machine for a processor are no
// work of either.
template <class F, class G>
PairTiming median_ratio(int pairs, F&& f, G&& g)
{
    auto seconds = [](auto&& work) {
        const double t0 = cpu_seconds();
        work();
        return cpu_seconds() - t0;
    };
    PairTiming t {0.0, 1e300, 1e300};
    std::vector<double> ratios;
    for (int p = 0; p < pairs; ++p) {
        double tf = 0.0, tg = 0.0;
        if (p % 2 == 0) {
            tf = seconds(f);
            tg = seconds(g);
        } else {
            tg = seconds(g);
            tf = seconds(f);
        }
        t.best_f = std::min(t.best_f, tf);
        t.best_g = std::min(t.best_g, tg);
        ratios.push_back(tf / tg);
    }
    std::nth_element(ratios.begin(), ratios.begin() + pairs / 2, ratios.end());
    t.ratio = ratios[pairs / 2];
    return t;
}

// A piece of work that runs f() n times, to time calls too short to time
// alone.
template <class F>
auto repeated(int n, F f)
{
    return [n, f] {
        for (int i = 0; i < n; ++i) f();
    };
}

} // namespace bench
