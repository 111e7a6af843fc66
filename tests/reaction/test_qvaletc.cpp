// Reaction set-up qvaletc_s: Q-values from the mass tables, the choice of
// table for each mass, the collective modes and the giant-resonance dialogue.
//
// Reference masses are the mass excesses of the data files (experimental
// file in keV, calculated table in MeV), copied into the comments; the
// expected Q-values and separation energies are their sums and differences,
// evaluated by hand (python, double precision).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/elements.hpp"
#include "reaction/collective.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"
#include "reaction_support.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Not;

// Experimental mass excesses [MeV] (massexp_2004.dat, keV / 1000).
constexpr double m_n = 8.0713171;        // n
constexpr double m_h = 7.2889705;        // 1H
constexpr double m_16o = -4.7370014;     // 16O
constexpr double m_208pb = -21.748455;   // 208Pb
constexpr double m_15o = 2.855605;       // 15O (not in the calculated table)

using reaction_test::split_lines;

long count_of(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

using QvaletcTest = reaction_test::ReactionTest;

// A computed value beside its value worked out by hand [MeV].
struct HandValue {
    const char* what;
    double value, reference;
};

// Each value within 1e-9 MeV of its hand value.
void expect_hand_values(std::initializer_list<HandValue> cases)
{
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, c.reference, 1e-9) << c.what << ": got " << c.value << ", hand value " << c.reference;
}

// Lines written in free format: one blank, then the text (which itself
// begins with a blank).

// ---- masses and Q-values -----------------------------------------------------

// 16O + 208Pb, all masses experimental.  One-step neighbours (keV):
// 15O 2855.6050, 209Pb -17614.4400 (ns); 17O -808.8130, 207Pb -22451.9050 (np);
// 15N 101.4381, 209Bi -18258.4610 (ps); 17F 1951.7010, 207Tl -21033.6660 (pp);
// compound 224Th 19996.2850, 223Th 19385.7390, 223Ac 17826.4370.
TEST_F(QvaletcTest, OneStepQValuesOf16OOn208PbAreMassTableDifferences)
{
    partners(8, 16, 82, 208);
    ASSERT_EQ(run(reaction::qopt_one_step, 0, reaction::inel_none), reaction::qvaletc_ok);
    const auto& r = model::rec;
    expect_hand_values({
        // M(16O) + M(208Pb) - M(neighbour of 16O) - M(neighbour of 208Pb)
        {"qns", r.q.qns, -11.7266214},
        {"qnp", r.q.qnp, -3.2247384},
        {"qps", r.q.qps, -8.3284335},
        {"qpp", r.q.qpp, -7.4034914},
        // M(16O) + M(208Pb) - M(224Th); S_n, S_p of 224Th
        {"qfus", r.mml.qfus, -46.4817414},
        {"sncn", r.mml.sncn, 7.4607711},
        {"spcn", r.mml.spcn, 5.1191225},
        {"dmn", r.emas.dmn, m_n},
        {"dmh", r.emas.dmh, m_h},
        // option 4 leaves the masses uncorrected; differences M(16O) - M(15O) ...
        {"emcora", r.emas.emcora, m_16o},
        {"emcoraa", r.emas.emcoraa, m_208pb},
        {"dans", r.emas.dans, m_16o - m_15o},
        {"daans", r.emas.daans, m_208pb - -17.61444},
    });

    // Each Q-value line goes to the main output file and to the terminal;
    // no calculated mass was used, so no notice follows.
    for (const char* line : {"  Q-value for neutron stripping =  -11.73 MeV", "  Q-value for neutron pick-up =     -3.22 MeV",
                             "  Q-value for proton stripping =    -8.33 MeV", "  Q-value for proton pick-up =      -7.40 MeV",
                             " Q-values used: qns,qnp,qps,qpp =-11.727 -3.225 -8.328 -7.403 MeV"}) {
        EXPECT_THAT(main98, Contains(line));
        EXPECT_THAT(term, Contains(line));
    }
    EXPECT_THAT(main98, Not(Contains("       Calculated values were used")));
    // Without additional output: no binding energies, Fermi levels or averages.
    EXPECT_TRUE(std::none_of(term.begin(), term.end(),
                             [](const std::string& l) { return l.starts_with(" Binding energy"); }));
    EXPECT_THAT(term, Contains(" You are neglecting inelastic scattering"));
}

