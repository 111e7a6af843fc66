// Partition-resolved transfer distributions: the slots hold the Skellam law
// of the net transfers, the partition means are the conditional means of
// independent Poisson numbers of gains and losses (checked by direct
// summation over the numbers of transfers), the sums over the partitions
// give back the channel totals, and nothing leaves the 50 slots when the
// origin lies near either end.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/format.hpp"
#include "runtime/io.hpp"
#include "transfer_channels.hpp"

namespace {

// Splits at newlines; a trailing newline yields no empty last line.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

using transfer_channels::eps_c;
using transfer_channels::ma_c;
using transfer_channels::maa_c;
using transfer_channels::Means;
using transfer_channels::set_trajectory;
using transfer_channels::var_c;

// irangen and irangep go in as origins and come back as used; a zero origin lets nzdistri_s choose
// one. The -99 values mark the ranges until the call fills them. status carries a request in and
// the result out.
struct Call {
    int irangen = 0, irangep = 0, inmax = -99, inmin = -99, izmax = -99, izmin = -99, status = 0;
    std::string out;
};

// c is a copy, so the returned Call holds both inputs and results. Standard output is captured
// only around the call and released before returning.
Call run(Call c)
{
    rt::capture_stdout(&c.out);
    const model::TransferRanges r = reaction::nzdistri_s(c.irangen, c.irangep, c.status);
    c.inmin = r.nmin, c.inmax = r.nmax, c.izmin = r.zmin, c.izmax = r.zmax;
    rt::capture_stdout(nullptr);
    return c;
}

// Conditional moments given a net gain n of gains a ~ Poisson(x) and losses
// b ~ Poisson(y), by direct summation over b: probability, E[a], E[b] and
// the variance of e_a a + e_b b.
struct Conditional {
    double p, a, b, var;
};

// a = n + b gains and b losses. The Poisson product is formed in logs so that x^a/a! stays finite,
// and b stops at 400, far past the means used here.
Conditional conditional(double x, double y, int n, double e_a, double e_b)
{
    double p = 0, sa = 0, sb = 0, s1 = 0, s2 = 0;
    for (int b = std::max(0, -n); b < 400; ++b) {
        const int a = n + b;
        const double w = std::exp(a * std::log(x) - x - std::lgamma(a + 1.0) + b * std::log(y) - y - std::lgamma(b + 1.0));
        const double e = e_a * a + e_b * b;
        p += w;
        sa += w * a;
        sb += w * b;
        s1 += w * e;
        s2 += w * e * e;
    }
    // p is the unconditioned Skellam probability of a - b = n; the means and the variance are
    // conditional on n.
    return {p, sa / p, sb / p, s2 / p - (s1 / p) * (s1 / p)};
}

class Nzdistri : public ::testing::Test {
protected:
    void TearDown() override { rt::capture_stdout(nullptr); }
};

TEST_F(Nzdistri, SlotsHoldTheSkellamLawAndPartitionsItsConditionalMeans)
{
    // Means in the order ns, np, ps, pp, as printed on failure.
    const Means cases[] = {{0.8, 1.3, 0.4, 0.25}, {2.5, 0.3, 0.05, 1.1}, {6.0, 7.5, 1.2, 0.9}};
    for (const Means& f : cases) {
        set_trajectory(f);
        const Call c = run({});
        ASSERT_EQ(c.status, reaction::nzdistri_ok) << f.ns << " " << f.np << " " << f.ps << " " << f.pp << c.out;
        EXPECT_EQ(c.out, "");
        EXPECT_LE(c.inmin, -1);
        EXPECT_GE(c.inmax, 1);
        // Free origin from the range, by integer division: e.g. inmin = -3, inmax = 5 gives 150/8
        // + 1 = 18 + 1 = 19.
        EXPECT_EQ(c.irangen, -50 * c.inmin / (c.inmax - c.inmin) + 1);
        const auto& nz = model::rec.nzdis;
        for (int dz = c.izmin; dz <= c.izmax; ++dz) {
            const int m = dz + c.irangep;
            // Protons gain with pp and lose with ps; neutrons gain with np and lose with ns. eps_c
            // is indexed ns, np, ps, pp.
            const Conditional z = conditional(f.pp, f.ps, dz, eps_c[3], eps_c[2]);
            EXPECT_NEAR(nz.P0z(m), z.p, 1e-7 * z.p + 1e-11) << "dZ=" << dz;
            for (int dn = c.inmin; dn <= c.inmax; ++dn) {
                const int n = dn + c.irangen;
                const Conditional q = conditional(f.np, f.ns, dn, eps_c[1], eps_c[0]);
                EXPECT_NEAR(nz.P0n(n), q.p, 1e-7 * q.p + 1e-12) << "dN=" << dn;
                // Partition means are the conditional counts of each transfer kind times its
                // per-transfer value, summed over the four kinds.
                const double e = eps_c[1] * q.a + eps_c[0] * q.b + eps_c[3] * z.a + eps_c[2] * z.b;
                const double ma = ma_c[1] * q.a + ma_c[0] * q.b + ma_c[3] * z.a + ma_c[2] * z.b;
                const double maa = maa_c[1] * q.a + maa_c[0] * q.b + maa_c[3] * z.a + maa_c[2] * z.b;
                // Each transfer's own variance var_c, weighted by the conditional counts, plus the
                // spread coming from the counts themselves.
                const double var = var_c[1] * q.a + var_c[0] * q.b + var_c[3] * z.a + var_c[2] * z.b + q.var + z.var;
                // The tolerance grows with distance from the origin.
                const double tol = 1e-6 * (1 + std::abs(dn) + std::abs(dz));
                EXPECT_NEAR(nz.eavdist(n, m), e, tol * e) << "dN=" << dn << " dZ=" << dz;
                EXPECT_NEAR(nz.avmadist(n, m), ma, tol * ma) << "dN=" << dn << " dZ=" << dz;
                EXPECT_NEAR(nz.avmtdist(n, m), ma + maa, tol * (ma + maa)) << "dN=" << dn << " dZ=" << dz;
                // The variances take second neighbours, relative to P(n) far out in
                // the tails: compare them where the table is accurate.
                if (q.p > 1e-3 && z.p > 1e-3) {
                    EXPECT_NEAR(nz.wid2edist(n, m), var, tol * var) << "dN=" << dn << " dZ=" << dz;
                }
            }
        }
    }
}

TEST_F(Nzdistri, PartitionSumsGiveBackTheChannelTotals)
{
    const Means cases[] = {{0.8, 1.3, 0.4, 0.25}, {2.5, 0.3, 0.05, 1.1}, {6.0, 7.5, 1.2, 0.9}, {0.02, 0.01, 3.0, 0.1}};
    for (const Means& f : cases) {
        set_trajectory(f);
        const Call c = run({});
        ASSERT_EQ(c.status, reaction::nzdistri_ok) << f.ns << " " << f.np << " " << f.ps << " " << f.pp << c.out;
        const auto& r = model::rec;
        const auto& nz = r.nzdis;
        double e = 0, ma = 0, mt = 0, e2 = 0, e2a = 0, norm = 0;
        for (int m = 1; m <= 50; ++m) {
            for (int n = 1; n <= 50; ++n) {
                // Neutron and proton slots combine as independent laws.
                const double w = nz.P0n(n) * nz.P0z(m);
                norm += w;
                e += w * nz.eavdist(n, m);
                ma += w * nz.avmadist(n, m);
                mt += w * nz.avmtdist(n, m);
                if (nz.wid2edist(n, m) == 0.0) continue; // outside the narrower range of the variances
                e2 += w * (nz.wid2edist(n, m) + nz.eavdist(n, m) * nz.eavdist(n, m));
                // The same with eavdist halved (its square over 4), checked below against a third
                // of wid2.
                e2a += w * (nz.wid2eadist(n, m) + nz.eavdist(n, m) * nz.eavdist(n, m) / 4);
            }
        }
        // Channel totals: the means times the per-transfer values. wid2 adds var_c + eps_c² per
        // transfer, the variance of a Poisson sum.
        const double eavtr = f.ns * eps_c[0] + f.np * eps_c[1] + f.ps * eps_c[2] + f.pp * eps_c[3];
        double wid2 = 0;
        const double fc[4] = {f.ns, f.np, f.ps, f.pp};
        for (int k = 0; k < 4; ++k) wid2 += fc[k] * (var_c[k] + eps_c[k] * eps_c[k]);
        const double avmatr = r.mav.avmans + r.mav.avmanp + r.mav.avmaps + r.mav.avmapp;
        const double avmaatr = r.mav.avmaans + r.mav.avmaanp + r.mav.avmaaps + r.mav.avmaapp;
        // Tails beyond the 50 slots keep the norm from being exactly one.
        EXPECT_NEAR(norm, 1.0, 1e-5);
        EXPECT_NEAR(r.eav.eavtr, eavtr, 1e-12);
        EXPECT_NEAR(r.mav.avmatr, avmatr, 1e-12);
        EXPECT_NEAR(r.mav.avmaatr, avmaatr, 1e-12);
        EXPECT_NEAR(e, eavtr, 1e-5 * eavtr) << f.ns << " " << f.np << " " << f.ps << " " << f.pp;
        EXPECT_NEAR(ma, avmatr, 1e-5 * avmatr);
        EXPECT_NEAR(mt, avmatr + avmaatr, 1e-5 * (avmatr + avmaatr));
        EXPECT_NEAR(e2 - e * e, wid2, 1e-3 * wid2) << f.ns << " " << f.np << " " << f.ps << " " << f.pp;
        EXPECT_NEAR(e2a - e * e / 4, wid2 / 3, 1e-3 * wid2 / 3) << f.ns << " " << f.np << " " << f.ps << " " << f.pp;
        // (0,0) without the events with no transfer at all.
        const int k = c.irangen, kk = c.irangep;
        // The factor p00/(p00 - p0tr) removes the no-transfer events from the (0,0) slot; it grows
        // without bound as p0tr nears p00.
        const double p00 = nz.P0n(k) * nz.P0z(kk), fact = p00 / (p00 - r.ex.p0tr);
        EXPECT_DOUBLE_EQ(nz.eavdist00, fact * nz.eavdist(k, kk));
        EXPECT_DOUBLE_EQ(nz.avmtdist00, fact * nz.avmtdist(k, kk));
    }
}

TEST_F(Nzdistri, WeakTransferCentresBothOrigins)
{
    set_trajectory({1e-5, 2e-5, 1e-6, 3e-6});
    const Call c = run({});
    EXPECT_EQ(c.status, reaction::nzdistri_ok) << c.out;
    // A range of ±1 gives the origin -50·(-1)/2 + 1 = 26 for both.
    EXPECT_EQ(c.irangen, 26);
    EXPECT_EQ(c.irangep, 26);
    EXPECT_EQ(c.inmin, -1);
    EXPECT_EQ(c.inmax, 1);
    EXPECT_EQ(c.izmin, -1);
    EXPECT_EQ(c.izmax, 1);
    // Nearly all probability sits at dN = 0.
    EXPECT_NEAR(model::rec.nzdis.P0n(26), 1.0, 1e-4);
}

// Far from symmetric ranges put dN = 0 near one end: the widened fill is cut
// at the slots.
TEST_F(Nzdistri, FreeOriginNearEitherEndStaysInTheSlots)
{
    struct Case { Means f; int origin_n; int origin_p; };
    const Case cases[] = {
        {{0.01, 20.0, 0.005, 14.0}, 2, 2},   // gains: dN = -3 would be slot -1
        {{20.0, 0.01, 14.0, 0.005}, 49, 49}, // losses: dN = +3 would be slot 52
    };
    for (const Case& k : cases) {
        set_trajectory(k.f);
        const Call c = run({});
        EXPECT_EQ(c.irangen, k.origin_n);
        EXPECT_EQ(c.irangep, k.origin_p);
        EXPECT_EQ(c.out.find("Warning"), std::string::npos) << c.out;
        const auto& nz = model::rec.nzdis;
        for (int n = 1; n <= 50; ++n) {
            const int dn = n - c.irangen;
            // The fill reaches two slots beyond inmin and inmax and stops at the slot ends. With
            // zero per-transfer values only p is used.
            const double expected = dn >= c.inmin - 2 && dn <= c.inmax + 2 ? conditional(k.f.np, k.f.ns, dn, 0, 0).p : 0.0;
            EXPECT_NEAR(nz.P0n(n), expected, 1e-7 * expected + 1e-12) << "slot " << n;
        }
    }
}

TEST_F(Nzdistri, FixedOriginNearEitherEndClampsTheRange)
{
    // The origins passed in are kept and the ranges clamped to fit them, each clamp reported by a
    // warning.
    struct Case { int irangen, irangep; int inmin, inmax, izmin, izmax; const char* lines; };
    const Case cases[] = {
        {2, 3, -1, 17, -2, 14,
         "  Warning: inmin.lt.previous inmin in nzdistri\n  Warning: izmin.lt.previous izmin in nzdistri\n"},
        {49, 47, -17, -1, -14, 1,
         "  Warning: inmax.gt.previous inmax in nzdistri\n  Warning: izmax.gt.previous izmax in nzdistri\n"},
    };
    for (const Case& k : cases) {
        set_trajectory({6.0, 6.0, 5.0, 5.0});
        Call in;
        in.irangen = k.irangen;
        in.irangep = k.irangep;
        const Call c = run(in);
        EXPECT_EQ(c.irangen, k.irangen);
        EXPECT_EQ(c.irangep, k.irangep);
        EXPECT_EQ(c.inmin, k.inmin);
        EXPECT_EQ(c.inmax, k.inmax);
        EXPECT_EQ(c.izmin, k.izmin);
        EXPECT_EQ(c.izmax, k.izmax);
        // The clamped ranges lose probability: the first sum check fails.
        const auto lines = lines_of(c.out);
        // Two warnings and the sum-check line.
        ASSERT_EQ(lines.size(), 3u) << c.out;
        // All text before the last line; the subtraction also removes that line's newline.
        EXPECT_EQ(c.out.substr(0, c.out.size() - lines[2].size() - 1), k.lines);
        const auto& nz = model::rec.nzdis;
        double cheav = 0.0;
        for (int m = 1; m <= 50; ++m)
            for (int n = 1; n <= 50; ++n) cheav += nz.P0n(n) * nz.P0z(m) * nz.eavdist(n, m);
        // The sum check prints the weighted sum of eavdist next to the channel total, in the same
        // format.
        EXPECT_EQ(lines[2], rt::format_records("(a,f9.4,a,f9.4)", {" Warning: Sumcheck eav =", cheav, " eavtr =",
                                                                   model::rec.eav.eavtr})[0]);
        EXPECT_EQ(c.status, reaction::nzdistri_warning);
        // Slots hold the law of dN = slot - origin wherever they are filled.
        for (int n = 1; n <= 50; ++n) {
            // Unfilled slots are skipped.
            if (nz.P0n(n) == 0.0) continue;
            EXPECT_NEAR(nz.P0n(n), conditional(6.0, 6.0, n - k.irangen, 0, 0).p, 1e-7 * nz.P0n(n) + 1e-12) << "slot " << n;
        }
    }
}

TEST_F(Nzdistri, PrintedDistributions)
{
    // With no transfers all probability lies at dN = dZ = 0, printed over -3..3.
    set_trajectory({0.0, 0.0, 0.0, 0.0});
    model::rec.ex.p0tr = 0.5;
    Call in;
    in.status = reaction::nzdistri_print;
    const Call c = run(in);
    EXPECT_EQ(c.status, reaction::nzdistri_ok);
    EXPECT_EQ(c.out, "\n\n"
                     " P0n( -3) =  0.00000D+00\n"
                     " P0n( -2) =  0.00000D+00\n"
                     " P0n( -1) =  0.00000D+00\n"
                     " P0n(  0) =  0.10000D+01\n"
                     " P0n(  1) =  0.00000D+00\n"
                     " P0n(  2) =  0.00000D+00\n"
                     " P0n(  3) =  0.00000D+00\n"
                     "\n"
                     " Total probability p0tn =  1.0000000\n"
                     "\n"
                     " P0z( -3) =  0.00000D+00\n"
                     " P0z( -2) =  0.00000D+00\n"
                     " P0z( -1) =  0.00000D+00\n"
                     " P0z(  0) =  0.10000D+01\n"
                     " P0z(  1) =  0.00000D+00\n"
                     " P0z(  2) =  0.00000D+00\n"
                     " P0z(  3) =  0.00000D+00\n"
                     "\n"
                     "         Total probability p0tz =  1.0000\n");
}

TEST_F(Nzdistri, FailuresAndWarnings)
{
    // The neutron distribution is refused beyond a mean sum of 70.
    set_trajectory({40.0, 31.0, 0.1, 0.1});
    Call c = run({});
    EXPECT_EQ(c.status, reaction::nzdistri_fatal);
    EXPECT_EQ(c.out, "  x and y out of range in besdist_s\n");

    // No transfer possible but the no-transfer probability equals P(0,0).
    set_trajectory({0.0, 0.0, 0.0, 0.0});
    model::rec.ex.p0tr = 1.0;
    // A sentinel that shows eavdist00 is left untouched.
    model::rec.nzdis.eavdist00 = 7.0;
    c = run({});
    EXPECT_EQ(c.status, reaction::nzdistri_warning);
    EXPECT_EQ(c.out, "  eavdist00 can not be calculated\n");
    EXPECT_EQ(model::rec.nzdis.eavdist00, 7.0);

    // Nearly elastic, with a no-transfer probability just below P(0,0): the
    // corrected variance comes out negative.
    set_trajectory({1e-4, 1e-4, 0.0, 0.0});
    // The Skellam P(0) is e^(-x-y)·I0(2√(xy)); with x = y = 1e-4, I0(2e-4) ≈ 1 + 1e-8, and no
    // proton transfer gives P0z(0) = 1. p0tr then sits 1e-9 below, so the (0,0) factor is about
    // 1e9.
    const double p00 = std::exp(-2e-4) * (1 + 1e-8);
    model::rec.ex.p0tr = p00 * (1 - 1e-9);
    model::rec.ex.pel = 1.0;
    c = run({});
    EXPECT_EQ(c.status, reaction::nzdistri_warning);
    EXPECT_EQ(c.out, "  Warning: wid2dist00.lt.0 in nzdistri_s\n");
    EXPECT_LT(model::rec.nzdis.wid2dist00, 0.0);

    // A wide distribution is narrowed by a raised threshold.
    set_trajectory({30.0, 30.0, 0.1, 0.1});
    c = run({});
    // Symmetric means keep the origin at 26 even when the range is narrowed.
    EXPECT_EQ(c.irangen, 26);
    EXPECT_EQ(lines_of(c.out).at(0), "  Reduced accuracy: inmax-inmin out of range in nzdistri_s");
    // The narrowed range fits within nzdistri_max_span.
    EXPECT_LE(c.inmax - c.inmin, reaction::nzdistri_max_span);
}

} // namespace
