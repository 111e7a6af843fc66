// Job type 1: the printout lines of a trajectory and the quantity tables,
// from synthetic per-trajectory records.  Fixed-format lines are compared
// exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "jobs/job12/leg1.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"
#include "support/count.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

using test_support::count;
using test_support::read_file;

// rec refers to the shared model records that every fixture method and test writes into; SetUp
// calls model::reset_job before setting its own values, so each test starts from the same record
// contents.
auto& rec = model::rec;

// A trajectory of l = 30 at r = 12.5 fm with round numbers, in a scratch
// directory that receives the numbered files.
class Leg1Output : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch directory is entered before any unit is opened, so the numbered files such
        // as FOR098.DAT and FOR021.DAT are created in it and can be read back through dir_.path().
        dir_.enter();
        model::reset_job();
        rt::reset_units();
        // Everything the code under test writes to the terminal is collected in terminal_, so
        // terminal lines can be compared as one string; TearDown passes nullptr to end the
        // capture.
        rt::capture_stdout(&terminal_);
        // An accuracy of 1e-4 is the threshold below which an f0in excitation probability gets no
        // line; LinesWithAResolution puts an entry of 1e-5 under it.
        rec.vdr.accur = 1e-4;
        rec.constant.pi = std::numbers::pi;
        rec.za = {8.0, 16.0, 82.0, 208.0};
        rec.ecm.ecm = 90.0;
        auto& leg = rec.leg;
        leg.al = 30.0;
        leg.r = 12.5;
        leg.istep = 1;
        leg.irstep = 0;
        leg.ppcapt = 0.25;
        leg.ppscat = 0.75;
        leg.thetaeldg = 60.0;
        leg.thetaellabdg = 65.5;
        leg.drifta = 0.25;
        leg.driftz = -0.125;
        leg.wida = 1.5;
        leg.widz = 0.75;
        leg.widea = 3.0;
        leg.wideaa = 4.0;
        rec.ex.pel = 0.5;
        // The per-trajectory quantities are set directly, so the printout tests do not depend on
        // how they are computed. ppel is ppscat times pelas (0.75 * 0.4 = 0.3) and ppra is ppscat
        // times preac (0.75 * 0.6 = 0.45); they are printed as 0.30000D+00 and 0.45000D+00.
        auto& t = jobs::leg1_state().traj;
        t.pelas = 0.4;
        t.preac = 0.6;
        t.sigdrut = 0.75;
        t.dsigreac = 12.5;
        t.dsigreaclab = 30.25;
        t.widea0 = 2.25;
        t.wideaa0 = 3.5;
        t.yrast = 2.5;
        t.rtex = 13.0;
        t.ppel = 0.75 * 0.4;
        t.ppra = 0.75 * 0.6;
        t.changer = 0.5;
    }
    void TearDown() override
    {
        // The capture is released first, so nothing written while units are reset or the directory
        // is left ends up in terminal_.
        rt::capture_stdout(nullptr);
        rt::reset_units();
        dir_.leave();
    }
    // Writes the names into outleg1 starting at slot 0 and leaves leg1out equal to their count;
    // three names, for example, fill slots 0 to 2 and give leg1out = 3.
    void choose(std::initializer_list<const char*> names)
    {
        auto& a = jobs::leg1_state().answers;
        a.leg1out = 0;
        for (const char* n : names) a.outleg1[static_cast<std::size_t>(a.leg1out++)] = n;
    }
    std::string main_output()
    {
        // The main unit is closed before reading so that all buffered lines are in FOR098.DAT; if
        // nothing was written, the file reads as an empty string.
        rt::close(model::unit_main);
        return read_file(dir_.path() / "FOR098.DAT");
    }
    std::string file(const char* name) const { return read_file(dir_.path() / name); }

    test_support::ScratchDir dir_ {"leg1_output"};
    std::string terminal_;
};

