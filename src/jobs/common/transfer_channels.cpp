/*
 * Copies the four one-nucleon transfer channels' exponents, strength coefficients, Q-values and
 * strengths, and the neutron and proton hbar omega B values, from the shared records into one
 * comparable value.
 */
#include "jobs/common/transfer_channels.hpp"

#include "model/records.hpp"

namespace jobs {

TransferChannels transfer_channel_snapshot()
{
    const auto& rec = model::rec;
    TransferChannels ch;
    ch.ej = {rec.ej.ejns, rec.ej.ejnp, rec.ej.ejps, rec.ej.ejpp};
    ch.c1 = {rec.c1.c1ns, rec.c1.c1np, rec.c1.c1ps, rec.c1.c1pp};
    ch.q = {rec.q.qns, rec.q.qnp, rec.q.qps, rec.q.qpp};
    ch.f0 = {rec.f0.f0_ns, rec.f0.f0_np, rec.f0.f0_ps, rec.f0.f0_pp};
    ch.bhomn = rec.bhom.bhomn;
    ch.bhomp = rec.bhom.bhomp;
    return ch;
}

} // namespace jobs
