// Inline complex division: the quotient of std::complex (the run-time
// library's routine) to the last bit, over operands of every size.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>

#include "numlib/complex_divide.hpp"

namespace {

using cplx = std::complex<double>;

bool same_bits(double u, double v)
{
    if (std::isnan(u) && std::isnan(v)) return true;
    return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
}

::testing::AssertionResult same_quotient(cplx n, cplx q)
{
    const cplx want = n / q;
    const cplx got = nag::divide(n, q);
    if (same_bits(want.real(), got.real()) && same_bits(want.imag(), got.imag()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << n.real() << ", " << n.imag() << ") / (" << q.real() << ", "
                                         << q.imag() << "): library (" << want.real() << ", " << want.imag()
                                         << "), inline (" << got.real() << ", " << got.imag() << ")";
}

// A part of random sign, of magnitude 2^e with e uniform in [-lo, hi], now
// and then an exact zero, an infinity or a NaN.
double random_part(std::mt19937_64& gen, int span)
{
    std::uniform_int_distribution<int> pick(0, 99);
    const int kind = pick(gen);
    if (kind == 0) return 0.0;
    if (kind == 1) return -0.0;
    if (kind == 2) return std::numeric_limits<double>::infinity();
    if (kind == 3) return std::numeric_limits<double>::quiet_NaN();
    std::uniform_real_distribution<double> mant(1.0, 2.0);
    std::uniform_int_distribution<int> expo(-span, span);
    const double v = std::ldexp(mant(gen), expo(gen));
    return pick(gen) < 50 ? -v : v;
}

TEST(ComplexDivide, AgreesWithTheLibraryToTheLastBit)
{
    std::mt19937_64 gen(20261213);
    // Operands of moderate size (the inline formula) and of any size (the
    // library's guards), parts of like and of very different sizes.
    for (int span : {4, 40, 300, 1074}) {
        for (int k = 0; k < 200000; ++k) {
            const cplx n(random_part(gen, span), random_part(gen, span));
            const cplx q(random_part(gen, span), random_part(gen, span));
            ASSERT_TRUE(same_quotient(n, q));
            ASSERT_TRUE(same_quotient(cplx(n.real(), 0.0), q)); // a real numerator
        }
    }
}

TEST(ComplexDivide, ClosedFormsAndEdges)
{
    // (1 + 2i)/(3 + 4i) = (11 + 2i)/25; i/i = 1; both branches of the formula.
    const cplx z = nag::divide(cplx(1.0, 2.0), cplx(3.0, 4.0));
    EXPECT_NEAR(z.real(), 11.0 / 25.0, 1e-16);
    EXPECT_NEAR(z.imag(), 2.0 / 25.0, 1e-16);
    EXPECT_EQ(nag::divide(cplx(0.0, 1.0), cplx(0.0, 1.0)), cplx(1.0, 0.0));
    const double edge[] = {0.0, 1.0, 0x1p-250, 0x1p250, 0x1p-251, 0x1p251, 1e-300, 1e300, 4.9e-324};
    for (double a : edge)
        for (double b : edge)
            for (double c : edge)
                for (double d : edge) {
                    EXPECT_TRUE(same_quotient(cplx(a, -b), cplx(c, d)));
                    EXPECT_TRUE(same_quotient(cplx(-a, b), cplx(-d, c)));
                }
    EXPECT_TRUE(same_quotient(cplx(1.0, 1.0), cplx(0.0, 0.0)));
    EXPECT_TRUE(same_quotient(cplx(2.0, 0.0), nag::divide(2.0, cplx(1.0, 3.0))));
}

} // namespace
