#include "jobs/distributions/radial_measure.hpp"

#include <cstddef>
#include <span>

#include "model/records.hpp"
#include "numlib/ifail.hpp"
#include "numlib/pchip.hpp"

namespace jobs {

namespace {

// The last l step has irstep 1: the main program marks it so while its
// capture probability falls below the limit of the l stepping.
constexpr int last_l_step = 1;

// The entries of a per-trajectory array from trajectory i on.
std::span<const double> from(const WilshRadii& a, int i)
{
    const auto skipped = static_cast<std::size_t>(i - 1);
    return {a.data() + skipped, WilshRadii::size - skipped};
}

// The strip measure over one stretch of l steps, trajectories first..last
// (at least two, r increasing strictly).
void strip_measure(const WilshRadii& r, const RadialSteps& steps, double k, int first, int last,
                   WilshRadii& measure)
{
    WilshRadii dldr {};
    int ifail = nag::soft_silent;
    nag::e01bef(last - first + 1, from(r, first), from(steps.l, first), {dldr.data(), WilshRadii::size}, ifail);
    if (ifail != 0) return; // the stretch keeps S(r)/(2 pi)
    for (int i = first; i <= last; ++i) measure(i) = 10.0 * steps.l(i) * dldr(i - first + 1) / (k * k);
}

} // namespace

void note_trajectory(RadialSteps& steps, double s_over_2pi)
{
    const auto& leg = model::rec.leg;
    const int i = leg.istep;
    if (i < 1 || i > wilsh_trajectories) return;
    if (i == 1) steps.lsteps = 0;
    steps.n = i;
    steps.l(i) = leg.al;
    steps.s_over_2pi(i) = s_over_2pi;
    if (leg.irstep <= last_l_step) steps.lsteps = i;
}

void radial_measure(const WilshRadii& r, const RadialSteps& steps, double k, WilshRadii& measure)
{
    measure.fill(0.0);
    for (int i = 1; i <= steps.n; ++i) measure(i) = steps.s_over_2pi(i);
    if (!(k > 0.0)) return;
    // The l steps in stretches of strictly increasing r.
    int first = 1;
    for (int i = 1; i <= steps.lsteps; ++i) {
        const bool ends = i == steps.lsteps || !(r(i + 1) > r(i));
        if (!ends) continue;
        if (i > first) strip_measure(r, steps, k, first, i, measure);
        first = i + 1;
    }
}

} // namespace jobs
