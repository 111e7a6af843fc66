// Characteristic functions of the energy loss within one neutron-proton
// partition (net neutron transfer in, net proton transfer ip to the
// projectile-like fragment) and their integrand pairs (real part "re",
// imaginary part "im", callables of one real t [1/MeV]) for the Fourier
// inversion of the distribution grid (jobs/distributions/distgrid.hpp).
//
// The transfer model is that of the whole trajectory (jobs/distributions/edistchi.hpp):
// channel c (ns, np, ps, pp) makes a Poisson number of one-nucleon
// transfers, one event carrying the excitation whose characteristic function
// is g_1(J_c + i xi_c)/g_1(J_c), xi_c = -t hbar omega B/2; the amplitude of
// the channel is a_c(t) = c1_c g_1(J_c + i xi_c), a_c(0) = F0_c.  Fixing the
// net numbers of transferred neutrons and protons keeps, of the double
// Poisson sums over the events, the terms with N_np - N_ns = in and
// N_pp - N_ps = ip:
//
//   sum over N_ns of a_np^(in + N_ns) a_ns^N_ns/((in + N_ns)! N_ns!)
//     = exp(a_np + a_ns) B(a_np, a_ns, in),
//
// B the difference-of-Poisson probability continued to complex means
// (physics::besseldis_cs).  So the total excitation energy of both
// fragments within the partition has
//
//   chi_nz(t) = exp(F(t) - f0tot - delta^2 t^2/2)
//               exp(a_ns + a_np + a_ps + a_pp - F_0) B_N B_Z / pppnz,
//
// with the phonon term F of both nuclei (independent of the partition), the
// uncapped sum F_0 of the four channel strengths, and the partition's
// probability pppnz = P0n(in) P0z(ip), so that chi_nz(0) = 1.  There is no
// Q-value phase: the caller shifts the excitation energy by the partition's
// Q-value to obtain the kinetic-energy loss.
//
// The angular-momentum density of the partition (favnz pair) weighs each
// transfer event by its angular momentum, a linear function of its energy
// (channel weights of jobs/distributions/edistchi.hpp): an event of channel c leaves
// the partition one step away from this one, so
//
//   M_nz(t) = w_np P_N(in - 1) P_Z(ip) + w_ns P_N(in + 1) P_Z(ip)
//           + w_pp P_N(in) P_Z(ip - 1) + w_ps P_N(in) P_Z(ip + 1) + F_mu(t),
//   w_c = cmav1_c g_1 + cmav2_c g_2,
//
// times O(t) = exp(sum_c f_c + F(t) - F_0 - f0tot - delta^2 t^2/2), with
// P_N, P_Z from physics::besseldist_cs and F_mu the phonons' angular
// momenta.  No division by pppnz: the transfer part is the angular momentum
// times the partition's probability, and the phonon part that of the whole
// trajectory; its integral is avmtdist pppnz + avmina + avminaa.
//
// Every integrand reads only its context record, written completely by the
// distribution routine before its first inversion, allocates nothing and
// keeps no state.  A failed service writes the integrand's guard line and
// stops the program (exit status 1).
//
// References:
//   J. G. Skellam, J. R. Stat. Soc. 109 (1946) 296 (difference of two
//     Poisson numbers).
//   M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions
//     (1964), 7.2 (repeated integrals of erfc), 9.6.10 (series of I_n).
#pragma once

#include <array>
#include <cmath>
#include <complex>

#include "jobs/common/t_memo.hpp"
#include "jobs/distributions/edistchi.hpp"
#include "physics/besseldist.hpp"

