// The Wilczynski table: cross section on a grid of scattering angle
// (columns) and total kinetic energy TKE (rows), smoothed in angle, written
// on a table unit, with the angular distribution of the energy losses above
// a cut-off.  The one writer of the table for job type 3 (all fragments) and
// for sub-job 4 of job type 4 (one table per selected partition).
//
// Contract (the caller's side):
//   - The caller gathers, over the trajectories of one energy, per loss bin m
//     and trajectory i: the mean scattering angle in the centre-of-mass and
//     laboratory systems (radians; 0 means the trajectory has no entry in
//     that bin) and the cross section per unit of r; r of each trajectory in
//     `rstep` (fm) and the loss of each bin in `eloss` (MeV, increasing with
//     m).  Only bins `mfirst`..`mlast` and trajectories 1..`ntraj` are read.
//   - `model::rec.ecm.ecm` (the energy E), `rec.constant.pi` and
//     `rec.vdr.accur` (acc) must be current.
//   - A bin's cross section comes from its stretches: every stretch of three
//     or more consecutive trajectories with an angle in that bin adds its
//     integral over its own r range (fewer than three, or an isolated angle,
//     add nothing).  Trajectories are expected in increasing r; where r does
//     not increase inside a stretch (a capture retry can reset r), the
//     stretch starts anew there, so only its last strictly increasing part
//     is used.
//   - The angle columns reach far enough below the smallest angle (without
//     negative angles: to a multiple of 10, not below 0) and above the
//     largest (not beyond 180) that the smoothing spills no more than the
//     accuracy of any trajectory's cross section past them.
//   - A non-finite angle, cross section or r counts as 0 (no entry), so no
//     NaN reaches the table or the angular distribution.
//   - Status on entry (argument `frame_status`): `wilsh_cm` or `wilsh_lab`
//     chooses the angle table; on return `wilsh_done` or `wilsh_error`
//     (after a message on the terminal; nothing is written on `nnfile`).
//   - `angtet` and `angdis` are written over all 181 entries: the angles of
//     the table columns (degrees) and, per column, the cross section
//     integrated over the TKE rows below E - `ecut`; 0 beyond the columns.
//   - When the angles give the table no column (no non-zero angle in any
//     bin, every angle above 180 degrees, or every angle so far below 0
//     that the folded table would end below 0 degrees), the terminal gets
//     " No angles for a Wilczynski table", nothing is written on `nnfile`,
//     both outputs are 0 and the status is `wilsh_done`.
//
// Table file (unit `nnfile`): a header "(6e12.4)" with the first and last
// column angle, the angle step (degrees), the first and last TKE and the
// TKE step (MeV); then one record "(1p7e11.3)" per TKE row from the lowest
// TKE up, seven values a line.  The last row lies at exactly the last TKE.
// With negative angles the table is folded: columns from 0 degrees, a
// negative angle adding into the column of its absolute value.  An empty
// entry reads 1e-30 (2e-30 in a folded column fed from both sides).
//
// Working storage is fixed in size and held in static storage: one call at a
// time, no allocation per call.
#pragma once

#include "runtime/fixed.hpp"

namespace jobs {

// Sizes of the caller's tables and of the table.
inline constexpr int wilsh_bins = 100;          // energy-loss bins
inline constexpr int wilsh_trajectories = 300;  // trajectories of an energy
inline constexpr int wilsh_columns = 181;       // angle columns (and grid angles)
inline constexpr int wilsh_rows = 200;          // TKE rows
inline constexpr int wilsh_fine_points = 1000;  // points of the fine r grid of one bin

// Per loss bin and trajectory: angle [rad] or cross section per unit r.
using WilshTable = rt::FArray<double, wilsh_bins, wilsh_trajectories>;
using WilshRadii = rt::FArray<double, wilsh_trajectories>; // r per trajectory [fm]
using WilshLosses = rt::FArray<double, wilsh_bins>;        // loss per bin [MeV]
using BinArray = WilshLosses; // one value per bin of the energy grid (job type 3, sub-job 4)
using WilshAngles = rt::FArray<double, wilsh_columns>;     // per table column

// Frame switch on entry and status on return of `wilsh_s`.
inline constexpr int wilsh_cm = 0;    // entry: use the centre-of-mass angles
inline constexpr int wilsh_lab = 1;   // entry: use the laboratory angles
inline constexpr int wilsh_done = 0;  // return: table written (or no angles)
inline constexpr int wilsh_error = 1; // return: error, after a message; no table

// `la` above this: the table is per radian (factor 2 pi); otherwise per
// steradian (factor 1/|sin theta|).
inline constexpr int wilsh_per_steradian_max = 1;

// wilsh_s: the Wilczynski table of bins mfirst..mlast (1..100, mlast not
// below mfirst) over trajectories 1..ntraj (0..300), smoothed in angle with
// a Gaussian of FWHM `widang` (degrees, positive), written on unit
// `nnfile`; `angtet` receives the column angles (degrees) and `angdis` the
// cross section per column integrated over TKE below E - `ecut` (MeV).
// `la` > 1: per radian, else per steradian.  `frame_status`: wilsh_cm or
// wilsh_lab on entry, wilsh_done or wilsh_error on return.
void wilsh_s(const WilshTable& theta_cm, const WilshTable& theta_lab, const WilshTable& dsigr,
             const WilshRadii& rstep, const WilshLosses& eloss, double widang, double ecut, WilshAngles& angtet,
             WilshAngles& angdis, int la, int nnfile, int mfirst, int mlast, int ntraj, int& frame_status);

// The angular distribution returned by `wilsh_s` integrated over the
// sphere [mb]: the sum over the columns n >= 2 of
// 2 pi angdis(n) sin(t_n) (t_n - t_(n-1)), t_n = angtet(n) in radians, each
// column standing for the interval below it.  The first column has no
// interval of its own: below it the table has no angle.
double wilsh_total(const WilshAngles& angtet, const WilshAngles& angdis);

} // namespace jobs
