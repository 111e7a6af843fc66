// Cost of one capture search: 16O + 208Pb at E_cm = 80 MeV with the
// low-lying modes of both nuclei (80 coupled equations).  Prints the number
// of trajectories and right-hand-side evaluations, the time of the search
// and the time per right-hand side as a ratio to one evaluation of the
// effective potential.
//
// The collective modes come from the data files: the benchmark works in a
// scratch directory on a copy of data/ (the collective-state table may grow).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/elements.hpp"
#include "physics/potential.hpp"
#include "physics/turning.hpp"
#include "reaction/capture.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int n_repeats = 5; // best of these searches is reported

// Best time per call [ns] of one ueff evaluation, l = 20, over radii from
// 10 to 30 fm (the range the trajectories cross).
double ueff_ns(double& sink)
{
    constexpr int n_points = 2000000;
    double best = 1e300;
    for (int rep = 0; rep < n_repeats; ++rep) {
        double total = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n_points; ++i) {
            int s = physics::constants_current;
            total += physics::ueff(20.0, 10.0 + (i % 1000) * 0.02 + rep * 1e-3, s);
        }
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        sink += total;
        best = std::min(best, spent.count() / n_points);
    }
    return best;
}

// The partners, standard parameters and collective modes of the run.
bool set_up(const fs::path& data, const fs::path& scratch)
{
    auto& r = model::rec;
    fs::copy_file(data / "be23.dat", scratch / "be23.dat", fs::copy_options::overwrite_existing);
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
    r.ecm.ecm = 5.0 * 16.0 * 208.0 / 224.0;
    physics::constant_s();
    r.capt.iread = rt::unit_stdin;
    r.capt.runmode = "auto ";
    status = 0;
    reaction::qvaletc_s(reaction::qopt_fermi, 0, reaction::inel_low, status);
    if (status != reaction::qvaletc_ok) return false;
    r.ecm.ecm = 80.0;
    physics::constant_s();
    status = physics::constants_current;
    physics::ebar_s(r.capt.ebar, r.capt.rbar, status);
    return status == 0;
}

} // namespace

int main()
{
    const fs::path data = fs::path(__FILE__).parent_path().parent_path() / "data";
    const fs::path scratch = fs::temp_directory_path() / ("velmora_bench_capture_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const fs::path home = fs::current_path();
    fs::current_path(scratch);
    std::string terminal;
    rt::capture_stdout(&terminal);
    if (!set_up(data, scratch)) {
        rt::capture_stdout(nullptr);
        std::printf("set-up of 16O + 208Pb failed:\n%s", terminal.c_str());
        return 1;
    }

    double rmin = 0, ala = 0, smin = 0, alcapt = 0, ecapt = 0, phid = 0, theta = 0;
    reaction::ComponentArray amp2 {};
    reaction::CouplingArray rdur {};
    model::ModeArray almode {}, emode {};
    double best = 1e300;
    int status = 0;
    for (int rep = 0; rep < n_repeats; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        reaction::capture_s(reaction::capture_both_nuclei, reaction::capture_search, 10.0, 12.5, 0.0, rmin, ala, smin,
                            alcapt, ecapt, amp2, phid, rdur, theta, almode, emode, reaction::capture_call_energy, 1, 0,
                            reaction::inel_low, status);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    double sink = 0.0;
    const double t_ueff = ueff_ns(sink);
    rt::capture_stdout(nullptr);
    rt::close(98);
    fs::current_path(home);
    std::error_code ec;
    fs::remove_all(scratch, ec);

    const auto& n = reaction::capture_counts();
    const double per_rhs = best * 1e9 / double(n.rhs_calls);
    std::printf("capture search 16O + 208Pb, E_cm = 80 MeV, low-lying modes (status %d, l_capt = %.3f)\n", status,
                alcapt);
    std::printf("trajectories          %8ld\n", n.trajectories);
    std::printf("right-hand sides      %8ld\n", n.rhs_calls);
    std::printf("time of the search    %8.2f ms (best of %d)\n", best * 1e3, n_repeats);
    std::printf("per right-hand side   %8.1f ns   ratio to one ueff %6.1f\n", per_rhs, per_rhs / t_ueff);
    std::printf("ueff                  %8.2f ns\n", t_ueff);
    std::printf("(checksum %g)\n", sink);
    return 0;
}
