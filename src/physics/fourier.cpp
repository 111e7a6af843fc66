/*
 * Writes the warning of a failed Fourier half-integral, its text and error estimate, to the
 * terminal unit.
 */
#include "physics/fourier.hpp"

#include "model/units.hpp"
#include "runtime/io.hpp"

namespace physics::detail {

void fourier_warning(const char* text, double abserr)
{
    rt::write_free(model::unit_terminal, {text, abserr});
}

} // namespace physics::detail
