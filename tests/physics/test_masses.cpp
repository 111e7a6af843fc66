// Element symbols, nuclide names and mass-excess lookups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "physics/elements.hpp"
#include "physics/masses.hpp"
#include "runtime/stop.hpp"
#include "nucdata_support.hpp"

namespace {

using namespace physics;
using nucdata_test::DataFileTest;
using nucdata_test::fixture_file;
using testing::HasSubstr;

// ---- element_s --------------------------------------------------------------

struct NameCase {
    int z, a;
    const char* name; // expected five characters
};

class ElementNames : public DataFileTest {};

TEST_F(ElementNames, FormsMassNumberAndSymbol)
{
    // Symbols from the periodic table (the program keeps the historical
    // names Ha and Ns for 105 and 107); padding to five characters.
    const NameCase cases[] = {
        {0, 1, "n    "},  {1, 1, "1H   "},  {2, 4, "4He  "},  {4, 9, "9Be  "},  {21, 45, "45Sc "},
        {28, 58, "58Ni "}, {44, 100, "100Ru"}, {82, 208, "208Pb"}, {92, 238, "238U "}, {105, 262, "262Ha"},
        {107, 264, "264Ns"}, {109, 266, "266Mt"}, {110, 269, "269Xx"}, {150, 400, "400Xx"}, {0, 2, "2n   "},
    };
    for (const auto& c : cases) {
        rt::FText<5> name;
        int status = 7;
        element_s(c.z, c.a, name, status);
        EXPECT_EQ(status, 0) << "Z=" << c.z << " A=" << c.a;
        EXPECT_EQ(name.str(), c.name) << "Z=" << c.z << " A=" << c.a;
    }
    EXPECT_EQ(out, "");
}

TEST_F(ElementNames, SymbolTableHasOneOrTwoLetterSymbols)
{
    // Every symbol is an upper-case letter followed by a lower-case letter or
    // a blank; the table covers Z = 1 .. 109.
    for (int z = 1; z <= 109; ++z) {
        const auto s = element_symbol(z);
        ASSERT_EQ(s.size(), 2u) << "Z=" << z;
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(s[0]))) << "Z=" << z << " symbol '" << s << "'";
        EXPECT_TRUE(s[1] == ' ' || std::islower(static_cast<unsigned char>(s[1]))) << "Z=" << z << " '" << s << "'";
    }
    EXPECT_EQ(element_symbol(26), "Fe");
    EXPECT_EQ(element_symbol(79), "Au");
    EXPECT_EQ(element_symbol(100), "Fm");
}

TEST_F(ElementNames, RefusesNucleiItCannotName)
{
    struct Bad {
        int z, a;
        const char* line;
    };
    // A < Z is reported before the sign of Z is looked at.
    const Bad cases[] = {
        {10, 5, " ia less than iz in element_s\n"},
        {-1, -5, " ia less than iz in element_s\n"},
        {-2, 3, " iz less than 0 in element_s\n"},
        {50, 1000, " ia larger than 999 in element_s\n"},
    };
    for (const auto& c : cases) {
        out.clear();
        rt::FText<5> name("keep ");
        int status = 0;
        element_s(c.z, c.a, name, status);
        EXPECT_EQ(status, 1) << "Z=" << c.z << " A=" << c.a;
        EXPECT_EQ(name.str(), "keep ") << "name must stay unchanged";
        EXPECT_EQ(out, c.line) << "Z=" << c.z << " A=" << c.a;
    }
}

// ---- masse_s on the shipped files --------------------------------------------

struct MassCase {
    int z, a, mode;
    double excess;   // [MeV]
    int status;
    const char* why; // origin of the reference value
};

class MassLookup : public DataFileTest {};