// Option 2: effective Q-values from the Fermi levels, -(S(a) + S(a+1))/2, so
// that pick-up is the negative of stripping.  Separation energies by hand from
// the masses above: S_n(16O) 15.6639235, S_n(17O) 4.1431287, S_n(208Pb)
// 7.3678671, S_n(209Pb) 3.9373021, S_p(16O) 12.12741, S_p(17F) 0.6002681,
// S_p(208Pb) 8.0037595, S_p(209Bi) 3.7989765.
TEST_F(QvaletcTest, FermiLevelOptionGivesAntisymmetricQValues)
{
    partners(8, 16, 82, 208);
    ASSERT_EQ(run(reaction::qopt_fermi, 1, reaction::inel_none), reaction::qvaletc_ok);
    const auto& q = model::rec.q;
    EXPECT_NEAR(q.qns, -9.9035261 - -5.6525846, 1e-9);
    EXPECT_NEAR(q.qps, -6.36383905 - -5.901368, 1e-9);
    EXPECT_EQ(q.qnp, -q.qns);
    EXPECT_EQ(q.qpp, -q.qps);
    EXPECT_NEAR(model::rec.emas.dans, -9.9035261 + m_n, 1e-9);

    for (const char* line : {" Binding energy of neutron in projectile =   15.66392",
                             " Binding energy of neutron in target +1 neutron =    3.93730",
                             " Binding energy of neutron in projectile + 1neutron =    4.14313",
                             " Binding energy of neutron in target =    7.36787",
                             " Binding energy of proton in projectile =   12.12741",
                             " Binding energy of proton in target +1 proton =    3.79898",
                             " Binding energy of proton in projectile + 1 proton  =    0.60027",
                             " Binding energy of proton in target =    8.00376"})
        EXPECT_THAT(term, Contains(line));
    for (const char* line : {" Fermi level for neutrons in projectile =   -9.90353 MeV",
                             " Fermi level for protons in projectile =   -6.36384 MeV",
                             " Fermi level for neutrons in target =   -5.65258 MeV",
                             " Fermi level for protons in target =   -5.90137 MeV"}) {
        EXPECT_EQ(count_of(term, line), 1) << line;
        EXPECT_EQ(count_of(main98, line), 1) << line;
    }
    EXPECT_THAT(main98, Contains(" Q-values used: qns,qnp,qps,qpp = -4.251  4.251 -0.462  0.462 MeV"));
    // Fermi-gas level densities 1.5 N/eps 15/a with eps_n = 44 MeV (16O) and
    // 39.346 MeV (208Pb), and S_l = 1.6/(2 (sqrt(bn_a) + sqrt(bn_A))) = 0.2121
    // (python).
    EXPECT_THAT(main98, Contains(" Level density for neutrons in a and A 0.51 9.01 1/MeV"));
    EXPECT_THAT(main98, Contains(" S_l =.212"));
}

