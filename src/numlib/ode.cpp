// Message lines of the Runge-Kutta-Merson integrator d02bbf (the integration
// itself is a template in ode.hpp, so that the right-hand side is inlined).
#include "numlib/ode.hpp"

namespace nag::detail {

const char* d02bbf_message(int code)
{
    switch (code) {
    case d02bbf_bad_arguments: return "On entry, N <= 0, TOL <= 0.0, IRELAB not 0, 1 or 2, or Y or W too short";
    case d02bbf_no_progress: return "With the given TOL no further progress can be made; X and Y hold the point reached";
    case d02bbf_cannot_start: return "TOL is too small for the integration to take an initial step";
    case d02bbf_output_behind: return "XSOL was not reset or lies behind X after a call to OUTPUT";
    default: return "";
    }
}

} // namespace nag::detail
