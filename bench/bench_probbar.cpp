// Speed of the barrier distribution probbar_s for 16O+208Pb at 80 MeV,
// accuracy 1e-4 (the reaction set up by qvaletc_s from a copy of data/):
//   - a typical call: the 208Pb 3- and 2+ components moderately excited,
//     representative capture-search outputs (not computed here);
//   - the heavy call: 10 selected components of mean phonon number 2.49
//     (an eleventh at 2.5 is not selected), goal below 10 s.
// Prints the number of level-10 Poisson terms, the time per term as a ratio
// to one std::exp call, and the ratio of the heavy to the typical call.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/elements.hpp"
#include "reaction/probbar.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double goal_seconds = 10.0;
constexpr double e_cm = 80.0;

// 16O+208Pb with the standard parameters and the low-lying modes, in a
// scratch directory with a private copy of the collective-state table.
bool set_up(const fs::path& scratch)
{
    const fs::path data = fs::path(__FILE__).parent_path().parent_path() / "data";
    fs::create_directories(scratch);
    fs::copy_file(data / "be23.dat", scratch / "be23.dat", fs::copy_options::overwrite_existing);
    fs::current_path(scratch);
    auto& r = model::rec;
    r.velmora_files.massfile = (data / "massexp_2004.dat").string();
    r.velmora_files.mtabfile = (data / "mtablex_2004.dat").string();
    r.velmora_files.be23file = (scratch / "be23.dat").string();
    r.iza = {8, 16, 82, 208};
    r.za = {8.0, 16.0, 82.0, 208.0};
    int status = 0;
    physics::element_s(8, 16, r.char_.namea, status);
    physics::element_s(82, 208, r.char_.nameaa, status);
    r.salt = {1.6, 1.0, 1.0, 8.0, 8.0, 1.27};
    r.vdr = {0.0, 1e-4};
    r.ecm.ecm = 5.0 * 16 * 208 / (16 + 208);
    physics::constant_s();
    r.capt.iread = rt::unit_stdin;
    r.capt.runmode = "auto ";
    int ierr = 0;
    reaction::qvaletc_s(reaction::qopt_fermi, 0, reaction::inel_low, ierr);
    if (ierr != reaction::qvaletc_ok) return false;
    r.ecm.ecm = e_cm;
    physics::constant_s();
    r.probc.adia = 1.0;
    r.probc.jscale = 1.15;
    r.probc.ecapt = e_cm;
    r.probc.icapm = 1;
    return true;
}

struct Timing {
    double seconds {0.0};
    long terms {0};
    int status {-1};
};

Timing run(const reaction::ComponentArray& et2, const reaction::CouplingArray& rdur, double phid)
{
    std::string out;
    rt::capture_stdout(&out);
    Timing t;
    const auto t0 = std::chrono::steady_clock::now();
    reaction::probbar_s(reaction::inel_low, 0, 12.0, 30.0, 1.5, rdur, phid, et2, t.status);
    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    rt::capture_stdout(nullptr);
    t.seconds = dt.count();
    if (std::getenv("BENCH_SHOW")) std::printf("%s", out.c_str()); // the routine's own lines
    const std::string key = "Total number of steps in probbar_s =";
    const auto at = out.find(key);
    if (at != std::string::npos) t.terms = std::stol(out.substr(at + key.size()));
    return t;
}

// Time of one std::exp call [s].
double exp_time()
{
    constexpr int calls = 20000000;
    volatile double sink = 0.0;
    double x = -0.5;
    const auto t0 = std::chrono::steady_clock::now();
    double s = 0.0;
    for (int i = 0; i < calls; ++i) {
        s += std::exp(x);
        x -= 1e-7;
    }
    sink = s;
    (void)sink;
    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    return dt.count() / calls;
}

} // namespace

int main()
{
    const fs::path home = fs::current_path();
    const fs::path scratch = fs::temp_directory_path() / ("velmora_bench_probbar_" + std::to_string(::getpid()));
    std::string set_up_lines;
    rt::capture_stdout(&set_up_lines);
    const bool ready = set_up(scratch);
    rt::capture_stdout(nullptr);
    if (!ready) {
        std::printf(" set-up of 16O+208Pb failed\n");
        return 1;
    }

    reaction::CouplingArray rdur {};
    for (int i = 1; i <= 2; ++i)
        for (int lam = 2; lam <= 3; ++lam) rdur(i, lam) = 0.5;

    // Typical: 208Pb 3- components about 0.1 to 0.5, 2+ about 0.05 (16O
    // stays in the Gaussian part).
    reaction::ComponentArray typical {};
    const double pb3[4] = {0.45, 0.3, 0.2, 0.1};
    for (int c = 1; c <= 4; ++c) typical(2, 3, 1, c) = pb3[c - 1];
    for (int c = 1; c <= 3; ++c) typical(2, 2, 1, c) = 0.05;
    const Timing t_typ = run(typical, rdur, 0.25);

    // Heavy: ten components at 2.49 and one at 2.5 (not selected).
    reaction::ComponentArray heavy {};
    int filled = 0;
    for (int i = 1; i <= 2; ++i)
        for (int lam = 2; lam <= 3; ++lam)
            for (int c = 1; c <= lam + 1 && filled < 11; ++c, ++filled) heavy(i, lam, 1, c) = filled < 10 ? 2.49 : 2.5;
    const Timing t_heavy = run(heavy, rdur, 0.25);

    const double t_exp = exp_time();
    std::printf(" probbar_s typical 16O+208Pb at 80 MeV: %10.4f s, %9ld level-10 terms, status %d\n", t_typ.seconds,
                t_typ.terms, t_typ.status);
    std::printf(" probbar_s 10 slots of mean 2.49:      %10.4f s, %9ld level-10 terms, status %d (goal < %.0f s: %s)\n",
                t_heavy.seconds, t_heavy.terms, t_heavy.status, goal_seconds,
                t_heavy.seconds < goal_seconds ? "met" : "MISSED");
    if (t_heavy.terms > 0)
        std::printf(" time per level-10 term / one std::exp (%.2f ns): %8.2f\n", 1e9 * t_exp,
                    t_heavy.seconds / t_heavy.terms / t_exp);
    std::printf(" heavy / typical call: %10.1f\n", t_heavy.seconds / t_typ.seconds);

    fs::current_path(home);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return t_heavy.seconds < goal_seconds ? 0 : 1;
}
