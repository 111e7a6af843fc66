// A capture point for the capture probability of a partial wave
// (reaction/transm.hpp) in tests of what is built on it: one sharp capture
// barrier, no distribution of barrier heights.  The partial wave l is then
// captured whole (P = 1) while its barrier e_c + c l^2/(2 r_capt^2) lies at
// or below E_cm (c = hbar^2/reduced mass, l_capt = 0), and not at all
// beyond.  `za` and `constant` must hold the partners and the constants.
#pragma once

#include "model/records.hpp"

namespace test_support {

inline void sharp_capture_barrier(double e_c, double r_capt)
{
    auto& rec = model::rec;
    rec.probbar = {};
    rec.probbar.bstep = 1.0;
    rec.probbar.bdens(1) = 1.0; // everything at the shift 0
    rec.trans.homegg = 0.0;     // no tunnelling
    rec.leg3.r_capt = r_capt;
    rec.leg3.l_capt = 0.0;
    rec.probc.ecapt = e_c;
}

// A capture point that captures no partial wave at the energy `ecm`: one
// sharp barrier far above it.  For tests that weigh a first trajectory of
// an energy (whose strip asks the capture probability of each wave below
// it) without a capture point of their own.
inline void no_capture_barrier() { sharp_capture_barrier(2.0 * model::rec.ecm.ecm + 1.0, 10.0); }

} // namespace test_support
