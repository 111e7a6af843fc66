// The numerical layer in one include: the failure protocol, zeros,
// quadrature, ordinary differential equations, monotone interpolation,
// special functions and the processor clock.
#pragma once

#include "numlib/clock.hpp"
#include "numlib/ifail.hpp"
#include "numlib/ode.hpp"
#include "numlib/pchip.hpp"
#include "numlib/quadrature.hpp"
#include "numlib/roots.hpp"
#include "numlib/specfun.hpp"
