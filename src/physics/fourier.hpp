// Fourier inversion of a characteristic function into a probability density.
//
// For a distribution of energy losses E with characteristic function
// phi(t) = <exp(i t E)> (so phi(-t) is the complex conjugate of phi(t)),
// the density at E is
//
//   p(E) = (1/pi) [ int_0^inf Re phi(t) cos(E t) dt + int_0^inf Im phi(t) sin(E t) dt ],
//
// each half-range integral taken by d01asf (QUADPACK QAWFE: cycle by cycle,
// the partial sums extrapolated), the cosine part first.
//
// References:
//   R. Piessens, E. de Doncker-Kapenga, C. W. Ueberhuber, D. K. Kahaner,
//     QUADPACK (1983), QAWFE.
#pragma once

#include <array>

#include "numlib/ifail.hpp"
#include "numlib/quadrature.hpp"

namespace physics {

enum FourierStatus : int {
    fourier_done = 0,
    fourier_failed = 1, // an integral failed: library lines and a warning written, p = 0
};

// Density 1/pi, as the program has always written it.
inline constexpr double fourier_inv_pi = 0.3183098861837907;

// Sizes granted to d01asf: cycles, and the real and integer work of one cycle.
inline constexpr int fourier_limlst = 50;
inline constexpr int fourier_lw = 2000;
inline constexpr int fourier_liw = 1000;

namespace detail {
// The warning line of a failed half: `text` and the error estimate, free format.
void fourier_warning(const char* text, double abserr);
} // namespace detail

// fourier_s: the density p at the energy E from gc(t) = Re phi(t) and
// gs(t) = Im phi(t) (callables of one real t), each integral to the absolute
// accuracy eps.  A failed integral writes the library's lines (noisy soft
// failure), then "warning cosine fourier abserr =" or "warning sine fourier
// abserr =" with its error estimate; p = 0 and fourier_failed.  A failed
// cosine integral leaves gs uncalled.  Allocates nothing.
template <class Gc, class Gs>
void fourier_s(double& p, Gc&& gc, Gs&& gs, double E, double eps, int& status)
{
    std::array<double, fourier_limlst> erlst {}, rslst {};
    std::array<int, fourier_limlst> ierlst {};
    int lst = 0;
    double cosine = 0.0, sine = 0.0, abserr = 0.0;

    int ifail = nag::soft_noisy;
    nag::d01asf(gc, 0.0, E, nag::d01asf_cosine, eps, cosine, abserr, fourier_limlst, lst, erlst, rslst, ierlst,
                fourier_lw, fourier_liw, ifail);
    if (ifail != 0) {
        detail::fourier_warning("warning cosine fourier abserr =", abserr);
        p = 0.0;
        status = fourier_failed;
        return;
    }
    ifail = nag::soft_noisy;
    nag::d01asf(gs, 0.0, E, nag::d01asf_sine, eps, sine, abserr, fourier_limlst, lst, erlst, rslst, ierlst,
                fourier_lw, fourier_liw, ifail);
    if (ifail != 0) {
        detail::fourier_warning("warning sine fourier abserr =", abserr);
        p = 0.0;
        status = fourier_failed;
        return;
    }
    p = (cosine + sine) * fourier_inv_pi;
    status = fourier_done;
}

} // namespace physics
