// Unit numbers of the program's files, named once.  A unit N that is not
// opened by name writes FOR0NN.DAT in the working directory; its streams
// (runtime/io.hpp) write FOR0NN + letter + .DAT.
#pragma once

#include <string_view>

#include "runtime/io.hpp"

namespace model {

inline constexpr int unit_input = rt::unit_stdin;     // the dialogue (standard input)
inline constexpr int unit_terminal = rt::unit_stdout; // the terminal
inline constexpr int unit_rerun = 10;                 // the rerun file, FOR010.DAT
inline constexpr int unit_bartab = 11;                // barrier-distribution table, FOR011.DAT
inline constexpr int unit_excitation_summary = 12;    // one record per energy of job types 1 and 2, FOR012.DAT
inline constexpr int unit_mass_table = 17;            // calculated mass table mtablex_2004.dat
inline constexpr int unit_mass_exp = 18;              // experimental mass file massexp_2004.dat
inline constexpr int unit_populations = 19;           // single-particle population table, FOR019.DAT
inline constexpr int unit_tables = 20;                // quantity tables: unit 20 + n, n = 1 .. max_tables
inline constexpr int max_tables = 10;                 //   (job types 1 and 3: FOR021.DAT .. FOR030.DAT;
                                                      //   job type 2, one per partition l: 19 + l)
inline constexpr int unit_partition_tables = 20;      // job type 2: table of selected partition l on unit 19 + l,
                                                      //   FOR020.DAT .. FOR029.DAT
inline constexpr int unit_wilczynski_cm = 57;         // Wilczynski table of job type 3, c.m., FOR057.DAT
inline constexpr int unit_wilczynski_lab = 58;        // Wilczynski table of job type 3, laboratory, FOR058.DAT
inline constexpr int unit_yrast = 88;                 // yrast table of job type 0, FOR088.DAT
inline constexpr int unit_capture = 89;               // capture table of job type 0, FOR089.DAT
inline constexpr int unit_plot_sig = 90;              // job type 2: plot matrix of the partition cross sections, FOR090.DAT
inline constexpr int unit_plot_mass = 91;             // job type 2: mass distribution of the ejectile, FOR091.DAT
inline constexpr int unit_plot_charge = 92;           // job type 2: charge distribution of the ejectile, FOR092.DAT
inline constexpr int unit_plot_log = 93;              // job type 2: plot matrix of log10 of the partition cross
                                                      //   sections, FOR093.DAT (job type 4: its own plot matrices)
inline constexpr int unit_energy_totals = 95;         // energy totals of job type 3 and sub-job 4, FOR095.DAT
inline constexpr int unit_main = 98;                  // the main output file, FOR098.DAT
inline constexpr int unit_be23 = 99;                  // collective-state data file be23.dat

// The unit of quantity table n (1 .. max_tables).
constexpr int unit_table(int n) { return unit_tables + n; }

// Letters of the second files a unit carries (rt::unit_stream): a table
// whose unit number another file of the job uses at the same time writes
// FOR0NN + letter + .DAT.
inline constexpr char stream_partition_table = 'T'; // partition tables of job type 4, FOR0NNT.DAT
inline constexpr char stream_wilczynski = 'W';      // Wilczynski tables of job type 4, FOR0NNW.DAT

// The unit of the table of selected partition l (1 .. 10) of job type 2.
constexpr int unit_partition_table(int l) { return unit_partition_tables - 1 + l; }

// Units of job type 4.  The traces own the plain units 65 and 66; the
// partition tables that fall on these numbers take their 'T' streams.
inline constexpr int unit_partition_index = 15; // partition index file of selectnz_s, FOR015.DAT
inline constexpr int unit_trace_n = 65;         // neutron transfer trace, one record per trajectory, FOR065.DAT
inline constexpr int unit_trace_z = 66;         // proton transfer trace, one record per trajectory, FOR066.DAT
inline constexpr int unit_charge_file = 33;     // sub-job 2: the cross sections of one fragment charge, opened
                                                //   by name <projectile><target>_Z<Z>_<E_lab>.dat, closed after it

// Writes one formatted line to the main output file, then to the terminal.
inline void write_main_and_terminal(std::string_view fmt, rt::Items items)
{
    rt::write_to({unit_main, unit_terminal}, fmt, items);
}
// Writes one free-format line to the main output file, then to the terminal.
inline void write_free_main_and_terminal(rt::Items items) { rt::write_free_to({unit_main, unit_terminal}, items); }

} // namespace model