// Option 1 takes the two-step averages; option 3 the mean of option 1 and the
// antisymmetrised one-step values.  Two-nucleon neighbours (keV): 14O 8007.3560,
// 210Pb -14728.2920; 18O -781.5220, 206Pb -23785.4400; 14C 3019.8931, 210Po
// -15953.0710; 18Ne 5317.1660, 206Hg -20945.5120.
TEST_F(QvaletcTest, TwoStepAndMeanOptionsUseTwoNucleonNeighbours)
{
    struct Case {
        int iopt;
        double qns, qnp, qps, qpp;
    };
    const Case cases[] = {
        {reaction::qopt_two_step, -9.8822602, -0.9592472, -6.77613925, -5.4285552},
        // ((qqns - qqnp)/2 + aqqns)/2 ...
        {reaction::qopt_mean, ((-11.7266214 - -3.2247384) / 2 + -9.8822602) / 2,
         ((-3.2247384 - -11.7266214) / 2 + -0.9592472) / 2, ((-8.3284335 - -7.4034914) / 2 + -6.77613925) / 2,
         ((-7.4034914 - -8.3284335) / 2 + -5.4285552) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("iopt " + std::to_string(c.iopt));
        partners(8, 16, 82, 208);
        ASSERT_EQ(run(c.iopt, 1, reaction::inel_none), reaction::qvaletc_ok);
        const auto& q = model::rec.q;
        EXPECT_NEAR(q.qns, c.qns, 1e-9);
        EXPECT_NEAR(q.qnp, c.qnp, 1e-9);
        EXPECT_NEAR(q.qps, c.qps, 1e-9);
        EXPECT_NEAR(q.qpp, c.qpp, 1e-9);
        EXPECT_THAT(term, Contains(" Average Q-value for neutron stripping   -9.88 MeV"));
        EXPECT_THAT(term, Contains(" Average Q-value for proton pick-up   -5.43 MeV"));
    }
}

// 220Pb is only in the calculated table (MeV): 220Pb 25.00, 221Pb 30.97,
// 219Pb 21.60, 221Bi 25.08, 219Tl 28.27; compound 236Th 46.79, 235Th 44.62,
// 235Ac 48.00; 16O -4.84.  The target's neighbours, the target and the
// compound nucleus all come from the calculated table, and so does 16O in
// the fusion Q-value; the projectile's neighbours stay experimental.
TEST_F(QvaletcTest, CalculatedOnlyTargetUsesTheCalculatedTableThroughout)
{
    partners(8, 16, 82, 220);
    ASSERT_EQ(run(reaction::qopt_one_step, 0, reaction::inel_none), reaction::qvaletc_ok);
    const auto& r = model::rec;
    expect_hand_values({
        {"qns", r.q.qns, m_16o + 25.00 - m_15o - 30.97},
        {"qnp", r.q.qnp, m_16o + 25.00 - -0.808813 - 21.60},
        {"qps", r.q.qps, m_16o + 25.00 - 0.1014381 - 25.08},
        {"qpp", r.q.qpp, m_16o + 25.00 - 1.951701 - 28.27},
        {"qfus", r.mml.qfus, -4.84 + 25.00 - 46.79},
        {"sncn", r.mml.sncn, 44.62 + m_n - 46.79},
        {"spcn", r.mml.spcn, 48.00 + m_h - 46.79},
    });
    EXPECT_THAT(term, Contains(" Mass of 220Pb could not be found in MASSEXP.DAT"));
    EXPECT_EQ(count_of(main98, "       Calculated values were used"), 4);
    EXPECT_THAT(term, Not(Contains("       Calculated values were used")));
    // The notice follows its Q-value line directly.
    const auto it = std::find(main98.begin(), main98.end(), "  Q-value for neutron stripping =  -13.56 MeV");
    ASSERT_NE(it, main98.end());
    EXPECT_EQ(*(it + 1), "       Calculated values were used");
}

// 15O is in the experimental file (2855.6050 keV) but not in the calculated
// table.  With the calculated-only target 220Pb the fusion Q-value needs its
// calculated mass: the experimental one is used, with a notice on the
// terminal only, instead of an undefined value.
TEST_F(QvaletcTest, MissingCalculatedMassFallsBackToTheExperimentalOne)
{
    partners(8, 15, 82, 220);
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_none), reaction::qvaletc_ok);
    // M(15O) exp + M(220Pb) calc - M(235Th) calc
    EXPECT_NEAR(model::rec.mml.qfus, m_15o + 25.00 - 44.62, 1e-9);
    const std::string notice = "  Calculated mass of 15O   not found: experimental mass used";
    EXPECT_EQ(count_of(term, notice), 1);
    EXPECT_THAT(main98, Not(Contains(notice)));
    EXPECT_TRUE(std::isfinite(model::rec.q.qns) && std::isfinite(model::rec.emas.emcora));
}

// 238U + 238U: the compound nucleus (Z 184, A 476) is in neither table.  The
// run goes on with a fusion Q-value and separation energies of 0 (a compound
// mass that was never found is never used).
TEST_F(QvaletcTest, MissingCompoundNucleusIsNotFatal)
{
    partners(92, 238, 92, 238);
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_none), reaction::qvaletc_ok);
    EXPECT_EQ(model::rec.mml.qfus, 0.0);
    EXPECT_EQ(model::rec.mml.sncn, 0.0);
    EXPECT_EQ(model::rec.mml.spcn, 0.0);
    for (const char* line : {"  Could not find mass of compound nucleus", "  Could not find mass of compound nucleus - N",
                             "  Could not find mass of compound nucleus - P"})
        EXPECT_EQ(count_of(term, line), 1) << line;
    // Symmetric system: Fermi levels equal; pick-up is the negated stripping (-0).
    EXPECT_THAT(main98, Contains(" Q-values used: qns,qnp,qps,qpp =  0.000 -0.000  0.000 -0.000 MeV"));
}

TEST_F(QvaletcTest, NucleusMissingFromBothTablesIsFatal)
{
    partners(8, 11, 82, 208); // 11O is in neither table
    EXPECT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_none), reaction::qvaletc_fatal);
    EXPECT_THAT(term, Contains(" Mass of 11O   could not be found in MASSEXP.DAT"));
    EXPECT_THAT(term, Contains(" Mass of 11O   could not be found in MTABLEX.DAT"));
    EXPECT_TRUE(main98.empty()) << "first line: " << main98.front();
}

// A partner without neutrons has no one-neutron neighbour: the set-up fails
// before any level density (proportional to N) is divided by.
TEST_F(QvaletcTest, PartnerWithoutNeutronsFailsWithoutDividingByZero)
{
    partners(1, 1, 82, 208);
    EXPECT_EQ(run(reaction::qopt_fermi, 1, reaction::inel_none), reaction::qvaletc_fatal);
    EXPECT_THAT(term, Contains(" Error: wrong input in masse_s"));
    const auto& r = model::rec;
    for (double v : {r.ba.bn_a, r.ba.bp_a, r.mml.S_l, r.ks.kbarn, r.q.qns}) EXPECT_TRUE(std::isfinite(v)) << v;
}

