// Characteristic functions of the energy-loss distributions of one
// trajectory and their integrand pairs (real part "re", imaginary part
// "im", callables of one real t [1/MeV]) for the Fourier inversion of the
// distribution grid (distgrid.hpp).
//
// The model: the energy lost in a trajectory is a sum of independent parts.
// Each one-nucleon transfer channel c (ns, np, ps, pp, in this order
// everywhere) contributes a Poisson number of events; the generating
// function g_n(z) = exp(z^2) i^n erfc(z) at z = J_c + i xi_c, xi = -t
// hbar omega B/2, describes the energy of one event, shifted by -Q_c in the
// kinetic-energy loss.  Phonons of the low-lying states (sharp lines) and of
// the giant resonances (Gaussian lines of sigma gwsig) are Poisson
// distributed, and the resolution is a Gaussian of sigma delta:
//
//   chi_T(t) = exp( sum_c c1_c g_1(J_c + i xi_c) exp(-i t Q_c) + F(t)
//                   - F_0 - f0tot - delta^2 t^2/2 ),
//   F(t)     = sum over modes f exp(i t e - (t sig)^2/2),  f0tot = F(0),
//
// F_0 being the uncapped sum of the four channel strengths f0_ns .. f0_pp,
// so that chi_T(0) = 1 (the capped f0_n, f0_p of the trajectory would leave
// every norm off by exp(F - 80) above the cap).  One fragment's excitation
// (chi_A) takes each channel's event energy shared between the fragments,
// H_c = mean of g_1(J_c + i s xi_c) over s in [0, 1], and its own phonons;
// the approximate law (chi_app) a gamma law of given mean and variance.
//
// Every integrand reads only its context record, written completely by the
// distribution routine before its first inversion (snapshots of the
// trajectory's records), allocates nothing and keeps no state.  A failed
// generating-function service writes the integrand's guard line (its text,
// J, xi and the value) and stops the program.
//
// References:
//   M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions
//     (1964), 7.2 (repeated integrals of erfc), 26.1 (characteristic
//     functions), 26.1.22 (compound Poisson laws).
#pragma once

#include <array>
#include <cmath>
#include <complex>

#include "jobs/common/transfer_channels.hpp"
#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/fragment_choice.hpp"
#include "physics/genfun.hpp"

namespace jobs {

// Which part of a complex characteristic function an integrand returns.
enum class Reim { re, im };

template <Reim P>
constexpr double part_of(std::complex<double> z)
{
    return P == Reim::re ? z.real() : z.imag();
}

// ---- the transfer channels -------------------------------------------------------------

// Texts of one integrand's guard lines, one per channel in the order ns, np, ps, pp.
using GuardTexts = std::array<const char*, n_transfer>;

// The transfer channels of the current trajectory as the characteristic
// functions of job types 3 and 4 read them.
struct ChannelLoc : TransferChannels {
    double f0sum {0.0}; // (f0_ns + f0_np) + (f0_ps + f0_pp), not capped

    // xi of channel c at t: -t hbar omega B/2 of its kind of nucleon.
    double xi(int c, double t) const { return -t * (c < tr_ps ? bhomn : bhomp) / 2.0; }

