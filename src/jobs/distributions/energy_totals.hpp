// The energy totals file (unit 95, FOR095.DAT): the cross section per MeV
// of an energy variable summed over the trajectories of an energy, written
// by job type 3 and by sub-job 4 of job type 4.
//
// Job type 3 keeps the unit open, so that the records of every energy of
// the job follow each other; per energy:
//   a heading       (a/a,f7.3,a/a,f8.2,a/a): title, "     with " tres
//                   " MeV energy resolution (FWHM)", "     and scattering
//                   angles larger than " scatmin " degrees", column line;
//   the rows        excitation energies (f8.1,2d15.4): energy [MeV] and
//                   cross section [mb/MeV], every index of the range;
//                   kinetic-energy losses (f7.1,1pd15.4): loss [MeV] and
//                   cross section, only where it is positive;
//   the notices     (a/a/a,f7.3,a/a,f8.2,a/a) after each Wilczynski table
//                   of the energy, naming the table's file.
// Sub-job 4 starts the file afresh at every energy and writes only rows
// (f7.1,2(1pd15.4)): loss [MeV], cross section and approximate cross
// section [mb/MeV].
//
// The writers take the units to write (the file, and the main output and
// the terminal where the same lines go there too).
#pragma once

#include <initializer_list>
#include <string_view>

namespace jobs {

// The energy variable of a table of totals.
enum class TotalsVariable {
    kinetic_loss,          // total kinetic-energy loss (job type 3 options 1 and 4)
    projectile_excitation, // excitation energy of the projectile-like fragment (option 2)
    target_excitation,     // excitation energy of the target-like fragment (option 3)
};

// The title and the column line of the heading of a variable.
std::string_view totals_title(TotalsVariable v);
std::string_view totals_columns(TotalsVariable v);

// The heading: the title of `v`, the resolution tres [MeV] (FWHM), the
// minimum scattering angle scatmin [degree] and the column line `columns`.
void write_totals_heading(std::initializer_list<int> units, TotalsVariable v, double tres, double scatmin,
                          std::string_view columns);

// A row of an excitation-energy table: energy [MeV], cross section [mb/MeV].
void write_excitation_row(std::initializer_list<int> units, double e, double sig);
// A row of a kinetic-energy-loss table: loss [MeV], cross section [mb/MeV].
void write_loss_row(std::initializer_list<int> units, double e, double sig);
// A row of sub-job 4: loss [MeV], cross section and approximate cross
// section [mb/MeV].
void write_partition_row(std::initializer_list<int> units, double e, double sig, double sig_app);

// The system of a Wilczynski table.
enum class TableFrame { cm, lab };

// The notice of a Wilczynski table of the frame, stored in the file named
// `file` (as the runtime names the table's unit).
void write_wilczynski_notice(int unit, TableFrame frame, double tres, double scatmin, std::string_view file);

} // namespace jobs
