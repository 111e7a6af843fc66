#include "jobs/job4/leg4.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dialogue/conventions.hpp"
#include "jobs/job4/leg41.hpp"
#include "jobs/job4/leg42.hpp"
#include "jobs/job4/leg43.hpp"
#include "jobs/job4/leg44.hpp"
#include "jobs/job4/leg45.hpp"
#include "jobs/job4/partition_array.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "reaction/nzdistri.hpp"
#include "runtime/format.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace jobs {

namespace {

using dialogue::Reading;
using dialogue::Refusals;
using model::rec;

constexpr const char* owner = "leg4_s";
constexpr int nzdistri_quiet = 0; // print switch of nzdistri_s: off

// The traces hold at most this many net transfers beyond 0 (dN = 0..8,
// dZ = 0..-8).
constexpr int trace_reach = 8;

using SubjobRoutines = RoutineTable<first_subjob, last_subjob>;

// Routines are code, not state of a job: a slot changed by a test holds for
// the process until it is set again.
SubjobRoutines& subjobs()
{
    static constinit SubjobRoutines routines({
        {.routine = leg41_s},
        {.routine = leg42_s, .before_energy = &leg42_before_energy},
        {.routine = leg43_s},
        {.routine = leg44_s},
        {.routine = leg45_s},
    });
    return routines;
}

bool is_subjob(int ileg4) { return SubjobRoutines::holds(ileg4); }

// One trace record: l and the probabilities of `count` net transfers from
// 0 on, one slot further in `direction` each.
void write_trace(int unit, const model::Nzdis::Slots& p, int origin, int direction, int count)
{
    std::vector<rt::Item> items;
    items.reserve(1 + trace_reach + 1);
    items.emplace_back(rec.leg.al);
    for (int k = 0; k < count; ++k) items.emplace_back(p(origin + direction * k));
    rt::claim_unit(unit, owner);
    rt::write(unit, "(f6.1,1p9e11.3)", items);
}

// Mean and variance of an excitation energy in the (0,0) partition once the
// events at E = 0 that are not counted (elastic, or one fragment in its
// ground state) are taken out: the partition of probability p00 has the
// mean e and the second moment e^2 + wid2 over all its events, of which the
// probability p lies elsewhere than at E = 0; with f = p00/p the remaining
// events have the mean f e and the second moment f (e^2 + wid2).
struct Moments {
    double mean {0.0};     // [MeV]
    double variance {0.0}; // [MeV^2]
};

Moments without_ground(double p00, double p, double e, double wid2)
{
    const double f = p00 / p;
    const double mean = f * e;
    return {mean, f * (e * e + wid2) - mean * mean};
}

// A single fragment's moments: 0 below the threshold of its probability; a
// negative variance is reported and set to 0.
Moments fragment_moments(double p00, double p, double threshold, double e, double wid2, const char* warning)
{
    if (p < threshold) return {};
    Moments m = without_ground(p00, p, e, wid2);
    if (m.variance < 0.0) {
        rt::say(warning);
        m.variance = 0.0;
    }
    return m;
}

// The sub-job menu, asked until a sub-job 1..5 with a routine is chosen.
// Every readable answer is recorded before its check; 0 ends the job.
DialogueOutcome subjob_menu(Leg4State& s)
{
    auto& l4 = rec.leg4;
    const std::string comment = dialogue::comment40("  !leg4 cannot be changed!");
    int answer = l4.ileg4; // what an answer cut short by "/" leaves: the last run's choice
    l4.ileg4 = 0;          // no sub-job until one is chosen
    for (Refusals refused;; refused.count()) {
        dialogue::prompt("(11(a/))", {" You have the following choices:",
                                      " 1. Distribution in mass and charge of ejectiles or recoils",
                                      "       corrected for actual masses",
                                      " 2. Distribution in mass and charge of ejectiles or recoils",
                                      "       after evaporation",
                                      " 3. Distribution in excitation energy of ejectiles or recoil",
                                      "       for selected N and Z, numerically (uncorrected)",
                                      " 4. Distribution in total kinetic energy for each partition",
                                      " 5. Table for plotting the total kinetic energy",
                                      "       versus A of the ejectile",
                                      " Enter your choice: (exit on 0)"});
        switch (dialogue::read_values(s.icheck, {answer}, " you must provide a number", comment)) {
        case Reading::given_up: return DialogueOutcome::given_up;
        case Reading::unreadable: continue;
        case Reading::read: break;
        }
        dialogue::record_numbers("(i5,a)", {answer}, comment);
        if (answer == 0) throw dialogue::EndJob {rt::exit_chosen};
        if (!is_subjob(answer)) continue;
        if (subjob_routine(answer) == nullptr) {
            rt::write_free(model::unit_terminal, {" This option is not implemented"});
            continue;
        }
        l4.ileg4 = answer;
        return DialogueOutcome::answered;
    }
}

} // namespace

LegRoutine subjob_routine(int ileg4) { return subjobs().routine(ileg4); }