namespace jobs {

namespace guards {
// g_1 of the four channels: the same texts in fnzre and fnzim.
inline constexpr GuardTexts fnz {"Error in fnzre: ejns,xim,gnns = ", " Error in fnzre: ejnp,xim,gnnp = ",
                                 " Error in fnzre: ejps,xip,gnps = ", " Error in fnzre: ejpp,xip,gnpp = "};
// The net-transfer factors B_N and B_Z.
inline constexpr const char* fnz_besn = " Error in fnzre: gnns,gnnp,in,besn=";
inline constexpr const char* fnz_besp = " Error in fnzre: gnps,gnpp,ip,besp=";
inline constexpr GuardTexts favnzre {"Error in favnzre: ejns,xim,gnns= ", "Error in favnzre: ejnp,xim,gnnp= ",
                                     "Error in favnzre: ejps,xip,gnps= ", "Error in favnzre: ejpp,xip,gnpp= "};
inline constexpr GuardTexts favnzim {"Error in favnzim: ejns,xim,gnns= ", "Error in favnzim: ejnp,xim,gnnp= ",
                                     "Error in favnzim: ejps,xip,gnps= ", "Error in favnzim: ejpp,xip,gnpp= "};
// The net-transfer tables P_N and P_Z.
inline constexpr const char* favnzre_bn = " Error in favnzre: fns,fnp,bndis = ";
inline constexpr const char* favnzre_bp = " Error in favnzre: fps,fpp,bpdis = ";
inline constexpr const char* favnzim_bn = " Error in favnzim: fns,fnp,bndis = ";
inline constexpr const char* favnzim_bp = " Error in favnzim: fps,fpp,bpdis = ";
} // namespace guards

// The guard line of a failed net-transfer factor: the text, the stripping
// and the pick-up amplitude, the net transfer number and the value on the
// terminal, then the program stops (exit status 1).
[[noreturn]] void net_transfer_failure(const char* text, std::complex<double> loss, std::complex<double> gain, int n,
                                       std::complex<double> value);
// The same without the transfer number (the net-transfer tables).
[[noreturn]] void net_table_failure(const char* text, std::complex<double> loss, std::complex<double> gain,
                                    std::complex<double> value);

// B(gain, loss, n): the probability of the net number n for the complex
// means gain (pick-up) and loss (stripping), by physics::besseldis_cs (on
// copies: it raises vanishing means in its arguments).
inline std::complex<double> net_transfer_factor(std::complex<double> gain, std::complex<double> loss, int n,
                                                const char* text)
{
    std::complex<double> x = gain, y = loss, p = 0.0;
    int status = physics::besseldist_done;
    physics::besseldis_cs(x, y, n, p, status);
    if (status == physics::besseldist_failed) net_transfer_failure(text, loss, gain, n, p);
    return p;
}

// ---- the partition (0,0) without its elastic events ------------------------------------

// The weight, in the characteristic functions' own terms, of the elastic
// events of the partition (0,0): no transfer in any channel and no phonon
// in either nucleus, exp(-F_0 - f0tot of both nuclei), all at energy 0 (in
// the fragment's as in the total excitation energy).  The distributions of
// (0,0) take them out of the characteristic function before the inversion,
// chi - elastic exp(-delta^2 t^2/2), and divide by the probability that
// is left, so that they describe the events the partition's weight pnz
// counts.
double elastic_weight(const ChannelLoc& ch);

// The elastic events taken out of a (0,0) context: their weight kept in
// `elastic`, the partition's probability `pppnz` lowered by it.
template <class Loc>
void take_out_elastic(Loc& loc)
{
    loc.elastic = elastic_weight(loc.ch);
    loc.pppnz -= loc.elastic;
}

// ---- chi_nz: the total excitation energy of one partition -------------------------------

// Context record `nzedis` of `nztdis_s`.
struct Nzedis {
    double delta {0.0}; // Gaussian sigma of the resolution [MeV]
    double accgn {0.0}; // accuracy of the generating functions (accur/100)
    double f0tot {0.0}; // sum of the mean phonon numbers of both nuclei
    double pppnz {0.0}; // probability of the events described, the norm of the integrands
    int in {0};         // net neutron transfer of the partition
    int ip {0};         // net proton transfer of the partition
    ChannelLoc ch {};
    PhononLines ph {};
    double elastic {0.0}; // weight of the elastic events taken out ((0,0) only)
};

// The context of the partition (in, ip) of probability pppnz for the
// resolution delta [MeV] and the accuracy accur, from the trajectory's
// records (channels, phonons); for DescribedEvents::without_elastic (for
// (0,0)) the elastic events taken out (elastic_weight) and pppnz lowered by
// their weight.
Nzedis nzedis(double delta, double accur, int in, int ip, double pppnz,
              DescribedEvents described = DescribedEvents::all);

// The events the densities of the partition (in, ip) describe: (0,0)
// without its elastic events, unless nearly everything is elastic (its
// search's downward shortcut, `elastic_peak`: the density is then drawn as
// the resolution peak); every other partition all its events.
constexpr DescribedEvents partition_events(int in, int ip, bool elastic_peak)
{
    return in == 0 && ip == 0 && !elastic_peak ? DescribedEvents::without_elastic : DescribedEvents::all;
}

// chi_nz(t) of the context.
inline std::complex<double> chi_nz(const Nzedis& loc, double t)
{
    std::array<std::complex<double>, n_transfer> a;
    channel_g1(loc.ch, t, loc.accgn, guards::fnz, a);
    std::complex<double> phi =
        phonon_term(loc.ph, t) - loc.f0tot - 0.5 * loc.delta * loc.delta * t * t - loc.ch.f0sum;
    for (int c = 0; c < n_transfer; ++c) {
        a[c] *= loc.ch.c1[c];
        phi += a[c];
    }
    // Far out in t the resolution factor underflows: the value is 0
    // whatever the net-transfer factors are.
    const std::complex<double> e = std::exp(phi);
    if (e == 0.0) return 0.0;
    const std::complex<double> bn = net_transfer_factor(a[tr_np], a[tr_ns], loc.in, guards::fnz_besn);
    const std::complex<double> bz = net_transfer_factor(a[tr_pp], a[tr_ps], loc.ip, guards::fnz_besp);
    std::complex<double> chi = e * bn * bz;
    if (loc.elastic > 0.0) chi -= loc.elastic * std::exp(-0.5 * loc.delta * loc.delta * t * t);
    return chi / loc.pppnz;
}

// fnzre, fnzim: Re and Im of chi_nz(t).
template <Reim P>
struct FnzPart {
    const Nzedis& loc;
    std::complex<double> whole(double t) const { return chi_nz(loc, t); }
    double operator()(double t) const { return part_of<P>(whole(t)); }
};
using fnzre = FnzPart<Reim::re>;
using fnzim = FnzPart<Reim::im>;

// ---- the angular-momentum loss of one partition ----------------------------------------------

// The inputs of the part of O(t) M_nz(t) that every partition of a
// trajectory shares (FavnzShared): the accuracy of the generating
// functions, the resolution, the phonon total, the channels and the phonon
// lines.  That part reads them through this struct alone, and its memo
// compares them whole.
struct FavnzContext {
    double accgn {0.0}; // accuracy of the generating functions (accur/100)
    double delta {0.0}; // Gaussian sigma of the resolution, at least 1e-20 [MeV]
    double f0tot {0.0}; // sum of the mean phonon numbers of both nuclei
    ChannelLoc ch {};
    PhononLines ph {};

