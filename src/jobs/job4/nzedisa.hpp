// Excitation energy of one fragment in one partition (dN, dZ) of the
// current trajectory: `nzedisa_s`, a searching member of the distribution
// grid (jobs/distributions/distgrid.hpp), and its integrand pair `fnzare`, `fnzaim`.
//
// The characteristic function of the fragment's excitation energy,
// restricted to the events with the net transfers dN and dZ and divided by
// the probability of the partition:
//
//   chi(t) = exp(G_ns + G_np + G_ps + G_pp - F_0) B_N(t) B_Z(t)
//            exp(F_iq(t) - f0tot - delta^2 t^2/2) / pppnz,
//
// G_c = c1_c H_c the fragment's share of channel c's events (H_c as in
// chi_A of edistchi.hpp, the mean of g_1(J_c + i s xi_c) over s in [0, 1]),
// B_N = P(dN) of the difference of two Poisson numbers with the complex
// means G_np (neutrons gained by the ejectile) and G_ns (lost), B_Z the
// same for protons with G_pp and G_ps, F_iq the phonon term of the
// fragment's own nucleus, F_0 the uncapped sum of the four channel
// strengths and pppnz = P0n(dN) P0z(dZ).  At t = 0 it is 1 when the
// distributions P0n, P0z came from the same channels; a partition of
// probability 0 has the density 0.  The partition (0,0) is taken without
// its elastic events (no transfer, neither nucleus excited, at E* = 0),
// which its weight pnz does not count: chi - elastic exp(-delta^2 t^2/2)
// over pppnz - elastic (nzlosschi.hpp); the events in which the fragment
// stays unexcited while its partner is excited stay at E* = 0.  Where
// nearly everything is elastic (accur > 1 - pel) the density keeps them:
// its downward pass is then the resolution peak without inversion.
//
// A failure of the difference-of-Poisson service writes the integrand's
// line (its text, the two channel terms, the net number and the value)
// and stops the program (exit status 1), as a refused generating function
// does (net_transfer_factor of nzlosschi.hpp).
//
// References:
//   J. G. Skellam, J. R. Stat. Soc. 109 (1946) 296 (difference of Poisson
//     numbers).
//   M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions
//     (1964), 7.2, 26.1.
#pragma once

#include <array>
#include <complex>

#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/edistchi.hpp"
#include "jobs/distributions/fragment_choice.hpp"
#include "jobs/job4/nzlosschi.hpp"

