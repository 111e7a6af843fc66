// Sine and cosine of two arguments at once, inline, for the phases of the
// equations of motion (several angles per evaluation of a right-hand side).
//
// The argument is reduced by the multiple k of pi/2 nearest to it, with pi/2
// in three parts of 33 bits each (Cody and Waite: k times a part is exact for
// |k| < 2^20), and sine and cosine of the remainder r, |r| <= pi/4 (a hair
// more after rounding), come from the minimax polynomials of fdlibm's
// kernels (__kernel_sin, __kernel_cos: errors below one unit in the last
// place of the kernel); the quadrant k mod 4 swaps them and sets the signs.
// The results agree with the run-time library's to an ulp or so (1e-16 for
// values of order 1), not to the last bit.  Arguments beyond 10^6 in
// magnitude, infinite or NaN go to the library.
//
// References:
//   W. J. Cody, W. Waite, Software Manual for the Elementary Functions,
//     Prentice-Hall (1980), ch. 8.
//   Sun Microsystems, fdlibm 5.3: e_rem_pio2.c (the parts of pi/2), k_sin.c,
//     k_cos.c (the kernels and their coefficients).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace nag {

// Two doubles side by side.
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));

struct SinCosPair {
    DoublePair sin;
    DoublePair cos;
};

[[gnu::always_inline]] inline SinCosPair sincos(DoublePair x)
{
    using Bits = std::int64_t __attribute__((vector_size(2 * sizeof(double))));
    constexpr double limit = 1.0e6; // |k| < 2^20
    if (!(std::abs(x[0]) <= limit && std::abs(x[1]) <= limit)) {
        return {DoublePair {std::sin(x[0]), std::sin(x[1])}, DoublePair {std::cos(x[0]), std::cos(x[1])}};
    }
    constexpr double two_over_pi = 6.36619772367581382433e-01;
    constexpr double pio2_1 = 1.57079632673412561417e+00; // first 33 bits of pi/2
    constexpr double pio2_2 = 6.07710050630396597660e-11; // next 33 bits
    constexpr double pio2_3 = 2.02226624871116645580e-21; // next 33 bits
    // Adding 1.5 2^52 rounds to an integer held in the low bits of the sum.
    constexpr double shifter = 6755399441055744.0;
    const DoublePair t = x * two_over_pi + shifter;
    const DoublePair k = t - shifter;
    const DoublePair r = ((x - k * pio2_1) - k * pio2_2) - k * pio2_3;

    constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                     s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                     s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
    constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                     c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                     c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
    const DoublePair z = r * r;
    const DoublePair v = z * r;
    const DoublePair ps = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
    const DoublePair sin_r = r + v * (s1 + z * ps);
    const DoublePair w2 = z * z;
    const DoublePair pc = z * (c1 + z * (c2 + z * c3)) + w2 * w2 * (c4 + z * (c5 + z * c6));
    const DoublePair hz = 0.5 * z;
    const DoublePair w = 1.0 - hz;
    const DoublePair cos_r = w + (((1.0 - w) - hz) + z * pc);

    // Quadrant q = k mod 4: sin x = sin r, cos r, -sin r, -cos r for q = 0..3,
    // cos x = cos r, -sin r, -cos r, sin r.
    Bits q;
    std::memcpy(&q, &t, sizeof q);
    Bits sb, cb;
    std::memcpy(&sb, &sin_r, sizeof sb);
    std::memcpy(&cb, &cos_r, sizeof cb);
    const Bits odd = -(q & 1);
    const Bits sin_bits = ((cb & odd) | (sb & ~odd)) ^ ((q & 2) << 62);
    const Bits cos_bits = ((sb & odd) | (cb & ~odd)) ^ (((q + 1) & 2) << 62);
    SinCosPair out;
    std::memcpy(&out.sin, &sin_bits, sizeof out.sin);
    std::memcpy(&out.cos, &cos_bits, sizeof out.cos);
    return out;
}

} // namespace nag
