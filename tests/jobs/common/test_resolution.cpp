// The widest energy resolution the job types' questions take: 99.99 MeV and
// below pass without a word; above it, and a value that is not a number,
// are refused with the line that asks again.  The cut-off in kinetic-energy
// loss alike, from -99.99 to 999.99 MeV.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

#include "jobs/common/resolution.hpp"
#include "runtime/io.hpp"

namespace {

TEST(Resolution, WiderThanTheWidestTakenIsRefusedWithItsLine)
{
    std::string terminal;
    rt::capture_stdout(&terminal);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const double taken : {0.0, 1.0, 2.0, 99.99}) EXPECT_FALSE(jobs::resolution_refused(taken)) << taken;
    EXPECT_EQ(terminal, "");
    for (const double refused : {99.991, 100.0, 2147483648.0, 1e300, inf, nan})
        EXPECT_TRUE(jobs::resolution_refused(refused)) << refused;
    rt::capture_stdout(nullptr);
    std::string line = "  The resolution must be at most 99.99 MeV. Try again\n", six;
    for (int k = 0; k < 6; ++k) six += line;
    EXPECT_EQ(terminal, six);
}

TEST(Resolution, LossCutOutsideTheRangeTakenIsRefusedWithItsLine)
{
    std::string terminal;
    rt::capture_stdout(&terminal);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const double taken : {-99.99, -20.0, 0.0, 10.0, 999.99}) EXPECT_FALSE(jobs::loss_cut_refused(taken)) << taken;
    EXPECT_EQ(terminal, "");
    const double refused[] = {-99.991, -100.0, -1000.0, -1e300, -inf, 999.991, 1000.0, 1e300, inf, nan};
    for (const double cut : refused) EXPECT_TRUE(jobs::loss_cut_refused(cut)) << cut;
    rt::capture_stdout(nullptr);
    std::string all;
    for (std::size_t k = 0; k < std::size(refused); ++k)
        all += "  The cut-off in energy loss must lie from -99.99 to 999.99 MeV. Try again\n";
    EXPECT_EQ(terminal, all);
}

} // namespace
