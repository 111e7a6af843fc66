// Mass excesses of nuclei from the experimental mass file and the calculated
// mass table, whose paths stand in model::rec.velmora_files (massfile,
// mtabfile).
//
// Experimental file, records (2i5,1f12.4): Z, A, mass excess [keV];
// any order, at most the first 10000 records are read.
// Calculated table, records (3i5,1f10.2): Z, N, A, mass excess
// [MeV]; ascending Z, at most the first 20000 records are read.
// A file is read and parsed once, at its first lookup, and kept for the
// process with its identity (file, size, modification and status-change
// times): a file replaced or rewritten since, or another file named, is read
// again at the next lookup, so the files may still change between lookups.
// A lookup that would read beyond an unreadable record stops there, as a
// fresh read of the file would.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "runtime/io.hpp"

namespace physics {

// Lookup modes of masse_s (status on entry).
inline constexpr int masse_exp_then_table = 0; // experimental, on a miss a note and the table; A > 257 table only
inline constexpr int masse_exp_only = 2;       // experimental file only; A > 257 misses at once
inline constexpr int masse_table_only = 3;     // calculated table only
// Any other mode (e.g. 1): experimental file, then the table, silently.

// Outcomes of masse_s (status on return).
inline constexpr int masse_missing = 1;      // not found, or bad input
inline constexpr int masse_experimental = 2; // found in the experimental file (also Z = A = 0)
inline constexpr int masse_calculated = 3;   // found in the calculated table

// Mass numbers above this are never looked up in the experimental file in
// modes 0 and 2.
inline constexpr int masse_max_exp_mass_number = 257;

// masse_s: mass excess `xmass` [MeV] and its uncertainty `dxmass` (always 0)
// of the nucleus (iz, ia).  `status` is read as the lookup mode and returned
// as the outcome; on a miss or bad input the outputs are unchanged and a
// one-line message is written on unit 6.  A data file that cannot be opened
// or a record that cannot be read stops the program (exit status 2).
void masse_s(int iz, int ia, double& xmass, double& dxmass, int& status);

// experimental_mass: the mass excess `xmass` [MeV] of (iz, ia) from the
// experimental file, without any line on a miss (false; xmass unchanged) or
// on bad input.  The file's faults stop the program as in masse_s.
bool experimental_mass(int iz, int ia, double& xmass);

// One nucleus of a lookup of several in the experimental file.
struct ExperimentalQuery {
    int iz {0};          // charge number
    int ia {0};          // mass number
    bool found {false};  // set by the lookup
    double xmass {0.0};  // mass excess when found [MeV]
};

// experimental_masses: experimental_mass for every query, searched in
// the kept file (the first record of a nucleus counts).
void experimental_masses(std::span<ExperimentalQuery> queries);

// ---- the calculated table in file order -------------------------------------------

// A nucleus of the calculated table by the charge and neutron numbers its
// record gives.
struct TableQuery {
    int iz {0};          // charge number
    int in {0};          // neutron number
    bool found {false};  // set by the search
    double excess {0.0}; // mass excess when found [MeV]
};

// How a search of the calculated table in file order ends.
enum class TableSearchEnd {
    larger_charge, // at the first record of a charge above the search's: its queries answered
    record_limit,  // the search's last record is of no larger charge
    file_end,      // the file ends first
    unreadable,    // a record cannot be read first
};

// The end of a search: how, the record that ends it (file_end: the number
// of records of the file) and the table's path.
struct TableSearch {
    TableSearchEnd end {TableSearchEnd::larger_charge};
    long record {0};
    std::string path;
};

// table_search: the calculated table's records from the first on, as a
// search reading them one by one up to the first record of charge above
// z_top sees them, within `max_records` records (at most the 20000 the
// table is read to); then, for each query, the mass excess of the last of
// those records with its charge and neutron numbers, the field read with
// `implied_decimals` implied decimals where it has no point.  From the table
// as this job keeps it (parsed once, as far as the lookups need); a table
// that cannot be opened stops the program in the name of `routine`.
TableSearch table_search(int z_top, std::span<TableQuery> queries, long max_records, int implied_decimals,
                         std::string_view routine);

// check_calculated_table: the calculated table examined again, as at a
// job's first lookup: read again at the next lookup or search when another
// file is named or the file has changed since (otherwise the table kept
// stays, unread); a file that cannot be opened stops the program in the
// name of `routine`.
void check_calculated_table(std::string_view routine);

// The notice of a nucleus that the calculated table lacks and whose
// experimental mass stands in for it (unit 6): " Calculated mass of <name>
// not found: experimental mass used".
void calculated_mass_notice(int iz, int ia);

// ---- reading a mass file record by record ---------------------------------------

// The two mass files.
enum class MassFileKind { experimental, table };

// The values of one mass record: charge and mass numbers and the mass
// excess as the file holds it ([keV] experimental file, [MeV] calculated
// table).
struct MassRecordValues {
    int z {0};
    int a {0};
    double excess {0.0};
    int n {0}; // neutron number (calculated table; 0 for the experimental file)
};

// read_mass_record: one record of a mass file (without its line end, at
// least as long as its last field): records whose fields have their usual
// plain form (blanks, sign, digits, point) are read by a parser made for
// their columns, any other by the general fixed-column reader.  Values,
// statuses and refusals are those of read_mass_record_general, which reads
// every record by the general reader alone.
rt::ReadStatus read_mass_record(MassFileKind kind, std::string_view record, MassRecordValues& values);
rt::ReadStatus read_mass_record_general(MassFileKind kind, std::string_view record, MassRecordValues& values);

// Column where the mass excess of a calculated-table record ends.
inline constexpr std::size_t mass_table_record_end = 25;

// Outcome of reading one record of a mass file.
enum class MassRecord { ok, end, unreadable };

// next_mass_record: the next record of the mass file open on `unit` into
// `line`.  A read error is unreadable, and so is a record cut before the
// column `record_end` where its last field ends: padded with blanks it
// would be misread (a mass excess of -217 keV read as -0.0217 keV).
MassRecord next_mass_record(int unit, std::size_t record_end, std::string& line);

} // namespace physics
