// Set-up shared by the benchmarks of the potential and of the deflection
// function: the potential constants of 16O + 208Pb, without the reaction
// set-up.
#pragma once

#include "model/records.hpp"
#include "physics/constants.hpp"

namespace bench {

// 16O + 208Pb at the energy e_cm [MeV], overall accuracy 1e-4, with its
// potential constants.
inline void constants_16o_208pb(double e_cm)
{
    model::rec.za = {8.0, 16.0, 82.0, 208.0};
    model::rec.ecm.ecm = e_cm;
    model::rec.vdr.accur = 1e-4;
    physics::constant_s();
}

} // namespace bench