    bool operator==(const ChannelLoc&) const = default;
};

// The channels of the trajectory in the shared records (ej, c1, q, bhom, f0).
ChannelLoc transfer_channels();

// The guard line of a failed generating-function service: the text, J, xi
// and the value on the terminal, then the program stops (exit status 1).
[[noreturn]] void integrand_failure(const char* text, double ej, double xi, std::complex<double> value);

// g_1(J_c + i xi_c) of the open channels at t (gncmplx, automatic method,
// accuracy accgn); a closed channel (c1 = 0) contributes nothing and is
// left 0.
inline void channel_g1(const ChannelLoc& ch, double t, double accgn, const GuardTexts& texts,
                       std::array<std::complex<double>, n_transfer>& g)
{
    for (int c = 0; c < n_transfer; ++c) {
        g[c] = 0.0;
        if (ch.c1[c] == 0.0) continue;
        const double xi = ch.xi(c, t);
        int status = physics::gn_auto;
        g[c] = physics::gncmplx(ch.ej[c], xi, 1, accgn, status);
        if (status == physics::gn_refused) integrand_failure(texts[c], ch.ej[c], xi, g[c]);
    }
}

// g_1 and g_2 of z = J + i xi by `gn_cs` (a callable with the arguments of
// physics::gn_cs).  When it has no value (gncs_taylor_failed: the array
// stays 0) both come from gncmplx; the guard line and the stop follow only
// when that fails too.
template <class GnCs>
void channel_g1_g2(GnCs&& gn_cs, double ej, double xi, double accgn, const char* text, std::complex<double>& g1,
                   std::complex<double>& g2)
{
    physics::GnCArray g {};
    int status = physics::gncs_auto;
    gn_cs(ej, xi, 2, g, accgn, status);
    if (status == physics::gncs_refused) integrand_failure(text, ej, xi, g[1]);
    if (status != physics::gncs_taylor_failed) {
        g1 = g[1];
        g2 = g[2];
        return;
    }
    int s1 = physics::gn_auto, s2 = physics::gn_auto;
    g1 = physics::gncmplx(ej, xi, 1, accgn, s1);
    if (s1 == physics::gn_refused) integrand_failure(text, ej, xi, g1);
    g2 = physics::gncmplx(ej, xi, 2, accgn, s2);
    if (s2 == physics::gn_refused) integrand_failure(text, ej, xi, g1);
}

// The fragment's share of the channels' event energies:
//   H_c = i (g_0(J_c + i xi_c) - g_0(J_c))/(2 xi_c),
// the mean of g_1(J_c + i s xi_c) over s in [0, 1] (g_0' = -2 g_1), and
// where |xi| is below `xi_switch` its midpoint value g_1(J_c + i xi_c/2),
// free of the difference quotient's loss of digits.  The neutron xi decides
// for all four channels; a proton channel whose own xi is below the switch
// (no proton energy scale, bhomp = 0) takes the midpoint value as well, the
// quotient's limit.  g0_at_j holds the real g_0(J_c); texts are the guard
// lines of the g_0(J_c + i xi_c) calls.  Closed channels are left 0.
inline void fragment_channels(const ChannelLoc& ch, double t, double accgn, double xi_switch,
                              const std::array<double, n_transfer>& g0_at_j, const GuardTexts& texts,
                              std::array<std::complex<double>, n_transfer>& h)
{
    const bool small_n = std::fabs(ch.xi(tr_ns, t)) < xi_switch;
    for (int c = 0; c < n_transfer; ++c) {
        h[c] = 0.0;
        if (ch.c1[c] == 0.0) continue;
        const double xi = ch.xi(c, t);
        int status = physics::gn_auto;
        if (small_n || std::fabs(xi) < xi_switch) {
            h[c] = physics::gncmplx(ch.ej[c], xi / 2.0, 1, accgn, status);
            continue;
        }
        const std::complex<double> g0 = physics::gncmplx(ch.ej[c], xi, 0, accgn, status);
        if (status == physics::gn_refused) integrand_failure(texts[c], ch.ej[c], xi, g0);
        h[c] = std::complex<double>(0.0, 1.0) * (g0 - g0_at_j[c]) / (2.0 * xi);
    }
}

// The switch of the two forms of H_c: accgn^0.3333.
inline double fragment_xi_switch(double accgn) { return std::pow(accgn, 0.3333); }

// The real g_0(J_c) of the open channels (0 for closed ones); texts are
// the guard lines of these calls.
std::array<double, n_transfer> g0_at_exponents(const ChannelLoc& ch, double accgn, const GuardTexts& texts);

// ---- the phonons -------------------------------------------------------------------------

// One collective mode as a line of the phonon term.
struct PhononLine {
    double f {0.0};   // mean phonon number
    double fmu {0.0}; // mean angular momentum it carries [hbar]
    double e {0.0};   // phonon energy [MeV]
    double sig {0.0}; // Gaussian sigma of the line, 0 for a low-lying state [MeV]

