/*
 * Holds the out-of-line parts of the partition characteristic functions. These are the two
 * guard-line failures that stop the program, the elastic weight of (0,0), the builders of the
 * `nztdis_s` and `mavnzdis_s` contexts, and the single memo of the shared angular-momentum parts.
 */
#include "jobs/job4/nzlosschi.hpp"


#include "model/units.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace jobs {

void net_transfer_failure(const char* text, std::complex<double> loss, std::complex<double> gain, int n,
                          std::complex<double> value)
{
    rt::write_free(model::unit_terminal,
                   {text, loss.real(), loss.imag(), gain.real(), gain.imag(), n, value.real(), value.imag()});
    // Declared [[noreturn]]: the integrand never returns a value from a failed service.
    rt::stop(rt::exit_failed);
}

void net_table_failure(const char* text, std::complex<double> loss, std::complex<double> gain,
                       std::complex<double> value)
{
    rt::write_free(model::unit_terminal,
                   {text, loss.real(), loss.imag(), gain.real(), gain.imag(), value.real(), value.imag()});
    rt::stop(rt::exit_failed);
}

double elastic_weight(const ChannelLoc& ch) { return std::exp(-ch.f0sum - phonon_total(1, 2)); }

Nzedis nzedis(double delta, double accur, int in, int ip, double pppnz, DescribedEvents described)
{
    // The braced list follows the field order of Nzedis. accgn is accur/100, and `elastic` stays 0
    // unless `take_out_elastic` sets it.
    Nzedis loc {delta, accur / 100.0, phonon_total(1, 2), pppnz, in, ip, transfer_channels(), phonon_lines(1, 2)};
    if (described == DescribedEvents::without_elastic) take_out_elastic(loc);
    return loc;
}

void FavnzMemo::bind(const FavnzContext& context)
{
    // Rebinding to an equal context keeps the stored t values. The first bind, or a context
    // differing in any field, clears them.
    if (bound_ && context == context_) return;
    context_ = context;
    bound_ = true;
    values_.renew();
}

FavnzMemo& favnz_memo()
{
    // One instance is shared by every call, which lets successive partitions of a trajectory reuse
    // each other's entries.
    static FavnzMemo memo;
    return memo;
}

MavnzdisLoc mavnzdisloc(double delta, double accur, int in, int ip)
{
    constexpr double smallest_delta = 1e-20; // keeps the cut 100/delta finite [MeV]
    MavnzdisLoc loc;
    loc.shared.accgn = accur / 100.0;
    // For example, delta = 0 becomes 1e-20, so the cut in `FavnzPart` is |t| > 1e22.
    loc.shared.delta = delta >= smallest_delta ? delta : smallest_delta; // also for a NaN
    loc.shared.f0tot = phonon_total(1, 2);
    loc.shared.ch = transfer_channels();
    loc.shared.ph = phonon_lines(1, 2);
    loc.in = in;
    loc.ip = ip;
    loc.avmcoef = mav_channel_weights();
    return loc;
}

} // namespace jobs
