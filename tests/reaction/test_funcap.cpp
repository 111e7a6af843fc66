// The right-hand side of the coupled equations of motion against the
// equations written out plainly, one nucleus, kind and multipolarity after
// the other (the reference below, with the library's sine and cosine), on
// states of every size the trajectories pass through.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>
#include <string>

#include "numlib/ode.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "reaction/capture.hpp"
#include "reaction/funcap.hpp"
#include "reaction/qvaletc.hpp"
#include "reaction_support.hpp"
#include "support/count.hpp"

namespace {

namespace rx = reaction;
using State = std::array<double, rx::capture_state_size>;

// The equations of motion as written: derivatives f of state y, with the
// updates of rmin, smin, the friction kept per mode and the snapshot.  The
// state's layout is written out here too (1-based slots, block by block), so
// that the comparison checks the layout's home as well.
void reference(const double* y, double* f)
{
    // A mutable reference, because the reference writes rmin, smin, gamlast, phid, rdur, qvib and
    // pvib in the shared capture record. These are the same fields funcap writes and the tests
    // compare.
    auto& loc = rx::captureloc();
    const auto& rec = model::rec;
    const auto& p = rec.parm;
    const auto& cd = rec.cd;
    const int nmo = loc.nmax - loc.nmin + 1;
    // Slots 1–16 hold the orbit, the second orbit, the sums and the rotations. Then come 14 mode
    // slots per block from 17, 4 friction slots per block from neq1, and 14 amplitude slots per
    // block after neq2. With nmo = 2 (four blocks): modes 17–72, friction 73–88, amplitudes
    // 89–144.
    const int neq1 = 28 * nmo + 17, neq2 = 36 * nmo + 16;
    // 1-based accessors, so slot numbers match the layout; F returns a reference so it can be
    // assigned.
    auto Y = [y](int k) { return y[k - 1]; };
    auto F = [f](int k) -> double& { return f[k - 1]; };
    // Blocks run nucleus-major: with nmin = 1 and nmo = 2, nucleus 2 at n = 2 is block 3, i.e.
    // mode slots 59–72.
    auto block = [&](int i, int n) { return (i - 1) * nmo + (n - loc.nmin); };
    const double kk = rec.constant.hb2amu / loc.redmas;
    // Every derivative below carries this factor. Slot 1's derivative is tau itself, so Y(1) is
    // the variable used later as t in the amplitude phases.
    const double tau = Y(2) / loc.hbarv;
    F(1) = tau;
    // Index 0 is padding so that indices 1 and 2 name the two nuclei, as in the loops.
    const double sgn[3] = {0.0, loc.sgna, loc.sgnaa}, rc[3] = {0.0, loc.rca, loc.rcaa}, big_r[3] = {0.0, p.ra, p.raa};
    // Angles, deformation sums, surface distance, potential.
    double cs[3][4], sn[3][4], dr2[3] = {}, dr3[3] = {};
    for (int i = 1; i <= 2; ++i) {
        // Angle between Y(4) and nucleus i's rotation angle in slot 15 or 16; its first three
        // harmonics feed the deformation sums and the torque.
        const double phi = Y(4) - Y(14 + i);
        for (int k = 1; k <= 3; ++k) {
            cs[i][k] = std::cos(k * phi);
            sn[i][k] = std::sin(k * phi);
        }
        for (int n = loc.nmin; n <= loc.nmax; ++n) {
            const int o = 16 + 14 * block(i, n);
            // Only the odd slots o+1, o+3, o+5 enter the shape; their rates come from the even
            // slots (see the assignments from o+2, o+4, o+6).
            dr2[i] += loc.y20 * Y(o + 1) + 2.0 * loc.y22 * (cs[i][2] * Y(o + 3) + sn[i][2] * Y(o + 5));
            // The octupole coordinates are slots o+7 to o+13; the factor 2 doubles the paired
            // components.
            dr3[i] += 2.0 * loc.y31 * (cs[i][1] * Y(o + 7) + sn[i][1] * Y(o + 9))
                      + 2.0 * loc.y33 * (cs[i][3] * Y(o + 11) + sn[i][3] * Y(o + 13));
        }
    }
    const double r = Y(2);
    // The octupole sums enter with opposite signs for the two nuclei, mirroring sgn in the torque
    // and forces.
    const double s = r - (1.0 + dr2[1] - dr3[1]) * p.ra - (1.0 + dr2[2] + dr3[2]) * p.raa;
    auto duds_at = [&](double sd) {
        // With x = s·ainv/2, (e + 1/e)² = 4cosh²x, so the result is vdepth·ainv/(4cosh²x), even in
        // s. Beyond x = 40 it is about e^-80 of vdepth·ainv and is returned as zero.
        const double x = sd * p.ainv / 2.0;
        if (x > 40.0) return 0.0;
        const double e = std::exp(x);
        return p.vdepth * p.ainv / ((e + 1.0 / e) * (e + 1.0 / e));
    };
    const double duds = duds_at(s);
    const double uc = physics::coulomb_strength() / r;
    double ucc[3][4] = {}, rdudr[3] = {};
    for (int i = 1; i <= 2; ++i) {
        rdudr[i] = big_r[i] * duds;
        // Multipole Coulomb strengths: 3/5 for the quadrupole and 3/7 for the octupole, scaled by
        // (rc/r)^λ. Each falls as r^-(λ+1).
        ucc[i][2] = 0.6 * uc * std::pow(rc[i] / r, 2);
        ucc[i][3] = 3.0 / 7.0 * uc * std::pow(rc[i] / r, 3);
    }
    // Modes, friction, torque.
    double zdotcal[3] = {}, zdotch[3] = {}, torque = 0.0;
    for (int i = 1; i <= 2; ++i) {
        // ipt 0 lets both nuclei move; ipt 1 or 2 lets only that nucleus move. Friction is still
        // computed for a frozen nucleus; only its mode derivatives stay zero.
        const bool moving = loc.ipt == 0 || loc.ipt == i;
        for (int n = loc.nmin; n <= loc.nmax; ++n) {
            const int o = 16 + 14 * block(i, n), m = neq1 + 4 * block(i, n);
            double hpot[4] = {}, gam[4] = {};
            for (int lam = 2; lam <= 3; ++lam) {
                const double c = cd.c23(i, lam, n), d = cd.d23(i, lam, n);
                const rx::ModeState ms = rx::mode_state(rx::ModeBlock(y + o), i, lam, n);
                hpot[lam] = ms.hpot;
                const double hvib = ms.hpot + ms.hkin;
                // A reference into gamlast. Giant modes (n = 2) take their width from giantwid.
                // When gamma and sdamp are both nonzero, neither branch runs and g keeps the value
                // from the previous evaluation — the kept friction that DampingOptions checks.
                double& g = loc.gamlast(i, lam, n);
                if (n == 2) g = rec.giantwid.gwsig(lam);
                else if (loc.gamma == 0.0) g = loc.sdamp == 0.0 ? 0.0 : loc.dampf == 0.0 ? loc.sdamp : 2.0 * loc.dampf * std::sqrt(c * d);
                else if (loc.sdamp == 0.0) g = loc.dampf == 0.0 ? loc.gamma * hvib : 2.0 * loc.dampf * hvib * d;
                gam[lam] = g;
                // Friction slots: m and m+1 (λ = 2, 3) come from alvib, m+2 and m+3 from hkin. An
                // absent mode (d not below mode_absent) gets zero here and adds nothing to the
                // sums.
                F(m + lam - 2) = d < rx::mode_absent ? g / d * ms.alvib * tau : 0.0;
                F(m + lam) = d < rx::mode_absent ? 2.0 * g / d * ms.hkin * tau : 0.0;
                if (d < rx::mode_absent) {
                    zdotcal[i] += g / d * ms.alvib;
                    zdotch[i] += 2.0 * g / d * ms.hkin;
                }
            }
            // Radial force factor per multipolarity: the nuclear term r·dU/ds minus the Coulomb
            // multipole term.
            const double f2 = rdudr[i] - ucc[i][2], f3 = rdudr[i] - ucc[i][3];
            // Torque summed over every mode of nucleus i, frozen or not; the octupole part carries
            // the nucleus sign.
            torque += -4.0 * loc.y22 * (sn[i][2] * Y(o + 3) - cs[i][2] * Y(o + 5)) * f2
                      - sgn[i] * (2.0 * loc.y31 * (sn[i][1] * Y(o + 7) - cs[i][1] * Y(o + 9))
                                  + 6.0 * loc.y33 * (sn[i][3] * Y(o + 11) - cs[i][3] * Y(o + 13)))
                            * f3;
            // Cleared first, so frozen nuclei and absent modes leave zero derivatives.
            for (int k = 1; k <= 14; ++k) F(o + k) = 0.0;
            const double d2 = cd.d23(i, 2, n), d3 = cd.d23(i, 3, n);
            if (moving && d2 < rx::mode_absent) {
                // Stiffness shifted by twice anharm times the mode's potential energy from
                // mode_state.
                const double ce = cd.c23(i, 2, n) + 2.0 * loc.anharm * hpot[2], g = gam[2];
                // Coordinate rates are momenta over the mass parameter d; the sine-type component
                // (o+5) carries the opposite sign, as its force below does.
                F(o + 1) = Y(o + 2) / d2 * tau;
                F(o + 3) = Y(o + 4) / d2 * tau;
                F(o + 5) = -Y(o + 6) / d2 * tau;
                F(o + 2) = (loc.y20 * f2 - ce * Y(o + 1) - g * Y(o + 2) / d2) * tau;
                F(o + 4) = (loc.y22 * f2 * cs[i][2] - ce * Y(o + 3) - g * Y(o + 4) / d2) * tau;
                F(o + 6) = (ce * Y(o + 5) - loc.y22 * f2 * sn[i][2] - g * Y(o + 6) / d2) * tau;
            }
            if (moving && d3 < rx::mode_absent) {
                const double ce = cd.c23(i, 3, n) + 2.0 * loc.anharm * hpot[3], g = gam[3];
                // The octupole force carries the nucleus sign, as in the torque.
                const double fo = sgn[i] * f3;
                F(o + 7) = Y(o + 8) / d3 * tau;
                F(o + 9) = -Y(o + 10) / d3 * tau;
                F(o + 11) = Y(o + 12) / d3 * tau;
                F(o + 13) = -Y(o + 14) / d3 * tau;
                F(o + 8) = (loc.y31 * fo * cs[i][1] - ce * Y(o + 7) - g * Y(o + 8) / d3) * tau;
                F(o + 10) = (ce * Y(o + 9) - loc.y31 * fo * sn[i][1] - g * Y(o + 10) / d3) * tau;
                F(o + 12) = (loc.y33 * fo * cs[i][3] - ce * Y(o + 11) - g * Y(o + 12) / d3) * tau;
                F(o + 14) = (ce * Y(o + 13) - loc.y33 * fo * sn[i][3] - g * Y(o + 14) / d3) * tau;
            }
        }
    }
    // ucc_λ goes as r^-(λ+1), so its r-derivative gives the factors 3/r and 4/r. The octupole term
    // again has opposite signs for the two nuclei.
    const double dudr = duds - (uc + 3.0 * (ucc[1][2] * dr2[1] + ucc[2][2] * dr2[2])
                                + 4.0 * (ucc[2][3] * dr3[2] - ucc[1][3] * dr3[1])) / r;
    F(2) = kk * Y(3) * tau;
    // Centrifugal term kk·L²/r³ minus the radial force; Y(5) is the angular momentum whose rate is
    // the torque.
    F(3) = (kk * Y(5) * Y(5) / (r * r * r) - dudr) * tau;
    F(4) = kk * Y(5) / (r * r) * tau;
    F(5) = torque * tau;
    // Slots 6–10 hold a second orbit with its own time factor from Y(7). It is undeformed (surface
    // distance ru - ra - raa, monopole Coulomb only) and has no torque, so F(10) is zero and Y(10)
    // stays fixed.
    const double ru = Y(7), tau_u = ru / loc.hbarv;
    const double dudrr = duds_at(ru - p.ra - p.raa) - physics::coulomb_strength() / (ru * ru);
    F(6) = tau_u;
    F(7) = kk * Y(8) * tau_u;
    F(8) = (kk * Y(10) * Y(10) / (ru * ru * ru) - dudrr) * tau_u;
    F(9) = kk * Y(10) / (ru * ru) * tau_u;
    F(10) = 0.0;
    // Dissipation rates summed per nucleus over its modes.
    F(11) = zdotcal[1] * tau;
    F(12) = zdotcal[2] * tau;
    F(13) = zdotch[1] * tau;
    F(14) = zdotch[2] * tau;
    // Rotations advance from Y(11) and Y(12) over the rigid moments, and only when spinsw is
    // nonzero.
    F(15) = loc.spinsw * Y(11) * tau / loc.rigmoma;
    F(16) = loc.spinsw * Y(12) * tau / loc.rigmomaa;
    // First-order amplitudes and, at a new smallest s of a final trajectory,
    // the snapshot.
    const bool amplitudes = loc.ifinal != 0 || loc.iin != 0;
    // Running minima kept in the shared record persist across calls, so the tests reset them
    // before each evaluation.
    if (r < loc.rmin) loc.rmin = r;
    if (s < loc.smin) loc.smin = s;
    // A snapshot is taken when this s has just set or equalled the minimum, on a final trajectory
    // with iin not 1.
    const bool snap = s == loc.smin && loc.ifinal != 0 && loc.iin != 1;
    // phid is the rate of Y(9) per unit of Y(1): kk·Y(10)/ru² times ru/r. It is set before the
    // amplitude loop reads it.
    if (snap) loc.phid = F(9) / F(1);
    // With no amplitudes requested the loop is skipped entirely; the tests then compare only the
    // slots up to capture_neq_without_amplitudes.
    for (int i = 1; amplitudes && i <= 2; ++i) {
        for (int n = loc.nmin; n <= loc.nmax; ++n) {
            const int a = neq2 + 14 * block(i, n);
            for (int k = 1; k <= 14; ++k) F(a + k) = 0.0;
            // A frozen nucleus keeps zero amplitude integrands.
            if (loc.ipt != 0 && loc.ipt != i) continue;
            const double sigma = i == 1 ? -1.0 : 1.0, t = Y(1), phiu = Y(9);
            const double e2 = rec.ebe23.e23(i, 2, n), e3 = rec.ebe23.e23(i, 3, n);
            // Seven coefficients (index 0 unused): the quadrupole components aa, bb, aa and the
            // octupole components -c3, -c1, c1, c3. Each is scaled by ampsc and the radial factor;
            // the octupole ones are also scaled by sigma.
            auto amp = [&](double rdu2, double rdu3, double out[8]) {
                const double s2 = loc.ampsc(i, 2, n), s3 = loc.ampsc(i, 3, n);
                const double aa = s2 * loc.y22 * rdu2, bb = s2 * loc.y20 * rdu2;
                const double c3 = sigma * s3 * loc.y33 * rdu3, c1 = sigma * s3 * loc.y31 * rdu3;
                const double v[8] = {0.0, aa, bb, aa, -c3, -c1, c1, c3};
                std::copy(v, v + 8, out);
            };
            // Phase = excitation energy times t plus m·phiu, with m = +2, 0, -2 for λ = 2 and +3,
            // +1, -1, -3 for λ = 3.
            const double theta[8] = {0.0, e2 * t + 2.0 * phiu, e2 * t, e2 * t - 2.0 * phiu, e3 * t + 3.0 * phiu,
                                     e3 * t + phiu, e3 * t - phiu, e3 * t - 3.0 * phiu};
            double coef[8];
            amp(ucc[i][2] - rdudr[i], ucc[i][3] - rdudr[i], coef);
            // Component c writes its cosine and sine into slots a+2c-1 and a+2c; the seven
            // components fill all 14 slots.
            for (int c = 1; c <= 7; ++c) {
                F(a + 2 * c - 1) = coef[c] * std::cos(theta[c]) * tau;
                F(a + 2 * c) = coef[c] * std::sin(theta[c]) * tau;
            }
            if (!snap) continue;
            // At the snapshot the radial factors used for the amplitudes are stored as rdur.
            loc.rdur(i, 2) = ucc[i][2] - rdudr[i];
            loc.rdur(i, 3) = ucc[i][3] - rdudr[i];
            const double ph = loc.phid;
            // Frequencies use phid in place of phiu, with the same multiples as theta.
            const double om[8] = {0.0, e2 + 2 * ph, e2, e2 - 2 * ph, e3 + 3 * ph, e3 + ph, e3 - ph, e3 - 3 * ph};
            // qvib = -y(a+2c) - A cos/Omega, pvib = y(a+2c-1) - A sin/Omega
            // (for the components with a minus sign in the integrand the
            // same with -A).
            const int lam[8] = {0, 2, 2, 2, 3, 3, 3, 3}, comp[8] = {0, 1, 2, 3, 1, 2, 3, 4};
            for (int c = 1; c <= 7; ++c) {
                // A zero frequency is replaced by 1e-20 so the division below stays finite.
                const double w = om[c] == 0.0 ? 1e-20 : om[c];
                loc.qvib(i, lam[c], n, comp[c]) = -Y(a + 2 * c) - coef[c] * std::cos(theta[c]) / w;
                loc.pvib(i, lam[c], n, comp[c]) = Y(a + 2 * c - 1) - coef[c] * std::sin(theta[c]) / w;
            }
        }
    }
}

class FuncapTest : public reaction_test::ReactionTest {
protected:
    // Sets partners, energy, options and the mode range for one inelastic option; the tests then
    // change ipt, iin, ifinal and the damping fields on top.
    void set_up(int inelas)
    {
        partners(8, 16, 82, 208);
        model::rec.vdr.accur = 1.0e-4;
        ASSERT_EQ(run(reaction::qopt_fermi, 0, inelas), reaction::qvaletc_ok);
        energy(90.0);
        rx::reset_captureloc();
        rx::set_capture_options();
        auto& loc = rx::captureloc();
        // inel_giant keeps only n = 2, inel_low only n = 1, and inel_both keeps n = 1 and 2 (nmo =
        // 2).
        loc.nmin = inelas == reaction::inel_giant ? 2 : 1;
        loc.nmax = inelas == reaction::inel_low ? 1 : 2;
        // Reduced mass 16·208/224 ≈ 14.86.
        loc.redmas = 16.0 * 208.0 / 224.0;
        loc.hbarv = 22.5;
        loc.y20 = -0.3154;
        loc.y22 = 0.3862;
        loc.y31 = -0.3232;
        loc.y33 = -0.4172;
        loc.rca = 1.2 * model::rec.parm.aa13;
        loc.rcaa = 1.2 * model::rec.parm.aaa13;
        // Rigid-body moments 0.4·A·R², divided by hb2amu.
        loc.rigmoma = 0.4 * 16.0 * model::rec.parm.ra * model::rec.parm.ra / model::rec.constant.hb2amu;
        loc.rigmomaa = 0.4 * 208.0 * model::rec.parm.raa * model::rec.parm.raa / model::rec.constant.hb2amu;
        loc.sgna = -1.0;
        loc.sgnaa = 1.0;
        for (int i = 1; i <= 2; ++i)
            for (int lam = 2; lam <= 3; ++lam)
                for (int n = 1; n <= 2; ++n) {
                    const double c = model::rec.cd.c23(i, lam, n);
                    // ampsc = sqrt(e/(2c)); the 1e-10 keeps it finite for c = 0, and a mode whose
                    // c is not below mode_absent gets 0.
                    loc.ampsc(i, lam, n) =
                        c >= rx::mode_absent ? 0.0 : std::sqrt(model::rec.ebe23.e23(i, lam, n) / (2.0 * c + 1e-10));
                }
    }

