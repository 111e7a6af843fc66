// Fragment mass tables: binding and separation energies from the shipped
// calculated table against published values, the linear approximation
// against the experimental masses of the one-nucleon neighbours, the search
// window and the implied decimals on small fixtures, the narrowed charge
// range, a fragment only the experimental file holds, and the faults of the
// file (missing, ended early, unreadable, too long).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "jobs/job4/emass.hpp"
#include "jobs/job4/fragments.hpp"
#include "model/records.hpp"
#include "physics/masses.hpp"
#include "physics/nucdata_support.hpp"
#include "runtime/stop.hpp"
#include "support/count.hpp"

namespace {

using jobs::emass_failed;
using jobs::emass_narrowed;
using jobs::emass_ok;
using jobs::PartitionArray;
using model::rec;
using nucdata_test::data_file;
using nucdata_test::fixture_file;
using testing::HasSubstr;

constexpr jobs::Fragment ejectile = jobs::Fragment::ejectile;
constexpr jobs::Fragment recoil = jobs::Fragment::recoil;
constexpr int n0 = 10, m0 = 12; // slot origins of the tests

// Neutron and hydrogen mass excesses of the experimental file [MeV].
constexpr double dmn = 8.0713171;
constexpr double dmh = 7.2889705;

class Emass : public nucdata_test::DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        saved_iza_ = rec.iza;
        saved_emas_ = rec.emas;
        rec.emas = {};
        rec.emas.dmn = dmn;
        rec.emas.dmh = dmh;
    }
    void TearDown() override
    {
        rec.iza = saved_iza_;
        rec.emas = saved_emas_;
        DataFileTest::TearDown();
    }
    // One call over dN = inmi..inma, dZ = izmi..izma; izmi and izma as
    // the call leaves them.
    int call(jobs::Fragment fragment, int inmi, int inma, int& izmi, int& izma)
    {
        int status = jobs::emass_ok;
        model::PartitionWindow tables {n0, m0, {inmi, inma, izmi, izma}};
        jobs::emass_s(fragment, exact, approx, tables, status);
        izmi = tables.range.zmin;
        izma = tables.range.zmax;
        return status;
    }
    double ex(int dn, int dz) const { return exact(dn + n0, dz + m0); }
    double ap(int dn, int dz) const { return approx(dn + n0, dz + m0); }

    PartitionArray exact {}, approx {};

private:
    model::Iza saved_iza_ {};
    model::Emas saved_emas_ {};
};

TEST_F(Emass, BindingAndSeparationEnergiesOfTheShippedTable)
{
    // Published values (AME2003): B(208Pb) = 1636.43 MeV, S_n(208Pb) = 7.368
    // MeV, S_n(58Ni) = 12.217 MeV; the calculated table is good to about
    // 1 MeV in B and 0.5 MeV in S_n here.
    rec.iza = {28, 58, 82, 208};
    int izmi = -1, izma = 1;
    ASSERT_EQ(call(recoil, -1, 1, izmi, izma), emass_ok) << out;
    EXPECT_NEAR(-ex(0, 0), 1636.4, 1.0) << "B(208Pb)";
    // The recoil of dN = 1 has one neutron less.
    EXPECT_NEAR(ex(1, 0) - ex(0, 0), 7.37, 0.5) << "S_n(208Pb)";
    ASSERT_EQ(call(ejectile, -1, 1, izmi, izma), emass_ok) << out;
    EXPECT_NEAR(ex(-1, 0) - ex(0, 0), 12.22, 0.5) << "S_n(58Ni)";
    EXPECT_EQ(out, "");
}

