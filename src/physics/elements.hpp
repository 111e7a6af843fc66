// Element symbols and nuclide names.
#pragma once

#include <string_view>

#include "runtime/fixed.hpp"

namespace physics {

// Two-character symbol of charge number z (a one-letter symbol is padded with
// a blank): "H " for 1 ... "Mt" for 109, "Xx" for 110 and above.  Elements
// 105 and 107 keep the names "Ha" and "Ns" of the program's printouts.
// Requires z >= 1.
std::string_view element_symbol(int z);

// element_s: the five-character nuclide name of charge number iz and mass
// number ia, the mass number without leading blanks followed by the symbol,
// blank-padded ("4He  ", "58Ni ", "208Pb"); the free neutron is "n    ".
// status = 0 on success; 1 after a one-line message on unit 6 when the
// nucleus cannot be named (ia < iz, iz < 0, or a mass number of four or
// more digits), with `name` left unchanged.
void element_s(int iz, int ia, rt::FText<5>& name, int& status);
enum ElementStatus : int {
    element_named = 0,
    element_unknown = 1, // the nucleus cannot be named
};

} // namespace physics
