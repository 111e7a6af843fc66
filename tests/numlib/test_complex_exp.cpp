// Inline complex exponential: the library's std::exp of a complex number to
// the last bit, over arguments of every size and the edges of the inline path.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

#include "numlib/complex_exp.hpp"

namespace {

using cplx = std::complex<double>;

bool same_bits(double u, double v)
{
    if (std::isnan(u) && std::isnan(v)) return true;
    return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
}

::testing::AssertionResult same_exp(cplx z)
{
    const cplx want = std::exp(z);
    const cplx got = nag::exp(z);
    if (same_bits(want.real(), got.real()) && same_bits(want.imag(), got.imag()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exp(" << z.real() << ", " << z.imag() << "): library (" << want.real()
                                         << ", " << want.imag() << "), inline (" << got.real() << ", " << got.imag()
                                         << ")";
}

TEST(ComplexExp, AgreesWithTheLibraryToTheLastBit)
{
    std::mt19937_64 gen(20261213);
    // Parts as the nuclear potential's argument has them (|z| up to 35) and
    // far beyond, of either sign.
    for (double span : {1.0, 40.0, 800.0, 1e6}) {
        std::uniform_real_distribution<double> part(-span, span);
        for (int k = 0; k < 200000; ++k) ASSERT_TRUE(same_exp(cplx(part(gen), part(gen))));
    }
}

TEST(ComplexExp, EdgesOfTheInlinePath)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double tiny = std::numeric_limits<double>::min();
    const double x[] = {0.0, -0.0, 1.0, -1.0, 699.9, 700.0, -700.0, 709.5, -745.2, 710.0, inf, -inf, nan};
    const double y[] = {0.0, -0.0, tiny, -tiny, tiny / 2, 4.9e-324, 1.0, std::numbers::pi, -std::numbers::pi / 2, 1e22, inf, nan};
    for (double a : x)
        for (double b : y) EXPECT_TRUE(same_exp(cplx(a, b)));
    // e^{1 + i pi/2} = e i, e^0 = 1.
    EXPECT_NEAR(nag::exp(cplx(1.0, std::numbers::pi / 2)).imag(), std::exp(1.0), 1e-15);
    EXPECT_EQ(nag::exp(cplx(0.0, 0.0)), cplx(1.0, 0.0));
}

} // namespace
