// The six-column excitation-function record of job type 2, line for line.
// The expected lines are written out by hand from the edit descriptor
// (2f10.4,1p4e12.4).
#include <gtest/gtest.h>

#include <string>

#include "jobs/job12/tables.hpp"
#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

using test_support::read_file;

class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.enter();
        model::reset_job();
        rt::reset_units();
    }
    void TearDown() override
    {
        rt::reset_units();
        scratch_.leave();
    }
    // The file of `unit`, closed first.
    std::string file(int unit)
    {
        rt::close(unit);
        return read_file(scratch_.path() / rt::default_file_name(unit));
    }
    test_support::ScratchDir scratch_ {"summary"};
};

TEST_F(Files, SummaryRecordOfJobTypeTwoHasSixColumns)
{
    auto& rec = model::rec;
    rec.ecm.ecm = 90.0;
    rec.capt.ebar = 76.54789;
    // E_cm, E_cm - barrier; reaction, capture, transfer (here below 0) and total.
    jobs::write_excitation_summary({184.0494, 794.0871, -0.5, 978.1365});
    jobs::write_excitation_summary({0.0, 1.0, 2.0, 3.0});
    EXPECT_EQ(file(model::unit_excitation_summary),
              "   90.0000   13.4521  1.8405E+02  7.9409E+02 -5.0000E-01  9.7814E+02\n"
              "   90.0000   13.4521  0.0000E+00  1.0000E+00  2.0000E+00  3.0000E+00\n");
}

} // namespace
