/*
 * Works out the distributions of one neutron-proton partition on the distribution grid. `nztdis_s`
 * derives the partition's probability from its slots, builds the context with `nzedis` (taking the
 * elastic events out of (0,0) where `partition_events` says so), and passes the expected moments
 * and the integrand pair to `search_grid`. `nztdis_elastic_fraction` and `nztdis_with_elastic` put
 * the elastic events back into a density of (0,0) that was computed without them. `mavnzdis_s`
 * fills the angular-momentum density on the grid that `nztdis_s` fixed, through `mavnzdis_with`.
 */
#include "jobs/job4/nzloss.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "jobs/distributions/gridinversion.hpp"
#include "jobs/job4/selectnz.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// pppnz: the probability of the partition, P0n(in) P0z(ip).
double partition_probability(const PartitionSlots& s)
{
    // A partition whose slots lie outside the arrays gets probability 0, so `nztdis_s` and
    // `partition_avm` treat it as a partition that never happens.
    return s.inside ? rec.nzdis.P0n(s.n) * rec.nzdis.P0z(s.m) : 0.0;
}

} // namespace

void nztdis_s(double delta, double deleloss, double accur, int& imm, int& mmmax, int& mmmin, int in, int ip,
              GridArray& eloss, GridArray& ppe, int& status, DistInversion& invert)
{
    const bool zero = in == 0 && ip == 0;
    const SearchPolicy pol = search_policy(SearchMember::nztdis, delta, accur, rec.ex.pel, zero);
    const PartitionSlots s = slots_of_partition(in, ip);
    // If the policy takes its downward shortcut, (0,0) keeps its elastic events and is drawn as
    // the resolution peak; otherwise they are removed.
    const DescribedEvents described = partition_events(in, ip, pol.shortcut_down);
    const bool without_elastic = described == DescribedEvents::without_elastic;
    // For without_elastic, `nzedis` lowers pppnz by the elastic weight, so pppnz can reach 0 even
    // inside the slots. The `!(pppnz > 0.0)` test also catches a NaN.
    const Nzedis loc = nzedis(delta, accur, in, ip, partition_probability(s), described);
    const double pppnz = loc.pppnz;
    // The integrands divide by pppnz: a partition that never happens (or
    // lies outside the arrays) keeps its grid but gets no density.
    if (!(pppnz > 0.0)) {
        // Per the header, this keeps the grid's energies, sets the density to 0 and leaves the
        // empty range mmmin = 1, mmmax = 0.
        empty_grid(pol, deleloss, imm, mmmax, mmmin, eloss, ppe);
        if (s.inside)
            rt::write_free(model::unit_terminal,
                           {" Warning: partition of probability 0 in nztdis_s, deln =", in, " delz =", ip});
        else
            detail::partition_outside("nztdis_s", in, ip);
        status = dist_warned;
        return;
    }

    const auto& nz = rec.nzdis;
    const auto& inel = rec.inel;
    Expected expected;
    expected.eavch = nz.eavdist(s.n, s.m) + inel.eavina + inel.eavinaa;
    expected.widech = std::sqrt(delta * delta + nz.wid2edist(s.n, s.m) + inel.wid2ina + inel.wid2inaa);
    // The moments of all events are converted into those of the events left, using the full weight
    // pppnz + elastic and the elastic part alone. The stop mean is set afterwards so that it
    // follows the converted mean.
    if (without_elastic) expected = without_zero_part(expected, delta, pppnz + loc.elastic, loc.elastic);
    expected.stop_mean = expected.eavch;

    const fnzre re {loc};
    const fnzim im {loc};
    GridInversion grid(invert, delta,
                       loss_support(LossForm::excitation, loc.ch, loc.ph, loc.f0tot, delta,
                                    support_share * pol.accc_first, pppnz));
    // Without the elastic peak the sharp phonon lines carry the weight of
    // (0,0): its points hold the means over their cells.
    CellMeans points(grid, deleloss, without_elastic);
    const bool warned = search_grid(pol, expected, points, re, im, deleloss, imm, mmmax, mmmin, eloss, ppe);
    status = warned ? dist_warned : dist_ok;
}

double nztdis_elastic_fraction(double delta, double accur)
{
    const double all = partition_probability(slots_of_partition(0, 0));
    const SearchPolicy pol = search_policy(SearchMember::nztdis, delta, accur, rec.ex.pel);
    if (partition_events(0, 0, pol.shortcut_down) != DescribedEvents::without_elastic || !(all > 0.0)) return 0.0;
    // This is the same weight that `take_out_elastic` removes in `nzedis`. It is capped at 1 so
    // that the mixing in `nztdis_with_elastic` never gives a negative weight to the nonelastic
    // density.
    return std::min(elastic_weight(transfer_channels()) / all, 1.0);
}

double nztdis_with_elastic(double nonelastic, double fraction, double delta, double accur, double deleloss, double e)
{
    const SearchPolicy pol = search_policy(SearchMember::nztdis, delta, accur, 1.0);
    // The peak's mean over the cell of the point, as the density without
    // the elastic events holds its means (the peak's value where e is no
    // point of the grid).
    const SimpsonCell cell = simpson_cell(e, deleloss);
    // With an empty cell or delta = 0 there is no interval to average over, so the peak's value at
    // e is used.
    double peak = detail::gauss(pol, e);
    if (cell.hi > cell.lo && delta > 0.0) {
        const double s = std::sqrt(2.0) * delta;
        // This is the integral of gauss_factor exp(-x^2/(2 delta^2)) over [lo, hi], divided by the
        // cell width. That integral equals gauss_factor delta sqrt(pi/2) (erf(hi/s) - erf(lo/s))
        // with s = sqrt(2) delta.
        peak = pol.gauss_factor * delta * std::sqrt(std::numbers::pi / 2.0) *
               (std::erf(cell.hi / s) - std::erf(cell.lo / s)) / (cell.hi - cell.lo);
    }
    // A linear mix of the two densities. For example, fraction 0.9, nonelastic 0.2 and peak 3.0
    // give 0.1*0.2 + 0.9*3.0 = 2.72.
    return (1.0 - fraction) * nonelastic + fraction * peak;
}

void mavnzdis_s(double delta, double deleloss, double accur, int imm, int mmmax, int mmmin, int in, int ip,
                GridArray& eloss, GridArray& avmtdis, double& deviation, int& status, DistInversion& invert)
{
    // With the program's own service type, `mavnzdis_with` binds and uses the shared memo.
    mavnzdis_with(GnCsService {}, delta, deleloss, accur, imm, mmmax, mmmin, in, ip, eloss, avmtdis, deviation,
                  status, invert);
}

namespace detail {

PartitionAvm partition_avm(int in, int ip)
{
    const PartitionSlots s = slots_of_partition(in, ip);
    const double avmtdist = s.inside ? rec.nzdis.avmtdist(s.n, s.m) : 0.0;
    // Outside the slots the transfer part is 0, but the phonon parts avmina + avminaa still count
    // in A.
    return {s.inside, avmtdist * partition_probability(s) + rec.inel.avmina + rec.inel.avminaa, rec.ex.pel};
}

void partition_outside(const char* routine, int in, int ip)
{
    rt::write_free(model::unit_terminal,
                   {std::string(" Warning: partition outside slots 1..50 in ") + routine + ", deln =", in, " delz =", ip});
}

} // namespace detail

} // namespace jobs
