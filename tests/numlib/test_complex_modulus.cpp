// Comparisons of complex moduli on their squares: every decision that of the
// expression with std::abs, for moduli at the bound to the last bit, for
// huge, tiny, subnormal, infinite and NaN parts and bounds.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "numlib/complex_modulus.hpp"

namespace {

using cplx = std::complex<double>;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Every test of the header against its expression at (u, w, b).
::testing::AssertionResult decided_alike(cplx u, cplx w, double b)
{
    const bool ok = nag::modulus_above(u, b) == (std::abs(u) > b) &&
                    nag::modulus_below(u, b) == (std::abs(u) < b) &&
                    nag::modulus_at_most(u, b) == (std::abs(u) <= b) &&
                    nag::modulus_below_scaled(u, b, w) == (std::abs(u) < b * std::abs(w)) &&
                    nag::modulus_at_most_scaled(u, b, w) == (std::abs(u) <= b * std::abs(w)) &&
                    nag::moduli_sum_above(u, w, b) == (std::abs(u) + std::abs(w) > b);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "u = (" << u.real() << ", " << u.imag() << "), w = (" << w.real() << ", "
                                         << w.imag() << "), bound " << b << ": |u| = " << std::abs(u)
                                         << ", |w| = " << std::abs(w);
}

// A point of modulus r (rounded) in the direction of the angle theta.
cplx at_modulus(double r, double theta) { return {r * std::cos(theta), r * std::sin(theta)}; }

TEST(ComplexModulus, ExtremePartsAndBoundsDecidedAsByTheModuli)
{
    const std::vector<double> parts {0.0,     -0.0,     5e-324, 1e-310, DBL_MIN, 1e-200, 1e-30, 0.5,  1.0,
                                     3.0,     1e28,     1e29,   1e154,  1e155,   1e300,  DBL_MAX, inf, -inf,
                                     nan,     -2.5,     -1e300};
    const std::vector<double> bounds {0.0,  5e-324, 1e-310, 1e-160, 1e-30, 1e-7, 1.0, 3.0, 10.0, 1e28,
                                      1e29, 1e160,  1e300,  inf,    nan,   -1.0, -0.0, -inf};
    for (double re : parts)
        for (double im : parts)
            for (double b : bounds) {
                EXPECT_TRUE(decided_alike({re, im}, {im, re}, b));
                EXPECT_TRUE(decided_alike({re, im}, {1.0, -2.0}, b));
            }
}

TEST(ComplexModulus, ModuliWithinAFewUlpsOfTheBoundDecidedAsByTheModuli)
{
    // Points whose hypot lies on the bound or next to it: the squares fall
    // into the band and the moduli decide.
    std::mt19937_64 gen(20261214);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi);
    std::uniform_int_distribution<int> ulps(-40, 40);
    for (double b : {1e-7, 1.0, 3.0, 10.0, 1e28, 1e29, 0x1p-499, 0x1p+499}) {
        for (int k = 0; k < 20000; ++k) {
            double r = b;
            for (int s = ulps(gen); s != 0; s += s > 0 ? -1 : 1) r = std::nextafter(r, s > 0 ? inf : 0.0);
            const cplx u = at_modulus(r, angle(gen));
            ASSERT_TRUE(decided_alike(u, at_modulus(1.0, angle(gen)), b));
            // The scaled tests with the bound carried by w.
            const cplx w = at_modulus(r / 1e-3, angle(gen));
            ASSERT_TRUE(nag::modulus_below_scaled(u, 1e-3, w) == (std::abs(u) < 1e-3 * std::abs(w)));
            ASSERT_TRUE(nag::modulus_at_most_scaled(u, 1e-3, w) == (std::abs(u) <= 1e-3 * std::abs(w)));
        }
        // On the axes the modulus is the part itself.
        for (double r : {std::nextafter(b, 0.0), b, std::nextafter(b, inf)}) {
            EXPECT_TRUE(decided_alike({r, 0.0}, {0.0, r}, b));
            EXPECT_TRUE(decided_alike({0.0, -r}, {r, 0.0}, b));
        }
    }
}

TEST(ComplexModulus, SumsOfModuliNearTheBoundDecidedAsByTheModuli)
{
    std::mt19937_64 gen(1412);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (double m : {1e29, 1.0}) {
        for (int k = 0; k < 20000; ++k) {
            // |a| + |b| within a few ulps of m.
            const double x = m * share(gen);
            const double y = std::nextafter(m - x, k % 2 == 0 ? inf : 0.0);
            const cplx a = at_modulus(x, angle(gen)), b = at_modulus(y, angle(gen));
            ASSERT_EQ(nag::moduli_sum_above(a, b, m), std::abs(a) + std::abs(b) > m)
                << "a = " << a << ", b = " << b << ", m = " << m;
        }
    }
}

} // namespace
