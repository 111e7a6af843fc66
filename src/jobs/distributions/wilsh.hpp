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
//     m), and hands them over in a WilshInput.  Only bins `mfirst`..`mlast`
//     and trajectories 1..`ntraj` are read.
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
//   - The table asked for (a WilshOrder): its frame (the c.m. or the
//     laboratory angles), its measure (per steradian or per radian), the
//     smoothing width, the loss cut-off of the angular distribution and its
//     unit `nnfile`.  The status returned is `wilsh_done`, or `wilsh_error`
//     after a message on the terminal (nothing is written on `nnfile`).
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

#include <algorithm>

#include "jobs/distributions/distgrid.hpp"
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

// Status of `wilsh_s`.
inline constexpr int wilsh_done = 0;  // table written (or no angles)
inline constexpr int wilsh_error = 1; // error, after a message; no table

// The angles a table is made of.
enum class WilshFrame {
    cm = 0,  // the centre-of-mass angles
    lab = 1, // the laboratory angles
};

// What a table's values are per: per steradian (the smoothed cross section
// times 1/|sin theta|) or per radian (times 2 pi).
enum class WilshMeasure { per_steradian, per_radian };

// What the caller gathered over the trajectories of one energy (the
// contract above).
struct WilshInput {
    const WilshTable& theta_cm;  // (bin, trajectory): mean c.m. angle [rad], 0 for no entry
    const WilshTable& theta_lab; // the same in the laboratory
    const WilshTable& dsigr;     // (bin, trajectory): cross section per unit r
    const WilshRadii& rstep;     // r of each trajectory [fm]
    const WilshLosses& eloss;    // loss of each bin [MeV], increasing
    int mfirst {1}, mlast {1};   // the bins read: 1..100, mlast not below mfirst
    int ntraj {0};               // the trajectories read: 0..300
};

// The bins a table is handed from the range its caller gathered: that
// range, or, where it holds no bin (every trajectory of the energy
// captured), one empty bin, in which the table finds no angle.
constexpr BinRange table_bins(BinRange gathered)
{
    const int first = gathered.empty() ? 1 : gathered.first;
    return {first, std::max(first, gathered.last)};
}

// The table asked for.
struct WilshOrder {
    WilshFrame frame {WilshFrame::cm};
    WilshMeasure measure {WilshMeasure::per_steradian};
    double widang {0.0}; // FWHM of the smoothing in angle [degree, positive]
    double ecut {0.0};   // the angular distribution takes the TKE below E - ecut [MeV]
    int nnfile {0};      // the table's unit
};

// wilsh_s: the Wilczynski table of `in` as `order` asks, smoothed in angle
// with a Gaussian of FWHM `widang`, written on unit `nnfile`; `angtet`
// receives the column angles (degrees) and `angdis` the cross section per
// column integrated over TKE below E - `ecut`.  Returns wilsh_done or
// wilsh_error.  A frame that names neither (a number cast to a WilshFrame)
// is refused with a message.
int wilsh_s(const WilshInput& in, const WilshOrder& order, WilshAngles& angtet, WilshAngles& angdis);

// The angular distribution returned by `wilsh_s` integrated over the
// sphere [mb]: the sum over the columns n >= 2 of
// 2 pi angdis(n) sin(t_n) (t_n - t_(n-1)), t_n = angtet(n) in radians, each
// column standing for the interval below it.  The first column has no
// interval of its own: below it the table has no angle.
double wilsh_total(const WilshAngles& angtet, const WilshAngles& angdis);

} // namespace jobs