TEST_F(MassLookup, ShippedFilesGivePublishedMassExcesses)
{
    constexpr double tol = 1e-9; // MeV: the file values are exact decimals
    const MassCase cases[] = {
        {82, 208, masse_exp_then_table, -21.748455, masse_experimental, "AME2003 208Pb -21748.455 keV"},
        {82, 208, masse_exp_only, -21.748455, masse_experimental, "AME2003"},
        {82, 208, 1, -21.748455, masse_experimental, "AME2003 (silent mode)"},
        {82, 208, masse_table_only, -21.15, masse_calculated, "FRDM1995 208Pb"},
        {92, 238, masse_exp_then_table, 47.308948, masse_experimental, "AME2003 238U 47308.948 keV"},
        {0, 1, masse_exp_then_table, 8.0713171, masse_experimental, "AME2003 neutron 8071.3171 keV"},
        {1, 1, masse_exp_only, 7.2889705, masse_experimental, "AME2003 1H 7288.9705 keV"},
        {8, 16, masse_table_only, -4.84, masse_calculated, "FRDM1995 16O"},
        // Light nuclei (Z < 8) stand in the calculated table as AME2003 values
        // rounded to keV.
        {2, 4, masse_table_only, 2.425, masse_calculated, "AME2003 4He 2424.916 keV to 3 decimals"},
        {6, 12, masse_table_only, 0.0, masse_calculated, "12C defines the mass unit"},
        // A above 257 is looked up in the table only, without a note.
        {101, 258, masse_exp_then_table, 91.87, masse_calculated, "FRDM1995 258Md"},
        // The silent mode knows no such limit: 258Md is in the experimental file.
        {101, 258, 1, 91.688184, masse_experimental, "AME2003 258Md 91688.184 keV"},
    };
    for (const auto& c : cases) {
        out.clear();
        double xmass = -999.0, dxmass = -999.0;
        int status = c.mode;
        masse_s(c.z, c.a, xmass, dxmass, status);
        EXPECT_EQ(status, c.status) << "Z=" << c.z << " A=" << c.a << " mode " << c.mode;
        EXPECT_NEAR(xmass, c.excess, tol) << "Z=" << c.z << " A=" << c.a << " mode " << c.mode << " (" << c.why << ")";
        EXPECT_EQ(dxmass, 0.0);
        EXPECT_EQ(out, "") << "Z=" << c.z << " A=" << c.a << " mode " << c.mode;
    }
}

// Every nucleus of a shipped file, looked up through the tables kept by the
// first lookup, has the value of its own record's field as the C library
// converts it (the first record of a nucleus listed twice); a fresh read of
// a copy of the files (another file named) gives the same values.
TEST_F(MassLookup, KeptTablesGiveEveryRecordsOwnValue)
{
    nucdata_test::ScratchDir dir;
    for (const char* name : {"massexp_2004.dat", "mtablex_2004.dat"})
        std::filesystem::copy_file(nucdata_test::data_file(name), dir.file(name));
    struct File {
        const char* name;
        int mode, status; // mode 1 reads the experimental file for every A
        std::size_t a_column, excess_column, excess_width;
        double unit; // file unit per MeV
    };
    const File files[] = {{"massexp_2004.dat", 1, masse_experimental, 5, 10, 12, 1000.0},
                          {"mtablex_2004.dat", masse_table_only, masse_calculated, 10, 15, 10, 1.0}};
    for (const auto& f : files) {
        const auto lines = test_support::split_lines(nucdata_test::read_file(nucdata_test::data_file(f.name)));
        ASSERT_GT(lines.size(), 2000u) << f.name;
        std::vector<double> first_read;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) next_job(dir.file("massexp_2004.dat"), dir.file("mtablex_2004.dat"));
            std::set<std::pair<int, int>> seen;
            std::size_t k = 0;
            for (const auto& line : lines) {
                const int z = std::stoi(line.substr(0, 5)), a = std::stoi(line.substr(f.a_column, 5));
                if (!seen.insert({z, a}).second) continue;
                const double expected =
                    std::strtod(line.substr(f.excess_column, f.excess_width).c_str(), nullptr) / f.unit;
                double xmass = 0.0, dxmass = 0.0;
                int status = f.mode;
                masse_s(z, a, xmass, dxmass, status);
                ASSERT_EQ(status, f.status) << f.name << " Z=" << z << " A=" << a;
                ASSERT_EQ(xmass, expected) << f.name << " Z=" << z << " A=" << a << " pass " << pass;
                if (pass == 0) first_read.push_back(xmass);
                else ASSERT_EQ(xmass, first_read[k]) << f.name << " Z=" << z << " A=" << a;
                ++k;
            }
        }
    }
    EXPECT_EQ(out, "");
}

