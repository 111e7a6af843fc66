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

Nzedis nzedis(double delta, double accur, int in, int ip, double pppnz, bool without_elastic)
{
    Nzedis loc {delta, accur / 100.0, phonon_total(1, 2), pppnz, in, ip, transfer_channels(), phonon_lines(1, 2)};
    if (without_elastic) take_out_elastic(loc);
    return loc;
}

namespace {

// Whether the shared parts of O(t) M_nz(t) of two contexts are the same
// functions of t: every value they read is the same.
bool same_shared_context(const MavnzdisLoc& a, const MavnzdisLoc& b)
{
    if (a.delta != b.delta || a.accgn != b.accgn || a.f0tot != b.f0tot || a.ch.ej != b.ch.ej || a.ch.c1 != b.ch.c1
        || a.ch.bhomn != b.ch.bhomn || a.ch.bhomp != b.ch.bhomp || a.ch.f0sum != b.ch.f0sum || a.ph.n != b.ph.n)
        return false;
    for (int k = 0; k < a.ph.n; ++k) {
        const PhononLine& x = a.ph.line[static_cast<std::size_t>(k)];
        const PhononLine& y = b.ph.line[static_cast<std::size_t>(k)];
        if (x.f != y.f || x.fmu != y.fmu || x.e != y.e || x.sig != y.sig) return false;
    }
    return true;
}

} // namespace

void FavnzMemo::bind(const MavnzdisLoc& loc)
{
    if (bound_ && same_shared_context(loc, context_)) return;
    context_ = loc;
    bound_ = true;
    values_.renew();
}

FavnzMemo& favnz_memo()
{
    static FavnzMemo memo;
    return memo;
}

MavnzdisLoc mavnzdisloc(double delta, double accur, int in, int ip)
{
    constexpr double smallest_delta = 1e-20; // keeps the cut 100/delta finite [MeV]
    MavnzdisLoc loc;
    loc.accgn = accur / 100.0;
    loc.delta = delta >= smallest_delta ? delta : smallest_delta; // also for a NaN
    loc.f0tot = phonon_total(1, 2);
    loc.in = in;
    loc.ip = ip;
    loc.ch = transfer_channels();
    loc.ph = phonon_lines(1, 2);
    loc.avmcoef = mav_channel_weights();
    return loc;
}

} // namespace jobs
