// Test support for the distributions of one neutron-proton partition: the
// difference-of-Poisson law computed here from its series (independent of
// the library's Bessel functions), synthetic partition records, and the
// records of real 16O + 208Pb trajectories at E_cm = 90 MeV (the fixtures of
// the job-type-3 distributions) with their transfer distributions and
// partition moments from reaction::nzdistri_s, as job type 4 has them at
// every trajectory.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "../distributions/edist_support.hpp"
#include "jobs/job4/nzloss.hpp"
#include "model/records.hpp"
#include "reaction/nzdistri.hpp"

namespace nzloss_test {

using edist_test::Grid;

// A partition: net neutron and proton transfer to the projectile-like fragment.
struct Partition {
    int in {0};
    int ip {0};
};

// The partitions the tests drive: no transfer, one neutron picked up, one
// proton stripped, and a weak one (two neutrons and a proton picked up).
inline constexpr std::array<Partition, 4> partitions {{{0, 0}, {1, 0}, {0, -1}, {2, 1}}};

// P(n) of the net number n = N1 - N2 of two Poisson numbers with means x
// (gained) and y (lost): exp(-x - y) sum_k x^(n+k) y^k/((n+k)! k!), terms
// summed in logarithms (Skellam 1946).
inline double skellam(double x, double y, int n)
{
    if (n < 0) return skellam(y, x, -n);
    if (x == 0.0) return n == 0 ? std::exp(-y) : 0.0;
    if (y == 0.0) return std::exp(n * std::log(x) - x - std::lgamma(n + 1.0));
    double sum = 0.0;
    for (int k = 0; k <= 400; ++k)
        sum += std::exp((n + k) * std::log(x) + k * std::log(y) - x - y - std::lgamma(n + k + 1.0) -
                        std::lgamma(k + 1.0));
    return sum;
}

// The probability of the partition in the records, P0n(in) P0z(ip).
inline double probability(Partition p)
{
    const auto& r = model::rec;
    return r.nzdis.P0n(p.in + r.tot.irangen) * r.nzdis.P0z(p.ip + r.tot.irangep);
}

// Synthetic records: slot origins 20 and 20, the net-transfer probabilities
// and the partitions' moments written by the test.
class PartitionTest : public edist_test::DistTest {
protected:
    void SetUp() override
    {
        DistTest::SetUp();
        model::rec.tot.irangen = 20;
        model::rec.tot.irangep = 20;
    }

    // One transfer channel c (jobs::tr_ns ..) with exponent J and
    // coefficient c1; its strength F0 = c1 g_1(J) as the trajectory has it.
    static void channel(int c, double ej, double c1)
    {
        auto& r = model::rec;
        int status = physics::gn_auto;
        const double f0 = c1 * physics::gncmplx(ej, 0.0, 1, 1e-12, status).real();
        double* ejs[] = {&r.ej.ejns, &r.ej.ejnp, &r.ej.ejps, &r.ej.ejpp};
        double* c1s[] = {&r.c1.c1ns, &r.c1.c1np, &r.c1.c1ps, &r.c1.c1pp};
        double* f0s[] = {&r.f0.f0_ns, &r.f0.f0_np, &r.f0.f0_ps, &r.f0.f0_pp};
        *ejs[c] = ej;
        *c1s[c] = c1;
        *f0s[c] = f0;
    }

    // P0n and P0z of the channels' strengths in all 50 slots, from the
    // series; the capped totals f0_n, f0_p; p0tr and pel with the phonon
    // number f_in of both nuclei.
    static void transfer_distributions(double f_in)
    {
        auto& r = model::rec;
        for (int slot = 1; slot <= model::n_slots; ++slot) {
            r.nzdis.P0n(slot) = skellam(r.f0.f0_np, r.f0.f0_ns, slot - r.tot.irangen);
            r.nzdis.P0z(slot) = skellam(r.f0.f0_pp, r.f0.f0_ps, slot - r.tot.irangep);
        }
        const double fn = r.f0.f0_ns + r.f0.f0_np, fp = r.f0.f0_ps + r.f0.f0_pp;
        r.ex.f0_n = std::min(fn, 80.0);
        r.ex.f0_p = std::min(fp, 80.0);
        r.ex.p0tr = std::exp(-fn - fp);
        r.ex.pel = std::exp(-fn - fp - f_in);
    }

    // The moments of the partition's transfer part, at its slots.
    static void partition_moments(Partition p, double eav, double wid2, double avmt = 0.0)
    {
        auto& r = model::rec;
        const int n = p.in + r.tot.irangen, m = p.ip + r.tot.irangep;
        r.nzdis.eavdist(n, m) = eav;
        r.nzdis.wid2edist(n, m) = wid2;
        r.nzdis.avmtdist(n, m) = avmt;
    }

    // A low-lying phonon of nucleus i: mean number f, energy e [MeV],
    // angular momentum fmu [hbar]; the nucleus's inelastic moments.
    static void phonon(int i, int lambda, double f, double e, double fmu = 0.0)
    {
        auto& r = model::rec;
        r.f0in.f0in(i, lambda, 1) = f;
        r.ebe23.e23(i, lambda, 1) = e;
        r.f0muin.f0muin(i, lambda, 1, model::n_f0mu) = fmu;
        double& eav = i == 1 ? r.inel.eavina : r.inel.eavinaa;
        double& wid2 = i == 1 ? r.inel.wid2ina : r.inel.wid2inaa;
        double& avm = i == 1 ? r.inel.avmina : r.inel.avminaa;
        eav += f * e;
        wid2 += f * e * e;
        avm += fmu;
    }

    Grid nztdis(Partition p, double delta, double deleloss, double accur, int imm = 0)
    {
        Grid g;
        g.imm = imm;
        jobs::nztdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, p.in, p.ip, g.eloss, g.ppe, g.status);
        return g;
    }
};

class PartitionDistTest : public edist_test::TrajectoryDistTest {
protected:
    // The trajectory, then its transfer distributions with the origins
    // fixed afresh (as at the preparation step of an energy).
    void partition_trajectory(Depth depth)
    {
        trajectory(depth);
        auto& t = model::rec.tot;
        t.irangen = t.irangep = 0;
        int status = 0;
        t.set_ranges(reaction::nzdistri_s(t.irangen, t.irangep, status));
        ASSERT_EQ(status, reaction::nzdistri_ok) << terminal;
        terminal.clear();
    }

    Grid nztdis(Partition p, double accur, int imm = 0)
    {
        Grid g;
        g.imm = imm;
        jobs::nztdis_s(delta, deleloss, accur, g.imm, g.mmmax, g.mmmin, p.in, p.ip, g.eloss, g.ppe, g.status);
        return g;
    }
};

} // namespace nzloss_test