// The parser made for the records' columns and the general fixed-column
// reader read every record of both shipped files alike, to the bit; so do
// they records in unusual forms, which the quick parser leaves to the
// general reader (or refuses alike).
TEST(MassRecords, QuickAndGeneralReadersAgreeToTheBit)
{
    auto same = [](MassFileKind kind, const std::string& record) {
        MassRecordValues quick {-7, -7, -7.0}, general {-7, -7, -7.0};
        const rt::ReadStatus sq = read_mass_record(kind, record, quick);
        const rt::ReadStatus sg = read_mass_record_general(kind, record, general);
        EXPECT_EQ(sq, sg) << "\"" << record << "\"";
        if (sq != rt::ReadStatus::ok || sg != rt::ReadStatus::ok) return;
        EXPECT_EQ(quick.z, general.z) << "\"" << record << "\"";
        EXPECT_EQ(quick.a, general.a) << "\"" << record << "\"";
        EXPECT_EQ(std::memcmp(&quick.excess, &general.excess, sizeof(double)), 0)
            << "\"" << record << "\": " << quick.excess << " against " << general.excess;
    };
    const std::pair<const char*, MassFileKind> files[] = {{"massexp_2004.dat", MassFileKind::experimental},
                                                          {"mtablex_2004.dat", MassFileKind::table}};
    for (const auto& [name, kind] : files) {
        const auto lines = test_support::split_lines(nucdata_test::read_file(nucdata_test::data_file(name)));
        ASSERT_GT(lines.size(), 2000u) << name;
        for (const auto& line : lines) same(kind, line);
    }
    // Unusual forms: blanks inside or after a number, an empty field, an
    // exponent, a tab, a plus sign, leading zeros, no point (implied
    // decimals), a lone sign or point, more digits than a double holds
    // exactly, letters, a minus zero.
    const char* experimental[] = {
        "   82  208 -21748.4550", "   82  208 -21748.455 ", "   8 2 208 -21748.4550", "        208 -21748.4550",
        "   82  208   -2.1748E4", "   82  208 -21748.4550 trailing text", "\t  82  208 -21748.4550",
        "  +82 +208 +21748.4550", "00082 0208 0021748.455", "   82  208    -2174845", "   82  208           -",
        "   82  208           .", "   82  208 -.5        ", "   82  208 1234567.8901", "   82  208 12345678901.",
        "   82  208 0.1234567891", "   82  20x -21748.4550", "   82  208 -21748.45x0", "   82  208       -0.0",
        "   82  208 -21748.4.55", "   82  208 -21748.45-5", "99999999999 208   1.0000",
        // Near the word-wide form: the point one column off, signs and
        // blanks in odd places, a lone sign before the point, the
        // characters either side of the digits, a byte above 127, a line
        // end inside, the widest whole part.
        "   82  208  -21748.455", "   82  208 -217-8.4550", "   82  208      -.4550", "   82  208       .4550",
        "   82  208 -     .4550", "-8     208 -21748.4550", "   -8  -208 21748.4550", "   8/  208 -21748.4550",
        "   8:  208 -21748.4550", "   82  208 -21748.45:0", "   82  208 -21748./550", "   82  208 -21748.4 50",
        "   82  208 --1748.4550", "   82 \xB2" "208 -21748.4550", "   82  208 -21\n48.4550", "   82  208 9999999.9999",
        "   82  208 -000000.0000", "   0-  208 -21748.4550", "    0    0       .0000", "   82  208 -21748.4550\r",
    };
    for (const char* r : experimental) same(MassFileKind::experimental, r);
    const char* table[] = {
        "   82  126  208    -21.15", "   82  126  208    -21.15  ", "   82  126  208   -2115  ",
        "   82  126  208         ", "   82  126  208   -2.1E1", "   82  126  208 -21.15   ",
        "   82  126  208 12345678.9", "   82  126  208  .1234567", "   82  1 6  208    -21.15",
        "   82 -126  208    -21.15", "   82  126  208     -0.00", "   82  126  2 8    -21.15",
        "   82  126  208 9999999.99", "   82  126  208-999999.99", "   82  126  208   -21.1 ",
        "   82  126  208  -21.150",   "   82  126  208    -21. 5", "   82  126  208      -.15",
        "   82  126 +208    -21.15", "   82  126  208    -2\t.15",
    };
    for (const char* r : table) same(MassFileKind::table, r);
}