    bool operator==(const FavnzContext&) const = default;
};

// Context records `mavnzdisloc` and `mavnzloc1` of `mavnzdis_s`.
struct MavnzdisLoc {
    FavnzContext shared {}; // what every partition of the trajectory shares
    int in {0};             // net neutron transfer of the partition
    int ip {0};             // net proton transfer of the partition
    MavWeights avmcoef {};  // weights of g_1 (cmav1) and g_2 (cmav2) of each channel [hbar]
};

// The context of the partition (in, ip) for the resolution delta [MeV]
// (below 1e-20 or not a number: 1e-20) and the accuracy accur.
MavnzdisLoc mavnzdisloc(double delta, double accur, int in, int ip);

// The part of O(t) M_nz(t) that every partition of a trajectory shares: the
// channels' g_1, g_2 and c1 g_1, the phonon term F_mu and O(t) itself.
struct FavnzShared {
    std::array<std::complex<double>, n_transfer> g {}, h {}, f {};
    std::complex<double> phon_mu {}, o {};
};

// The shared part at t of the context c, with the g_0..g_2 service `gn_cs`
// and the guard texts of the real or the imaginary integrand.
template <class GnCs>
void favnz_shared_part(const FavnzContext& c, const GnCs& gn_cs, const GuardTexts& texts, double t,
                       FavnzShared& s)
{
    std::complex<double> fsum = 0.0;
    for (int k = 0; k < n_transfer; ++k) {
        if (c.ch.c1[k] == 0.0) continue;
        channel_g1_g2(gn_cs, c.ch.ej[k], c.ch.xi(k, t), c.accgn, texts[k], s.g[k], s.h[k]);
        s.f[k] = c.ch.c1[k] * s.g[k];
        fsum += s.f[k];
    }
    std::complex<double> phon;
    phonon_terms(c.ph, t, phon, s.phon_mu);
    s.o = std::exp(fsum + phon - c.ch.f0sum - c.f0tot - 0.5 * c.delta * c.delta * t * t);
}

// The shared parts at the t where they were worked out, for one context
// (FavnzContext): the partitions of a trajectory sample their
// characteristic functions at the same t, and a point's real and imaginary
// integrands are asked at the same t.  Binding it to a context that differs
// from its own in any input drops every entry.
class FavnzMemo {
public:
    void bind(const FavnzContext& context);
    const FavnzShared* find(double t) const { return values_.find(t); }
    void keep(double t, const FavnzShared& shared) { values_.keep(t, shared); }

private:
    TMemo<FavnzShared, 13> values_;
    bool bound_ {false};
    FavnzContext context_ {};
};

// The memo of the program's own g_0..g_2 service.
FavnzMemo& favnz_memo();

// favnzre, favnzim: Re and Im of O(t) M_nz(t); exactly 0 for |t| >
// 100/delta, where the resolution factor is below exp(-5000).  `GnCs` is
// the g_0..g_2 service (physics::gn_cs); a channel it has no value for takes
// g_1 and g_2 from gncmplx (channel_g1_g2).  With a memo (bound to the
// context), the shared part comes from it where it holds the t.
template <Reim P, class GnCs>
struct FavnzPart {
    const MavnzdisLoc& loc;
    GnCs gn_cs;
    FavnzMemo* memo {nullptr};
    double operator()(double t) const { return part_of<P>(whole(t)); }

