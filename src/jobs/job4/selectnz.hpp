// Partition selection of sub-jobs 3 and 4 of job type 4: the dialogue that
// chooses up to ten partitions (dN, dZ) for the distributions of a run.
//
// `selectnz_s` is called once per run, within the caller's own dialogue at
// the first trajectory of the run's first energy, when rec.leg4 holds that
// trajectory's ranges and cross sections.  It
//   - in interactive mode, offers the partitions with the largest |dsig| of
//     that trajectory, five at a time (answers yes/no, not recorded);
//   - reads the number of partitions n (at most 10) and the n pairs, each
//     recorded in the rerun file as read; a pair whose slots lie outside
//     the 50 by 50 arrays with the energy's origins is refused and asked
//     again;
//   - stores the pairs in rec.leg4.isn, isz (slot l) and names the fragments
//     of each in rec.element.elem1 (ejectile), elem2 (recoil);
//   - announces, for every output quantity k and partition l, the file of
//     its table: unit istore(k) + l, through `partition_table_unit`, on the
//     terminal and as one record of the partition index file FOR015.DAT
//     (open until the end of the job, so every run appends to it).
//
// Table units: the caller writes the table of quantity k for partition l on
// `partition_table_unit(istore[k] + l)`, the unit this routine announces.
// On 65 and 66, the units of the transfer-probability traces, that is the
// 'T' stream of the unit (FOR065T.DAT, FOR066T.DAT); elsewhere the unit
// itself (FOR061.DAT).
#pragma once

#include <span>

#include "jobs/job4/fragment.hpp"
#include "runtime/fixed.hpp"

namespace jobs {

// Status of selectnz_s.
enum SelectnzStatus : int {
    selectnz_ok = 0,
    selectnz_given_up = 1, // the sixth unreadable answer in a row: the caller ends the job
};

// The name of an output quantity, as shown in the announcements.
using QuantityName = rt::FText<7>;

// The slots (n, m) of the partition (dn, dz) in the 50 by 50 arrays of
// `nzdis` with the energy's origins, and whether both lie within 1..50 (the
// origins of a later energy may put a pair chosen earlier outside them).
struct PartitionSlots {
    int dn {0}, dz {0}; // the partition
    int n {0}, m {0};   // its slots
    bool inside {false};
};
PartitionSlots slots_of_partition(int dn, int dz);
// The same for selected partition l (1 .. lnzmax of `leg4`).
PartitionSlots selected_partition_slots(int l);

// The unit on which the table announced for unit number `unit` is written.
int partition_table_unit(int unit);

// selectnz_s: lnzmax (out) the number of partitions entered (0 or less:
// none); istore[k], xname[k] (k = 0 .. lout-1) the base unit and the name
// of output quantity k + 1; lout the number of quantities (0: the pairs are
// stored, nothing is announced); threshold the smallest |dsig| listed
// [mb/sr] (the accuracy); fragments the fragments the tables describe,
// one of the two or both_fragments (the partition as a pair), named in the
// announcements; status (out) one of SelectnzStatus.  istore and xname hold at least lout entries
// (std::invalid_argument otherwise).
void selectnz_s(int& lnzmax, std::span<const int> istore, std::span<const QuantityName> xname, int lout,
                double threshold, FragmentChoice fragments, int& status);

} // namespace jobs
