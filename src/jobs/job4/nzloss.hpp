// Distributions of one neutron-proton partition of the current trajectory
// on the distribution grid (jobs/distributions/distgrid.hpp), for sub-job 4 of job
// type 4: `nztdis_s` fixes the grid and gives the density of the total
// excitation energy of both fragments within the partition (the caller
// shifts it by the partition's Q-value into the kinetic-energy loss);
// `mavnzdis_s` gives on that grid the density of the angular-momentum loss
// (nzlosschi.hpp).
//
// A partition (in, ip) is the net number of neutrons and protons gained by
// the projectile-like fragment; its slots in the arrays of `nzdis` are
// (in + irangen, ip + irangep) with the origins of `tot`.  Both routines read
// the trajectory's shared records (nzdis, tot, ex, inel, and the channels and
// phonons of the characteristic functions), write nothing shared, and keep
// no state between calls: every call writes its context record afresh.
#pragma once

#include <type_traits>

#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/gridinversion.hpp"
#include "jobs/job4/nzlosschi.hpp"

namespace jobs {

// nztdis_s: the density [1/MeV] of the total excitation energy of both
// fragments within the partition (in, ip), normalised to 1 within it, with
// the Gaussian resolution delta [MeV] (its peak normalised by accur^2 +
// delta, finite for delta = 0), on the grid of step deleloss [MeV].  imm: 0
// on entry chooses the centre (at least 3) and returns it; the caller hands
// it back at the later trajectories.  Returns mmmin, mmmax, the energies
// eloss [MeV] (eloss(imm) = 0) and the density ppe (0 outside [mmmin,
// mmmax]); status dist_ok or dist_warned, never 1.  The partition (0, 0) is
// taken without its elastic events (nzlosschi.hpp: the events that its
// probability pnz counts), except in a trajectory with accur/10 > 1 - pel,
// where it is the resolution peak without inversion.  The closing checks
// expect the integral 1, the mean eavdist + eavina + eavinaa and the width
// sqrt(delta^2 + wid2edist + wid2ina + wid2inaa) (for (0,0) without its
// elastic events the same moments of the events left).  A partition of probability 0 (or outside the slots 1..50) has
// nothing to distribute: the grid's energies, the density 0, the empty range
// mmmin = 1, mmmax = 0, a warning line and dist_warned.
void nztdis_s(double delta, double deleloss, double accur, int& imm, int& mmmax, int& mmmin, int in, int ip,
              GridArray& eloss, GridArray& ppe, int& status, DistInversion& invert = dist_inversion());

// The part of the events of the partition (0,0) that nztdis_s takes out as
// elastic (their weight over P0n(0) P0z(0)); 0 where it keeps them, when
// nearly everything is elastic (accur/10 > 1 - pel).
double nztdis_elastic_fraction(double delta, double accur);

// The density of all events of (0,0) [1/MeV] at the grid point e [MeV] of
// the grid of step deleloss [MeV] from that of its events without the
// elastic ones, `nonelastic` [1/MeV], as nztdis_s returns it (the means
// over the points' cells): the elastic fraction drawn as the resolution
// peak's mean over the cell.
double nztdis_with_elastic(double nonelastic, double fraction, double delta, double accur, double deleloss,
                           double e);

// mavnzdis_s: on the grid that nztdis_s has just fixed for the same
// partition and trajectory (centre imm, range [mmmin, mmmax], step
// deleloss) the density of the angular-momentum loss [hbar/MeV]: the
// transfers' angular momentum times the partition's probability plus the
// phonons' angular momentum of the whole trajectory.  The energies of the
// range are rebuilt with the centre at 1e-10 MeV (so eloss(imm) = 1e-10 on
// return).  deviation := |A - integral|, A = avmtdist pppnz + avmina +
// avminaa; above 10 accur it writes its two lines.  Zeros without inversion
// when accur > 1 - pel.  A centre outside 1..100, an empty range or a
// partition outside the slots: zeros, deviation |A|, dist_warned.
void mavnzdis_s(double delta, double deleloss, double accur, int imm, int mmmax, int mmmin, int in, int ip,
                GridArray& eloss, GridArray& avmtdis, double& deviation, int& status,
                DistInversion& invert = dist_inversion());

namespace detail {

// What mavnzdis_s needs of the records for the partition (in, ip).
struct PartitionAvm {
    bool inside {false}; // the partition's slots lie within 1..50
    double avm {0.0};    // A, the expected integral of the density [hbar]
    double pel {0.0};    // elastic probability of the trajectory
};
PartitionAvm partition_avm(int in, int ip);
// The warning line of a partition outside the slots.
void partition_outside(const char* routine, int in, int ip);

} // namespace detail

// mavnzdis_s with the g_0..g_2 service `gn_cs` (a callable with the
// arguments of physics::gn_cs; tests replace it).
template <class GnCs>
void mavnzdis_with(GnCs gn_cs, double delta, double deleloss, double accur, int imm, int mmmax, int mmmin, int in,
                   int ip, GridArray& eloss, GridArray& avmtdis, double& deviation, int& status,
                   DistInversion& invert)
{
    avmtdis.fill(0.0);
    const detail::PartitionAvm expected = detail::partition_avm(in, ip);
    const FixedPolicy pol = fixed_policy(FixedMember::mavnzdis, accur, expected.pel);
    if (!expected.inside) detail::partition_outside(pol.routine, in, ip);
    if (!expected.inside || !fixed_range_ok(pol, imm, mmmin, mmmax)) {
        deviation = std::fabs(expected.avm);
        status = dist_warned;
        return;
    }
    const MavnzdisLoc loc = mavnzdisloc(delta, accur, in, ip);
    // The program's own service keeps the partitions' shared parts in the
    // memo: the partitions of a trajectory ask them at the same t.
    FavnzMemo* memo = nullptr;
    if constexpr (std::is_same_v<GnCs, GnCsService>) {
        memo = &favnz_memo();
        memo->bind(loc.shared);
    }
    const FavnzPart<Reim::re, GnCs> re {loc, gn_cs, memo};
    const FavnzPart<Reim::im, GnCs> im {loc, gn_cs, memo};
    const FavnzContext& c = loc.shared;
    GridInversion grid(invert, c.delta,
                       loss_support(LossForm::excitation, c.ch, c.ph, c.f0tot, c.delta,
                                    weighted_support_share * pol.accc_first));
    // For (0,0) without its elastic events the means over the cells, as
    // nztdis_s holds them.
    const bool cell_means = in == 0 && ip == 0 && nztdis_elastic_fraction(delta, accur) > 0.0;
    CellMeans points(grid, deleloss, cell_means);
    bool warned = false;
    double sum = 0.0;
    walk_fixed_grid(pol, deleloss, imm, mmmin, mmmax, eloss, [&](int m, double e, double fact, bool downward) {
        avmtdis(m) = fixed_point(pol, points, re, im, e, downward, warned);
        sum += avmtdis(m) * fact;
    });
    deviation = std::fabs(expected.avm - sum);
    if (deviation > 10.0 * accur) {
        not_reproduced(" Mean angular mom. not reproduced in mavnzdis_s", "  integral probability = ", sum,
                       " avm = ", expected.avm);
        warned = true;
    }
    status = warned ? dist_warned : dist_ok;
}

} // namespace jobs