    bool operator==(const PhononLine&) const = default;
};

inline constexpr int n_phonon_lines = 8; // 2 nuclei, lambda = 2, 3, 2 kinds

struct PhononLines {
    std::array<PhononLine, n_phonon_lines> line {};
    int n {0};

    bool operator==(const PhononLines&) const = default;
};

// The modes of nuclei i1..i2 (1 projectile, 2 target) that carry phonons or
// angular momentum; modes that carry neither add nothing to F or F_mu.
PhononLines phonon_lines(int i1, int i2);
// The modes of nuclei i1..i2 whose mean phonon number exceeds `cut`,
// without angular momenta (the approximate law).
PhononLines phonon_lines_above(int i1, int i2, double cut);
// f0tot: the sum of the mean phonon numbers of nuclei i1..i2, both
// multipolarities, both kinds (no cut).
double phonon_total(int i1, int i2);

// F(t) = sum f exp(i t e - (t sig)^2/2) over the lines.
inline std::complex<double> phonon_term(const PhononLines& ph, double t)
{
    std::complex<double> f = 0.0;
    for (int k = 0; k < ph.n; ++k) {
        const PhononLine& l = ph.line[k];
        f += l.f * std::polar(std::exp(-0.5 * (t * l.sig) * (t * l.sig)), t * l.e);
    }
    return f;
}

// F(t) and F_mu(t), the same sum with the angular momenta as weights.
inline void phonon_terms(const PhononLines& ph, double t, std::complex<double>& f, std::complex<double>& fmu)
{
    f = fmu = 0.0;
    for (int k = 0; k < ph.n; ++k) {
        const PhononLine& l = ph.line[k];
        const std::complex<double> w = std::polar(std::exp(-0.5 * (t * l.sig) * (t * l.sig)), t * l.e);
        f += l.f * w;
        fmu += l.fmu * w;
    }
}

// ---- the channel weights of the angular-momentum loss --------------------------------------

// Weights of g_1 and g_2 of each channel in the angular-momentum prefactor
// M(t): the angular momentum of one transfer event is avmr 2J -+ avmk
// (coefficients of avm1), its share of the event energy 4 avmr.
struct MavWeights {
    std::array<double, n_transfer> cmav1 {}; // weight of g_1 [hbar]
    std::array<double, n_transfer> cmav2 {}; // weight of g_2 [hbar]
};

// The weights of the trajectory in the shared records (c1, ej, avm1).
MavWeights mav_channel_weights();

// ---- chi_T: the total kinetic-energy loss ---------------------------------------------------

// Context record of `tdistri_s` and `driftnztdis_s` (and of `mavtdist_s`
// with the channel weights).
struct TdisLoc {
    double accgn {0.0}; // accuracy handed to the generating functions
    double delta {0.0}; // Gaussian sigma of the resolution [MeV]
    double f0tot {0.0}; // sum of the mean phonon numbers of both nuclei
    ChannelLoc ch {};
    PhononLines ph {};
};

TdisLoc tdisloc(double accgn, double delta);

// The exponent of chi_T at t for the channel values g (g_1 of each channel)
// and the phonon term F; eq[c] receives exp(-i t Q_c).
inline std::complex<double> chi_t_exponent(const TdisLoc& loc, double t,
                                           const std::array<std::complex<double>, n_transfer>& g,
                                           std::complex<double> f,
                                           std::array<std::complex<double>, n_transfer>& eq)
{
    std::complex<double> phi = f - loc.ch.f0sum - loc.f0tot - 0.5 * loc.delta * loc.delta * t * t;
    for (int c = 0; c < n_transfer; ++c) {
        eq[c] = 0.0;
        if (loc.ch.c1[c] == 0.0) continue;
        eq[c] = std::polar(1.0, -t * loc.ch.q[c]);
        phi += loc.ch.c1[c] * g[c] * eq[c];
    }
    return phi;
}

// chi_T(t) times the prefactor that `Prefactor` selects.
enum class TdisPrefactor { none, neutron_drift, proton_drift };

// chi_T(t) and the channel values g it was made of.
inline std::complex<double> chi_t_with(const TdisLoc& loc, double t, const GuardTexts& texts,
                                       std::array<std::complex<double>, n_transfer>& g)
{
    std::array<std::complex<double>, n_transfer> eq;
    channel_g1(loc.ch, t, loc.accgn, texts, g);
    return std::exp(chi_t_exponent(loc, t, g, phonon_term(loc.ph, t), eq));
}

// The drift prefactors of the neutrons (c1np g_np - c1ns g_ns) and of the
// protons (c1pp g_pp - c1ps g_ps).
inline std::complex<double> neutron_drift_factor(const TdisLoc& loc, const std::array<std::complex<double>, n_transfer>& g)
{
    return loc.ch.c1[tr_np] * g[tr_np] - loc.ch.c1[tr_ns] * g[tr_ns];
}
inline std::complex<double> proton_drift_factor(const TdisLoc& loc, const std::array<std::complex<double>, n_transfer>& g)
{
    return loc.ch.c1[tr_pp] * g[tr_pp] - loc.ch.c1[tr_ps] * g[tr_ps];
}

template <TdisPrefactor K>
std::complex<double> chi_t_times(const TdisLoc& loc, double t, const GuardTexts& texts)
{
    std::array<std::complex<double>, n_transfer> g;
    const std::complex<double> chi = chi_t_with(loc, t, texts, g);
    if constexpr (K == TdisPrefactor::neutron_drift) return neutron_drift_factor(loc, g) * chi;
    if constexpr (K == TdisPrefactor::proton_drift) return proton_drift_factor(loc, g) * chi;
    return chi;
}

// Both drift densities' characteristic functions of one evaluation of
// chi_T(t): chi_T times the neutron and the proton prefactor, as
// chi_t_times gives each.
inline void chi_t_drifts(const TdisLoc& loc, double t, const GuardTexts& texts, std::complex<double>& neutron,
                         std::complex<double>& proton)
{
    std::array<std::complex<double>, n_transfer> g;
    const std::complex<double> chi = chi_t_with(loc, t, texts, g);
    neutron = neutron_drift_factor(loc, g) * chi;
    proton = proton_drift_factor(loc, g) * chi;
}

namespace guards {
inline constexpr GuardTexts ftre {"Error in ftre: ejns,xim,gnns=", "Error in ftre: ejnp,xim,gnnp=",
                                  "Error in ftre: ejps,xip,gnps=", "Error in ftre: ejpp,xip,gnpp="};
inline constexpr GuardTexts ftim {"Error in ftim: ejns,xim,gnns=", "Error in ftim: ejnp,xim,gnnp=",
                                  "Error in ftim: ejps,xip,gnps=", "Error in ftim: ejpp,xip,gnpp="};
inline constexpr GuardTexts fdntre {" Error in fdntre: ejns,xim,gnns = ", " Error in fdntre: ejnp,xim,gnnp = ",
                                    " Error in fdntre: ejps,xip,gnps=", " Error in fdntre: ejpp,xip,gnpp="};
inline constexpr GuardTexts fdntim {" Error in fdntim: ejns,xim,gnns = ", " Error in fdntim: ejnp,xim,gnnp = ",
                                    " Error in fdntim: ejps,xip,gnps = ", "Error in fdntim: ejpp,xip,gnpp = "};
inline constexpr GuardTexts fdztre {" Error in fdztre: ejns,xim,gnns = ", " Error in fdztre: ejnp,xim,gnnp = ",
                                    " Error in fdztre: ejps,xip,gnps = ", " Error in fdztre: ejpp,xip,gnpp = "};
inline constexpr GuardTexts fdztim {" Error in fdztim: ejns,xim,gnns = ", " Error in fdztim: ejnp,xim,gnnp = ",
                                    " Error in fdztim: ejps,xip,gnps = ", " Error in fdztim: ejpp,xip,gnpp = "};
inline constexpr GuardTexts favmtre {"Error in favmtre: ejns,xim,gnns= ", "Error in favmtre: ejnp,xim,gnnp= ",
                                     "Error in favmtre: ejps,xip,gnps= ", "Error in favmtre: ejpp,xip,gnpp= "};
inline constexpr GuardTexts favmtim {"Error in favmtim: ejns,xim,gnns= ", "Error in favmtim: ejnp,xim,gnnp= ",
                                     "Error in favmtim: ejps,xip,gnps= ", "Error in favmtim: ejpp,xip,gnpp= "};
// g_0(J_c + i xi_c) and g_0(J_c) of the fragment excitation energy.
inline constexpr GuardTexts fare_at_xi {"Error in fare: ejns,xim,gnns = ", " Error in fare: ejnp,xim,gnnp = ",
                                        " Error in fare: ejps,xip,gnps = ", " Error in fare: ejpp,xip,gnpp = "};
inline constexpr GuardTexts fare_at_0 {"Error in fare: ejns,xi,gnns = ", " Error in fare: ejnp,xi,gnnp = ",
                                       " Error in fare: ejps,xi,g0nps = ", " Error in fare: ejpp,xi,g0npp = "};
inline constexpr GuardTexts faim_at_xi {"Error in faim: ejns,xim,gnns = ", " Error in faim: ejnp,xim,gnnp = ",
                                        " Error in faim: ejps,xip,gnps = ", " Error in faim: ejpp,xim,gnpp = "};
} // namespace guards

// The guard texts of the chi_T pair of prefactor K.
template <TdisPrefactor K, Reim P>
constexpr const GuardTexts& chi_t_guards()
{
    if constexpr (K == TdisPrefactor::neutron_drift) return P == Reim::re ? guards::fdntre : guards::fdntim;
    if constexpr (K == TdisPrefactor::proton_drift) return P == Reim::re ? guards::fdztre : guards::fdztim;
    return P == Reim::re ? guards::ftre : guards::ftim;
}

// One part of chi_T(t) times the prefactor K.
template <TdisPrefactor K, Reim P>
struct ChiTPart {
    const TdisLoc& loc;
    // The whole complex value (both parts of one evaluation).
    std::complex<double> whole(double t) const { return chi_t_times<K>(loc, t, chi_t_guards<K, P>()); }
    double operator()(double t) const { return part_of<P>(whole(t)); }
};

// ftre, ftim: Re and Im of chi_T(t) (density of the kinetic-energy loss).
using ftre = ChiTPart<TdisPrefactor::none, Reim::re>;
using ftim = ChiTPart<TdisPrefactor::none, Reim::im>;
// fdntre, fdntim: chi_T(t) (c1np g_np - c1ns g_ns), the density of the mean
// neutron drift; fdztre, fdztim: chi_T(t) (c1pp g_pp - c1ps g_ps), protons.
using fdntre = ChiTPart<TdisPrefactor::neutron_drift, Reim::re>;
using fdntim = ChiTPart<TdisPrefactor::neutron_drift, Reim::im>;
using fdztre = ChiTPart<TdisPrefactor::proton_drift, Reim::re>;
using fdztim = ChiTPart<TdisPrefactor::proton_drift, Reim::im>;

// Context record of `mavtdist_s`: that of chi_T and the channel weights.
struct MavtdisLoc {
    TdisLoc t {};      // accgn, delta, f0tot, channels, phonons
    MavWeights w {};   // cmav1, cmav2
};

// favmtre, favmtim: chi_T(t) M(t), M(t) = sum_c exp(-i t Q_c) (cmav1_c g_1
// + cmav2_c g_2) + F_mu(t), the density of the mean angular-momentum loss;
// exactly 0 for |t| > 100/delta, where the resolution factor is below
// exp(-5000).  `GnCs` is the g_0..g_2 service (physics::gn_cs).
template <Reim P, class GnCs>
struct FavmtPart {
    const MavtdisLoc& loc;
    GnCs gn_cs;
    double operator()(double t) const { return part_of<P>(whole(t)); }
    std::complex<double> whole(double t) const
    {
        const TdisLoc& tl = loc.t;
        if (std::fabs(t) > 100.0 / tl.delta) return 0.0;
        const GuardTexts& texts = P == Reim::re ? guards::favmtre : guards::favmtim;
        std::array<std::complex<double>, n_transfer> g {}, h {}, eq;
        for (int c = 0; c < n_transfer; ++c)
            if (tl.ch.c1[c] != 0.0) channel_g1_g2(gn_cs, tl.ch.ej[c], tl.ch.xi(c, t), tl.accgn, texts[c], g[c], h[c]);
        std::complex<double> f, fmu;
        phonon_terms(tl.ph, t, f, fmu);
        const std::complex<double> chi = std::exp(chi_t_exponent(tl, t, g, f, eq));
        std::complex<double> m = fmu;
        for (int c = 0; c < n_transfer; ++c) m += eq[c] * (loc.w.cmav1[c] * g[c] + loc.w.cmav2[c] * h[c]);
        return m * chi;
    }
};

// The library's gn_cs as a callable.
struct GnCsService {
    void operator()(double x, double y, int n, physics::GnCArray& g, double eps, int& status) const
    {
        physics::gn_cs(x, y, n, g, eps, status);
    }
};
using favmtre = FavmtPart<Reim::re, GnCsService>;
using favmtim = FavmtPart<Reim::im, GnCsService>;

MavtdisLoc mavtdisloc(double accgn, double delta);

// ---- chi_A: the excitation energy of one fragment ---------------------------------------------

// Context record of `edista_s` (the exact fragment excitation energy); the
// part of the context of sub-job 4's partitions (nzedisa_s) that is the
// fragment's own.
struct EdisLoc {
    double delta {0.0};     // Gaussian sigma of the resolution [MeV]
    double accgn {0.0};     // accuracy of the generating functions
    double xi_switch {0.0}; // accgn^0.3333: below it H_c takes its midpoint form
    double f0tot {0.0};     // mean phonon numbers of the fragment's nucleus
    Fragment fragment {Fragment::ejectile};
    ChannelLoc ch {};
    PhononLines ph {};                        // the fragment's own modes
    std::array<double, n_transfer> g0_at_j {}; // real g_0(J_c) of the open channels
};

// The context of `fragment` for the accuracy accgn of the generating
// functions and the resolution delta [MeV], from the trajectory's records;
// `at_0` the guard texts of g_0(J_c).
EdisLoc edisloc(Fragment fragment, double accgn, double delta, const GuardTexts& at_0);
inline EdisLoc edisloc(Fragment fragment, double accgn, double delta)
{
    return edisloc(fragment, accgn, delta, guards::fare_at_0);
}

// fare, faim: Re and Im of chi_A(t) = exp(sum_c c1_c H_c + F_iq(t) - F_0
// - f0tot - delta^2 t^2/2): no Q-value phase, the fragment's own phonons.
template <Reim P>
struct FaPart {
    const EdisLoc& loc;
    double operator()(double t) const { return part_of<P>(whole(t)); }
    std::complex<double> whole(double t) const
    {
        std::array<std::complex<double>, n_transfer> h;
        fragment_channels(loc.ch, t, loc.accgn, loc.xi_switch, loc.g0_at_j,
                          P == Reim::re ? guards::fare_at_xi : guards::faim_at_xi, h);
        std::complex<double> phi =
            phonon_term(loc.ph, t) - loc.ch.f0sum - loc.f0tot - 0.5 * loc.delta * loc.delta * t * t;
        for (int c = 0; c < n_transfer; ++c) phi += loc.ch.c1[c] * h[c];
        return std::exp(phi);
    }
};
using fare = FaPart<Reim::re>;
using faim = FaPart<Reim::im>;

// Mean [MeV] and variance [MeV^2] of an excitation energy (without the
// resolution).
struct ExcitationMoments {
    double mean {0.0};
    double var {0.0};
};

// The moments of the events other than a part p_el at energy 0, from
// those of all events of probability p_all (p_all > p_el).
inline ExcitationMoments without_zero_part(ExcitationMoments all, double p_all, double p_el)
{
    const double f = p_all / (p_all - p_el);
    const double mean = f * all.mean;
    return {mean, f * (all.mean * all.mean + all.var) - mean * mean};
}

// The same for the moments a density's checks expect: its mean and its
// width with the resolution delta [MeV] those of the events left, the
// upward pass's stop as it was.
inline Expected without_zero_part(Expected all, double delta, double p_all, double p_el)
{
    const ExcitationMoments m =
        without_zero_part({all.eavch, all.widech * all.widech - delta * delta}, p_all, p_el);
    all.eavch = m.mean;
    all.widech = std::sqrt(delta * delta + std::max(m.var, 0.0));
    return all;
}

// ---- chi_app: the approximate excitation-energy law --------------------------------------------

// The transfer part of the approximate law.
enum class TransferLaw {
    gamma, // p0 + (1 - p0) (1 - i gscale t)^(-pn)
    sharp, // p0 + (1 - p0) exp(i t eavap): no width (the gamma law's limit)
    none,  // 1: no mean transfer energy
};

// The events a density or its characteristic function describes: all of
// them, or those left without the elastic events (no transfer and no
// phonon of either nucleus), the rest renormalised.
enum class DescribedEvents { all, without_elastic };

// Context record of `edistapp_s`.
struct EdisAppLoc {
    double delta {0.0};  // Gaussian sigma of the resolution [MeV]
    double p0 {0.0};     // probability of no transfer
    double gscale {0.0}; // scale of the gamma law [MeV]
    double pn {0.0};     // shape of the gamma law
    double eavap {0.0};  // mean transfer energy [MeV] (the sharp line)
    double f0cut {0.0};  // phonon numbers at or below it are left out of F
    double f0tot {0.0};  // phonon numbers of the included nuclei, none left out
    int ii1 {0};         // first nucleus included
    int ii2 {0};         // last nucleus included
    TransferLaw law {TransferLaw::none};
    PhononLines ph {};   // the included modes above the cut
    double nothing {0.0}; // weight of the elastic events, taken out (0: kept)
};

// The context of the approximate law for `fragments` (both_fragments or
// one of the two), the resolution delta [MeV], the
// transfer mean eavap [MeV], variance wid2ap [MeV^2] and no-transfer
// probability p0ap, phonon numbers at or below accur/10 left out.  The
// transfer part is the gamma law where eavap and wid2ap make one (shape
// eavap^2/wid2ap, scale eavap/shape), the sharp line at eavap for wid2ap <= 0,
// and 1 for eavap = 0 or not finite or a variance that is NaN or infinite.
EdisAppLoc edisapploc(FragmentChoice fragments, double delta, double eavap, double wid2ap, double p0ap,
                      double accur);

// fapre, fapim: Re and Im of chi_app(t) = exp(-(delta t)^2/2) T(t)
// exp(F(t) - f0tot), T the transfer part of the law; with the elastic
// events (weight `nothing`, at energy 0) taken out, (chi_app(t) - nothing
// exp(-(delta t)^2/2)) / (1 - nothing).
template <Reim P>
struct FapPart {
    const EdisAppLoc& loc;
    double operator()(double t) const { return part_of<P>(whole(t)); }
    std::complex<double> whole(double t) const
    {
        std::complex<double> transfer = 1.0;
        if (loc.law == TransferLaw::gamma)
            transfer = loc.p0 + (1.0 - loc.p0) * std::pow(std::complex<double>(1.0, -loc.gscale * t), -loc.pn);
        else if (loc.law == TransferLaw::sharp)
            transfer = loc.p0 + (1.0 - loc.p0) * std::polar(1.0, t * loc.eavap);
        const double r = std::exp(-0.5 * (loc.delta * t) * (loc.delta * t));
        const std::complex<double> all = r * transfer * std::exp(phonon_term(loc.ph, t) - loc.f0tot);
        if (loc.nothing > 0.0) return (all - loc.nothing * r) / (1.0 - loc.nothing);
        return all;
    }
};
using fapre = FapPart<Reim::re>;
using fapim = FapPart<Reim::im>;

} // namespace jobs
