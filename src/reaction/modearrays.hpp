// Arrays of the collective modes at the closest approach of a capture
// trajectory, shared by the capture search and the barrier distribution.
#pragma once

#include "model/records.hpp"
#include "runtime/fixed.hpp"

namespace reaction {

// Coupling strength of each nucleus and multipolarity, (2,3): lambda 2, 3 used.
using CouplingArray = rt::FArray<double, model::n_nuclei, model::n_lambda>;

// Magnetic components of a mode: c = (m + lambda)/2 + 1, m = -lambda,
// -lambda + 2, ..., lambda (lambda 2: c = 4 unused).
inline constexpr int n_components = 4;

// Squared excitation amplitude of each nucleus, lambda, kind and component, (2,3,2,4).
using ComponentArray = rt::FArray<double, model::n_nuclei, model::n_lambda, model::n_kinds, n_components>;

} // namespace reaction