// ---- collective modes -----------------------------------------------------

// be23.dat: 16O 2+ 6.9171 MeV 0.4040395E-02, 3- 6.130 MeV 0.1479830E-02;
// 208Pb 2+ 4.0854 MeV 0.2994862, 3- 2.615 MeV 0.6109295.  Odd 17O takes the
// mean of 18O (2+ 1.98207 MeV) and 16O.
TEST_F(QvaletcTest, LowLyingStatesComeFromTheCollectiveTable)
{
    partners(8, 16, 82, 208);
    ASSERT_EQ(run(reaction::qopt_fermi, 1, reaction::inel_low + reaction::inel_replay_offset, 1),
              reaction::qvaletc_ok);
    for (const char* line : {" Collective states for 16O  ", " Energy =  6.917 MeV   BE2 =   0.404E-02 e^2 b^2",
                             " Energy =  2.615 MeV   BE3 =   0.611E+00 e^2 b^3"}) {
        EXPECT_THAT(term, Contains(line));
        EXPECT_THAT(main98, Contains(line));
    }
    EXPECT_THAT(term, Contains(" You are neglecting giant resonances"));
    EXPECT_THAT(main98, Contains("  Parameters for the collective states included:"));
    EXPECT_EQ(model::rec.ebe23.e23(2, 2, reaction::kind_lowlying), 4.0854);
    EXPECT_EQ(model::rec.ebe23.e23(1, 2, reaction::kind_giant), 0.0);

    partners(8, 17, 82, 208);
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_low + reaction::inel_replay_offset), reaction::qvaletc_ok);
    EXPECT_THAT(term, Contains("  Interpolated data:"));
    EXPECT_NEAR(model::rec.ebe23.e23(1, 2, reaction::kind_lowlying), (1.98207 + 6.9171) / 2, 1e-12);
}

// 10B (Z <= 5) and 208Bi (odd Z, even A) have no low-lying data: status 3,
// after the lines for each nucleus, and no parameter list.
TEST_F(QvaletcTest, NoLowLyingDataForEitherNucleusGivesStatus3)
{
    partners(5, 10, 83, 208);
    EXPECT_EQ(run(reaction::qopt_fermi, 1, reaction::inel_low), reaction::qvaletc_no_lowlying);
    EXPECT_EQ(count_of(term, "  Low-lying states are not included"), 2);
    EXPECT_EQ(count_of(main98, "  Low-lying states are not included"), 2);
    EXPECT_THAT(term, Contains("  No low-lying data were found"));
    EXPECT_THAT(main98, Not(Contains("  Parameters for the collective states included:")));

    // Giant resonances only never give status 3.
    partners(5, 10, 83, 208);
    EXPECT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_giant), reaction::qvaletc_ok);
    EXPECT_THAT(term, Not(Contains("  Low-lying states are not included")));
}

TEST_F(QvaletcTest, NoInelasticModesClearsTheEnergiesAndSaysSo)
{
    partners(8, 16, 82, 208);
    model::rec.ebe23.e23.fill(1.0);
    ASSERT_EQ(run(reaction::qopt_fermi, 1, reaction::inel_none, 1), reaction::qvaletc_ok);
    for (int i = 1; i <= 2; ++i)
        for (int lambda = 2; lambda <= 3; ++lambda)
            for (int kind = 1; kind <= 2; ++kind) EXPECT_EQ(model::rec.ebe23.e23(i, lambda, kind), 0.0);
    EXPECT_THAT(main98, Contains(" You are neglecting inelastic scattering"));
    EXPECT_THAT(main98, Contains("    Capture unrealistic"));
    EXPECT_THAT(main98, Not(Contains(" Collective states for 16O  ")));
}

// Default giant resonances of 16O (s = 16^(1/3)): E = 57/s = 22.620 MeV,
// B(E2) = 0.8 x 2 x 15/(8 pi) hb2amu 1.2^2 Z^2 / s / E / 100^2 = 0.006454
// e^2 b^2 (python); widths 2.50 and 6.00.
TEST_F(QvaletcTest, DefaultGiantResonancesWithoutQuestions)
{
    partners(8, 16, 82, 208);
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_giant), reaction::qvaletc_ok);
    EXPECT_THAT(term, Contains(" Energy = 22.620 MeV   BE2 =   0.645E-02 e^2 b^2 width =  2.50 (giant)"));
    EXPECT_THAT(term, Contains(" Energy = 37.304 MeV   BE3 =   0.376E-03 e^2 b^3 width =  6.00 (giant)"));
    EXPECT_THAT(term, Contains(" You are neglecting low-lying states"));
    EXPECT_NEAR(model::rec.zp23.zerop(1, 2, reaction::kind_giant), 0.20574327823148755, 1e-12);
}

