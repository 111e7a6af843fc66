// The loops of the Runge-Kutta-Merson integrator d02bbf over the components
// of a step, and its message lines (the integration itself is a template in
// ode.hpp, so that the right-hand side is inlined).
#include "numlib/ode.hpp"

#include <cstdint>
#include <cstring>
#include <limits>

namespace nag::detail {

namespace {

// The loops of a Merson step over the n components, each on arrays that do
// not overlap.
// Stage arguments y + c k1, y + c (k1 + k2), y + c (k1 + 3 k3).
[[gnu::always_inline]] inline void merson_stage(std::size_t n, double* __restrict out, const double* __restrict y,
                                                double c, const double* __restrict k1)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) out[i] = y[i] + c * k1[i];
}
[[gnu::always_inline]] inline void merson_stage_sum(std::size_t n, double* __restrict out, const double* __restrict y,
                                                    double c, const double* __restrict k1, const double* __restrict k2,
                                                    double w2)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) out[i] = y[i] + c * (k1[i] + w2 * k2[i]);
}
// The last stage's argument y + c (k1 - 3 k3 + 4 k4).
[[gnu::always_inline]] inline void merson_stage_last(std::size_t n, double* __restrict out, const double* __restrict y,
                                                     double c, const double* __restrict k1, const double* __restrict k3,
                                                     const double* __restrict k4)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) out[i] = y[i] + c * (k1[i] - 3.0 * k3[i] + 4.0 * k4[i]);
}
// The solution at the end of the step, y + c (k1 + 4 k4 + k5).
[[gnu::always_inline]] inline void merson_solution(std::size_t n, double* __restrict out, const double* __restrict y,
                                                   double c, const double* __restrict k1, const double* __restrict k4,
                                                   const double* __restrict k5)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) out[i] = y[i] + c * (k1[i] + 4.0 * k4[i] + k5[i]);
}
// The largest |2 k1 - 9 k3 + 8 k4 - k5|_i / w_i, w_i the weight of component
// i (error_weight with a fixed IRELAB) from the solution at the start (y)
// and the end (yn) of the step; NaN when any of them is NaN, so that a
// step with a NaN anywhere is rejected.  The estimates and weights come in
// one vector loop (into the scratch arrays e and w); the scan that follows
// divides a ratio out only when it beats the largest so far.
template <int Irelab>
[[gnu::always_inline]] inline double
merson_error(std::size_t n, const double* __restrict y, const double* __restrict yn, const double* __restrict k1,
             const double* __restrict k3, const double* __restrict k4, const double* __restrict k5,
             double* __restrict e, double* __restrict w)
{
    double probe = 0.0; // a sum of the non-negative e and w: NaN when any of them is
#pragma omp simd reduction(+ : probe)
    for (std::size_t i = 0; i < n; ++i) {
        e[i] = std::abs(2.0 * k1[i] - 9.0 * k3[i] + 8.0 * k4[i] - k5[i]);
        w[i] = error_weight(Irelab, y[i], yn[i]);
        probe += e[i] + w[i];
    }
    if (std::isnan(probe)) return std::numeric_limits<double>::quiet_NaN();
    // Eight components at a time are tested against the largest so far;
    // only a group with a component that beats it is scanned one by one.  A
    // group without one would leave the largest unchanged in the scan too,
    // so the result is the scan's to the last bit.
    using Quad = double __attribute__((vector_size(4 * sizeof(double))));
    constexpr std::size_t group = 8;
    double largest = 0.0;
    std::size_t i = 0;
    for (; i + group <= n; i += group) {
        Quad e0, e1, w0, w1;
        std::memcpy(&e0, e + i, sizeof e0);
        std::memcpy(&e1, e + i + 4, sizeof e1);
        std::memcpy(&w0, w + i, sizeof w0);
        std::memcpy(&w1, w + i + 4, sizeof w1);
        const auto beats = (e0 > largest * w0) | (e1 > largest * w1);
        if ((beats[0] | beats[1] | beats[2] | beats[3]) == 0) continue;
        for (std::size_t j = i; j < i + group; ++j) {
            if (e[j] > largest * w[j]) largest = e[j] / w[j];
        }
    }
    for (; i < n; ++i) {
        if (e[i] > largest * w[i]) largest = e[i] / w[i];
    }
    return largest;
}

// The largest |y_i| / sc_i and |f1_i| / sc_i, sc_i = tol w_i (the sizes of
// the starting-step estimate), and the largest |f2_i - f1_i| / sc_i (its
// change of the derivatives), each as std::max takes it component by
// component: a NaN ratio is passed over.  The largest of a set of ratios
// does not depend on the order they are taken in, so two running maxima
// (the lanes of a vector of two doubles, as the baseline processor has
// them) give the same result as one.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));
using PairBits = std::int64_t __attribute__((vector_size(2 * sizeof(double))));

[[gnu::always_inline]] inline Pair load(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline Pair magnitude(Pair v) // std::abs per lane: the sign bit cleared
{
    return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) & std::numeric_limits<std::int64_t>::max());
}
[[gnu::always_inline]] inline Pair larger(Pair m, Pair v) { return m < v ? v : m; } // std::max(m, v) per lane
inline double larger(double m, double v) { return m < v ? v : m; }
// error_weight(Irelab, a, a) per lane for |a| = m.
template <int Irelab>
[[gnu::always_inline]] inline Pair weight_of(Pair m)
{
    constexpr double tiny = std::numeric_limits<double>::min();
    const Pair one = {1.0, 1.0}, small = {tiny, tiny};
    if constexpr (Irelab == d02bbf_absolute) return one;
    else if constexpr (Irelab == d02bbf_relative) return small > m ? small : m;
    else return m > one ? m : one;
}

