// A trajectory whose four one-nucleon transfer channels are compound
// Poisson processes with given mean numbers of transfers: the records that
// the partition-resolved transfer distributions read (tests of nzdistri_s
// and of the job-type routines that call it).
#pragma once

#include <cmath>

#include "model/records.hpp"

namespace transfer_channels {

// Mean numbers of transfers per channel (ns, np, ps, pp).
struct Means {
    double ns, np, ps, pp;
};

// Per transfer of each channel (ns, np, ps, pp): mean and variance of the
// energy loss, angular momenta taken up by the two fragments.
constexpr double eps_c[4] = {3.1, 2.4, 4.2, 5.0};   // MeV
constexpr double var_c[4] = {1.5, 2.2, 0.9, 3.3};   // MeV^2
constexpr double ma_c[4] = {0.8, 1.1, 1.4, 0.6};    // hbar
constexpr double maa_c[4] = {0.5, 0.7, 0.9, 1.2};   // hbar

// Channel totals of a compound Poisson process: mean f eps, variance
// f (var + eps^2).
inline void set_trajectory(const Means& f, double acc = 1e-4)
{
    model::reset_records();
    auto& r = model::rec;
    r.vdr.accur = acc;
    r.f0.f0_ns = f.ns;
    r.f0.f0_np = f.np;
    r.f0.f0_ps = f.ps;
    r.f0.f0_pp = f.pp;
    const double fc[4] = {f.ns, f.np, f.ps, f.pp};
    double* eav[4] = {&r.eav.eavns, &r.eav.eavnp, &r.eav.eavps, &r.eav.eavpp};
    double* wid[4] = {&r.wid.wid2ns, &r.wid.wid2np, &r.wid.wid2ps, &r.wid.wid2pp};
    double* ma[4] = {&r.mav.avmans, &r.mav.avmanp, &r.mav.avmaps, &r.mav.avmapp};
    double* maa[4] = {&r.mav.avmaans, &r.mav.avmaanp, &r.mav.avmaaps, &r.mav.avmaapp};
    for (int c = 0; c < 4; ++c) {
        *eav[c] = fc[c] * eps_c[c];
        *wid[c] = fc[c] * (var_c[c] + eps_c[c] * eps_c[c]);
        *ma[c] = fc[c] * ma_c[c];
        *maa[c] = fc[c] * maa_c[c];
    }
    r.ex.p0tr = std::exp(-(f.ns + f.np + f.ps + f.pp));
    r.ex.pel = 0.9 * r.ex.p0tr;
}

} // namespace transfer_channels
