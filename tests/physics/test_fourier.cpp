// Fourier inversion of characteristic functions whose densities are known in
// closed form: normal, exponential and uniform laws, and the half transforms
// of exp(-t); the failure of either integral.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "physics/fourier.hpp"
#include "runtime/io.hpp"

namespace {

using std::numbers::pi;

struct Inversion {
    double p = -1.0;
    int status = -7;
    std::string out;
};

// Runs fourier_s with gc as the real (cosine) part and gs as the imaginary (sine) part of the
// characteristic function, evaluated at E with accuracy eps. Standard output goes into r.out for
// the call only, so a caller can check both what was printed and the result; the starting values p
// = -1 and status = -7 show up if the call never sets them.
template <class Gc, class Gs>
Inversion invert(Gc gc, Gs gs, double E, double eps)
{
    Inversion r;
    rt::capture_stdout(&r.out);
    physics::fourier_s(r.p, gc, gs, E, eps, r.status);
    rt::capture_stdout(nullptr);
    return r;
}

TEST(Fourier, NormalLawFromItsCharacteristicFunction)
{
    struct Law { double mean, width; };
    const Law laws[] = {{0.0, 1.0}, {3.0, 0.5}, {12.0, 4.0}, {-2.0, 2.5}};
    for (const Law& g : laws) {
        // The law's characteristic function is exp(i mean t - width^2 t^2 / 2), which splits into
        // this envelope times cos(mean t) and sin(mean t).
        const auto envelope = [&](double t) { return std::exp(-0.5 * g.width * g.width * t * t); };
        const auto re = [&](double t) { return envelope(t) * std::cos(g.mean * t); };
        const auto im = [&](double t) { return envelope(t) * std::sin(g.mean * t); };
        for (double u : {-2.5, -1.0, 0.0, 0.3, 1.7, 3.0}) {
            // With E at u widths from the mean, the density is the standard normal one at u
            // divided by the width; for width 2.5 and u = 0 that is 1/(sqrt(2 pi) 2.5), about
            // 0.1596.
            const double E = g.mean + u * g.width;
            const double expected = std::exp(-0.5 * u * u) / (std::sqrt(2 * pi) * g.width);
            const Inversion r = invert(re, im, E, 1e-10);
            EXPECT_EQ(r.status, physics::fourier_done) << r.out;
            // A successful inversion must print nothing.
            EXPECT_EQ(r.out, "");
            EXPECT_NEAR(r.p, expected, 1e-8) << "mean=" << g.mean << " width=" << g.width << " E=" << E;
        }
    }
}

// Exponential law of rate lambda: phi(t) = lambda/(lambda - i t); the
// density lambda exp(-lambda E) for E > 0, 0 below, lambda/2 at the jump.
TEST(Fourier, ExponentialLawFromItsCharacteristicFunction)
{
    for (double lambda : {0.5, 2.0}) {
        // lambda/(lambda - i t) times (lambda + i t)/(lambda + i t) gives lambda^2/(lambda^2 +
        // t^2) for the real part and lambda t/(lambda^2 + t^2) for the imaginary part.
        const auto re = [&](double t) { return lambda * lambda / (lambda * lambda + t * t); };
        const auto im = [&](double t) { return lambda * t / (lambda * lambda + t * t); };
        for (double E : {-3.0, -0.7, 0.0, 0.4, 1.0, 2.5, 6.0}) {
            // At the jump the inversion gives the mean of the two one-sided limits, 0 and lambda;
            // for lambda = 2 that is 1.
            const double expected = E < 0.0 ? 0.0 : E == 0.0 ? lambda / 2 : lambda * std::exp(-lambda * E);
            const Inversion r = invert(re, im, E, 1e-9);
            EXPECT_EQ(r.status, physics::fourier_done) << r.out;
            EXPECT_NEAR(r.p, expected, 1e-6) << "lambda=" << lambda << " E=" << E;
        }
    }
}

// Uniform law on [a, b]: phi(t) = (exp(i b t) - exp(i a t))/(i t (b - a)).
TEST(Fourier, UniformLawFromItsCharacteristicFunction)
{
    const double a = 1.0, b = 3.0;
    // At t = 0 both quotients are 0/0, so their limits, 1 and 0, are returned directly.
    const auto re = [&](double t) { return t == 0.0 ? 1.0 : (std::sin(b * t) - std::sin(a * t)) / (t * (b - a)); };
    const auto im = [&](double t) { return t == 0.0 ? 0.0 : (std::cos(a * t) - std::cos(b * t)) / (t * (b - a)); };
    for (double E : {-0.5, 0.5, 1.5, 2.0, 2.7, 4.0, 5.5}) {
        const double expected = E > a && E < b ? 1.0 / (b - a) : 0.0;
        const Inversion r = invert(re, im, E, 1e-7);
        EXPECT_EQ(r.status, physics::fourier_done) << r.out;
        EXPECT_NEAR(r.p, expected, 1e-6) << "E=" << E;
    }
}

// int_0^inf exp(-t) cos(E t) dt = 1/(1 + E^2), sine: E/(1 + E^2).
TEST(Fourier, EachHalfAloneIsItsTransformOverPi)
{
    const auto decay = [](double t) { return std::exp(-t); };
    const auto zero = [](double) { return 0.0; };
    for (double E : {0.0, 0.5, 2.0, 7.0}) {
        // With one part zero, fourier_s returns that half's integral over pi; at E = 0 the cosine
        // half gives 1/pi, about 0.3183, and the sine half gives 0.
        const Inversion c = invert(decay, zero, E, 1e-11);
        const Inversion s = invert(zero, decay, E, 1e-11);
        EXPECT_NEAR(c.p, 1.0 / (pi * (1 + E * E)), 1e-10) << "E=" << E;
        EXPECT_NEAR(s.p, E / (pi * (1 + E * E)), 1e-10) << "E=" << E;
    }
}

TEST(Fourier, FailedIntegralGivesZeroStatusOneAndTheWarning)
{
    int sine_calls = 0;
    const auto growing = [](double t) { return std::exp(t); }; // no transform exists
    const auto counted = [&](double t) { ++sine_calls; return std::exp(-t); };
    const Inversion c = invert(growing, counted, 1.0, 1e-8);
    EXPECT_EQ(c.status, physics::fourier_failed);
    EXPECT_EQ(c.p, 0.0);
    // The cosine integral fails first, and the counter staying at 0 shows that the sine integral
    // is then never evaluated.
    EXPECT_EQ(sine_calls, 0);
    const auto decay = [](double t) { return std::exp(-t); };
    const Inversion s = invert(decay, growing, 1.0, 1e-8);
    EXPECT_EQ(s.status, physics::fourier_failed);
    EXPECT_EQ(s.p, 0.0);

    // The library's noisy lines come first, the warning last.
    const struct { const Inversion* r; const char* warning; } cases[] = {
        {&c, " warning cosine fourier abserr ="}, {&s, " warning sine fourier abserr ="}};
    for (const auto& k : cases) {
        std::vector<std::string> lines;
        std::istringstream in(k.r->out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        // The four lines are the library's abnormal exit line, one more library line left
        // unchecked, the soft failure notice, and the warning. The number after the warning's
        // prefix is parsed and must be positive.
        ASSERT_EQ(lines.size(), 4u) << k.r->out;
        EXPECT_EQ(lines[0].rfind(" ** ABNORMAL EXIT from NAG Library routine D01ASF", 0), 0u) << k.r->out;
        EXPECT_EQ(lines[2], " ** NAG soft failure - control returned");
        EXPECT_EQ(lines[3].rfind(k.warning, 0), 0u) << k.r->out;
        EXPECT_GT(std::stod(lines[3].substr(std::string(k.warning).size())), 0.0) << k.r->out;
    }
}

} // namespace