    // A state at distance r: orbit, rotation angles and every mode and
    // amplitude slot of the sizes of a trajectory near the nuclei.
    static State state(double r, std::mt19937_64& gen, bool same_rotation)
    {
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        // y[k] is slot k+1.
        State y {};
        y[0] = 3.0 * u(gen);
        y[1] = r;
        y[2] = 0.5 * u(gen);
        y[3] = 3.0 * u(gen);
        y[4] = 40.0 + 5.0 * u(gen);
        // Slot 6 stays near slot 1, slot 7 near r, slot 8 equals slot 3 and slot 10 is 40, so the
        // second orbit follows the first.
        y[5] = y[0] + 0.01 * u(gen);
        y[6] = r + 0.1 * u(gen);
        y[7] = y[2];
        y[8] = y[3] + 0.01 * u(gen);
        y[9] = 40.0;
        y[10] = 0.5 * u(gen);
        y[11] = 0.5 * u(gen);
        // Slots 13 and 14 are kept nonnegative.
        y[12] = std::abs(u(gen));
        y[13] = std::abs(u(gen));
        y[14] = 0.2 * u(gen);
        // same_rotation makes slots 15 and 16 equal, so both nuclei turn alike.
        y[15] = same_rotation ? y[14] : 0.2 * u(gen);
        // Every mode, friction and amplitude slot gets a small value.
        for (int k = 16; k < rx::capture_state_size; ++k) y[k] = 0.05 * u(gen);
        return y;
    }
};

// Every derivative, the extremes, the friction kept per mode and the
// closest-approach snapshot as the equations written out give them, to
// rounding: one and both kinds of mode, both nuclei or one of them moving,
// without, with and at a final trajectory's amplitudes, an absent mode,
// nuclei turning alike, near the nuclei and far out.
TEST_F(FuncapTest, AgreesWithTheEquationsWrittenOut)
{
    // A fixed seed gives the same states on every run.
    std::mt19937_64 gen(2103);
    for (int inelas : {reaction::inel_low, reaction::inel_both, reaction::inel_giant}) {
        set_up(inelas);
        auto& loc = rx::captureloc();
        if (inelas == reaction::inel_both) model::rec.cd.d23(2, 3, 1) = 100000.0; // an absent mode
        const int nmo = loc.nmax - loc.nmin + 1;
        for (int ipt : {0, 1, 2}) {
            for (int mode : {0, 1, 2}) { // no amplitudes, single trajectory, final trajectory
                for (double r : {11.0, 13.5, 20.0, 400.0}) {
                    SCOPED_TRACE("inelastic option " + std::to_string(inelas) + " ipt " + std::to_string(ipt) +
                                 " mode " + std::to_string(mode) + " r = " + std::to_string(r));
                    loc.ipt = ipt;
                    loc.iin = mode == 1 ? rx::capture_single : rx::capture_search;
                    loc.ifinal = mode == 2 ? 1 : 0;
                    // Mode 0 compares only the slots before the amplitude block.
                    const int neq = mode == 0 ? rx::capture_neq_without_amplitudes(nmo) : rx::capture_neq(nmo);
                    const State y = state(r, gen, r == 20.0);
                    State f {}, g {};
                    // Both evaluations start from the same minima, so the snapshot condition is
                    // the same for both.
                    loc.rmin = loc.smin = 1000.0;
                    rx::funcap(0.0, y.data(), f.data());
                    // Copies funcap's side effects before reference overwrites them in the same
                    // record.
                    const auto keep = loc;
                    loc.rmin = loc.smin = 1000.0;
                    reference(y.data(), g.data());
                    for (int k = 0; k < neq; ++k) {
                        // An amplitude integrand to rounding of its pair's
                        // modulus (the phases come by the addition theorems).
                        const int a = k + 1 - (36 * nmo + 16);
                        const int other = a > 0 ? (a % 2 == 1 ? k + 1 : k - 1) : k;
                        const double scale = std::hypot(g[k], g[other]);
                        // The 1e-6 floor covers slots whose value is exactly zero.
                        EXPECT_NEAR(f[k], g[k], 1e-12 * (scale + 1e-6)) << "slot " << k + 1;
                    }
                    // rmin is either some r or the reset 1000, so it must match exactly.
                    EXPECT_EQ(keep.rmin, loc.rmin);
                    EXPECT_NEAR(keep.smin, loc.smin, 1e-13);
                    for (int k = 1; k <= 12; ++k) EXPECT_NEAR(keep.gamlast.flat(k), loc.gamlast.flat(k), 1e-13);
                    if (mode == 2) {
                        EXPECT_NEAR(keep.phid, loc.phid, 1e-13 * std::abs(loc.phid));
                        for (int k = 1; k <= 6; ++k) EXPECT_NEAR(keep.rdur.flat(k), loc.rdur.flat(k), 1e-12);
                        for (int k = 1; k <= 48; ++k) {
                            EXPECT_NEAR(keep.qvib.flat(k), loc.qvib.flat(k), 1e-10 * (std::abs(loc.qvib.flat(k)) + 1e-3));
                            EXPECT_NEAR(keep.pvib.flat(k), loc.pvib.flat(k), 1e-10 * (std::abs(loc.pvib.flat(k)) + 1e-3));
                        }
                    }
                }
            }
        }
    }
}

// The damping laws by the options, and the contradictory ones: the
// friction of the last evaluation is kept, with one line per low-lying mode.
TEST_F(FuncapTest, DampingOptions)
{
    set_up(reaction::inel_both);
    auto& loc = rx::captureloc();
    std::mt19937_64 gen(7);
    const State y = state(12.0, gen, false);
    struct Options {
        double gamma, sdamp, dampf;
    };
    // Only the last set has both gamma and sdamp nonzero: the contradictory case.
    for (const Options o : {Options {0, 0, 0}, Options {0, 2.0, 0}, Options {0, 2.0, 0.1}, Options {-1.0, 0, 0},
                            Options {-1.0, 0, 0.1}, Options {-1.0, 2.0, 0.1}}) {
        SCOPED_TRACE(std::to_string(o.gamma) + " " + std::to_string(o.sdamp) + " " + std::to_string(o.dampf));
        loc.gamma = o.gamma;
        loc.sdamp = o.sdamp;
        loc.dampf = o.dampf;
        // Both evaluations start from the same 0.25 friction, so the values kept under the
        // contradictory option agree.
        loc.gamlast.fill(0.25);
        State f {}, g {};
        // Only the terminal text written by this call is counted.
        const std::size_t mark = terminal().size();
        rx::funcap(0.0, y.data(), f.data());
        const auto kept = loc.gamlast;
        const std::string lines = terminal().substr(mark);
        loc.gamlast.fill(0.25);
        reference(y.data(), g.data());
        // inel_both gives nmo = 2.
        for (int k = 0; k < rx::capture_neq_without_amplitudes(2); ++k)
            EXPECT_NEAR(f[k], g[k], 1e-12 * (std::abs(g[k]) + 1e-6)) << "slot " << k + 1;
        for (int k = 1; k <= 12; ++k) EXPECT_NEAR(kept.flat(k), loc.gamlast.flat(k), 1e-13);
        const bool contradictory = o.gamma != 0.0 && o.sdamp != 0.0;
        // Four error lines: one per low-lying mode, two nuclei times λ = 2, 3 at n = 1. The giant
        // modes take their width regardless of the options.
        EXPECT_EQ(test_support::count(lines, "Error gamma.ne.0..and.sdamp.ne.0.\n"), contradictory ? 4 : 0);
    }
}

} // namespace