// Changed factors 60 100, fractions .5 .3 and widths 3 7 (python: 16O
// quadrupole E = 23.811 MeV, B = 3.832e-3, C = 473.689, D = 0.835482,
// zerop = 0.158536).
TEST_F(QvaletcTest, GiantResonanceQuestionsAreAskedAndRecorded)
{
    partners(8, 16, 82, 208, "inter");
    rt::set_stdin_text("60 100\n.5 .3\n3.0 7.0\n");
    ASSERT_EQ(run(reaction::qopt_fermi, 1, reaction::inel_giant, reaction::qvaletc_ask_giant), reaction::qvaletc_ok);
    EXPECT_THAT(term, Contains(" The parameters for the giant resonances are calculated from:"));
    EXPECT_THAT(term, Contains("    i.e. Enter: 2.5, 6.0 if no change"));
    EXPECT_THAT(term, Contains(" Energy = 23.811 MeV   BE2 =   0.383E-02 e^2 b^2 width =  3.00 (giant)"));
    EXPECT_THAT(main98, Contains(" 2+: E = 23.81 C =  0.474E+03 D =  0.835E+00 zerop = .1585"));
    EXPECT_NEAR(model::rec.giantwid.gwsig(3), 7.0 / 2.3548, 1e-15);

    // Three free-format records of two numbers each, without comment.
    ASSERT_EQ(rerun.size(), 3u);
    const double expected[3][2] = {{60, 100}, {.5, .3}, {3.0, 7.0}};
    for (int k = 0; k < 3; ++k) {
        std::istringstream in(rerun[k]);
        double x = 0, y = 0;
        std::string rest;
        in >> x >> y >> rest;
        EXPECT_EQ(x, expected[k][0]) << rerun[k];
        EXPECT_EQ(y, expected[k][1]) << rerun[k];
        EXPECT_TRUE(rest.empty()) << rerun[k];
    }
}

// An unreadable answer repeats its question; a good answer resets the count,
// so five failures at one question after one at another are survived.
TEST_F(QvaletcTest, UnreadableGiantAnswersAreAskedAgain)
{
    partners(8, 16, 82, 208, "inter");
    rt::set_stdin_text("x y\n57 94\na\nb\nc\nd\ne\n.8 .4\n2.5 6.0\n");
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_giant, reaction::qvaletc_ask_giant), reaction::qvaletc_ok);
    EXPECT_EQ(count_of(term, "  you must provide two numbers"), 6);
    EXPECT_EQ(count_of(term, "  and new fractions of the sum rule"), 6);
    EXPECT_EQ(rerun.size(), 3u);
    EXPECT_NEAR(model::rec.ebe23.e23(1, 2, reaction::kind_giant), 57.0 / model::rec.parm.aa13, 1e-12);
}

TEST_F(QvaletcTest, SixthConsecutiveUnreadableGiantAnswerIsFatal)
{
    partners(8, 16, 82, 208, "inter");
    rt::set_stdin_text("57 94\nx\nx\nx\nx\nx\nx\n2.5 6.0\n");
    EXPECT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_giant, reaction::qvaletc_ask_giant),
              reaction::qvaletc_fatal);
    EXPECT_EQ(count_of(term, "  you must provide two numbers"), 6);
    EXPECT_EQ(rerun.size(), 1u);
    EXPECT_THAT(term, Not(Contains(" Collective states for 16O  ")));
}

// Replay: answers read without prompts and without records.
TEST_F(QvaletcTest, ReplayReadsGiantAnswersSilently)
{
    partners(8, 16, 82, 208, "auto ");
    rt::set_stdin_text("57 94\n.8 .4\nbad\n2.5 6.0\n");
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_both + reaction::inel_replay_offset,
                  reaction::qvaletc_ask_giant),
              reaction::qvaletc_ok);
    EXPECT_THAT(term, Not(Contains(" The parameters for the giant resonances are calculated from:")));
    EXPECT_EQ(count_of(term, "  you must provide two numbers"), 1);
    EXPECT_TRUE(rerun.empty());
}

// Status 1 on entry asks only when giant resonances are in use.
TEST_F(QvaletcTest, NoQuestionsWithoutGiantResonances)
{
    partners(8, 16, 82, 208, "inter");
    rt::set_stdin_text(""); // a question would stop at the end of the input
    EXPECT_NO_THROW(EXPECT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_low + reaction::inel_replay_offset,
                                  reaction::qvaletc_ask_giant),
                              reaction::qvaletc_ok));
    EXPECT_TRUE(rerun.empty());
}

} // namespace

