// The bare inversion the distribution benchmarks compare with: one
// d01asf cosine + sine pair as fourier_s sets it up, and the points a
// distribution routine hands to its inversion, recorded once.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "jobs/distributions/distgrid.hpp"
#include "numlib/quadrature.hpp"
#include "physics/fourier.hpp"

namespace bench {

// One point of the bare pair: the cosine integral, then (when it succeeded)
// the sine integral, with fourier_s's sizes and failure mode.
template <class Re, class Im>
void bare_pair(const Re& re, const Im& im, double e, double eps)
{
    std::array<double, physics::fourier_limlst> erlst {}, rslst {};
    std::array<int, physics::fourier_limlst> ierlst {};
    int lst = 0;
    double cosine = 0.0, sine = 0.0, abserr = 0.0;
    int ifail = nag::soft_noisy;
    nag::d01asf(re, 0.0, e, nag::d01asf_cosine, eps, cosine, abserr, physics::fourier_limlst, lst, erlst, rslst,
                ierlst, physics::fourier_lw, physics::fourier_liw, ifail);
    if (ifail != 0) return;
    ifail = nag::soft_noisy;
    nag::d01asf(im, 0.0, e, nag::d01asf_sine, eps, sine, abserr, physics::fourier_limlst, lst, erlst, rslst, ierlst,
                physics::fourier_lw, physics::fourier_liw, ifail);
}

struct Point {
    double e;   // energy [MeV]
    double eps; // accuracy handed to the inversion
};

// The points a routine inverts, recorded by a script that lets each of them
// through to the real inversion; the inversions and integrand calls counted.
struct Recorded {
    std::vector<Point> points;
    jobs::DistInversion::Counts counts;
};

inline Recorded record(const std::function<void()>& routine)
{
    Recorded r;
    jobs::DistInversion& inv = jobs::dist_inversion();
    inv.reset_counts();
    inv.set_script([&r](double e, double eps, double&, int&) {
        r.points.push_back({e, eps});
        return false;
    });
    routine();
    inv.set_script({});
    r.counts = inv.counts();
    return r;
}

} // namespace bench