TEST_F(MassLookup, SilentLookupsOfSeveralNuclei)
{
    // Published values found, misses and bad input left unfound, a nucleus
    // asked twice, all without a line; the same answers one by one.
    std::vector<ExperimentalQuery> q = {
        {82, 208}, {8, 15}, {8, 10}, {0, 0}, {10, 5}, {-1, 2}, {92, 238}, {8, 15}, {0, 1},
    };
    experimental_masses(q);
    const bool found[] = {true, true, false, true, false, false, true, true, true};
    const double excess[] = {-21.748455, 2.855605, 0.0, 0.0, 0.0, 0.0, 47.308948, 2.855605, 8.0713171};
    for (std::size_t k = 0; k < q.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(q[k].found, found[k]);
        if (found[k]) {
            EXPECT_NEAR(q[k].xmass, excess[k], 1e-9);
        }
        double one = 0.0;
        EXPECT_EQ(experimental_mass(q[k].iz, q[k].ia, one), found[k]);
        if (found[k]) {
            EXPECT_EQ(one, q[k].xmass);
        }
    }
    EXPECT_EQ(out, "");
}

TEST_F(MassLookup, NoFileIsOpenedForZeroZeroNorForHeavyExperimentalOnly)
{
    model::rec.velmora_files.massfile = "/nonexistent/massexp_2004.dat";
    model::rec.velmora_files.mtabfile = "/nonexistent/mtablex_2004.dat";
    double xmass = 5.0, dxmass = 5.0;
    int status = masse_exp_then_table;
    masse_s(0, 0, xmass, dxmass, status);
    EXPECT_EQ(status, masse_experimental);
    EXPECT_EQ(xmass, 0.0);
    EXPECT_EQ(dxmass, 0.0);
    EXPECT_EQ(out, "");

    xmass = 5.0;
    status = masse_exp_only;
    masse_s(101, 258, xmass, dxmass, status);
    EXPECT_EQ(status, masse_missing);
    EXPECT_EQ(xmass, 5.0);
    EXPECT_EQ(out, " Mass of 258Md could not be found in MASSEXP.DAT\n");
}

TEST_F(MassLookup, WrongInputIsRefusedWithItsLine)
{
    const int bad[][2] = {{-1, 4}, {2, -1}, {9, 8}};
    for (const auto& zb : bad) {
        out.clear();
        double xmass = 5.0, dxmass = 5.0;
        int status = masse_exp_then_table;
        masse_s(zb[0], zb[1], xmass, dxmass, status);
        EXPECT_EQ(status, masse_missing) << "Z=" << zb[0] << " A=" << zb[1];
        EXPECT_EQ(xmass, 5.0);
        EXPECT_EQ(dxmass, 5.0);
        EXPECT_EQ(out, " Error: wrong input in masse_s\n");
    }
}

// ---- masse_s on small files ------------------------------------------------------

class MassFixtures : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        model::rec.velmora_files.massfile = fixture_file("masses_exp_small.dat");
        model::rec.velmora_files.mtabfile = fixture_file("masses_table_small.dat");
    }
};

