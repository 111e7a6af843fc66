// A 16O + 208Pb system with low-lying modes, set up as a run does before
// its trajectories: standard parameters, reaction set-up, the energy with
// its potential constants, barrier and wave number.
#pragma once

#include <cmath>
#include <ostream>

#include "../reaction/reaction_support.hpp"
#include "model/records.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/turning.hpp"
#include "program/run.hpp"
#include "program/trajectory.hpp"
#include "reaction/capture.hpp"
#include "reaction/qvaletc.hpp"

namespace trajectory_test {

class SystemTest : public reaction_test::ReactionTest {
protected:
    void SetUp() override
    {
        ReactionTest::SetUp(); // resets the job first
        system(8, 16, 82, 208);
        energy_and_wave_number(80.0);
    }

    // The partners with the standard parameters and the reaction set-up
    // with the low-lying modes, as a run has them before its energies.
    void system(int za, int aa, int zaa, int aaa)
    {
        reaction::reset_captureloc();
        partners(za, aa, zaa, aaa);
        auto& r = model::rec;
        r.vdr.accur = accuracy;
        r.probc.adia = 1.0;
        auto& v = program::run_vars();
        v.accur0 = accuracy;
        v.nestep = 1;
        ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_low), reaction::qvaletc_ok);
        r.inel.inel = reaction::inel_low;
    }

    // The energy with its constants, s-wave barrier and wave number.
    void energy_and_wave_number(double e)
    {
        energy(e);
        auto& r = model::rec;
        const double mu = r.za.aa * r.za.aaa / (r.za.aa + r.za.aaa);
        r.leg.wavek = std::sqrt(2.0 * mu * e / r.constant.hb2amu);
    }

    // The trajectory of angular momentum l at its turning point, not captured.
    static void at_l(double l)
    {
        auto& leg = model::rec.leg;
        leg.al = l;
        double rin = 0, rinside = 0, rout = 0, etop = 0, emin = 0;
        int st = 0;
        physics::turnp_s(l, rin, rinside, rout, etop, emin, st);
        leg.r = rout;
        leg.ppcapt = 0.0;
    }

    // The grazing angular momentum of the energy.
    static double grazing_l()
    {
        auto& r = model::rec;
        auto& v = program::run_vars();
        int st = 0;
        physics::ecrit_s(v.ecr, v.alc, v.rcrit, st);
        st = 0;
        physics::lgraz_s(v.ecr, v.alc, r.capt.ebar, r.trans.l_graz, r.trans.r_graz, st);
        return r.trans.l_graz;
    }

    static constexpr double accuracy = 1e-4;
};

// A system at one energy and two of its trajectories, l_graz + dl (the
// heavier systems capture the trajectories just around grazing).
struct GrazingSystem {
    const char* name;
    int za, aa, zaa, aaa;
    double ecm;      // [MeV]
    double dl_outer; // elastic probability 0.1 .. 0.3 [hbar]
    double dl_inner; // much deeper [hbar]
};

inline void PrintTo(const GrazingSystem& s, std::ostream* os) { *os << s.name; }

// 16O + 208Pb at E_cm = 90 MeV, 40Ca + 208Pb at 215 MeV, 58Ni + 208Pb at
// 258 MeV.
inline constexpr GrazingSystem grazing_systems[] = {
    {"16O + 208Pb", 8, 16, 82, 208, 90.0, 6.0, -4.0},
    {"40Ca + 208Pb", 20, 40, 82, 208, 215.0, 20.0, -4.0},
    {"58Ni + 208Pb", 28, 58, 82, 208, 258.0, 30.0, 12.0},
};

// The systems of grazing_systems as test parameters, each set up at its
// energy with its grazing angular momentum.
class GrazingSystemTest : public SystemTest, public ::testing::WithParamInterface<GrazingSystem> {
protected:
    void SetUp() override
    {
        reaction_test::ReactionTest::SetUp();
        const GrazingSystem& s = GetParam();
        system(s.za, s.aa, s.zaa, s.aaa);
        energy_and_wave_number(s.ecm);
        l_graz_ = grazing_l();
    }

    // The trajectory l_graz + dl at its turning point; false when it was
    // captured.
    bool grazing_trajectory(double dl)
    {
        at_l(l_graz_ + dl);
        return program::trajectory_s(program::TrajectoryScope::everything) == program::TrajectoryOutcome::computed;
    }

    double l_graz_ {0.0};
};

} // namespace trajectory_test