    std::complex<double> whole(double t) const
    {
        if (std::fabs(t) > 100.0 / loc.shared.delta) return 0.0;
        constexpr bool re = P == Reim::re;
        FavnzShared own;
        const FavnzShared* s = memo ? memo->find(t) : nullptr;
        if (!s) {
            favnz_shared_part(loc.shared, gn_cs, re ? guards::favnzre : guards::favnzim, t, own);
            if (memo) memo->keep(t, own);
            s = &own;
        }
        const std::complex<double> o = s->o;
        if (o == 0.0) return 0.0; // the resolution factor underflows: 0 whatever the prefactor
        const auto& f = s->f;
        // The partition and its four neighbours in the two tables.
        physics::DistTableC pn, pz;
        int status = physics::besseldist_done;
        physics::besseldist_cs(f[tr_np], f[tr_ns], loc.in - 1, loc.in + 1, pn, status);
        if (status == physics::besseldist_failed)
            net_table_failure(re ? guards::favnzre_bn : guards::favnzim_bn, f[tr_ns], f[tr_np],
                              pn(physics::dist_entry(loc.in)));
        physics::besseldist_cs(f[tr_pp], f[tr_ps], loc.ip - 1, loc.ip + 1, pz, status);
        if (status == physics::besseldist_failed)
            net_table_failure(re ? guards::favnzre_bp : guards::favnzim_bp, f[tr_ps], f[tr_pp],
                              pz(physics::dist_entry(loc.ip)));
        const auto n_at = [&pn](int k) { return pn(physics::dist_entry(k)); };
        const auto z_at = [&pz](int k) { return pz(physics::dist_entry(k)); };

        std::array<std::complex<double>, n_transfer> w;
        for (int c = 0; c < n_transfer; ++c) w[c] = loc.avmcoef.cmav1[c] * s->g[c] + loc.avmcoef.cmav2[c] * s->h[c];
        const int in = loc.in, ip = loc.ip;
        const std::complex<double> m = w[tr_np] * n_at(in - 1) * z_at(ip) + w[tr_ns] * n_at(in + 1) * z_at(ip) +
                                       w[tr_pp] * n_at(in) * z_at(ip - 1) + w[tr_ps] * n_at(in) * z_at(ip + 1) +
                                       s->phon_mu;
        return o * m;
    }
};
using favnzre = FavnzPart<Reim::re, GnCsService>;
using favnzim = FavnzPart<Reim::im, GnCsService>;

} // namespace jobs
