// The shipped data files of data/: each held to the digest recorded in the
// data's notes (data/README.md), so that a changed table is a reviewed
// change with its source named there; and mass excesses spread over the
// chart of nuclides, looked up as a job looks them up, against the
// published tables the files were made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "physics/masses.hpp"
#include "support/sha256.hpp"
#include "nucdata_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace physics;
using nucdata_test::DataFileTest;

// The digest routine itself, on the test vectors of FIPS 180-4 (one block,
// two blocks, the empty message) and a message that ends where the length
// no longer fits its block.
TEST(DataFileDigest, Sha256GivesTheStandardsTestVectors)
{
    EXPECT_EQ(test_support::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(test_support::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(test_support::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(test_support::sha256_hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct ShippedFile {
    const char* name;
    const char* sha256;
};

// The files of data/ and their digests, as data/README.md records them.
const ShippedFile shipped[] = {
    {"massexp_2004.dat", "706a3d1795a2c1233537f3235dd1345b91fd503de040b68298c9cd9f3f815cb4"},
    {"mtablex_2004.dat", "936217619841561f601ab6aeb0c27d91592350068b83c802f56e8ab4bd7a0508"},
    {"be23.dat", "597eac2a3dccdf65b359bcd70204e1c1ea87833c4fb0ea581a63dcd967fc991e"},
};

fs::path data_dir() { return fs::path(VELMORA_SOURCE_DIR) / "data"; }

// Every file of data/ but the notes is one of the table, with its digest;
// the notes record the same digest and name the file's source on its row of
// the table of files.
TEST(DataFileDigest, EveryShippedFileHasItsRecordedDigestAndNamedSource)
{
    std::set<std::string> present, listed;
    for (const auto& entry : fs::directory_iterator(data_dir()))
        if (entry.path().filename() != "README.md") present.insert(entry.path().filename().string());
    for (const ShippedFile& f : shipped) listed.insert(f.name);
    EXPECT_EQ(present, listed) << "a file of data/ needs its digest and source in data/README.md and here";

    const std::string notes = test_support::read_file(data_dir() / "README.md");
    ASSERT_FALSE(notes.empty());
    for (const ShippedFile& f : shipped) {
        SCOPED_TRACE(f.name);
        const std::string text = test_support::read_file(data_dir() / f.name);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(test_support::sha256_hex(text), f.sha256)
            << "data/" << f.name << " changed: a new table is a reviewed change, its source and digest in data/README.md";
        EXPECT_NE(notes.find(f.sha256), std::string::npos) << "data/README.md does not record the digest";
        // The row of the file in the notes' table: | `name` | contents | record | source |
        const std::string row_start = std::string("| `") + f.name + "` |";
        const auto row = notes.find(row_start);
        ASSERT_NE(row, std::string::npos) << "data/README.md has no row for the file";
        const std::string line = notes.substr(row, notes.find('\n', row) - row);
        const auto last_bar = line.rfind('|'), source_bar = line.rfind('|', last_bar - 1);
        EXPECT_GT(last_bar - source_bar, 20u) << "no source on the row: " << line;
    }
}

struct PublishedMass {
    int z, a, mode;
    double excess; // [MeV]
    int status;
    const char* nucleus;
};

class PublishedMasses : public DataFileTest {};

// Mass excesses from the light nuclei to the actinides and beyond, looked up
// in the shipped files as a job does, against the published tables:
// experimental values from AME2003 (G. Audi, A. H. Wapstra, C. Thibault,
// Nucl. Phys. A 729 (2003) 337, keV to the last digit printed there, not a
// later evaluation's), calculated ones from FRDM1995 (P. Moller, J. R. Nix, W. D. Myers, W. J. Swiatecki,
// At. Data Nucl. Data Tables 59 (1995) 185, in MeV to two decimals).
TEST_F(PublishedMasses, ValuesAcrossTheChartAreThePublishedOnes)
{
    constexpr int exp = masse_exp_only, table = masse_table_only;
    constexpr int measured = masse_experimental, calculated = masse_calculated;
    const PublishedMass cases[] = {
        {3, 7, exp, 14.908141, measured, "7Li"},
        {13, 27, exp, -17.196658, measured, "27Al"},
        {20, 40, exp, -34.846275, measured, "40Ca"},
        {20, 48, exp, -44.214129, measured, "48Ca"},
        {26, 56, exp, -60.605352, measured, "56Fe"},
        {40, 90, exp, -88.767265, measured, "90Zr"},
        {50, 120, exp, -91.105073, measured, "120Sn"},
        {50, 132, exp, -76.554171, measured, "132Sn"},
        {54, 136, exp, -86.425137, measured, "136Xe"},
        {62, 154, exp, -72.461596, measured, "154Sm"},
        {79, 197, exp, -31.141091, measured, "197Au"},
        {90, 232, exp, 35.448307, measured, "232Th"},
        {94, 244, exp, 59.805555, measured, "244Pu"},
        {98, 252, exp, 76.033987, measured, "252Cf"},
        {8, 22, table, 10.41, calculated, "22O"},
        {20, 40, table, -35.44, calculated, "40Ca"},
        {40, 90, table, -88.98, calculated, "90Zr"},
        {50, 132, table, -76.41, calculated, "132Sn"},
        {79, 197, table, -30.81, calculated, "197Au"},
        {98, 252, table, 76.00, calculated, "252Cf"},
        {100, 300, table, 282.74, calculated, "300Fm"},
        {114, 298, table, 192.78, calculated, "298(114)"},
    };
    for (const auto& c : cases) {
        out.clear();
        double xmass = -999.0, dxmass = -999.0;
        int status = c.mode;
        masse_s(c.z, c.a, xmass, dxmass, status);
        EXPECT_EQ(status, c.status) << c.nucleus;
        EXPECT_NEAR(xmass, c.excess, 1e-9) << c.nucleus << (c.status == measured ? " (AME2003)" : " (FRDM1995)");
        EXPECT_EQ(out, "") << c.nucleus;
    }
}

} // namespace
