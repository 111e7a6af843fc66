#include "jobs/common/resolution.hpp"

#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

bool resolution_refused(double tres)
{
    if (tres <= max_resolution) return false;
    rt::write_free(model::unit_terminal, {" The resolution must be at most 99.99 MeV. Try again"});
    return true;
}

} // namespace jobs