namespace {

// A resonance energy factor of 0 would put the mode at zero energy (an
// undefined zero-point amplitude): refused after its record, asked again.
TEST_F(QvaletcTest, GiantEnergyFactorMustBePositive)
{
    partners(8, 16, 82, 208, "inter");
    rt::set_stdin_text("0 94\n57 94\n-.8 .4\n.8 .4\n2.5 -6\n2.5 6.0\n");
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_giant, reaction::qvaletc_ask_giant), reaction::qvaletc_ok);
    EXPECT_EQ(count_of(term, "  Try again!"), 3);
    EXPECT_EQ(rerun.size(), 6u);
    EXPECT_TRUE(std::isfinite(model::rec.zp23.zerop(1, 2, reaction::kind_giant)));
}

} // namespace

namespace {

// The whole set-up of 16O + 208Pb with additional output, Fermi-level
// Q-values and both kinds of collective modes (replay: the table is never
// asked).  Every number was recomputed independently from the formulas of
// the set-up (python, double precision): slopes 1.44281 and 1.70656 1/fm,
// Fermi energies 44.0, 40.19, 39.35, 32.05 MeV, level densities 0.5114,
// 9.0066, 0.5598, 7.1959 1/MeV, <m**2> 1.3688 1.2503 6.7671 5.5122,
// S_l 0.21213, kbar 2.7155 and 1.1134, corrected masses 1.02498 and
// -19.83962 MeV; giant 208Pb octupole E 15.865 MeV, B 0.2183, C 1.260e4,
// D 50.04, zerop 0.0251; low-lying 208Pb 2+ C 3339.8, D 200.10,
// zerop 0.02473.
TEST_F(QvaletcTest, FullSetUpOf16OOn208PbLineByLine)
{
    partners(8, 16, 82, 208);
    ASSERT_EQ(run(reaction::qopt_fermi, 1, reaction::inel_both + reaction::inel_replay_offset), reaction::qvaletc_ok);
    const std::vector<std::string> collective = {
        " Collective states for 16O  ",
        " Energy = 22.620 MeV   BE2 =   0.645E-02 e^2 b^2 width =  2.50 (giant)",
        " Energy =  6.917 MeV   BE2 =   0.404E-02 e^2 b^2",
        " Energy = 37.304 MeV   BE3 =   0.376E-03 e^2 b^3 width =  6.00 (giant)",
        " Energy =  6.130 MeV   BE3 =   0.148E-02 e^2 b^3",
        " Collective states for 208Pb",
        " Energy =  9.620 MeV   BE2 =   0.678E+00 e^2 b^2 width =  2.50 (giant)",
        " Energy =  4.085 MeV   BE2 =   0.299E+00 e^2 b^2",
        " Energy = 15.865 MeV   BE3 =   0.218E+00 e^2 b^3 width =  6.00 (giant)",
        " Energy =  2.615 MeV   BE3 =   0.611E+00 e^2 b^3",
    };
    const std::vector<std::string> fermi_levels = {
        " Fermi level for neutrons in projectile =   -9.90353 MeV",
        " Fermi level for protons in projectile =   -6.36384 MeV",
        " Fermi level for neutrons in target =   -5.65258 MeV",
        " Fermi level for protons in target =   -5.90137 MeV",
    };
    const std::string q_used = " Q-values used: qns,qnp,qps,qpp = -4.251  4.251 -0.462  0.462 MeV";

    std::vector<std::string> want98 = {
        "  Q-value for neutron stripping =  -11.73 MeV",
        "  Q-value for neutron pick-up =     -3.22 MeV",
        "  Q-value for proton stripping =    -8.33 MeV",
        "  Q-value for proton pick-up =      -7.40 MeV",
        " Average exponential slope of neutron density = 1.443 1/fm",
        " Average exponential slope of proton density = 1.707 1/fm",
    };
    want98.insert(want98.end(), fermi_levels.begin(), fermi_levels.end());
    for (const char* l : {" Fermi energies in projectile, for neutrons 44.0 MeV",
                          "                            and for protons 40.2 MeV",
                          " Fermi energies in target, for neutrons 39.3 MeV",
                          "                        and for protons 32.0 MeV",
                          " Level density for neutrons in a and A 0.51 9.01 1/MeV",
                          " Level density for protons  in a and A 0.56 7.20 1/MeV",
                          " <m**2> (bn_a,bp_a,bn_A,bp_A) for a and A =  1.4  1.3  6.8  5.5", " S_l =.212",
                          " kbar coefficients for neutrons and protons 2.72 1.11"})
        want98.push_back(l);
    want98.push_back(q_used);
    want98.insert(want98.end(), collective.begin(), collective.end());
    // Modes in the order nucleus, lambda, kind (kind fastest).
    for (const char* l : {"  Parameters for the collective states included:",
                          " 2+: E =  6.92 C =  0.131E+03 D =  0.273E+01 zerop = .1628",
                          " 2+: E = 22.62 C =  0.267E+03 D =  0.522E+00 zerop = .2057",
                          " 3-: E =  6.13 C =  0.404E+02 D =  0.108E+01 zerop = .2754",
                          " 3-: E = 37.30 C =  0.969E+03 D =  0.696E+00 zerop = .1387",
                          " 2+: E =  4.09 C =  0.334E+04 D =  0.200E+03 zerop = .0247",
                          " 2+: E =  9.62 C =  0.347E+04 D =  0.375E+02 zerop = .0372",
                          " 3-: E =  2.62 C =  0.742E+03 D =  0.108E+03 zerop = .0420",
                          " 3-: E = 15.86 C =  0.126E+05 D =  0.500E+02 zerop = .0251"})
        want98.push_back(l);
    EXPECT_EQ(main98, want98);

    std::vector<std::string> want6 = {
        " Binding energy of neutron in projectile =   15.66392",
        " Binding energy of neutron in target +1 neutron =    3.93730",
        "  Q-value for neutron stripping =  -11.73 MeV",
        " Binding energy of neutron in projectile + 1neutron =    4.14313",
        " Binding energy of neutron in target =    7.36787",
        "  Q-value for neutron pick-up =     -3.22 MeV",
        " Binding energy of proton in projectile =   12.12741",
        " Binding energy of proton in target +1 proton =    3.79898",
        "  Q-value for proton stripping =    -8.33 MeV",
        " Binding energy of proton in projectile + 1 proton  =    0.60027",
        " Binding energy of proton in target =    8.00376",
        "  Q-value for proton pick-up =      -7.40 MeV",
    };
    want6.insert(want6.end(), fermi_levels.begin(), fermi_levels.end());
    want6.push_back(" Corrected mass of projectile =    1.02498 MeV");
    want6.push_back(" Corrected mass of target =  -19.83962 MeV");
    want6.push_back(q_used);
    want6.insert(want6.end(), collective.begin(), collective.end());
    EXPECT_EQ(term, want6);
}

// Without additional output only the Q-value lines, the line of the
// Q-values in use and the collective lines are written.
TEST_F(QvaletcTest, WithoutAdditionalOutputOnlyTheQValuesAndModesAreWritten)
{
    partners(8, 16, 82, 208);
    ASSERT_EQ(run(reaction::qopt_two_step, 0, reaction::inel_low + reaction::inel_replay_offset), reaction::qvaletc_ok);
    // Option 1: two-step averages (hand values of the two-step test above).
    const std::vector<std::string> want = {
        "  Q-value for neutron stripping =  -11.73 MeV",
        "  Q-value for neutron pick-up =     -3.22 MeV",
        "  Q-value for proton stripping =    -8.33 MeV",
        "  Q-value for proton pick-up =      -7.40 MeV",
        " Q-values used: qns,qnp,qps,qpp = -9.882 -0.959 -6.776 -5.429 MeV",
        " You are neglecting giant resonances",
        " Collective states for 16O  ",
        " Energy =  6.917 MeV   BE2 =   0.404E-02 e^2 b^2",
        " Energy =  6.130 MeV   BE3 =   0.148E-02 e^2 b^3",
        " Collective states for 208Pb",
        " Energy =  4.085 MeV   BE2 =   0.299E+00 e^2 b^2",
        " Energy =  2.615 MeV   BE3 =   0.611E+00 e^2 b^3",
    };
    EXPECT_EQ(main98, want);
    EXPECT_EQ(term, want);
}

// 9Li has all its one-nucleon neighbours, but its two-proton neighbour 7H is
// in neither table: only the options that use two-nucleon transfers fail.
TEST_F(QvaletcTest, MissingTwoNucleonNeighbourFailsOnlyOptions1And3)
{
    struct Case {
        int iopt, status;
    };
    const Case cases[] = {{reaction::qopt_two_step, reaction::qvaletc_fatal},
                          {reaction::qopt_fermi, reaction::qvaletc_ok},
                          {reaction::qopt_mean, reaction::qvaletc_fatal},
                          {reaction::qopt_one_step, reaction::qvaletc_ok}};
    for (const auto& c : cases) {
        partners(3, 9, 82, 208);
        EXPECT_EQ(run(c.iopt, 0, reaction::inel_none), c.status) << "iopt " << c.iopt;
        const long missing = count_of(term, " Mass of 7H    could not be found in MTABLEX.DAT");
        EXPECT_EQ(missing, c.status == reaction::qvaletc_fatal ? 1 : 0) << "iopt " << c.iopt;
    }
}

// 146Gd has only a 3- state in the collective table, 10B (Z <= 5) none:
// the target still counts as having low-lying data, so the status is 0 and
// only the projectile gets the "not included" line.
TEST_F(QvaletcTest, OneMultipolarityIsEnoughForLowLyingData)
{
    partners(5, 10, 64, 146);
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_low + reaction::inel_replay_offset), reaction::qvaletc_ok);
    EXPECT_EQ(count_of(term, "  Low-lying states are not included"), 1);
    EXPECT_THAT(term, Not(Contains("  No low-lying data were found")));
    const auto it = std::find(term.begin(), term.end(), " Collective states for 146Gd");
    ASSERT_NE(it, term.end());
    ASSERT_NE(it + 1, term.end());
    EXPECT_TRUE((it + 1)->starts_with(" Energy =") && (it + 1)->ends_with(" e^2 b^3")) << *(it + 1);
    EXPECT_EQ(model::rec.zp23.zerop(2, 2, reaction::kind_lowlying), 0.0);
    EXPECT_GT(model::rec.zp23.zerop(2, 3, reaction::kind_lowlying), reaction::zerop_present);
}

