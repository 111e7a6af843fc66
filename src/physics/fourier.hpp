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

// 1/pi, to the digits the densities have always been scaled with.
inline constexpr double fourier_inv_pi = 0.3183098861837907;

// Sizes granted to d01asf: cycles, and the real and integer work of one cycle.
inline constexpr int fourier_limlst = 50;
inline constexpr int fourier_lw = 2000;
inline constexpr int fourier_liw = 1000;

namespace detail {

// The warning line of a failed half: `text` and the error estimate, free format.
void fourier_warning(const char* text, double abserr);

// One half-range integral of g(t) cos(E t) (key d01asf_cosine) or
// g(t) sin(E t) (d01asf_sine) into result; false after the library's lines
// and the warning `text`.
template <class G>
bool fourier_half(G&& g, double E, int key, double eps, const char* text, double& result)
{
    std::array<double, fourier_limlst> erlst {}, rslst {};
    std::array<int, fourier_limlst> ierlst {};
    int lst = 0;
    double abserr = 0.0;
    int ifail = nag::soft_noisy;
    nag::d01asf(g, 0.0, E, key, eps, result, abserr, fourier_limlst, lst, erlst, rslst, ierlst, fourier_lw,
                fourier_liw, ifail);
    if (ifail != 0) {
        fourier_warning(text, abserr);
        return false;
    }
    return true;
}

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
    double cosine = 0.0, sine = 0.0;
    if (!detail::fourier_half(gc, E, nag::d01asf_cosine, eps, "warning cosine fourier abserr =", cosine) ||
        !detail::fourier_half(gs, E, nag::d01asf_sine, eps, "warning sine fourier abserr =", sine)) {
        p = 0.0;
        status = fourier_failed;
        return;
    }
    p = (cosine + sine) * fourier_inv_pi;
    status = fourier_done;
}

} // namespace physics
