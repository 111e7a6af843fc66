#include "jobs/job4/nzedisa.hpp"

#include <algorithm>
#include <cmath>

#include "jobs/distributions/edista.hpp"
#include "jobs/distributions/gridinversion.hpp"
#include "model/records.hpp"

namespace jobs {

namespace {
using model::rec;
} // namespace

NzedisLoc nzedisloc(Fragment fragment, int in, int ip, double accgn, double delta, DescribedEvents described)
{
    NzedisLoc loc;
    static_cast<EdisLoc&>(loc) = edisloc(fragment, accgn, delta, guards::fnzare.at_0);
    loc.pppnz = rec.nzdis.P0n(in + rec.tot.irangen) * rec.nzdis.P0z(ip + rec.tot.irangep);
    loc.in = in;
    loc.ip = ip;
    if (described == DescribedEvents::without_elastic) take_out_elastic(loc);
    return loc;
}

Expected nzedisa_expected(Fragment fragment, int n, int m, double delta)
{
    const auto& nz = rec.nzdis;
    const auto& in = rec.inel;
    const bool ejectile = fragment == Fragment::ejectile;
    Expected e;
    e.eavch = 0.5 * nz.eavdist(n, m) + (ejectile ? in.eavina : in.eavinaa);
    e.widech = std::sqrt(delta * delta + nz.wid2eadist(n, m) + (ejectile ? in.wid2ina : in.wid2inaa));
    e.stop_mean = e.eavch;
    return e;
}

void nzedisa_s(Fragment fragment, double delta, double deleloss, double accur, int& imm, int& mmmax, int& mmmin, int in,
               int ip, GridArray& eloss, GridArray& ppe, int& status, DistInversion& invert)
{
    const bool zero_partition = in == 0 && ip == 0;
    const SearchPolicy pol = search_policy(SearchMember::nzedisa, delta, accur, rec.ex.pel, zero_partition);
    // The partition (0,0) without its elastic events, unless nearly
    // everything is elastic: then its downward pass is the resolution peak.
    const DescribedEvents described = partition_events(in, ip, pol.shortcut_down);
    const NzedisLoc loc = nzedisloc(fragment, in, ip, pol.acc / 10.0, delta, described);
    Expected expected = nzedisa_expected(fragment, in + rec.tot.irangen, ip + rec.tot.irangep, delta);
    if (loc.elastic > 0.0 && loc.pppnz > 0.0) {
        // The moments of the events left without the elastic ones.
        expected = without_zero_part(expected, delta, loc.pppnz + loc.elastic, loc.elastic);
        expected.stop_mean = expected.eavch;
    }
    const fnzare re {loc};
    const fnzaim im {loc};
    const physics::DensitySupport support = loss_support(LossForm::fragment, loc.ch, loc.ph, loc.f0tot, delta,
                                                         support_share * pol.accc_first, loc.pppnz);
    // Without the elastic peak a weak part of the density can lie far above
    // its mean (at the outer trajectories of 16O + 208Pb about 1% of the
    // ejectile's events between 2.4 and 5 MeV, beside the peak at E* = 0 of
    // the events that excite only the partner), beyond a gap where the
    // points fall below the threshold: the upward pass goes on up to the
    // upper end of the density's support.
    if (loc.elastic > 0.0 && support.found) expected.stop_mean = std::max(expected.stop_mean, support.hi);
    GridInversion grid(invert, delta, support);
    // Without the elastic peak the sharp phonon lines carry the weight of
    // (0,0): its points hold the means over their cells.
    CellMeans points(grid, deleloss, loc.elastic > 0.0);
    const bool warned = search_grid(pol, expected, points, re, im, deleloss, imm, mmmax, mmmin, eloss, ppe);
    status = warned ? dist_warned : dist_ok;
}

} // namespace jobs