TEST_F(Emass, ApproximateTableContinuesTheOneNucleonMassDifferences)
{
    // The differences and the partner's mass as the reaction set-up's
    // experimental one-step option sets them: the approximate table must then
    // give the neighbours their experimental masses (minus N dmn minus Z
    // dmh) and go on linearly with the same steps further out.
    struct Partner {
        jobs::Fragment fragment;
        int z, a;
    };
    for (const Partner& p : {Partner {ejectile, 8, 16}, Partner {recoil, 82, 208}}) {
        SCOPED_TRACE(p.a);
        const auto mass = [](int z, int a) {
            double x = 0.0;
            EXPECT_TRUE(physics::experimental_mass(z, a, x)) << z << " " << a;
            return x;
        };
        const double m = mass(p.z, p.a);
        auto& em = rec.emas;
        const int s = p.fragment == ejectile ? +1 : -1; // the fragment gains (ejectile) or loses (recoil) dN, dZ
        // Fragments (dN, dZ) = (1,0), (-1,0), (0,1), (0,-1).
        const double m_n_gain = mass(p.z, p.a + s), m_n_loss = mass(p.z, p.a - s);
        const double m_p_gain = mass(p.z + s, p.a + s), m_p_loss = mass(p.z - s, p.a - s);
        if (p.fragment == ejectile) {
            em.danp = m - m_n_gain, em.dans = m - m_n_loss, em.dapp = m - m_p_gain, em.daps = m - m_p_loss;
            em.emcora = m;
            rec.iza = {p.z, p.a, 82, 208};
        } else {
            em.daanp = m - m_n_gain, em.daans = m - m_n_loss, em.daapp = m - m_p_gain, em.daaps = m - m_p_loss;
            em.emcoraa = m;
            rec.iza = {8, 16, p.z, p.a};
        }
        int izmi = -2, izma = 2;
        ASSERT_EQ(call(p.fragment, -2, 2, izmi, izma), emass_ok) << out;
        const int n = p.a - p.z;
        const auto bind = [&](double excess, int dn, int dz) { return excess - (n + s * dn) * dmn - (p.z + s * dz) * dmh; };
        constexpr double tol = 1e-9;
        EXPECT_NEAR(ap(0, 0), bind(m, 0, 0), tol);
        EXPECT_NEAR(ap(1, 0), bind(m_n_gain, 1, 0), tol);
        EXPECT_NEAR(ap(-1, 0), bind(m_n_loss, -1, 0), tol);
        EXPECT_NEAR(ap(0, 1), bind(m_p_gain, 0, 1), tol);
        EXPECT_NEAR(ap(0, -1), bind(m_p_loss, 0, -1), tol);
        // Two steps out in each direction and a corner.
        EXPECT_NEAR(ap(2, 0) - ap(1, 0), ap(1, 0) - ap(0, 0), tol);
        EXPECT_NEAR(ap(-2, 0) - ap(-1, 0), ap(-1, 0) - ap(0, 0), tol);
        EXPECT_NEAR(ap(2, -2), ap(0, 0) + 2 * (ap(1, 0) - ap(0, 0)) + 2 * (ap(0, -1) - ap(0, 0)), tol);
        EXPECT_NEAR(ap(-1, 2), ap(0, 0) + (ap(-1, 0) - ap(0, 0)) + 2 * (ap(0, 1) - ap(0, 0)), tol);
    }
}

TEST_F(Emass, FixtureWindowAndThreeImpliedDecimals)
{
    // masses_table_small.dat: 4He, 16O, 58Ni (its mass excess "-6084"
    // without a decimal point, -6.084 MeV with three implied decimals), then
    // 208Pb, which ends the search for 58Ni, and 100Sn, never read.
    rec.velmora_files.mtabfile = fixture_file("masses_table_small.dat");
    rec.iza = {28, 58, 82, 208};
    int izmi = -1, izma = 1;
    ASSERT_EQ(call(ejectile, -1, 1, izmi, izma), emass_ok) << out;
    EXPECT_NEAR(ex(0, 0), -6.084 - 30 * dmn - 28 * dmh, 1e-9);
    // 4He and 16O lie below the window; no other fragment of the window is
    // in either file but 57Ni, 59Ni, 57Co, ..., which the experimental file
    // supplies with a notice each.
    EXPECT_EQ(jobs::min_fragment_charge, 6);
    EXPECT_THAT(out, HasSubstr("  Calculated mass of 57Ni  not found: experimental mass used\n"));
    EXPECT_THAT(out, testing::Not(HasSubstr("58Ni")));
}