TEST_F(MassFixtures, ModesChooseTheFilesAndReportMisses)
{
    // masses_exp_small.dat: 208Pb, 58Ni (no decimal point), 16O, 4He.
    // masses_table_small.dat: 4He, 16O, 58Ni (no decimal point), 208Pb, then
    // 100Sn after the record of larger Z.
    struct Case {
        int z, a, mode;
        double excess;
        int status;
        const char* lines;
    };
    const Case cases[] = {
        {28, 58, masse_exp_then_table, -0.0602277, masse_experimental, ""}, // 4 implied decimals, keV
        {28, 58, masse_table_only, -60.84, masse_calculated, ""},           // 2 implied decimals, MeV
        {8, 16, masse_exp_only, -4.7370014, masse_experimental, ""},        // columns after 22 ignored
        {2, 4, masse_exp_then_table, 2.4249156, masse_experimental, ""},
        {2, 4, masse_table_only, 2.43, masse_calculated, ""},
        {50, 100, masse_exp_then_table, 99.0, masse_missing,
         " Experimental mass could not be found\n Mass of 100Sn could not be found in MTABLEX.DAT\n"},
        {50, 100, 1, 99.0, masse_missing, " Mass of 100Sn could not be found in MTABLEX.DAT\n"},
        {28, 60, masse_exp_only, 99.0, masse_missing, " Mass of 60Ni  could not be found in MASSEXP.DAT\n"},
        {3, 7, masse_table_only, 99.0, masse_missing, " Mass of 7Li   could not be found in MTABLEX.DAT\n"},
        {0, 1, masse_exp_then_table, 99.0, masse_missing,
         " Experimental mass could not be found\n Mass of n     could not be found in MTABLEX.DAT\n"},
    };
    for (const auto& c : cases) {
        out.clear();
        double xmass = 99.0, dxmass = 99.0;
        int status = c.mode;
        masse_s(c.z, c.a, xmass, dxmass, status);
        EXPECT_EQ(status, c.status) << "Z=" << c.z << " A=" << c.a << " mode " << c.mode;
        EXPECT_NEAR(xmass, c.excess, 1e-12) << "Z=" << c.z << " A=" << c.a << " mode " << c.mode;
        EXPECT_EQ(dxmass, c.status == masse_missing ? 99.0 : 0.0);
        EXPECT_EQ(out, c.lines) << "Z=" << c.z << " A=" << c.a << " mode " << c.mode;
    }
}

// Within a job the files are those its first lookup found; a file changed
// or replaced since is read afresh by the next job's first lookup.
TEST_F(MassFixtures, ChangedFilesAreReadAfreshAtTheNextJob)
{
    nucdata_test::ScratchDir dir;
    const std::string exp = dir.file("massexp.dat"), tab = dir.file("mtablex.dat");
    nucdata_test::write_file(exp, "   82  208 -21748.4550\n");
    nucdata_test::write_file(tab, "   82  126  208    -21.15\n");
    next_job(exp, tab);
    auto lookup = [](int mode, double expected, int expected_status) {
        double xmass = 0.0, dxmass = 0.0;
        int status = mode;
        masse_s(82, 208, xmass, dxmass, status);
        EXPECT_EQ(status, expected_status);
        EXPECT_NEAR(xmass, expected, 1e-12);
    };
    lookup(masse_exp_only, -21.7484550, masse_experimental);
    lookup(masse_table_only, -21.15, masse_calculated);
    // The rewrite keeps the file and its size; an edit gives it a new
    // modification time (set here, as the clock may not have moved yet).
    // The table is replaced by another file of the same size.
    const auto written = std::filesystem::last_write_time(exp);
    nucdata_test::write_file(exp, "   82  208 -21000.0000\n");
    std::filesystem::last_write_time(exp, written + std::chrono::seconds(1));
    nucdata_test::write_file(dir.file("new_table.dat"), "   82  126  208    -20.00\n");
    std::filesystem::rename(dir.file("new_table.dat"), tab);
    lookup(masse_exp_only, -21.7484550, masse_experimental);
    lookup(masse_table_only, -21.15, masse_calculated);

    next_job(exp, tab);
    lookup(masse_exp_only, -21.0, masse_experimental);
    lookup(masse_table_only, -20.0, masse_calculated);
    // Unchanged since: kept.  Cut to an unreadable record: refused.
    next_job(exp, tab);
    lookup(masse_exp_only, -21.0, masse_experimental);
    nucdata_test::write_file(exp, "   82  208 -21000\n");
    next_job(exp, tab);
    double xmass = 0.0, dxmass = 0.0;
    int status = masse_exp_only;
    try {
        masse_s(82, 208, xmass, dxmass, status);
        ADD_FAILURE() << "a cut record must stop the lookup";
    } catch (const rt::ProgramStop& s) {
        EXPECT_THAT(s.message, HasSubstr("unreadable record 1 of"));
    }
}

