#include "jobs/common/exit_channel.hpp"

#include "model/records.hpp"
#include "physics/deflection_detail.hpp"

namespace jobs {

bool exit_channel_open(double de, double da, double dz)
{
    const model::Za x = physics::exit_partners(model::rec.za, da, dz);
    // Written as "> 0" so that a NaN anywhere closes the channel.
    return model::rec.ecm.ecm + de > 0.0 && x.za > 0.0 && x.aa > 0.0 && x.zaa > 0.0 && x.aaa > 0.0;
}

} // namespace jobs
