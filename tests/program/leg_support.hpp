// A job-type routine for tests of the trajectory stepping: it follows the
// protocol of the job-type routines (the trajectory weight of
// jobs/common/trajweight.hpp with its reaction and capture sums and the
// doubling of the r step, the counters) and ends the energy when the
// elastic probability is 1 within the accuracy.  Every call is logged.
//
// The closed forms below check the weight independently: S(r) =
// d/dr [10 pi r^2 (1 - V(r)/E)], the cross section per unit r that the
// Simpson rule in r integrates.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "jobs/common/legs.hpp"
#include "jobs/job_types.hpp"
#include "jobs/common/trajweight.hpp"
#include "model/records.hpp"
#include "physics/potential.hpp"
#include "reaction/transm.hpp"

namespace leg_test {

struct Call {
    int nestep, istep, irstep;
    double al, r, delr, ppcapt, pel, vdr, sig_merg, weight, s_of_r;
    double captured; // what the weight added to the capture sum [mb]
};

// What the routine does besides the protocol (all off by default).
struct Script {
    int end_at_istep {0};      // return 0 at this trajectory
    int status_at_istep {0};   // return `status` at this trajectory
    int status {0};
    int jump_istep_to {0};     // set istep to this after the first trajectory
    int jump_irstep_to {0};    // set irstep to this at the first r step
    double delr_at_r_step {0}; // set delr to this at the first r step
};

struct State {
    Script script;
    std::vector<Call> calls;
    jobs::Trajweight weight;
    // transm_s of the partial waves l = 0, 1, ... up to the first
    // trajectory's l, at the accuracy capped at 1e-4, as the first
    // trajectory of the last energy saw them.
    std::vector<double> p_first;
};

inline State& state()
{
    static State s;
    return s;
}

// S(r) = 20 pi r (E - Z_a Z_A e^2/(2r) - U_N(r) - r U_N'(r)/2)/E [mb/fm].
inline double s_of_r(double r)
{
    const auto& rec = model::rec;
    const double e = rec.ecm.ecm;
    int st = 0;
    const double u = physics::unuc(r, st);
    st = physics::constants_current;
    const double du = physics::dunuc(r, st);
    return 20.0 * rec.constant.pi * r * (e - physics::coulomb_strength() / (2.0 * r) - u - r * du / 2.0) / e;
}

// 10 pi r^2 (1 - V(r)/E) [mb], V the Coulomb plus nuclear potential.
inline double disc(double r)
{
    const auto& rec = model::rec;
    int st = 0;
    const double v = physics::coulomb_strength() / r + physics::unuc(r, st);
    return 10.0 * rec.constant.pi * r * r * (1.0 - v / rec.ecm.ecm);
}

inline void routine(int nestep, int& status)
{
    auto& rec = model::rec;
    auto& leg = rec.leg;
    State& s = state();
    const double acc = rec.vdr.accur;
    if (leg.istep == 1) {
        leg.sig_reac = 0.0;
        rec.leg2.sigcapt = leg.sig_merg;
        s.p_first.clear();
        const double user_accuracy = rec.vdr.accur;
        rec.vdr.accur = std::min(user_accuracy, 1e-4);
        for (int l = 0; l <= static_cast<int>(std::ceil(leg.al)); ++l) {
            double p = 0.0, shift = 0.0;
            int st = 0;
            reaction::transm_s(l, rec.ecm.ecm, rec.leg3.r_capt, rec.leg3.l_capt, rec.probc.ecapt, p, shift, st);
            s.p_first.push_back(p);
        }
        rec.vdr.accur = user_accuracy;
    }
    const double capture_before = rec.leg2.sigcapt;
    const int weighed = jobs::trajweight(s.weight);
    s.calls.push_back({nestep, leg.istep, leg.irstep, leg.al, leg.r, leg.delr, leg.ppcapt, rec.ex.pel, rec.vdr.vdr,
                       leg.sig_merg, s.weight.factor, s.weight.s_of_r, rec.leg2.sigcapt - capture_before});
    if (weighed == jobs::trajweight_failed) {
        status = jobs::leg_fatal;
        return;
    }

    const Script& sc = s.script;
    if (leg.irstep == 1 && sc.delr_at_r_step > 0.0) leg.delr = sc.delr_at_r_step;
    if (leg.irstep == 1 && sc.jump_irstep_to > 0) leg.irstep = sc.jump_irstep_to - 1;
    const int istep = leg.istep;
    jobs::advance_counters(s.weight);
    if (istep == 1 && sc.jump_istep_to > 0) leg.istep = sc.jump_istep_to;
    status = std::fabs(1.0 - rec.ex.pel) < acc ? jobs::leg_energy_done : jobs::leg_next;
    if (istep == sc.end_at_istep) status = jobs::leg_energy_done;
    if (istep == sc.status_at_istep) status = sc.status;
}

// Installs the routine for job type 1 for the life of the object.
class Installed {
public:
    explicit Installed(Script script = {})
    {
        state() = State {};
        state().script = script;
        previous_ = jobs::set_leg_routine(1, &routine);
    }
    ~Installed() { jobs::set_leg_routine(1, previous_); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    jobs::LegRoutine previous_;
};

} // namespace leg_test