// The calculated table is searched in file order up to the first record of
// larger Z than the nucleus looked up, also for Z beyond the elements'
// range and for records out of order; the first record of a nucleus counts.
TEST_F(MassFixtures, TableSearchStopsAtTheFirstRecordOfLargerZ)
{
    nucdata_test::ScratchDir dir;
    const std::string tab = dir.file("mtablex.dat");
    nucdata_test::write_file(tab, "    8    8   16     -4.84\n"
                                  "   82  126  208    -21.15\n"
                                  "   82  126  208    -99.00\n"
                                  "   50   50  100    -57.00\n"
                                  "  170  230  400    100.00\n"
                                  "  200  300  500    200.00\n"
                                  "  170  231  401    101.00\n");
    next_job(model::rec.velmora_files.massfile.str(), tab);
    struct Case {
        int z, a;
        double excess; // [MeV]; 0: missing
    };
    const Case cases[] = {{82, 208, -21.15}, {50, 100, 0.0}, {8, 16, -4.84},     {170, 400, 100.0},
                          {200, 500, 200.0}, {170, 401, 0.0}, {180, 450, 0.0}, {201, 501, 0.0}};
    for (const auto& c : cases) {
        double xmass = 0.0, dxmass = 0.0;
        int status = masse_table_only;
        masse_s(c.z, c.a, xmass, dxmass, status);
        EXPECT_EQ(status, c.excess == 0.0 ? masse_missing : masse_calculated) << "Z=" << c.z << " A=" << c.a;
        if (c.excess != 0.0) {
            EXPECT_EQ(xmass, c.excess) << "Z=" << c.z << " A=" << c.a;
        }
    }
}

