#include "physics/gammalaw.hpp"

#include <cmath>

namespace physics {

double facrat(int n)
{
    double product = 1.0;
    for (int i = 0; i < n; i += 2) product *= static_cast<double>(i + 1) / static_cast<double>(i + 2);
    return std::sqrt(product);
}

double facratt(int n) { return facrat(n); }

} // namespace physics
