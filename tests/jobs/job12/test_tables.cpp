// The six-column excitation-function record of job type 2, line for line.
// The expected lines are written out by hand from the edit descriptor
// (2f10.4,1p4e12.4); the second column counts from the energy's nominal
// barrier, which the l stepping leaves as it was.
#include <gtest/gtest.h>

#include <string>

#include "jobs/job12/tables.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "support/unit_files.hpp"

namespace {

using Files = test_support::UnitFilesTest;

TEST_F(Files, SummaryRecordOfJobTypeTwoHasSixColumns)
{
    auto& rec = model::rec;
    rec.ecm.ecm = 90.0;
    rec.capt.ebar_nominal = 76.54789;
    rec.capt.ebar = 77.5187; // the s-wave barrier of the last l step's shifted potential: not the column's
    // E_cm, E_cm - nominal barrier; reaction, capture, transfer (here below 0) and total.
    jobs::write_excitation_summary({184.0494, 794.0871, -0.5, 978.1365});
    jobs::write_excitation_summary({0.0, 1.0, 2.0, 3.0});
    EXPECT_EQ(file(model::unit_excitation_summary),
              "   90.0000   13.4521  1.8405E+02  7.9409E+02 -5.0000E-01  9.7814E+02\n"
              "   90.0000   13.4521  0.0000E+00  1.0000E+00  2.0000E+00  3.0000E+00\n");
}

} // namespace
