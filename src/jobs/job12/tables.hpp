// Files shared by job types 1 and 2: the excitation-function summary file
// (unit 12), which gathers one record per energy of every run of the job and
// stays open until the end of the job, and the names under which the table
// units are announced.
#pragma once

#include <initializer_list>

#include "runtime/fixed.hpp"

namespace jobs {

// Length of the announced file names of the tables.
inline constexpr std::size_t table_name_length = 34;

// The name under which a table unit is announced: the file it writes,
// blank-padded to 34 characters (FOR021.DAT for unit 21).
rt::FText<table_name_length> table_file_name(int unit);

// One record of the excitation-function summary file: E_cm, E_cm minus the
// energy's nominal Coulomb barrier (`capt.ebar_nominal`, which the l stepping
// leaves as the energy's start set it), then the cross sections of the
// energy [mb], layout (2f10.4,1pNe12.4) for N cross sections (job type 1:
// reaction sum, capture, total; job type 2 adds the transfer cross section
// before the total).
void write_excitation_summary(std::initializer_list<double> cross_sections);

} // namespace jobs
