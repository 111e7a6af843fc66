// Job type 1 without resolution on deformed and spherical systems near,
// below and above their barriers, with the capture search's trajectories
// carried over their far incoming leg in closed form (as the program runs)
// against the same jobs with every trajectory integrated from its start at
// rest; and the capture of a system with a soft mode as the accuracy is
// refined.
#include <sstream>
#include <string>
#include <vector>

#include "job_fixture.hpp"
#include "reaction/capture.hpp"

namespace {

using job_fixture::FrameTest;

// The energy, E_cm minus the barrier, grazing, capture and reaction cross
// sections of FOR012.DAT's last line.
std::vector<double> last_record(const std::string& file)
{
    std::istringstream lines(file);
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty()) last = line;
    std::istringstream in(last);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

class CaptureStartTest : public FrameTest {
protected:
    void TearDown() override
    {
        reaction::capture_start() = reaction::CaptureStart {};
        FrameTest::TearDown();
    }

    // Job type 1 without resolution at one energy: FOR012.DAT's record.
    std::vector<double> job1(const std::string& partners, const std::string& accuracy, double ecm, bool closed_form)
    {
        reaction::capture_start().closed_form_leg = closed_form;
        fresh_job();
        std::ostringstream answers;
        answers << "OK\n" << partners << "\n" << accuracy << "\nno\n1\n" << ecm << "\n1\n0 0\ncm\n0 0\nno\nno\nno\n";
        const job_fixture::Finished f = finished_job(answers.str());
        EXPECT_EQ(f.status, 0) << f.terminal;
        return last_record(test_support::read_file(dir_ / "FOR012.DAT"));
    }
};

// Capture and reaction cross sections within 10 acc of each other (the
// measure of the program's own consistency checks): they differ where the
// closed form leaves out the friction of order of the vibrational energy and
// the shift of the orbit of second order, far below that.
TEST_F(CaptureStartTest, JobType1TotalsAsWithEveryTrajectoryIntegratedFromItsStart)
{
    struct Case {
        const char* partners;
        const char* accuracy; // "s" or "a" and the accuracy
        double acc;
        double ecm;
    };
    const Case cases[] = {
        {"20 48 92 238", "s", 1e-4, 205.0}, // 238U's 2+ at 0.045 MeV
        {"8 16 62 154", "s", 1e-4, 58.0},   // 154Sm's 2+ at 0.082 MeV, below the barrier
        {"8 16 62 154", "s", 1e-4, 62.0},   // and near it
        {"8 16 82 208", "a\n0.00001", 1e-5, 76.0},
        {"28 58 82 208", "s", 1e-4, 240.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partners) + " at " + std::to_string(c.ecm) + " MeV");
        const std::vector<double> leg = job1(c.partners, c.accuracy, c.ecm, true);
        const std::vector<double> integrated = job1(c.partners, c.accuracy, c.ecm, false);
        ASSERT_EQ(leg.size(), 5u);
        ASSERT_EQ(integrated.size(), 5u);
        EXPECT_GT(integrated[3], 0.0) << "some capture";
        for (int k : {2, 3, 4}) EXPECT_NEAR(leg[k], integrated[k], 10.0 * c.acc * integrated[k]) << "column " << k + 1;
    }
}

// 16O + 238U at E_cm 90 MeV: the capture cross section at accuracies 1e-4,
// 1e-5 and 1e-6 (465.7, 463.9 and 465.5 mb) within 0.5 % of each other, as a
// start at rest from each accuracy's own distance gives it.
TEST_F(CaptureStartTest, CaptureOfASoftModeSystemSettlesAsTheAccuracyIsRefined)
{
    std::vector<double> capture;
    for (const char* accuracy : {"s", "a\n0.00001", "a\n0.000001"}) capture.push_back(job1("8 16 92 238", accuracy, 90.0, true)[3]);
    for (double c : capture) {
        EXPECT_NEAR(c, capture[2], 5e-3 * capture[2]);
        EXPECT_NEAR(c, 465.0, 3.0);
    }
}

} // namespace