// The prompts of the giant-resonance questions, line by line (the first
// block has seven texts for a group of six, so a further empty line comes
// before its last text and after it).
TEST_F(QvaletcTest, GiantResonancePromptsAreWrittenInFull)
{
    partners(8, 16, 82, 208, "inter");
    rt::set_stdin_text("57 94\n.8 .4\n2.5 6.0\n");
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_giant, reaction::qvaletc_ask_giant), reaction::qvaletc_ok);
    const std::vector<std::string> prompts = {
        " You are neglecting low-lying states",
        "    Capture unrealistic",
        "",
        " The parameters for the giant resonances are calculated from:",
        "   Isoscalar quadrupole: energy = 57/A**(1/3),",
        "     width(FWHM) = 2.5 MeV, strength = 80% of sumrule,",
        "   Isoscalar octupole: energy = 94/A**(1/3)",
        "     width(FWHM) = 6.0 MeV, strength = 40% of sumrule,",
        " You may change this by entering new factors for the energy",
        "",
        "   i.e. Enter: 57, 94 if no change",
        "",
        "",
        "  and new fractions of the sum rule",
        "    i.e. Enter: .8, .4 if no change",
        "",
        "  and new widths",
        "    i.e. Enter: 2.5, 6.0 if no change",
        " Collective states for 16O  ",
    };
    const auto it = std::find(term.begin(), term.end(), prompts.front());
    ASSERT_NE(it, term.end());
    ASSERT_GE(term.end() - it, static_cast<long>(prompts.size()));
    EXPECT_EQ(std::vector<std::string>(it, it + static_cast<long>(prompts.size())), prompts);
}

