#include "reaction/probbar.hpp"

#include <algorithm>
#include <cmath>

#include "model/records.hpp"
#include "model/units.hpp"
#include "numlib/clock.hpp"
#include "physics/constants.hpp"
#include "physics/genfun.hpp"
#include "physics/potential.hpp"
#include "physics/spherical.hpp"
#include "reaction/detail/probbar_detail.hpp"
#include "runtime/io.hpp"

namespace reaction {

namespace {

using detail::KindsInUse;
using detail::ProbbarSelection;

constexpr int terminal = model::unit_terminal;
constexpr int main_output = model::unit_main;

constexpr double transfer_radius_drop = 0.5; // radius shift lowered for the transfer part [fm]
constexpr double zeta_slope = 0.008;        // mean-field reduction of the transfer strengths [1/MeV]
constexpr double hom2_floor = 0.01;         // hbar omega_n^2 used when the barrier is not curved [MeV^2]
constexpr double fermi_cut = 70.0;          // occupation 0 beyond this exponent
constexpr double erfc_series_limit = -5.0;  // below: i^1 erfc directly
constexpr double gauss_factor_cut = 8.0;    // exp(-x^2) taken as 0 beyond |x| = 8
constexpr double eps_zero = 1e-20;          // excitation energy used when it is exactly 0 [MeV]
using physics::phys::fwhm_per_sigma;
constexpr double widc_floor = 0.001;        // smallest width used for grid, folds and sigcest [MeV]
constexpr double check_tolerance = 20.0;    // normalisation checks, in units of the accuracy
constexpr int grid_half = 120;              // grid steps per range

// Transfer at capture: the variances of the barrier from neutron and proton
// transfer and the energy scales bhom.  False when the potential fails
// (ierr untouched) or gn_s refuses (ierr fatal).
bool transfer_widths(double rcapt, double alcapt, double smin, double acc, int& ierr)
{
    auto& rec = model::rec;
    const auto& za = rec.za;
    const auto& cap = rec.cap;
    const auto& ba = rec.ba;
    const auto& pc = rec.probc;
    const double mu = 1.0 / physics::centrifugal_coefficient(); // reduced mass over hbar^2
    const double ec = pc.ecapt;

    const double zeta = std::exp(-zeta_slope * (1.0 / za.aa + 1.0 / za.aaa) * ec);
    const double kappa_n = cap.slopen / 2.0;
    const double kappa_p = cap.slopep / 2.0;

    // Curvature of the barrier along the transfer coordinate.
    int s = physics::constants_current;
    double hom2 = -physics::dueff(alcapt, rcapt, s) * kappa_n / mu;
    if (s != 0) return false;
    if (hom2 <= 0.0) {
        rt::write_free(terminal, {" Error in probbar hom2 = ", hom2, " set = .01"});
        hom2 = hom2_floor;
    }
    const double hw_n = std::sqrt(hom2) * pc.adia;
    const double hw_p = std::sqrt(kappa_p / kappa_n) * hw_n;

    // Angular velocity of the relative motion at the capture point [MeV].
    double phidot = 0.0;
    if (pc.icapm != 2) {
        s = physics::constants_current;
        const double un = physics::unuc(rcapt, s);
        if (s != 0) return false;
        double phi2 = (ec - un - physics::coulomb_strength() / rcapt) * (2.0 / mu) / (rcapt * rcapt);
        if (phi2 < 0.0) {
            rt::write_free(terminal, {" Warning: Error in probbar_s phidot^2 = ", phi2});
            phi2 = 0.0;
        }
        phidot = std::sqrt(phi2);
    }

    const double alpha_n = phidot / hw_n, alpha_p = phidot / hw_p;
    const double k = phidot * rcapt / rec.constant.hb2amu;
    const double c_n = k / kappa_n, c_p = k / kappa_p;
    const double b_n_sum = ba.bn_a + ba.bn_A, b_p_sum = ba.bp_a + ba.bp_A;
    const double b_n = std::sqrt(2.0 * b_n_sum * alpha_n * alpha_n + 1.0);
    const double b_p = std::sqrt(2.0 * b_p_sum * alpha_p * alpha_p + 1.0);
    const double d_n = b_n_sum * rec.mml.S_l / 2.0 + 1.0;
    const double d_p = b_p_sum * rec.mml.S_l / 2.0 + 1.0;
    const double alpha_n1 = alpha_n / b_n / d_n, alpha_p1 = alpha_p / b_p / d_p;
    rec.bhom.bhomn = hw_n * b_n;
    rec.bhom.bhomp = hw_p * b_p;

    // Occupation of the transfer window at the smallest surface distance.
    const double e_n = (c_n * c_n * kappa_n / 4.0 + cap.slopen) * smin;
    const double e_p = (c_p * c_p * kappa_p / 4.0 + cap.slopep) * smin;
    double f_n = 0.0, f_p = 0.0;
    if (e_n <= fermi_cut && e_p <= fermi_cut) {
        f_n = 1.0 / (std::exp(e_n) + 1.0);
        f_p = 1.0 / (std::exp(e_p) + 1.0);
    }
    const double a_n = pc.adia * rec.ks.kbarn * b_n / std::sqrt(d_n) * zeta * zeta * f_n;
    const double a_p = pc.adia * rec.ks.kbarp * b_p / std::sqrt(d_p) * zeta * zeta * f_p;

    // Transfer exponents of the channels ns, np, ps, pp.
    const auto& q = rec.q;
    const double q_c = (za.za - za.zaa) * rec.constant.e2 / rcapt;
    const double bhn = rec.bhom.bhomn, bhp = rec.bhom.bhomp;
    const double jx[4] = {
        ((ba.bn_a - ba.bn_A) * c_n * alpha_n1 - q.qns / bhn) / pc.jscale,
        ((ba.bn_A - ba.bn_a) * c_n * alpha_n1 - q.qnp / bhn) / pc.jscale,
        ((ba.bp_a - ba.bp_A) * c_p * alpha_p1 - (q.qps - q_c) / bhp) / pc.jscale,
        ((ba.bp_A - ba.bp_a) * c_p * alpha_p1 - (q_c + q.qpp) / bhp) / pc.jscale,
    };
    static constexpr const char* warnings[4] = {
        " Warning: no convergence for capture in gn_s for nsc", " Warning: no convergence for capture in gn_s for npc",
        " Warning: no convergence for capture in gn_s for psc", " Warning: no convergence for capture in gn_s for ppc"};
    double g[4] {};
    for (int ch = 0; ch < 4; ++ch) {
        const double x = jx[ch];
        if (x < erfc_series_limit) {
            g[ch] = physics::ierfc(1, x);
            continue;
        }
        physics::GnArray gn {};
        int st = physics::gn_auto;
        physics::gn_s(x, 1, gn, acc / 1000.0, st);
        if (st == physics::gn_refused) {
            ierr = probbar_fatal;
            return false;
        }
        if (st != physics::gn_auto) rt::write_free(terminal, {warnings[ch]});
        g[ch] = gn[1] * (std::abs(x) > gauss_factor_cut ? 0.0 : std::exp(-x * x));
    }

    const double dist = cap.rrsum + rec.vdr.vdr;
    const double cc_n = std::exp(c_n * c_n * (b_n_sum / (2.0 * d_n) - kappa_n * dist / 4.0));
    const double cc_p = std::exp(c_p * c_p * (b_p_sum / (2.0 * d_p) - kappa_p * dist / 4.0));
    const double pi = rec.constant.pi;
    rec.widcns.wid2cn = hw_n * hw_n / (2.0 * pi) * cc_n * a_n * (g[1] + g[0]);
    rec.widcns.wid2cp = hw_p * hw_p / (2.0 * pi) * cc_p * a_p * (g[3] + g[2]);
    return true;
}

// Inelastic variances at capture per mode, the inelastic and total widths,
// and the mean radial energy loss at capture (returned).
double inelastic_widths(KindsInUse kinds, const CouplingArray& rdur, double phid, const ComponentArray& et2)
{
    auto& rec = model::rec;
    const auto& e23 = rec.ebe23.e23;
    const auto& zerop = rec.zp23.zerop;
    auto& wid = rec.widcin.wid2cinm;
    double eav = 0.0, sum_inel = 0.0;
    for (int n = kinds.first; n <= kinds.last; ++n) {
        for (int i = 1; i <= model::n_nuclei; ++i) {
            for (int lam = 2; lam <= 3; ++lam) {
                const double ex = e23(i, lam, n);
                const double parity = (lam % 2 == 0) ? 1.0 : -1.0;
                double e = 0.0;
                wid(i, lam, n) = 0.0;
                for (int m = -lam, c = 1; m <= lam; m += 2, ++c) {
                    int ys = 0;
                    const double y = ((m % 2 == 0) ? 1.0 : -1.0) * physics::ylm(lam, m, ys);
                    const double form = i == 1 ? -parity * zerop(1, lam, n) * y * rdur(1, lam)
                                               : -zerop(2, lam, n) * y * rdur(2, lam);
                    double eps = ex - m * phid;
                    if (eps == 0.0) eps = eps_zero;
                    const double p = et2(i, lam, n, c);
                    e += (p - (form / eps) * (form / eps)) * eps;
                    wid(i, lam, n) += p * eps * eps;
                }
                eav += e;
                sum_inel += wid(i, lam, n);
            }
        }
    }
    auto& wc = rec.widcc;
    wc.widcinel = std::sqrt(sum_inel);
    wc.widc = std::sqrt(sum_inel + rec.widcns.wid2cn + rec.widcns.wid2cp);
    return eav;
}

// Lists the selected states when slot 10 was filled.
void print_selection(const ProbbarSelection& sel)
{
    rt::write_free(terminal, {sel.whole_modes ? " selected states for special treatment in probbar_s:"
                                              : " selected m-states for special treatment in probbar_s:"});
    for (int k = sel.lowest; k <= probbar_slots; ++k) {
        const auto& s = sel.slot[k - 1];
        if (sel.whole_modes) rt::write(terminal, "(a,3i2)", {" i, lam, n = ", s.iselect, s.lamselect, s.nselect});
        else rt::write(terminal, "(a,4i2)", {" i, lam, n, m = ", s.iselect, s.lamselect, s.nselect, s.mselect});
        rt::write(terminal, "(a,3f9.5)", {" probability,shift_gs,estep =", s.alfn, s.ecomp, s.eben});
    }
}

// The 481-point grid of barrier shifts, from -range to 3 range.
void set_grid(double width, double acc)
{
    auto& pb = model::rec.probbar;
    const double range = std::sqrt(2.0 * std::log(100.0 / acc)) * width;
    pb.bstep = range / grid_half;
    for (int k = 1; k <= model::n_barrier; ++k) {
        pb.bshift(k) = (k - 1) * pb.bstep - range;
        pb.bdens(k) = 0.0;
    }
}

// Normalisation checks, normalisation and shift to mean 0; true when a
// check failed.
bool normalise(double total, double acc)
{
    bool flag = false;
    if (std::abs(total - 1.0) > check_tolerance * acc) {
        rt::write(terminal, "(a,f10.7)", {" Warning in probbar_s: total Poisson probability = ", total});
        flag = true;
    }
    auto& pb = model::rec.probbar;
    double norm = 0.0, mean = 0.0;
    for (int k = 1; k <= model::n_barrier; ++k) {
        norm += pb.bdens(k) * pb.bstep;
        mean += pb.bdens(k) * pb.bshift(k) * pb.bstep;
    }
    if (std::abs(norm - 1.0) > check_tolerance * acc) {
        rt::write(terminal, "(a,f10.7)", {" Warning in probbar_s: Total barrier probability= ", norm});
        flag = true;
    }
    for (int k = 1; k <= model::n_barrier; ++k) pb.bdens(k) /= norm;
    if (std::abs(mean) > check_tolerance * acc) {
        rt::write(terminal, "(a,f10.7)", {" Warning in probbar_s: Average barrier position not 0 = ", mean});
        flag = true;
    }
    // The mean of the normalised density is mean/norm: shift by that, so
    // that the distribution is centred also when the sum lost weight.
    const double centre = mean / norm;
    for (int k = 1; k <= model::n_barrier; ++k) pb.bshift(k) -= centre;
    return flag;
}

} // namespace

void probbar_s(int inel, int iout, double rcapt, double alcapt, double smin, const CouplingArray& rdur, double phid,
               const ComponentArray& et2, int& ierr)
{
    auto& rec = model::rec;
    const double t0 = nag::x05baf();
    const double acc = rec.vdr.accur;
    const double e = rec.ecm.ecm;

    // Transfer at capture, with the radius shift lowered.
    const double vdr_entry = rec.vdr.vdr;
    rec.vdr.vdr = vdr_entry - transfer_radius_drop;
    physics::constant_s();
    if (!transfer_widths(rcapt, alcapt, smin, acc, ierr)) return;
    rec.vdr.vdr = vdr_entry;
    physics::constant_s();

    // Collective modes at capture.
    const KindsInUse kinds = detail::probbar_kinds(inel);
    const double eav = inelastic_widths(kinds, rdur, phid, et2);
    const double widc = rec.widcc.widc;

    // States for explicit treatment.
    const ProbbarSelection sel = detail::select_states(kinds, phid, et2, widc * widc);
    if (sel.raised) {
        rt::write(terminal, "(/a)", {" Warning: more states need special treatment in probbar_s"});
        rt::write(terminal, "(a,2f6.3)", {" esmin,probmin increased to ", sel.esmin, sel.probmin});
    }
    if (iout == 1 && sel.slot10_filled) print_selection(sel);

    // Grid and Poisson sum.  A width below 1 keV counts as 1 keV (a sharp
    // barrier), and the remaining Gaussian is kept at least half a grid
    // step wide so that no term falls between the grid points.
    const double width = std::max(widc, widc_floor);
    set_grid(width, acc);
    rt::write(terminal, "(a)", {" Calculating barrier distribution (probbar_s)"});
    const double half_step = rec.probbar.bstep / 2.0;
    const double w = std::max(sel.w, half_step * half_step);
    double total = 0.0;
    long terms = 0;
    if (!detail::poisson_fold(sel, w, acc, rec.probbar, total, terms)) {
        ierr = probbar_fatal;
        return;
    }

    bool flag = sel.raised;
    if (normalise(total, acc)) flag = true;
    if (iout != 0) {
        rt::write_to({terminal, main_output}, "(a/a,f5.2,a,f5.2,a/a,f6.2,a)",
                     {" Widths(FWHM) at capture distance:", "   From inelastic = ", fwhm_per_sigma * rec.widcc.widcinel,
                      " MeV, Total = ", fwhm_per_sigma * widc, "MeV", " Mean radial energy loss at capture: ", eav,
                      " MeV"});
    }
    rt::write_free(terminal, {" Total number of steps in probbar_s =", terms});

    // First estimate of the capture cross section: the geometric cross
    // section of the capture distance averaged over the Gaussian barriers.
    rec.probc.widcbar = widc;
    int s = physics::constants_current;
    const double b0 = physics::unuc(rcapt, s) + physics::coulomb_strength() / rcapt;
    if (s != 0) {
        ierr = probbar_fatal;
        return;
    }
    const double pi = rec.constant.pi;
    rec.probc.sigcest = 10.0 * pi * rcapt * rcapt * width / (std::sqrt(2.0) * e) *
                        physics::ierfc(1, (b0 - e) / (std::sqrt(2.0) * width));
    rt::write(terminal, "(a,d15.8,a)", {" 1. estimate for capture cross section = ", rec.probc.sigcest, " mb"});

    ierr = flag ? probbar_warning : probbar_ok;
    rt::write(terminal, "(a,f7.2,a)", {" time for probbar_s = ", nag::x05baf() - t0, " sec."});
}

} // namespace reaction
