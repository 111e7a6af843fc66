#include "jobs/distributions/edista.hpp"

#include <algorithm>
#include <cmath>

#include "jobs/distributions/edistchi.hpp"
#include "jobs/distributions/gridinversion.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// A fragment the routine does not know: no distribution, the line, zeros.
void refuse_fragment(const char* line, int& mmmax, int& mmmin, GridArray& eloss, GridArray& ppe, int& status)
{
    rt::write_free(model::unit_terminal, {line});
    mmmin = 1;
    mmmax = 0;
    eloss.fill(0.0);
    ppe.fill(0.0);
    status = dist_warned;
}

} // namespace

void edista_s(Fragment fragment, double delta, double deleloss, double accur, int& imm, int& mmmax, int& mmmin,
              GridArray& eloss, GridArray& ppe, int& status, DistInversion& invert)
{
    if (!known_fragment(fragment)) {
        refuse_fragment(" Error in edista_s: iq is neither 1 nor 2", mmmax, mmmin, eloss, ppe, status);
        return;
    }
    const auto& ex = rec.ex;
    const SearchPolicy pol = search_policy(SearchMember::edista, delta, accur, ex.pel);
    const EdisLoc loc = edisloc(fragment, pol.acc / 10.0, delta);
    Expected expected;
    if (fragment == Fragment::ejectile) {
        expected.eavch = (1.0 - ex.pela) * rec.eav.eava0;
        expected.widech = std::sqrt(delta * delta + rec.wid.wid2a);
    } else {
        expected.eavch = (1.0 - ex.pelaa) * rec.eav.eavaa0;
        expected.widech = std::sqrt(delta * delta + rec.wid.wid2aa);
    }
    expected.stop_mean = expected.eavch;
    const fare re {loc};
    const faim im {loc};
    GridInversion grid(invert, delta,
                       loss_support(LossForm::fragment, loc.ch, loc.ph, loc.f0tot, delta, support_share * pol.accc_first));
    const bool warned = search_grid(pol, expected, grid, re, im, deleloss, imm, mmmax, mmmin, eloss, ppe);
    status = warned ? dist_warned : dist_ok;
}

namespace {

void approximate_density(FragmentChoice fragments, double delta, double eavap, double wid2ap, double p0ap,
                         double deleloss, double accur, int& imm, int& mmmax, int& mmmin, GridArray& eloss,
                         GridArray& ppapp, int& status, DistInversion& invert, DescribedEvents described)
{
    if (!known_choice(fragments)) {
        refuse_fragment(" Error in edistapp_s: selector is not 0, 1 or 2", mmmax, mmmin, eloss, ppapp, status);
        return;
    }
    bool warned = false;
    EdisAppLoc loc = edisapploc(fragments, delta, eavap, wid2ap, p0ap, accur);
    if (loc.law == TransferLaw::gamma && loc.pn < 1.0) {
        rt::write_free(model::unit_terminal, {" Warning: pn in edistapp_s less than 1"});
        warned = true;
    }

    const auto& in = rec.inel;
    const double eavich = (loc.ii1 == 1 ? in.eavina : 0.0) + (loc.ii2 == 2 ? in.eavinaa : 0.0);
    const double wid2ich = (loc.ii1 == 1 ? in.wid2ina : 0.0) + (loc.ii2 == 2 ? in.wid2inaa : 0.0);
    Expected expected;
    expected.stop_mean = eavap;
    expected.eavch = (1.0 - p0ap) * eavap + eavich;
    expected.widech =
        std::sqrt((1.0 - p0ap) * (p0ap * eavap * eavap + std::max(wid2ap, 0.0)) + wid2ich + delta * delta);

    // Nothing happens (no transfer, no phonon of the chosen nuclei) with
    // probability p0ap exp(-f0tot): only when that is 1 within the accuracy
    // is the density the bare resolution peak that the shortcut and the
    // fallback put in.  p0ap alone would take the peak at full weight on a
    // trajectory without transfer whose fragments are still excited.
    double p_none = p0ap * std::exp(-loc.f0tot);
    // The elastic events (no transfer, no phonon of either nucleus): for
    // both fragments those in which nothing happens, for one fragment the
    // part of them in which its partner is not excited either (the
    // nuclei's phonon numbers are independent Poisson numbers).
    const double p_elastic =
        fragments.is_both() ? p_none : p0ap * std::exp(-phonon_total(1, 2));
    if (described == DescribedEvents::without_elastic && !(accur > 1.0 - p_elastic) && p_elastic > 0.0) {
        // The law of the other events: the elastic ones out of the
        // characteristic function, the moments those of the events left.
        // For one fragment a peak at energy 0 stays: the events that excite
        // its partner alone.
        loc.nothing = p_elastic;
        expected = without_zero_part(expected, delta, 1.0, p_elastic);
        p_none = fragments.is_both() ? 0.0 : std::max(p_none - p_elastic, 0.0) / (1.0 - p_elastic);
    }
    const SearchPolicy pol = search_policy(SearchMember::edistapp, delta, accur, p_none);
    const fapre re {loc};
    const fapim im {loc};
    GridInversion grid(invert, delta, approximate_support(loc, support_share * pol.accc_first));
    // Without the elastic peak the sharp phonon lines carry much of the
    // weight: the points hold the means over their cells.
    CellMeans points(grid, deleloss, loc.nothing > 0.0);
    if (search_grid(pol, expected, points, re, im, deleloss, imm, mmmax, mmmin, eloss, ppapp)) warned = true;
    status = warned ? dist_warned : dist_ok;
}

} // namespace

void edistapp_s(FragmentChoice fragments, double delta, double eavap, double wid2ap, double p0ap,
                double deleloss, double accur, int& imm, int& mmmax, int& mmmin, GridArray& eloss, GridArray& ppapp,
                int& status, DistInversion& invert)
{
    approximate_density(fragments, delta, eavap, wid2ap, p0ap, deleloss, accur, imm, mmmax, mmmin, eloss, ppapp, status,
                        invert, DescribedEvents::all);
}

void edistapp_without_elastic_s(FragmentChoice fragments, double delta, double eavap, double wid2ap,
                                double p0ap, double deleloss, double accur, int& imm, int& mmmax, int& mmmin,
                                GridArray& eloss, GridArray& ppapp, int& status, DistInversion& invert)
{
    approximate_density(fragments, delta, eavap, wid2ap, p0ap, deleloss, accur, imm, mmmax, mmmin, eloss, ppapp, status,
                        invert, DescribedEvents::without_elastic);
}

} // namespace jobs
