// A 16O + 208Pb system with low-lying modes, set up as a run does before
// its trajectories: standard parameters, reaction set-up, the energy with
// its potential constants, barrier and wave number.
#pragma once

#include <cmath>

#include "../reaction/reaction_support.hpp"
#include "model/records.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/turning.hpp"
#include "program/run.hpp"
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

} // namespace trajectory_test
