// Adaptive Gauss-Kronrod quadrature of a vector of N smooth integrands over
// one interval: the 7-point Gauss and 15-point Kronrod rules on every
// panel, the panel with the largest weighted error bisected until every
// component's summed error is within tol max(1, |integral|) (the mixed
// error test of d02bbf), at most max_panels panels.  For the integrals of
// an analytic integrand along a path, where a Runge-Kutta integration of
// dy/dx = f(x) would take steps of the whole state for what is a plain sum.
//
// References:
//   R. Piessens, E. de Doncker-Kapenga, C. W. Ueberhuber, D. K. Kahaner,
//     QUADPACK (1983), QK15 (nodes and weights).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace nag {

namespace detail {

// Nodes of the 15-point Kronrod rule on [-1, 1] (the odd ones are the
// 7-point Gauss nodes), the Kronrod weights, the Gauss weights.
inline constexpr std::array<double, 8> gk15_nodes {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
inline constexpr std::array<double, 8> gk15_weights {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
inline constexpr std::array<double, 4> g7_weights {0.129484966168869693270611432679082,
                                                   0.279705391489276667901467771423780,
                                                   0.381830050505118944950369775488975,
                                                   0.417959183673469387755102040816327};

template <std::size_t N>
struct Panel {
    double a {0.0}, b {0.0};
    std::array<double, N> value {}; // the Kronrod estimate
    std::array<double, N> error {}; // |Kronrod - Gauss|
};

// Both rules on [a, b]; f(x, out) writes the N integrands at x.
template <std::size_t N, class F>
Panel<N> gk15(F& f, double a, double b)
{
    Panel<N> p;
    p.a = a;
    p.b = b;
    const double centre = 0.5 * (a + b), half = 0.5 * (b - a);
    std::array<double, N> gauss {}, lo {}, hi {};
    f(centre, lo.data());
    for (std::size_t i = 0; i < N; ++i) {
        p.value[i] = gk15_weights[7] * lo[i];
        gauss[i] = g7_weights[3] * lo[i];
    }
    for (std::size_t j = 0; j < 7; ++j) {
        const double dx = half * gk15_nodes[j];
        f(centre - dx, lo.data());
        f(centre + dx, hi.data());
        for (std::size_t i = 0; i < N; ++i) {
            const double s = lo[i] + hi[i];
            p.value[i] += gk15_weights[j] * s;
            if (j % 2 == 1) gauss[i] += g7_weights[j / 2] * s;
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        p.value[i] *= half;
        p.error[i] = std::abs(p.value[i] - half * gauss[i]);
    }
    return p;
}

} // namespace detail

// The integrals of the N components of f over [a, b], starting from
// `first_panels` equal panels; false (result unchanged) when max_panels do
// not reach the accuracy or a value is not finite.
template <std::size_t N, class F>
bool gauss_kronrod_vector(F&& f, double a, double b, double tol, std::array<double, N>& result, int first_panels,
                          int max_panels)
{
    std::vector<detail::Panel<N>> panels;
    panels.reserve(static_cast<std::size_t>(max_panels));
    for (int k = 0; k < first_panels; ++k)
        panels.push_back(detail::gk15<N>(f, a + (b - a) * k / first_panels, a + (b - a) * (k + 1) / first_panels));
    for (;;) {
        std::array<double, N> total {}, error {};
        for (const auto& p : panels)
            for (std::size_t i = 0; i < N; ++i) {
                total[i] += p.value[i];
                error[i] += p.error[i];
            }
        bool done = true;
        for (std::size_t i = 0; i < N; ++i) {
            if (!std::isfinite(total[i]) || !std::isfinite(error[i])) return false;
            if (error[i] > tol * std::max(1.0, std::abs(total[i]))) done = false;
        }
        if (done) {
            result = total;
            return true;
        }
        if (static_cast<int>(panels.size()) >= max_panels) return false;
        // Bisect the panel whose error weighs most against its component's test.
        std::size_t worst = 0;
        double worst_share = -1.0;
        for (std::size_t k = 0; k < panels.size(); ++k)
            for (std::size_t i = 0; i < N; ++i) {
                const double share = panels[k].error[i] / std::max(1.0, std::abs(total[i]));
                if (share > worst_share) {
                    worst_share = share;
                    worst = k;
                }
            }
        const double lo = panels[worst].a, hi = panels[worst].b, mid = 0.5 * (lo + hi);
        panels[worst] = detail::gk15<N>(f, lo, mid);
        panels.push_back(detail::gk15<N>(f, mid, hi));
    }
}

} // namespace nag
