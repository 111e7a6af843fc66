// Test support for the potential, turning-point and grazing routines: a
// fixture that resets the shared records, captures unit 6, and sets up a
// reaction (partners, energy, accuracy) with its constants.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/job.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/potential.hpp"
#include "runtime/io.hpp"

namespace potential_test {

struct System {
    const char* name;
    double za, aa, zaa, aaa;
};

inline constexpr System o16_pb208 {"16O+208Pb", 8, 16, 82, 208};
inline constexpr System pb208_o16 {"208Pb+16O", 82, 208, 8, 16};
inline constexpr System pb208_pb208 {"208Pb+208Pb", 82, 208, 82, 208};
inline constexpr System sn115_pb208 {"115Sn+208Pb", 50, 115, 82, 208};
inline constexpr System ca40_ca40 {"40Ca+40Ca", 20, 40, 20, 40};

// Standard accuracy of the program.
inline constexpr double accuracy = 1e-4;

// Energy at which the mean-field reduction factor is 1: E (1/A_a + 1/A_A) = 5 MeV.
inline double unreduced_energy(const System& s) { return 5.0 * s.aa * s.aaa / (s.aa + s.aaa); }

// The effective potential and its derivatives with the constants current.
inline double u_eff(double l, double r)
{
    int s = physics::constants_current;
    return physics::ueff(l, r, s);
}
inline double du_eff(double l, double r)
{
    int s = physics::constants_current;
    return physics::dueff(l, r, s);
}
inline double d2u_eff(double l, double r)
{
    int s = physics::constants_current;
    return physics::d2ueff(l, r, s);
}

class PotentialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::capture_stdout(&out_);
    }
    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        model::reset_job();
    }

    // Partners, energy (default: reduction factor 1), accuracy, radius shift,
    // then the constants, as the main program sets up a run.
    void setup(const System& s, double ecm = -1.0, double vdr = 0.0)
    {
        auto& za = model::rec.za;
        za.za = s.za;
        za.aa = s.aa;
        za.zaa = s.zaa;
        za.aaa = s.aaa;
        model::rec.ecm.ecm = ecm < 0.0 ? unreduced_energy(s) : ecm;
        model::rec.vdr.vdr = vdr;
        model::rec.vdr.accur = accuracy;
        physics::constant_s();
    }

    // Everything written to unit 6 since the last call.
    std::string take_output()
    {
        std::string s;
        s.swap(out_);
        return s;
    }

    std::string out_;
};

} // namespace potential_test