// An answer ended early by a slash leaves the value not given at its
// default (widths included), and the record holds the values in use.
TEST_F(QvaletcTest, SlashAnswerKeepsTheDefaultOfTheValueNotGiven)
{
    partners(8, 16, 82, 208, "inter");
    rt::set_stdin_text("60 /\n.5 .3\n3.0 /\n");
    ASSERT_EQ(run(reaction::qopt_fermi, 0, reaction::inel_giant, reaction::qvaletc_ask_giant), reaction::qvaletc_ok);
    const auto& r = model::rec;
    EXPECT_NEAR(r.ebe23.e23(1, 3, reaction::kind_giant), 94.0 / r.parm.aa13, 1e-12);
    EXPECT_NEAR(r.giantwid.gwsig(2), 3.0 / 2.3548, 1e-15);
    EXPECT_NEAR(r.giantwid.gwsig(3), 6.0 / 2.3548, 1e-15) << "width of the octupole left at its default";
    EXPECT_THAT(term, Contains(" Energy = 37.304 MeV   BE3 =   0.282E-03 e^2 b^3 width =  6.00 (giant)"));
    ASSERT_EQ(rerun.size(), 3u);
    const double expected[3][2] = {{60, 94}, {.5, .3}, {3.0, 6.0}};
    for (int k = 0; k < 3; ++k) {
        std::istringstream in(rerun[k]);
        double x = 0, y = 0;
        in >> x >> y;
        EXPECT_EQ(x, expected[k][0]) << rerun[k];
        EXPECT_EQ(y, expected[k][1]) << rerun[k];
    }
}

} // namespace
