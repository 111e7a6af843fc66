// Gamma-law energy distributions and the factorial ratios of the spherical
// harmonics.
//
// A fragment's energy loss with mean eav and variance sig2 follows a gamma
// law of shape nu = eav^2/sig2 and rate alpha = eav/sig2, whose density is
//   p(e) = alpha^nu e^(nu-1) exp(-alpha e)/Gamma(nu),  e > 0.
#pragma once

namespace physics {

// facrat, facratt: sqrt of the product of (i + 1)/(i + 2) over i = 0, 2, 4,
// ... below n, that is sqrt((n - 1)!!/n!!) for even n > 0; 1 for n <= 0; an
// odd n gives the value of n + 1.  The two are the same function under the
// two names the spherical harmonics use.
double facrat(int n);
double facratt(int n);

} // namespace physics
