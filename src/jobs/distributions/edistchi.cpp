/*
 * Builds the context records that the characteristic-function integrands read, taking them from
 * the trajectory's shared records once before an inversion starts. The builders combine the
 * transfer channels, the phonon lines and phonon totals, and the angular-momentum weights. tdisloc
 * serves chi_T and mavtdisloc extends it with the channel weights. edisloc adds one fragment's own
 * modes and its g_0(J_c). edisapploc classifies the approximate transfer law and keeps only the
 * modes above the cut.
 */
#include "jobs/distributions/edistchi.hpp"

#include <limits>

#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace jobs {

namespace {

using model::rec;

// Adds the modes of nuclei i1..i2 for which `keep` holds.
template <class Keep>
PhononLines lines_where(int i1, int i2, bool with_mu, Keep&& keep)
{
    PhononLines ph;
    const auto& f0in = rec.f0in.f0in;
    const auto& f0mu = rec.f0muin.f0muin;
    const auto& e23 = rec.ebe23.e23;
    const auto& gwsig = rec.giantwid.gwsig;
    for (int i = i1; i <= i2; ++i)
        for (int lambda = 2; lambda <= model::n_lambda; ++lambda)
            for (int kind = 1; kind <= model::n_kinds; ++kind) {
                const double f = f0in(i, lambda, kind);
                // With with_mu false, fmu is 0, so `keep` decides on f alone.
                const double fmu = with_mu ? f0mu(i, lambda, kind, model::n_f0mu) : 0.0;
                if (!keep(f, fmu)) continue;
                // Kind 2 modes become Gaussian lines of sigma gwsig(lambda); the other kind gives
                // a sharp line with sig 0.
                const bool giant = kind == 2;
                // Each kept mode takes the next of the n_phonon_lines slots, so the kept modes of
                // nuclei i1..i2 must not outnumber them.
                ph.line[ph.n++] = {f, fmu, e23(i, lambda, kind), giant ? gwsig(lambda) : 0.0};
            }
    return ph;
}

} // namespace

ChannelLoc transfer_channels()
{
    ChannelLoc ch {transfer_channel_snapshot()};
    const auto& f0 = ch.f0;
    ch.f0sum = (f0[tr_ns] + f0[tr_np]) + (f0[tr_ps] + f0[tr_pp]);
    return ch;
}

void integrand_failure(const char* text, double ej, double xi, std::complex<double> value)
{
    rt::write_free(model::unit_terminal, {text, ej, xi, value.real(), value.imag()});
    rt::stop(rt::exit_failed);
}

std::array<double, n_transfer> g0_at_exponents(const ChannelLoc& ch, double accgn, const GuardTexts& texts)
{
    std::array<double, n_transfer> g0 {};
    for (int c = 0; c < n_transfer; ++c) {
        // A closed channel keeps g0 = 0, matching channel_g1 and fragment_channels, which skip it
        // too.
        if (ch.c1[c] == 0.0) continue;
        int status = physics::gn_auto;
        // g_0 at xi = 0 is taken as real; only its real part is stored and later subtracted in
        // H_c.
        const std::complex<double> v = physics::gncmplx(ch.ej[c], 0.0, 0, accgn, status);
        if (status == physics::gn_refused) integrand_failure(texts[c], ch.ej[c], 0.0, v.real());
        g0[c] = v.real();
    }
    return g0;
}

PhononLines phonon_lines(int i1, int i2)
{
    return lines_where(i1, i2, true, [](double f, double fmu) { return f != 0.0 || fmu != 0.0; });
}

PhononLines phonon_lines_above(int i1, int i2, double cut)
{
    return lines_where(i1, i2, false, [cut](double f, double) { return f > cut; });
}

double phonon_total(int i1, int i2)
{
    double sum = 0.0;
    for (int i = i1; i <= i2; ++i)
        for (int lambda = 2; lambda <= model::n_lambda; ++lambda)
            for (int kind = 1; kind <= model::n_kinds; ++kind) sum += rec.f0in.f0in(i, lambda, kind);
    return sum;
}

MavWeights mav_channel_weights()
{
    const auto& c1 = rec.c1;
    const auto& ej = rec.ej;
    const auto& a = rec.avm1;
    MavWeights w;
    // ns and ps subtract avmk, np and pp add it; e.g. ej = 1, avmrn = 0.5, avmkn = 0.2, c1ns = 3
    // gives (1.0 - 0.2) * 3 = 2.4.
    w.cmav1 = {(2.0 * ej.ejns * a.avmrn - a.avmkn) * c1.c1ns, (a.avmkn + 2.0 * ej.ejnp * a.avmrn) * c1.c1np,
               (2.0 * ej.ejps * a.avmrp - a.avmkp) * c1.c1ps, (a.avmkp + 2.0 * ej.ejpp * a.avmrp) * c1.c1pp};
    w.cmav2 = {4.0 * c1.c1ns * a.avmrn, 4.0 * c1.c1np * a.avmrn, 4.0 * c1.c1ps * a.avmrp, 4.0 * c1.c1pp * a.avmrp};
    return w;
}

TdisLoc tdisloc(double accgn, double delta)
{
    return {accgn, delta, phonon_total(1, 2), transfer_channels(), phonon_lines(1, 2)};
}

MavtdisLoc mavtdisloc(double accgn, double delta) { return {tdisloc(accgn, delta), mav_channel_weights()}; }

EdisLoc edisloc(Fragment fragment, double accgn, double delta, const GuardTexts& at_0)
{
    const int iq = nucleus_of(fragment);
    EdisLoc loc;
    loc.delta = delta;
    loc.accgn = accgn;
    loc.xi_switch = fragment_xi_switch(accgn);
    // Only the fragment's own nucleus counts, unlike tdisloc, which sums both nuclei.
    loc.f0tot = phonon_total(iq, iq);
    loc.fragment = fragment;
    loc.ch = transfer_channels();
    loc.ph = phonon_lines(iq, iq);
    // Computed once here, so each evaluation of H_c needs only g_0 at J_c + i xi_c.
    loc.g0_at_j = g0_at_exponents(loc.ch, accgn, at_0);
    return loc;
}

EdisAppLoc edisapploc(FragmentChoice fragments, double delta, double eavap, double wid2ap, double p0ap,
                      double accur)
{
    EdisAppLoc loc;
    loc.ii1 = fragments.is_both() ? 1 : nucleus_of(fragments.one());
    loc.ii2 = fragments.is_both() ? 2 : nucleus_of(fragments.one());
    loc.p0 = p0ap;
    loc.f0cut = accur / 10.0;
    loc.delta = delta;
    loc.eavap = eavap;
    const bool no_mean = eavap == 0.0 || !std::isfinite(eavap);
    // Negative infinity is neither NaN nor +inf, so with a usable mean it falls through to the
    // sharp line.
    const bool no_variance = std::isnan(wid2ap) || wid2ap == std::numeric_limits<double>::infinity();
    // E.g. eavap = 2, wid2ap = 1 gives gamma with pn = 4 and gscale = 0.5; wid2ap = 0 gives sharp;
    // eavap = 0 gives none.
    loc.law = no_mean || no_variance ? TransferLaw::none : wid2ap > 0.0 ? TransferLaw::gamma : TransferLaw::sharp;
    if (loc.law == TransferLaw::gamma) {
        loc.pn = eavap * eavap / wid2ap;
        loc.gscale = eavap / loc.pn;
    }
    loc.f0tot = phonon_total(loc.ii1, loc.ii2);
    loc.ph = phonon_lines_above(loc.ii1, loc.ii2, loc.f0cut);
    return loc;
}

} // namespace jobs