namespace jobs {

// Context record `nzedisloc` of the integrands, written completely by
// `nzedisa_s` before its first inversion: the fragment's context of
// edista_s (below xi_switch G_c takes its midpoint form) and the partition.
struct NzedisLoc : EdisLoc {
    double pppnz {0.0};   // P0n(dN) P0z(dZ), for (0,0) without the elastic events
    int in {0};           // dN
    int ip {0};           // dZ
    double elastic {0.0}; // weight of the elastic events taken out ((0,0) only)
};

// The context of `fragment`, partition (in, ip), resolution delta [MeV],
// from the trajectory's records; for DescribedEvents::without_elastic (for
// (0,0)) the elastic events taken out (elastic_weight of nzlosschi.hpp),
// pppnz lowered by their weight.
NzedisLoc nzedisloc(Fragment fragment, int in, int ip, double accgn, double delta,
                    DescribedEvents described = DescribedEvents::all);

// Texts of the integrands' guard lines.
struct NzedisTexts {
    GuardTexts at_xi;  // g_0(J_c + i xi_c)
    GuardTexts at_0;   // g_0(J_c)
    const char* besn;  // B_N
    const char* besp;  // B_Z
};

namespace guards {
inline constexpr NzedisTexts fnzare {
    {"Error in fnzare: ejns,xim,gnns = ", " Error in fnzare: ejnp,xim,gnnp = ", " Error in fnzare: ejps,xip,gnps = ",
     " Error in fnzare: ejpp,xip,gnpp = "},
    {"Error in fnzare: ejns,xi,gnns = ", " Error in fnzare: ejnp,xi,gnnp = ", " Error in fnzare: ejps,xi,g0nps = ",
     " Error in fnzare: ejpp,xi,g0npp = "},
    " Error in fnzare: gnns,gnnp,in,besn=",
    " Error in fnzare: gnps,gnpp,ip,besp="};
inline constexpr NzedisTexts fnzaim {
    {"Error in fnzaim: ejns,xim,gnns = ", " Error in fnzaim: ejnp,xim,gnnp = ", " Error in fnzaim: ejps,xip,gnps = ",
     " Error in fnzaim: ejpp,xip,gnpp = "},
    {"Error in fnzaim: ejns,xi,gnns = ", " Error in fnzaim: ejnp,xi,gnnp = ", " Error in fnzaim: ejps,xi,g0nps = ",
     " Error in fnzaim: ejpp,xi,g0npp = "},
    " Error in fnzaim: gnns,gnnp,in,besn=",
    " Error in fnzaim: gnps,gnpp,ip,besp="};
} // namespace guards

// chi(t) of the context (before the division by pppnz).
inline std::complex<double> chi_nz(const NzedisLoc& loc, double t, const NzedisTexts& texts)
{
    std::array<std::complex<double>, n_transfer> g;
    fragment_channels(loc.ch, t, loc.accgn, loc.xi_switch, loc.g0_at_j, texts.at_xi, g);
    std::complex<double> phi = phonon_term(loc.ph, t) - loc.ch.f0sum - loc.f0tot - 0.5 * loc.delta * loc.delta * t * t;
    for (int c = 0; c < n_transfer; ++c) {
        g[c] *= loc.ch.c1[c];
        phi += g[c];
    }
    const std::complex<double> bn = net_transfer_factor(g[tr_np], g[tr_ns], loc.in, texts.besn);
    const std::complex<double> bz = net_transfer_factor(g[tr_pp], g[tr_ps], loc.ip, texts.besp);
    return std::exp(phi) * bn * bz;
}

// fnzare, fnzaim: Re and Im of chi(t)/pppnz, for (0,0) of (chi(t) -
// elastic exp(-delta^2 t^2/2))/pppnz; 0 for a partition of probability 0.
template <Reim P>
struct FnzaPart {
    const NzedisLoc& loc;
    double operator()(double t) const { return part_of<P>(whole(t)); }
    std::complex<double> whole(double t) const
    {
        if (!(loc.pppnz > 0.0)) return 0.0;
        std::complex<double> chi = chi_nz(loc, t, P == Reim::re ? guards::fnzare : guards::fnzaim);
        if (loc.elastic > 0.0) chi -= loc.elastic * std::exp(-0.5 * loc.delta * loc.delta * t * t);
        return chi / loc.pppnz;
    }
};
using fnzare = FnzaPart<Reim::re>;
using fnzaim = FnzaPart<Reim::im>;

// nzedisa_s: the excitation-energy density [1/MeV] of `fragment` in the
// partition (in, ip) = (dN, dZ) of the current
// trajectory, with the Gaussian resolution delta [MeV], on the grid of step
// deleloss [MeV] and centre imm (0: chosen and returned), to the accuracy
// accur; a " mm = ... eloss = ..." line before each inverted point and a
// " ppe = ..." line after each point.  The checks expect the mean
// eavdist/2 + eavina (eavinaa) and the width sqrt(delta^2 + wid2eadist +
// wid2ina (wid2inaa)) of the partition (for (0,0) without its elastic
// events the same moments of the events left).  On a nearly elastic
// trajectory (accur > 1 - pel) the downward points of (0, 0), which holds
// the elastic events, are the resolution peak without inversion; a transfer
// partition is inverted at every point.  Returns mmmin, mmmax, eloss, ppe
// and status dist_ok or dist_warned.
void nzedisa_s(Fragment fragment, double delta, double deleloss, double accur, int& imm, int& mmmax, int& mmmin, int in,
               int ip, GridArray& eloss, GridArray& ppe, int& status, DistInversion& invert = dist_inversion());

// The mean [MeV] and width [MeV] of `fragment` in the partition at slot
// (n, m), all its events, with the resolution delta.
Expected nzedisa_expected(Fragment fragment, int n, int m, double delta);

} // namespace jobs