// A search of the table in file order, as a reader of its records one by
// one sees them: up to the first record of charge above the search's (a
// record out of order before it counts, one after it not), the last record
// of a charge and neutron number counting, the mass excess of a field
// without a point read with the implied decimals asked for; the record
// limit, the end of the file and an unreadable record end it first.
TEST_F(MassFixtures, TableSearchInFileOrderTakesTheLastRecordBeforeALargerCharge)
{
    nucdata_test::ScratchDir dir;
    const std::string tab = dir.file("mtablex.dat");
    nucdata_test::write_file(tab, "   28   30   58    -60.84\n"  // 1
                                  "   29   30   59    -56.36\n"  // 2
                                  "   28   30   58     -6084\n"  // 3: the last of 58Ni, no point
                                  "   28   31   59    -61.16\n"  // 4
                                  "   31   40   71    -70.14\n"  // 5: ends a search up to Z = 30
                                  "   28   32   60    -64.47\n"  // 6: never reached by it
                                  "   20   20   40    -34.8x\n"); // 7: unreadable
    next_job(model::rec.velmora_files.massfile.str(), tab);
    struct Query {
        int z, n;
        double excess; // with three implied decimals; 0: not found
    };
    const Query want[] = {{28, 30, -6.084}, {28, 31, -61.16}, {28, 32, 0.0}, {29, 30, -56.36}, {30, 30, 0.0}};
    std::vector<TableQuery> queries;
    for (const Query& q : want) queries.push_back({q.z, q.n});
    const TableSearch found = table_search(30, queries, 10000, 3, "emass_s");
    EXPECT_EQ(found.end, TableSearchEnd::larger_charge);
    EXPECT_EQ(found.record, 5);
    EXPECT_EQ(found.path, tab);
    for (std::size_t i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE(std::to_string(want[i].z) + " " + std::to_string(want[i].n));
        EXPECT_EQ(queries[i].found, want[i].excess != 0.0);
        if (queries[i].found) {
            EXPECT_EQ(queries[i].excess, want[i].excess);
        }
    }
    // The same record with the table's own two implied decimals; masse_s
    // takes the first record of a nucleus.
    TableQuery ni58[] = {{28, 30}};
    table_search(30, ni58, 10000, 2, "emass_s");
    EXPECT_EQ(ni58[0].excess, -60.84);
    double xmass = 0.0, dxmass = 0.0;
    int status = masse_table_only;
    masse_s(28, 58, xmass, dxmass, status);
    EXPECT_EQ(xmass, -60.84);

    struct End {
        int z_top;
        long max_records;
        TableSearchEnd end;
        long record;
    };
    const End ends[] = {{30, 5, TableSearchEnd::larger_charge, 5}, {30, 4, TableSearchEnd::record_limit, 4},
                        {40, 6, TableSearchEnd::record_limit, 6}, {40, 7, TableSearchEnd::unreadable, 7}};
    for (const End& e : ends) {
        SCOPED_TRACE(std::to_string(e.z_top) + " " + std::to_string(e.max_records));
        const TableSearch s = table_search(e.z_top, {}, e.max_records, 3, "emass_s");
        EXPECT_EQ(s.end, e.end);
        EXPECT_EQ(s.record, e.record);
    }
    nucdata_test::write_file(tab, "   28   30   58    -60.84\n   29   30   59    -56.36\n");
    check_calculated_table("emass_s");
    const TableSearch ended = table_search(30, {}, 10000, 3, "emass_s");
    EXPECT_EQ(ended.end, TableSearchEnd::file_end) << "the changed file is read again";
    EXPECT_EQ(ended.record, 2);
}

TEST_F(MassFixtures, OnlyTheLeadingRecordsAreRead)
{
    // The experimental file is read to record 10000, the table to 20000.
    nucdata_test::ScratchDir dir;
    std::string filler;
    for (int i = 0; i < 9999; ++i) filler += "    1    2   1000.0000\n";
    nucdata_test::write_file(dir.file("exp_at_limit.dat"), filler + "   26   56 -60605.4000\n");
    nucdata_test::write_file(dir.file("exp_beyond.dat"), filler + "    1    2   1000.0000\n   26   56 -60605.4000\n");
    std::string tfiller;
    for (int i = 0; i < 19999; ++i) tfiller += "   26   30   56    -60.00\n";
    nucdata_test::write_file(dir.file("tab_at_limit.dat"), tfiller + "   26   31   57    -60.18\n");
    nucdata_test::write_file(dir.file("tab_beyond.dat"),
                             tfiller + "   26   30   56    -60.00\n   26   31   57    -60.18\n");

    struct Case {
        const char* exp;
        const char* tab;
        int z, a, mode, status;
    };
    const Case cases[] = {
        {"exp_at_limit.dat", "tab_at_limit.dat", 26, 56, masse_exp_only, masse_experimental},
        {"exp_beyond.dat", "tab_at_limit.dat", 26, 56, masse_exp_only, masse_missing},
        {"exp_at_limit.dat", "tab_at_limit.dat", 26, 57, masse_table_only, masse_calculated},
        {"exp_at_limit.dat", "tab_beyond.dat", 26, 57, masse_table_only, masse_missing},
    };
    for (const auto& c : cases) {
        next_job(dir.file(c.exp), dir.file(c.tab));
        double xmass = 0.0, dxmass = 0.0;
        int status = c.mode;
        masse_s(c.z, c.a, xmass, dxmass, status);
        EXPECT_EQ(status, c.status) << c.exp << " " << c.tab << " Z=" << c.z << " A=" << c.a;
    }
}

