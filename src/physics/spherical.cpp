#include "physics/spherical.hpp"

#include <cmath>
#include <cstdlib>

#include "physics/gammalaw.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

// pi as the spherical harmonics have always used it.
constexpr double pi_ylm = 3.141592653589793;

// Y_lm(pi/2, 0) for |m| <= l with the factorial ratio f.
template <class Ratio>
double ylm_equator(int l, int m, Ratio f)
{
    if ((l + m) % 2 != 0) return 0.0;
    const double sign = ((l + m) / 2) % 2 == 0 ? 1.0 : -1.0;
    return sign * std::sqrt((2.0 * l + 1.0) / (4.0 * pi_ylm)) * f(l + m) * f(l - m);
}

} // namespace

void ylm_s(double& y, int l, int m, int& status)
{
    if (l < std::abs(m)) {
        rt::write_free(rt::unit_stdout, {" abs(m).gt.l in ylm_s"});
        status = ylm_s_bad_m;
        return;
    }
    y = ylm_equator(l, m, facratt);
}

double ylm(int l, int m, int& status)
{
    if (l < std::abs(m)) {
        rt::write_free(rt::unit_stdout, {" abs(m).gt.l in ylm"});
        status = ylm_bad_m;
        return 0.0;
    }
    return ylm_equator(l, m, facrat);
}

} // namespace physics
