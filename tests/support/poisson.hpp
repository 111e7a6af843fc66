// The regularised incomplete gamma functions of whole shapes as Poisson
// sums (Abramowitz and Stegun 6.5.13), references for the gamma-law tails.
#pragma once

#include <cmath>

namespace test_support {

// Q(n, x) = exp(-x) times the partial sum of x^k/k!, k < n: precise in
// absolute terms, and relative to Q for x beyond n (all terms positive).
inline double q_whole(int n, double x)
{
    double term = 1.0, sum = 0.0;
    for (int k = 0; k < n; ++k) {
        sum += term;
        term *= x / (k + 1);
    }
    return std::exp(-x) * sum;
}

// P(n, x) = exp(-x) times the sum of x^k/k!, k >= n, for x below n:
// relative to P (the terms fall off at once).
inline double p_whole(int n, double x)
{
    double term = std::exp(n * std::log(x) - std::lgamma(n + 1.0) - x), sum = 0.0;
    for (int k = n; term > 1e-20 * sum; ++k) {
        sum += term;
        term *= x / (k + 1);
    }
    return sum;
}

} // namespace test_support