// When no names are chosen, the printout writes only the "Calculates" heading, and only to the
// terminal.
TEST_F(Leg1Output, WithoutNamesOnlyTheHeadingLineOnTheTerminal)
{
    jobs::leg1_printout();
    EXPECT_EQ(terminal_, "    Calculates for l =   30.00 hbar (r =  12.50 fm)\n");
    EXPECT_EQ(main_output(), "");
}

TEST_F(Leg1Output, AdditionalOutputRepeatsYrastAndDistanceChangeInEveryPass)
{
    choose({"thet", "preac", "yrast"});
    // With iout = 1 the yrast line and the distance-change line are written once for each chosen
    // name, which gives three each here for three names. The results heading, the angle line and
    // the reaction line each appear once.
    rec.leg.iout = 1;
    jobs::leg1_printout();
    const std::string main = main_output();
    // The same counts must hold on the terminal and on the main output file.
    for (const std::string* out : {static_cast<const std::string*>(&terminal_), &main}) {
        EXPECT_EQ(count(*out, "    Results for l =   30.00 hbar (r =  12.50 fm)\n"), 1);
        EXPECT_EQ(count(*out, " \"Yrast-line\" for compound nucleus (MeV) =    2.500\n"), 3);
        EXPECT_EQ(count(*out, " Average change in distance of closest approach =  0.5000 fm\n"), 3);
        EXPECT_EQ(count(*out, " Elastic scattering angle =   60.00 degrees\n"), 1);
        EXPECT_EQ(count(*out, " Reaction probability (without capture) = "), 1);
    }
}

TEST_F(Leg1Output, LinesWithAResolution)
{
    auto& a = jobs::leg1_state().answers;
    // A resolution of 2 MeV and a loss limit of 10 MeV select the resolution lines; ilab = 1 adds
    // the "In lab" line.
    a.tres = 2.0;
    a.telim = 10.0;
    rec.leg.ilab = 1;
    rec.f0in.f0in(1, 2, 1) = 0.125;  // projectile 2+
    rec.f0in.f0in(2, 3, 2) = 0.0625; // giant 3- of the target
    rec.f0in.f0in(2, 2, 1) = 1e-5;   // below the accuracy: no line
    choose({"pelas", "sigdrut", "preac", "sigreac", "wida", "wide", "pinelas"});
    jobs::leg1_printout();
    // Each line on the main output file and, where it differs, on the terminal.
    struct Line {
        const char* main;
        const char* terminal; // null: the same
    };
    // The expected lines, in order. The two outputs differ only in spacing: for example, the "In
    // lab" line has one more leading blank on the terminal, and the reaction cross section of 12.5
    // mb is printed as 0.12500D+02.
    const Line lines[] = {
        {"", nullptr},
        {"    Results for l =   30.00 hbar (r =  12.50 fm)", nullptr},
        {" \"Elastic probability\" for emerging trajectory =  0.30000D+00", nullptr},
        {"       with energy resolution =    2.00 MeV", "       with energy resolution(FWHM) =    2.00 MeV"},
        {"       including kinetic energy loss less than    10.00 MeV", nullptr},
        {" Elastic probability = 0.50000D+00", nullptr},
        {" \"Elastic\" cross section/Rutherford =  0.75000D+00", " \"Elastic\" cross section/Rutherford = 0.75000D+00"},
        {"       including kinetic energy loss less than =   10.000 MeV", nullptr},
        {"       with energy resolution(FWFM) =   2.000 MeV", "       with energy resolution(FWFM) =    2.000 MeV"},
        {" \"Reaction probability\" for emerging trajectory =  0.45000D+00",
         " \"Reaction probability\" for emerging trajectory = 0.45000D+00"},
        {"       with energy resolution(FWHM) =     2.00 MeV", nullptr},
        {"       excluding kinetic energy loss <    10.00 MeV", nullptr},
        {" \"Reaction\" cross section =   0.12500D+02 mb/sterad", nullptr},
        {"       with energy resolution(FWHM) =     2.00 MeV", nullptr},
        {"       excluding kinetic energy loss <    10.00 MeV", nullptr},
        {"    In lab =  0.30250D+02 mb/sterad", "     In lab =  0.30250D+02 mb/sterad"},
        {" Mass width=  1.500 Charge width=   0.750", " Mass width=  1.500  Charge width=   0.750"},
        {" Fluctuation in ejectile energy =    3.000 MeV", nullptr},
        {"         excluding elastic =    2.250", nullptr},
        {" Fluctuation in recoil energy =    4.000 MeV", nullptr},
        {"         excluding elastic =    3.500", nullptr},
        {" Excitation \"probability\" of lowest 2+ state in projectile =  0.125000", nullptr},
        {" Excitation \"probability\" of giant  3- state in target     =  0.062500", nullptr},
    };
    // Each entry becomes one newline-terminated line; the leading empty entry stands for the blank
    // line that opens the output.
    std::string main_lines, terminal_lines;
    for (const Line& l : lines) {
        main_lines += std::string(l.main) + "\n";
        terminal_lines += std::string(l.terminal ? l.terminal : l.main) + "\n";
    }
    EXPECT_EQ(main_output(), main_lines);
    EXPECT_EQ(terminal_, terminal_lines);
}