TEST_F(Emass, ChargeRangeKeepsFragmentsAtSixOrMore)
{
    struct Case {
        const char* what;
        jobs::Fragment fragment;
        int za, zaa;
        int izmi, izma;         // on entry
        int status;
        int izmi_out, izma_out; // as left
        const char* line;
    };
    const Case cases[] = {
        {"Z_a = 10, izmi = -7: raised to -4", ejectile, 10, 82, -7, 3, emass_narrowed, -4, 3,
         "  Warning: izmi has been set to           -4  in emass_s\n"},
        {"Z_a = 10, izmi = -4: charge 6 stays", ejectile, 10, 82, -4, 3, emass_ok, -4, 3, ""},
        {"Z_A = 82, izma = 5: nothing narrowed", recoil, 10, 82, -4, 5, emass_ok, -4, 5, ""},
        {"Z_A = 12, izma = 7: lowered to 6", recoil, 10, 12, -4, 7, emass_narrowed, -4, 6,
         "  Warning: izma has been set to            6  in emass_s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        out.clear();
        rec.iza = {c.za, 2 * c.za, c.zaa, 2 * c.zaa + 20};
        int izmi = c.izmi, izma = c.izma;
        EXPECT_EQ(call(c.fragment, -2, 2, izmi, izma), c.status);
        EXPECT_EQ(izmi, c.izmi_out);
        EXPECT_EQ(izma, c.izma_out);
        EXPECT_EQ(out.substr(0, std::string(c.line).size()), c.line);
        if (*c.line == '\0') {
            EXPECT_THAT(out, testing::Not(HasSubstr("Warning")));
        }
    }
}

TEST_F(Emass, PartnersOfChargeSixOrLessAreRefused)
{
    for (int z : {6, 3}) {
        out.clear();
        rec.iza = {z, 2 * z, 82, 208};
        int izmi = -1, izma = 1;
        EXPECT_EQ(call(ejectile, -1, 1, izmi, izma), emass_failed);
        EXPECT_EQ(out, "  The charge of projectile and target must be >6\n");
    }
}

TEST_F(Emass, FragmentOnlyInTheExperimentalFileTakesItsMass)
{
    // 15O (one-neutron stripping from 16O) is not in the calculated table;
    // 10O is in neither file and keeps 0 without a line.
    rec.iza = {8, 16, 82, 208};
    int izmi = 0, izma = 0;
    ASSERT_EQ(call(ejectile, -6, 0, izmi, izma), emass_ok);
    EXPECT_NEAR(ex(-1, 0), 2.8556050 - 7 * dmn - 8 * dmh, 1e-9) << "AME2003 15O 2855.605 keV";
    EXPECT_NEAR(ex(0, 0), -4.84 - 8 * dmn - 8 * dmh, 1e-9) << "16O from the calculated table";
    EXPECT_EQ(ex(-6, 0), 0.0) << "10O";
    EXPECT_EQ(test_support::count(out, "  Calculated mass of 15O   not found: experimental mass used\n"), 1);
    EXPECT_THAT(out, testing::Not(HasSubstr("10O")));
}

TEST_F(Emass, EnergyChargeRangeStopsAtTheTablesLowestCharge)
{
    // 16O: the first trajectory reaches dZ = -4 (charge 4); the tables go
    // down to dZ = -2 (charge 6), and the charges the tables hold are summed
    // from there.  An energy range already above that bound is kept, never
    // widened; the recoil side, far from the limit, keeps its range.
    struct Case {
        int tot_izmin, zmin4;
        int izmin_out, zmin4_out;
    };
    const Case cases[] = {{-4, -4, -2, -2}, {-1, -4, -1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tot_izmin);
        const auto saved_tot = rec.tot;
        const auto saved_ranges = std::array {rec.leg4.nmin4, rec.leg4.nmax4, rec.leg4.zmin4, rec.leg4.zmax4};
        rec.iza = {8, 16, 82, 208};
        rec.tot.irangen = n0, rec.tot.irangep = m0;
        rec.tot.inmin = -2, rec.tot.inmax = 2, rec.tot.izmin = c.tot_izmin, rec.tot.izmax = 1;
        rec.leg4.nmin4 = -2, rec.leg4.nmax4 = 2, rec.leg4.zmin4 = c.zmin4, rec.leg4.zmax4 = 1;
        jobs::FragmentMasses t;
        EXPECT_EQ(jobs::energy_mass_tables(t), emass_ok);
        EXPECT_EQ(rec.tot.izmin, c.izmin_out);
        EXPECT_EQ(rec.leg4.zmin4, c.zmin4_out);
        EXPECT_EQ(rec.tot.izmax, 1);
        EXPECT_EQ(rec.leg4.zmax4, 1);
        EXPECT_NE(t.ejectile.exact(0 + n0, -2 + m0), 0.0) << "14C: the lowest charge tabulated";
        EXPECT_EQ(t.ejectile.approx(0 + n0, -3 + m0), 0.0) << "13B, charge 5, is not";
        rec.tot = saved_tot;
        rec.leg4.nmin4 = saved_ranges[0], rec.leg4.nmax4 = saved_ranges[1];
        rec.leg4.zmin4 = saved_ranges[2], rec.leg4.zmax4 = saved_ranges[3];
    }
}

// A scratch copy of a mass table, changed by the test.
class EmassFaults : public Emass {
protected:
    std::string table(const std::string& text, const std::string& name = "mtablex_2004.dat")
    {
        const std::string path = scratch_.file(name);
        test_support::write_file(path, text);
        rec.velmora_files.mtabfile = path;
        return path;
    }
    // The stop of one call of the ejectile of 58Ni + 208Pb.
    rt::ProgramStop stop()
    {
        rec.iza = {28, 58, 82, 208};
        int izmi = -1, izma = 1;
        try {
            call(ejectile, -1, 1, izmi, izma);
        } catch (const rt::ProgramStop& s) {
            return s;
        }
        ADD_FAILURE() << "expected a program stop";
        return rt::ProgramStop {0, {}};
    }
    test_support::ScratchDir scratch_ {"emass"};
};

TEST_F(EmassFaults, FileFaultsStopTheProgramNamingTheFile)
{
    struct Case {
        const char* what;
        std::string path;    // the table
        std::string message; // part of the stop's line
        const char* terminal;
    };
    const std::string short_record = "   28   30   58   -60.8\n"; // cut before column 25
    const Case cases[] = {
        {"missing file", "/nonexistent/mtablex_2004.dat", "VELMORA_DIR", ""},
        {"ends before a record of larger charge", table("    8    8   16     -4.84\n   28   30   58    -60.84\n", "ended.dat"),
         "ends after record 2", ""},
        {"unreadable record 2", fixture_file("masses_table_unreadable.dat"), "unreadable record 2",
         "  Error in reading mass table in emass_s\n"},
        {"record cut before column 25", table("    8    8   16     -4.84\n" + short_record, "cut.dat"), "unreadable record 2",
         "  Error in reading mass table in emass_s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        out.clear();
        rec.velmora_files.mtabfile = c.path;
        const rt::ProgramStop s = stop();
        EXPECT_EQ(s.status, rt::exit_platform);
        EXPECT_THAT(s.message, HasSubstr(c.path));
        EXPECT_THAT(s.message, HasSubstr(c.message));
        EXPECT_EQ(s.message.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(out, c.terminal);
    }
}

TEST_F(EmassFaults, SearchEndsAtTheRecordLimit)
{
    // 58Ni as record 9999 and 208Pb as record 10000, which ends the search;
    // one record more in front, and the 10000th record read (58Ni) does not
    // end it: status 1.
    std::string light;
    for (int k = 0; k < 9998; ++k) light += "    1    1    2    13.136\n";
    const std::string tail = "   28   30   58    -60.84\n   82  126  208    -21.15\n";
    rec.iza = {28, 58, 82, 208};
    int izmi = -1, izma = 1;
    table(light + tail);
    EXPECT_EQ(call(ejectile, -1, 1, izmi, izma), emass_ok) << out;
    EXPECT_NEAR(ex(0, 0), -60.84 - 30 * dmn - 28 * dmh, 1e-9);
    out.clear();
    table(light + "    1    1    2    13.136\n" + tail);
    EXPECT_EQ(call(ejectile, -1, 1, izmi, izma), emass_failed);
    EXPECT_EQ(out, "  Error in reading mass table in emass_s\n");
}

} // namespace
