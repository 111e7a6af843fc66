// The end of an energy of sub-job 2 on a small fixture of summed cross
// sections: the main output line by line, the per-charge files record by
// record and their names, the N-Z table and the plot matrix (which show the
// fragments evaporation carried one neutron beyond the energy's range,
// while the per-charge output does not), and the refusal to replace any
// existing per-charge file, link or dangling link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "jobs/job4/leg42.hpp"
#include "leg4_support.hpp"
#include "model/records.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"
#include "support/count.hpp"

namespace {

namespace fs = std::filesystem;

using model::rec;
using test_support::count;

// The fixture's dN and dZ are added to these origins to index sigcor and sigevap, and
// rec.tot.irangen and irangep are set to the same values, so both sides agree on which slot holds
// dN = dZ = 0.
constexpr int n0 = 10, m0 = 10; // slot origins of the fixture

// SetUp runs ScratchJob::SetUp first and then fixture(); the stop test calls fixture() again after
// resetting the job, so fixture() must set every record that leg42_totals reads.
class EvaporationTotals : public leg4_test::ScratchJob {
protected:
    // 58Ni + 208Pb at E_lab = 330.4 MeV; the energy's ranges dN = -2..1,
    // dZ = -1..0; the yields after evaporation reach dN = -3.
    void SetUp() override
    {
        ScratchJob::SetUp();
        fixture();
    }
    void fixture()
    {
        rec.iza = {28, 58, 82, 208};
        rec.char_.namea = "58Ni";
        rec.char_.nameaa = "208Pb";
        rec.elab.elab = 330.4;
        rec.vdr.accur = 1e-4;
        rec.inel.inel = reaction::inel_low;
        rec.tot.irangen = n0;
        rec.tot.irangep = m0;
        rec.tot.inmin = -2;
        rec.tot.inmax = 1;
        rec.tot.izmin = -1;
        rec.tot.izmax = 0;
        rec.leg.sig_reac = 100.0;
        rec.leg.sig_merg = 20.0;
        rec.leg2.sigcapt = 30.0;
        jobs::Leg42State& s = jobs::leg42_state();
        // The ejectile is the default here; the recoil test overrides it before calling
        // leg42_totals.
        s.ievap = jobs::Fragment::ejectile;
        // sigtar appears as the ejectiles' "projectile elastic (target excitation)" value of 1.250
        // mb, and sigproj as the recoils' "target elastic (projectile excitation)" value of 0.500
        // mb.
        s.sigtar = 1.25;
        s.sigproj = 0.5;
        // The rows are dZ = -1 and 0. The cor columns are dN = -2..1 and the evap columns are dN =
        // -3..1. The main output's per-charge sigevap totals cover only the energy's dN range:
        // 11.25 for dZ = -1 leaves out 0.25, and 54.5 for dZ = 0 leaves out 0.5. Together they
        // give 65.75.
        const double cor[2][4] = {{0.5, 1.0, 10.0, 0.0}, {1.0, 2.0, 50.0, 3.0}};
        const double evap[2][5] = {{0.25, 0.75, 1.5, 9.0, 0.0}, {0.5, 1.5, 4.0, 48.0, 1.0}};
        for (int dz = -1; dz <= 0; ++dz) {
            for (int dn = -2; dn <= 1; ++dn) s.sigcor(dn + n0, dz + m0) = cor[dz + 1][dn + 2];
            for (int dn = -3; dn <= 1; ++dn) s.sigevap(dn + n0, dz + m0) = evap[dz + 1][dn + 3];
        }
    }
};

TEST_F(EvaporationTotals, EjectilesLinesFilesTableAndPlotMatrix)
{
    // This one call writes FOR098.DAT, one file per charge, the plot matrix FOR093.DAT and the
    // terminal lines.
    jobs::leg42_totals();
    EXPECT_EQ(file("FOR098.DAT"),
              " ------------------------------------------------\n"
              " Total reaction cross section =    100.000 mbarn\n"
              " Total cross sections for ejectiles after evaporation in mbarn\n"
              " For Z =  27\n"
              " A =  55 Before: sigcor =   5.0000E-01  sigevap =   7.5000E-01\n"
              " A =  56 Before: sigcor =   1.0000E+00  sigevap =   1.5000E+00\n"
              " A =  57 Before: sigcor =   1.0000E+01  sigevap =   9.0000E+00\n"
              " A =  58 Before: sigcor =   0.0000E+00  sigevap =   0.0000E+00\n"
              " Total for Z =  27 sigcor =     11.500 sigevap =     11.250\n"
              " For Z =  28\n"
              " A =  56 Before: sigcor =   1.0000E+00  sigevap =   1.5000E+00\n"
              " A =  57 Before: sigcor =   2.0000E+00  sigevap =   4.0000E+00\n"
              " A =  58 Before: sigcor =   5.0000E+01  sigevap =   4.8000E+01\n"
              " projectile elastic (target excitation) sig_el =   1.250 mb\n"
              " A =  59 Before: sigcor =   3.0000E+00  sigevap =   1.0000E+00\n"
              " Total for Z =  28 sigcor =     56.000 sigevap =     54.500\n"
              " Grand total: sigcor =     67.500 mb\n"
              " projectile elastic (target excitation) =      1.250 mb\n"
              " sigevap =     65.750 mb\n"
              " sig_merg =     20.000 mb\n"
              "\n"
              "\n"
              " Total cross sections in mbarn for given N and Z\n"
              "    for ejectiles after evaporation\n"
              " Z\\N =      26     27     28     29     30     31     32     33\n"
              "     30   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n"
              "     29   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n"
              "     28   0.00   0.50   1.50   4.00  48.00   1.00   0.00   0.00\n"
              "     27   0.00   0.25   0.75   1.50   9.00   0.00   0.00   0.00\n"
              "     26   0.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00\n"
              " projectile elastic (target excitation) sig_el =   1.250 mb\n"
              "\n"
              " Total grazing cross section =   0.1000E+03  mbarn\n"
              " Total capture cross section =   0.3000E+02 mbarn\n"
              " Total reaction cross section =   0.1300E+03 mbarn\n");
    // Per charge: the energy's dN only (dN = -3 is left out).
    EXPECT_EQ(file("58Ni208Pb_Z27_330.dat"), "    55  5.0000E-01  7.5000E-01\n"
                                             "    56  1.0000E+00  1.5000E+00\n"
                                             "    57  1.0000E+01  9.0000E+00\n"
                                             "    58  0.0000E+00  0.0000E+00\n");
    // Each record holds A, then sigcor, then sigevap. For Z = 28, A = 58 + dN + dZ runs from 56 to
    // 59 over dN = -2..1.
    EXPECT_EQ(file("58Ni208Pb_Z28_330.dat"), "    56  1.0000E+00  1.5000E+00\n"
                                             "    57  2.0000E+00  4.0000E+00\n"
                                             "    58  5.0000E+01  4.8000E+01\n"
                                             "    59  3.0000E+00  1.0000E+00\n");
    // x from dN = inmin - 1 (every dN of the range occupied) to inmax + 1,
    // y from dZ = izmin - 1 to izmax + 1.
    EXPECT_EQ(file("FOR093.DAT"),
              "  -0.3000E+01  0.2000E+01  0.1000E+01 -0.2000E+01  0.1000E+01  0.1000E+01\n"
              "   0.00E+00  0.00E+00  0.00E+00  0.00E+00  0.00E+00  0.00E+00\n"
              "   2.50E-01  7.50E-01  1.50E+00  9.00E+00  0.00E+00  0.00E+00\n"
              "   5.00E-01  1.50E+00  4.00E+00  4.80E+01  1.00E+00  0.00E+00\n"
              "   0.00E+00  0.00E+00  0.00E+00  0.00E+00  0.00E+00  0.00E+00\n");
    // The sum reported on the terminal is the grand sigevap over the energy's range, 11.25 + 54.5.
    // It does not include the 0.75 that evaporation carried to dN = -3.
    EXPECT_EQ(count(terminal_, "\n total grazing cross section =   100.000\n Sum of cross sections =    65.750\n"), 1);
    // The line about the stored table ends with 21 blanks before its newline, so the match needs
    // that padding.
    EXPECT_EQ(count(terminal_, "\n Table of NZ distribution after evaporation\n is stored in FOR093.DAT" +
                                   std::string(21, ' ') + "\n"),
              1);
    // For ejectiles, the "after evaporation" subtitle of the N-Z table goes only to the main
    // output.
    EXPECT_EQ(count(terminal_, "\n    for ejectiles after evaporation\n"), 0) << "that title is for the main output only";
    // Both the per-charge unit and the plot unit must be closed once the totals return.
    EXPECT_FALSE(rt::is_open(model::unit_charge_file));
    EXPECT_FALSE(rt::is_open(model::unit_plot_log));
}

TEST_F(EvaporationTotals, RecoilsNameTheirChargesAndMassNumbers)
{
    jobs::leg42_state().ievap = jobs::Fragment::recoil;
    // With inel_both, neither sig_el line is printed; the recoil section shows only the summary
    // elastic line, with the target-elastic value.
    rec.inel.inel = reaction::inel_both; // no elastic lines
    jobs::leg42_totals();
    const std::string main = file("FOR098.DAT");
    // For recoils, Z = 82 - dZ and A = 208 - dN - dZ. So dZ = -1 and dN = -2 give Z = 83 and A =
    // 211.
    EXPECT_EQ(count(main, " Total cross sections for recoils after evaporation in mbarn\n For Z =  83\n"
                          " A = 211 Before: sigcor =   5.0000E-01"),
              1);
    EXPECT_EQ(count(main, "  target elastic (projectile excitation) =      0.500 mb\n  sigevap =     65.750 mb\n"), 1);
    EXPECT_EQ(count(main, "sig_el"), 0);
    EXPECT_EQ(count(main, "given N and Z"), 0) << "the recoils' title is for the terminal only";
    // The recoils' table spans the same dN = -4..3 as the ejectiles' 26..33 columns, but because N
    // = 126 - dN the neutron numbers run downward.
    EXPECT_EQ(count(main, " Z\\N =     130    129    128    127    126    125    124    123\n"), 1);
    // The terminal shows the stem padded to a fixed width, followed by its length, 11.
    EXPECT_EQ(count(terminal_, "\n58Ni208Pb_Z" + std::string(29, ' ') + "    11\n"), 1);
    EXPECT_EQ(count(terminal_, "\n    for recoils after evaporation\n"), 1);
    // The first record of Z = 82 is dN = -2, dZ = 0, giving A = 210, sigcor 1.0 and sigevap 1.5.
    EXPECT_EQ(file("58Ni208Pb_Z82_330.dat").substr(0, 31), "   210  1.0000E+00  1.5000E+00\n");
    EXPECT_TRUE(fs::exists(scratch_.path() / "58Ni208Pb_Z83_330.dat"));
}

TEST_F(EvaporationTotals, FileNamesHoldTheChargeAndTheWholeMegaelectronvolts)
{
    // Trailing blanks of the names are dropped. The stem text is blank-padded past its length,
    // which counts only "58Ni208Pb_Z".
    const jobs::FileStem stem = jobs::evaporation_file_stem("58Ni ", "208Pb");
    EXPECT_EQ(stem.text.substr(0, 12), "58Ni208Pb_Z ");
    EXPECT_EQ(stem.length, 11);
    // "16O208Pb_Z" is one character shorter than the stem above, so its length is 10.
    EXPECT_EQ(jobs::evaporation_file_stem("16O  ", "208Pb").length, 10);
    struct Case {
        int z;
        double elab;
        const char* name;
    };
    // The energy part is written in whole MeV. The cases cover a carry into a new digit (9.99995
    // gives 10), 0.5 giving 0, and energies at or beyond 10000 that leave the field empty.
    const Case cases[] = {
        {28, 330.0, "58Ni208Pb_Z28_330.dat"},  {28, 330.9999, "58Ni208Pb_Z28_331.dat"},
        {6, 9.99995, "58Ni208Pb_Z6_10.dat"},    {110, 9.9998, "58Ni208Pb_Z110_9.dat"},
        {28, 0.5, "58Ni208Pb_Z28_0.dat"},      {28, 9999.9, "58Ni208Pb_Z28_9999.dat"},
        {28, 9999.99995, "58Ni208Pb_Z28_.dat"}, {28, 1.0e12, "58Ni208Pb_Z28_.dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(jobs::evaporation_file_name(stem.text, c.z, c.elab), c.name) << c.elab;
}

// What the program's frame does with a stop: every unit flushed and closed.
rt::ProgramStop stopped_totals()
{
    // leg42_totals is expected to throw rt::ProgramStop. Closing every unit flushes what was
    // written so the checks can read the files; if nothing is thrown, the test fails and a default
    // stop is returned.
    try {
        jobs::leg42_totals();
    } catch (const rt::ProgramStop& s) {
        rt::close_all_units();
        return s;
    }
    ADD_FAILURE() << "no stop";
    return {};
}

TEST_F(EvaporationTotals, AnExistingNameStopsTheJobAndStaysAsItWas)
{
    const std::string name = "58Ni208Pb_Z28_330.dat";
    enum class Kind { file, link, dangling };
    for (const Kind kind : {Kind::file, Kind::link, Kind::dangling}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Each kind starts from an empty scratch directory with reset records and units. The
        // terminal capture is reattached, and the fixture is rebuilt because reset_job clears it.
        for (const auto& entry : fs::directory_iterator(scratch_.path())) fs::remove_all(entry.path());
        model::reset_job();
        rt::reset_units();
        rt::capture_stdout(&terminal_);
        fixture();
        {
            // The inner scope closes the stream, so kept.dat is complete before it is copied or
            // linked.
            std::ofstream("kept.dat") << "earlier results\n";
        }
        if (kind == Kind::file) fs::copy_file("kept.dat", name);
        if (kind == Kind::link) fs::create_symlink("kept.dat", name);
        // The link points at a file that does not exist; the check further down confirms the stop
        // did not create that file through the link.
        if (kind == Kind::dangling) fs::create_symlink("elsewhere.dat", name);

        const rt::ProgramStop s = stopped_totals();
        // The stop carries the platform status, and its message must quote the name and contain
        // "File exists".
        EXPECT_EQ(s.status, rt::exit_platform);
        EXPECT_NE(s.message.find("\"" + name + "\""), std::string::npos) << s.message;
        EXPECT_NE(s.message.find("File exists"), std::string::npos) << s.message;
        EXPECT_EQ(test_support::read_file("kept.dat"), "earlier results\n");
        if (kind == Kind::file) {
            EXPECT_EQ(test_support::read_file(name), "earlier results\n");
        } else {
            EXPECT_TRUE(fs::is_symlink(name));
        }
        EXPECT_FALSE(fs::exists("elsewhere.dat"));
        // The charge before is complete, the main output holds what was
        // printed up to the stop.
        EXPECT_EQ(count(test_support::read_file("58Ni208Pb_Z27_330.dat"), "\n"), 4);
        const std::string main = test_support::read_file("FOR098.DAT");
        // The main output ends at the Z = 28 header, because the stop comes when that charge's
        // file is opened. FOR093.DAT is never reached.
        EXPECT_EQ(main.substr(main.size() - 13), " For Z =  28\n");
        EXPECT_FALSE(fs::exists("FOR093.DAT"));
    }
}

} // namespace