TEST_F(Leg1Output, TablesOfTheChosenNamesOnUnits21To30)
{
    // The second name, preac, has no table: its unit is announced only.
    auto& a = jobs::leg1_state().answers;
    // ntab = 1 turns tables on. The names are announced, one row is written for each of two
    // trajectories, and leg1_totals then closes the files.
    a.ntab = 1;
    choose({"thet", "preac", "yrast"});
    // With ilab = 2 the thet table also carries the laboratory angle, 65.5 degrees.
    rec.leg.ilab = 2;
    rec.leg.irstep = 1; // the energy starts with r steps: the yrast ramp
    rec.leg1.e_ex = 45.25;
    jobs::leg1_announce_tables();
    // "FOR021.DAT" has 10 characters, so each announcement line ends in 24 blanks to fill the
    // 34-character field.
    const std::string pad(34 - 10, ' '); // the file names fill 34 characters
    EXPECT_EQ(terminal_, " A table of thet    will be stored in FOR021.DAT" + pad + "\n" +
                             " A table of preac   will be stored in FOR022.DAT" + pad + "\n" +
                             " A table of yrast   will be stored in FOR023.DAT" + pad + "\n");
    jobs::leg1_table_rows();
    // The second row is written after istep and r have been moved, so each table has two rows: r =
    // 12.5 and r = 12.75.
    rec.leg.istep = 2;
    rec.leg.r = 12.75;
    jobs::leg1_table_rows();
    jobs::leg1_totals(); // closes the tables
    EXPECT_EQ(file("FOR021.DAT"), "     r        l      Elastic scattering angle, Laboratory angle\n"
                                  "    12.500    30.000    60.000    65.500\n"
                                  "    12.750    30.000    60.000    65.500\n");
    // preac has no table, so its file is never created.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "FOR022.DAT"));
    const std::string yrast = file("FOR023.DAT");
    const auto lines = test_support::split_lines(yrast);
    // The 14 lines are the excitation heading, the column header, ten ramp points for l = 0, 3,
    // ..., 27, and the two trajectory rows.
    ASSERT_EQ(lines.size(), 14u) << yrast;
    EXPECT_EQ(lines[0], "  Excitation energy of compound nucleus =   45.25 MeV");
    EXPECT_EQ(lines[1], "    l    ,  \"yrast\" (MeV)   ,  \"yrast\" + 8(MeV)     r    ");
    // Ten points from 0 up to (not including) the first l; Y = 34.7 l^2/224^(5/3).
    EXPECT_EQ(lines[2], "    0.000          0.000000          8.000000");
    // For l = 27: 34.7 * 729 / 224^(5/3), which is 25296.3 / 8260.7, or about 3.062 MeV.
    const double y27 = 34.7 * 27.0 * 27.0 / std::pow(224.0, 5.0 / 3.0);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%9.3f%18.6f%18.6f", 27.0, y27, y27 + 8.0);
    EXPECT_EQ(lines[11], expected);
    // The trajectory rows carry the fixture's yrast value of 2.5 MeV, that value plus 8 (10.5),
    // and r.
    EXPECT_EQ(lines[12], "   30.000          2.500000         10.500000  12.500000");
    EXPECT_EQ(lines[13], "   30.000          2.500000         10.500000  12.750000");
}