template <int Irelab>
[[gnu::always_inline]] inline void merson_sizes(std::size_t n, const double* __restrict y,
                                                const double* __restrict f1, double tol, double& d0, double& d1)
{
    Pair m0 {}, m1 {};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const Pair ay = magnitude(load(y + i));
        const Pair sc = tol * weight_of<Irelab>(ay);
        m0 = larger(m0, ay / sc);
        m1 = larger(m1, magnitude(load(f1 + i)) / sc);
    }
    d0 = larger(m0[0], m0[1]);
    d1 = larger(m1[0], m1[1]);
    for (; i < n; ++i) {
        const double sc = tol * error_weight(Irelab, y[i], y[i]);
        d0 = larger(d0, std::abs(y[i]) / sc);
        d1 = larger(d1, std::abs(f1[i]) / sc);
    }
}
template <int Irelab>
[[gnu::always_inline]] inline double merson_change(std::size_t n, const double* __restrict y,
                                                   const double* __restrict f1, const double* __restrict f2,
                                                   double tol)
{
    Pair m2 {};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const Pair sc = tol * weight_of<Irelab>(magnitude(load(y + i)));
        m2 = larger(m2, magnitude(load(f2 + i) - load(f1 + i)) / sc);
    }
    double d2 = larger(m2[0], m2[1]);
    for (; i < n; ++i) {
        const double sc = tol * error_weight(Irelab, y[i], y[i]);
        d2 = larger(d2, std::abs(f2[i] - f1[i]) / sc);
    }
    return d2;
}

// One set of entry points per instruction set: the bodies above inlined
// into functions compiled for it.
#define NAG_MERSON_LOOPS(attr, name)                                                                            \
    attr void name##_stage(std::size_t n, double* out, const double* y, double c, const double* k1)              \
    {                                                                                                            \
        merson_stage(n, out, y, c, k1);                                                                          \
    }                                                                                                            \
    attr void name##_stage_sum(std::size_t n, double* out, const double* y, double c, const double* k1,          \
                               const double* k2, double w2)                                                      \
    {                                                                                                            \
        merson_stage_sum(n, out, y, c, k1, k2, w2);                                                              \
    }                                                                                                            \
    attr void name##_stage_last(std::size_t n, double* out, const double* y, double c, const double* k1,         \
                                const double* k3, const double* k4)                                              \
    {                                                                                                            \
        merson_stage_last(n, out, y, c, k1, k3, k4);                                                             \
    }                                                                                                            \
    attr void name##_solution(std::size_t n, double* out, const double* y, double c, const double* k1,           \
                              const double* k4, const double* k5)                                                \
    {                                                                                                            \
        merson_solution(n, out, y, c, k1, k4, k5);                                                               \
    }                                                                                                            \
    template <int Irelab>                                                                                        \
    attr void name##_sizes(std::size_t n, const double* y, const double* f1, double tol, double& d0, double& d1) \
    {                                                                                                            \
        merson_sizes<Irelab>(n, y, f1, tol, d0, d1);                                                             \
    }                                                                                                            \
    template <int Irelab>                                                                                        \
    attr double name##_change(std::size_t n, const double* y, const double* f1, const double* f2, double tol)    \
    {                                                                                                            \
        return merson_change<Irelab>(n, y, f1, f2, tol);                                                         \
    }                                                                                                            \
    template <int Irelab>                                                                                        \
    attr double name##_error(std::size_t n, const double* y, const double* yn, const double* k1,                 \
                             const double* k3, const double* k4, const double* k5, double* e, double* w)         \
    {                                                                                                            \
        return merson_error<Irelab>(n, y, yn, k1, k3, k4, k5, e, w);                                             \
    }                                                                                                            \
    const MersonLoops name##_loops {name##_stage,                                                                \
                                    name##_stage_sum,                                                            \
                                    name##_stage_last,                                                           \
                                    name##_solution,                                                             \
                                    {name##_error<d02bbf_mixed>, name##_error<d02bbf_absolute>,                  \
                                     name##_error<d02bbf_relative>},                                             \
                                    {name##_sizes<d02bbf_mixed>, name##_sizes<d02bbf_absolute>,                  \
                                     name##_sizes<d02bbf_relative>},                                             \
                                    {name##_change<d02bbf_mixed>, name##_change<d02bbf_absolute>,                \
                                     name##_change<d02bbf_relative>}};

NAG_MERSON_LOOPS(, baseline)
#if defined(__x86_64__) && !defined(__AVX__)
#define NAG_MERSON_AVX 1
NAG_MERSON_LOOPS([[gnu::target("avx")]], avx)
#endif
#undef NAG_MERSON_LOOPS

} // namespace

const MersonLoops& merson_loops()
{
#ifdef NAG_MERSON_AVX
    static const MersonLoops& chosen = [] () -> const MersonLoops& {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") ? avx_loops : baseline_loops;
    }();
    return chosen;
#else
    return baseline_loops;
#endif
}

const MersonLoops& merson_loops_baseline() { return baseline_loops; }

const char* d02bbf_message(int code)
{
    switch (code) {
    case d02bbf_bad_arguments: return "On entry, N <= 0, TOL <= 0.0, IRELAB not 0, 1 or 2, or Y or W too short";
    case d02bbf_no_progress: return "With the given TOL no further progress can be made; X and Y hold the point reached";
    case d02bbf_cannot_start: return "TOL is too small for the integration to take an initial step";
    case d02bbf_output_behind: return "XSOL was not reset or lies behind X after a call to OUTPUT";
    case d02bbf_watch_ended: return "The caller's watch ended the integration; X and Y hold the point reached";
    default: return "";
    }
}

} // namespace nag::detail