// What a data stop says besides the path.
enum class DataFault {
    missing,    // names the setting that locates the data files
    unreadable, // a line of the program's own, without that setting: the file was found
};

// Runs `lookup` and expects a program stop with exit status 2 whose message
// names `path` as `fault` says.
template <class F>
void expect_data_stop(F lookup, const std::string& path, DataFault fault = DataFault::missing)
{
    try {
        lookup();
        ADD_FAILURE() << "expected a program stop for " << path;
    } catch (const rt::ProgramStop& s) {
        EXPECT_EQ(s.status, rt::exit_platform) << s.message;
        EXPECT_THAT(s.message, HasSubstr(path));
        if (fault == DataFault::missing) {
            EXPECT_THAT(s.message, HasSubstr("VELMORA_DIR"));
        } else {
            EXPECT_THAT(s.message, testing::StartsWith("velmora_9: unreadable record "));
            EXPECT_THAT(s.message, testing::Not(HasSubstr("VELMORA_DIR")));
        }
        EXPECT_EQ(s.message.find('\n'), std::string::npos) << "one line: " << s.message;
    }
}

TEST_F(MassFixtures, MissingFileStopsWithExitStatus2)
{
    const std::string missing = "/nonexistent/massexp_2004.dat";
    model::rec.velmora_files.massfile = missing;
    double xmass = 0.0, dxmass = 0.0;
    int status = masse_exp_then_table;
    expect_data_stop([&] { masse_s(82, 208, xmass, dxmass, status); }, missing);

    const std::string missing_table = "/nonexistent/mtablex_2004.dat";
    model::rec.velmora_files.mtabfile = missing_table;
    status = masse_table_only;
    expect_data_stop([&] { masse_s(82, 208, xmass, dxmass, status); }, missing_table);
}

TEST_F(MassFixtures, UnreadableRecordStopsWithExitStatus2WhenReached)
{
    const std::string bad_exp = fixture_file("masses_exp_unreadable.dat");
    const std::string bad_tab = fixture_file("masses_table_unreadable.dat");
    model::rec.velmora_files.massfile = bad_exp;
    model::rec.velmora_files.mtabfile = bad_tab;
    double xmass = 0.0, dxmass = 0.0;
    // The first record is found before the bad second one is read.
    int status = masse_exp_only;
    masse_s(8, 16, xmass, dxmass, status);
    EXPECT_EQ(status, masse_experimental);
    status = masse_table_only;
    masse_s(8, 16, xmass, dxmass, status);
    EXPECT_EQ(status, masse_calculated);

    // Again, from the tables kept by the first lookups: the same refusal,
    // naming the same record.
    for (int again = 0; again < 2; ++again) {
        status = masse_exp_only;
        expect_data_stop([&] { masse_s(82, 208, xmass, dxmass, status); }, bad_exp, DataFault::unreadable);
        status = masse_table_only;
        expect_data_stop([&] { masse_s(82, 208, xmass, dxmass, status); }, bad_tab, DataFault::unreadable);
        for (const int mode : {masse_exp_only, masse_table_only}) {
            status = mode;
            expect_data_stop([&] { masse_s(82, 208, xmass, dxmass, status); }, "unreadable record 2 of",
                             DataFault::unreadable);
        }
    }
    status = masse_exp_only;
    masse_s(8, 16, xmass, dxmass, status);
    EXPECT_EQ(status, masse_experimental);
    // The units were released: a following lookup (of the next job) works.
    next_job(fixture_file("masses_exp_small.dat"), bad_tab);
    status = masse_exp_only;
    masse_s(82, 208, xmass, dxmass, status);
    EXPECT_EQ(status, masse_experimental);
}

} // namespace
