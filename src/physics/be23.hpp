// Lowest 2+ and 3- states of nuclei from the collective-state table, whose
// path stands in model::rec.velmora_files.be23file (unit 99).
//
// Table records, read in free format: A, Z, lambda, E [MeV], B(E lambda)
// [e^2 b^lambda]; the first record matching A, Z and lambda wins.  A record
// with E not positive, like one that cannot be read, makes the table
// unreadable (status be23_failed).  Records
// entered by the user are appended with the layout (3i12,f11.6,e19.7).
#pragma once

namespace physics {

// Ask switch of be23c_s (status on entry): this value never asks the user;
// any other value asks on the terminal for data that the table lacks.
inline constexpr int be23_never_ask = 1;

// Outcomes of be23c_s (status on return).
inline constexpr int be23_own_data = 0;     // data of the nucleus itself
inline constexpr int be23_failed = 1;       // table read or write error (outputs unchanged)
inline constexpr int be23_defaults = 2;     // no data: the mode counts as absent
inline constexpr int be23_interpolated = 3; // odd A: mean of the two even-even neighbours

// Default outputs: a stiffness this large switches the mode off.
inline constexpr double be23_default_energy = 1.0;        // [MeV]
inline constexpr double be23_default_stiffness = 100000.0; // [MeV]
inline constexpr double be23_default_mass = 100000.0;      // [1/MeV]

// be23c_s: excitation energy e [MeV] and reduced strength b [e^2 b^lambda]
// of the lowest collective state of multipolarity lambda (2 or 3) of the
// nucleus (iz, ia), and from them the surface-vibration stiffness c [MeV],
// mass parameter d [1/MeV] and zero-point amplitude zp.  Odd-A nuclei take
// the mean of their even-even neighbours.  `status` is read as the ask
// switch and returned as the outcome (constants above).  A table that cannot
// be opened, or the end of standard input during the questions, stops the
// program (exit status 2).
void be23c_s(int iz, int ia, int lambda, double& e, double& b, double& c, double& d, double& zp, int& status);

} // namespace physics