LegRoutine set_subjob_routine(int ileg4, LegRoutine routine) { return subjobs().set(ileg4, routine); }

Leg4State& leg4_state() { return model::job_state<Leg4State>(); }

void leg4_partitions()
{
    auto& l4 = rec.leg4;
    const auto& nz = rec.nzdis;
    const model::PartitionWindow w = trajectory_partitions();
    const double acc = rec.vdr.accur;
    l4.pnz.fill(0.0);
    w.for_each_slot([&](int n, int m) { l4.pnz(n, m) = nz.P0n(n) * nz.P0z(m); });
    // The elastic events belong to no transfer and no excitation.
    double& p00 = l4.pnz(w.n0, w.m0);
    p00 -= rec.ex.pel;
    if (p00 < acc * acc) p00 = 0.0;
}

void leg4_traces()
{
    const auto& l4 = rec.leg4;
    const auto& nz = rec.nzdis;
    const int gains = l4.nmax4 < 0 ? 0 : std::min(l4.nmax4, trace_reach) + 1;   // dN = 0, 1, ...
    const int losses = l4.zmin4 > 0 ? 0 : -std::max(l4.zmin4, -trace_reach) + 1; // dZ = 0, -1, ...
    write_trace(model::unit_trace_n, nz.P0n, rec.tot.irangen, +1, gains);
    write_trace(model::unit_trace_z, nz.P0z, rec.tot.irangep, -1, losses);
}

void leg4_moments00()
{
    const auto& nz = rec.nzdis;
    auto& in = rec.inel;
    const int n0 = rec.tot.irangen, m0 = rec.tot.irangep;
    const double acc2 = rec.vdr.accur * rec.vdr.accur;
    const double P00 = nz.P0n(n0) * nz.P0z(m0); // with the elastic events
    const double p00 = rec.leg4.pnz(n0, m0);    // without them
    const double eav = nz.eavdist(n0, m0);      // both fragments, transfer part [MeV]

    // Both fragments: without the elastic events.
    Moments both;
    if (p00 != 0.0) {
        both = without_ground(P00, p00, eav + in.eavina + in.eavinaa, nz.wid2edist(n0, m0) + in.wid2ina + in.wid2inaa);
        if (both.variance < 0.0) rt::say(" Warning: wid200.lt.0");
    }
    rec.nztdis.eav00 = both.mean;
    rec.nztdis.wid200 = both.variance;

    // Each fragment: without the events in which nothing was transferred and
    // it stays in its ground state.
    const double p0tr = rec.ex.p0tr;
    const Moments a = fragment_moments(P00, P00 - p0tr * in.p0ina, acc2, eav / 2 + in.eavina,
                                       nz.wid2eadist(n0, m0) + in.wid2ina, " Warning: wid2a00.lt.0");
    in.eava00 = a.mean;
    in.wid2a00 = a.variance;
    const Moments aa = fragment_moments(P00, P00 - p0tr * in.p0inaa, acc2 / 10, eav / 2 + in.eavinaa,
                                        nz.wid2eadist(n0, m0) + in.wid2inaa, " Warning: wid2aa00.lt.0");
    in.eavaa00 = aa.mean;
    in.wid2aa00 = aa.variance;
}

void leg4_cross_sections()
{
    auto& l4 = rec.leg4;
    const double dsigcl = rec.leg.dsigcl, dsigcllab = rec.leg.dsigcllab;
    l4.spare1.fill(0.0);
    l4.spare2.fill(0.0);
    l4.dsig.fill(0.0);
    l4.dsiglab.fill(0.0);
    trajectory_partitions().for_each_slot([&](int n, int m) {
        l4.dsig(n, m) = l4.pnz(n, m) * dsigcl;
        l4.dsiglab(n, m) = l4.pnz(n, m) * dsigcllab;
    });
}

void leg4_before_energy(int nestep)
{
    // The sub-job of the run, where its menu was answered.
    if (leg4_state().run.given_up) return;
    subjobs().before_energy(rec.leg4.ileg4, nestep);
}

void leg4_s(int nestep, int& status)
{
    Leg4State& s = leg4_state();
    auto& l4 = rec.leg4;

    int dist = nzdistri_quiet;
    const model::TransferRanges ranges = reaction::nzdistri_s(rec.tot.irangen, rec.tot.irangep, dist);
    if (dist == reaction::nzdistri_fatal) {
        status = leg_fatal;
        return;
    }
    l4.set_ranges(ranges);
    leg4_partitions();
    leg4_traces();
    leg4_moments00();
    leg4_cross_sections();

    if (const auto end = run_dialogue(AfterGivenUp::run_ends, s.run, nestep, [&s] { return subjob_menu(s); })) {
        status = *end; // the run goes on without a sub-job
        return;
    }
    const LegRoutine subjob = subjob_routine(l4.ileg4);
    if (subjob == nullptr) {
        // No sub-job chosen in this run: the energy ends at its first
        // trajectory.
        status = leg_energy_done;
        return;
    }
    subjob(nestep, status);
}

} // namespace jobs