TEST_F(Leg1Output, CaptureTableListsTheFullCaptureGridOnlyWhenThereIsOne)
{
    auto& a = jobs::leg1_state().answers;
    a.ntab = 1;
    choose({"dsigcap"});
    // With capture at l_capt, the heading names l_capt, and the grid rows of algrid and dsigcapl
    // come before the trajectory row.
    rec.probc.icapm = model::capture_at_lcapt;
    rec.leg3.l_capt = 20.5;
    rec.leg.dsigreacl = 1.5;
    auto& t = jobs::leg1_state().traj;
    t.dsigcapt = 3.25;
    auto& g = rec.leg1;
    for (int j = 1; j <= 3; ++j) {
        g.algrid(j) = 4.0 * (j - 1);
        g.dsigcapl(j) = 2.0 * (j - 1);
    }
    jobs::leg1_table_rows();
    // Closing the unit writes the file out. The next call to leg1_table_rows starts a new
    // FOR021.DAT with its own heading, as the second comparison shows.
    rt::close(model::unit_table(1));
    EXPECT_EQ(file("FOR021.DAT"), " Classical capture at l =  20.50\n"
                                  "     l        dsig_{cap}/dl(mb) dsig_{reac}/dl(mb)    r     \n"
                                  "    0.000          0.000000\n"
                                  "    4.000          2.000000\n"
                                  "    8.000          4.000000\n"
                                  "   30.000          3.250000          1.500000    12.500000\n");
    // No full-capture region, and the capture mode of l = 0.
    for (int j = 1; j <= 3; ++j) g.dsigcapl(j) = 0.0;
    // The capture mode at l = 0 changes the heading to the capture energy ecapt; with every
    // dsigcapl at zero, no grid rows are written.
    rec.probc.icapm = model::capture_at_l0;
    rec.probc.ecapt = 70.25;
    jobs::leg1_table_rows();
    rt::close(model::unit_table(1));
    EXPECT_EQ(file("FOR021.DAT"), " Classical capture for l = 0 at ecm =   70.25 MeV\n"
                                  "     l        dsig_{cap}/dl(mb) dsig_{reac}/dl(mb)    r     \n"
                                  "   30.000          3.250000          1.500000    12.500000\n");
}

TEST_F(Leg1Output, TableLeftOpenByAnotherJobTypeStartsAfresh)
{
    // An earlier run's job type 3 left its table on unit 21 open.
    rt::claim_unit(model::unit_table(1), "leg3_s");
    // Unit 21 is claimed under the name leg3_s and already holds a line; the expected FOR021.DAT
    // below contains no trace of that line.
    rt::write(model::unit_table(1), "(a)", {" a table of job type 3"});
    auto& a = jobs::leg1_state().answers;
    a.ntab = 1;
    choose({"ppcapt"});
    rec.leg.sig_merg = 12.5;
    rec.leg.sig_reac = 99.0;
    // Starting the energy clears sig_reac and copies sig_merg into leg2.sigcapt, as the two checks
    // that follow show.
    jobs::leg1_start_of_energy();
    EXPECT_EQ(rec.leg.sig_reac, 0.0);
    EXPECT_EQ(rec.leg2.sigcapt, 12.5);
    jobs::leg1_table_rows();
    rt::close(model::unit_table(1));
    EXPECT_EQ(file("FOR021.DAT"), "     r        l      capture probability\n"
                                  "    12.500    30.000  0.250000\n");
}

} // namespace
