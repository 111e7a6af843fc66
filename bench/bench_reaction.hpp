// Set-up shared by the benchmarks of the reaction model: 16O+208Pb with the
// standard parameters and the low-lying collective modes, read from a copy
// of data/ in a scratch directory (the collective-state table may grow, and
// the FOR0NN.DAT files of the routines land there).
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench_timing.hpp"
#include "model/records.hpp"
#include "physics/constants.hpp"
#include "physics/elements.hpp"
#include "physics/turning.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"

namespace bench {

// The project's data directory (benchmarks run without VELMORA_DIR).
inline std::filesystem::path data_dir() { return std::filesystem::path(__FILE__).parent_path().parent_path() / "data"; }

// A scratch directory made the working directory for the benchmark's
// lifetime, with a private copy of the collective-state table; removed at
// the end.
class Scratch {
public:
    explicit Scratch(const std::string& tag)
        : home_(std::filesystem::current_path()),
          path_(std::filesystem::temp_directory_path() / ("velmora_bench_" + tag + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
        std::filesystem::copy_file(data_dir() / "be23.dat", path_ / "be23.dat",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(path_);
    }
    ~Scratch()
    {
        rt::close_files();
        std::filesystem::current_path(home_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path home_, path_;
};

// Makes the scratch directory the data directory of a whole job: copies of
// the mass tables beside the collective-state table, VELMORA_DIR naming it.
inline void data_directory(const Scratch& scratch)
{
    for (const char* f : {"massexp_2004.dat", "mtablex_2004.dat"})
        std::filesystem::copy_file(data_dir() / f, scratch.path() / f,
                                   std::filesystem::copy_options::overwrite_existing);
    ::setenv("VELMORA_DIR", scratch.path().c_str(), 1);
}

// Makes the subdirectory `sub` of the scratch directory the working
// directory.  Jobs compared with each other each write their output files
// in a directory of their own: a job that truncates the files another job
// has just written waits for their write-back, a cost of the file system,
// not of the job.
inline void work_in(const Scratch& scratch, const std::string& sub)
{
    const auto dir = scratch.path() / sub;
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
}

// 16O+208Pb at the energy e_cm [MeV]: partners, standard parameters,
// reaction set-up with the low-lying modes, the constants of e_cm and the
// s-wave barrier in `capt`.  False when a step fails.
inline bool set_up_16o_208pb(const Scratch& scratch, double e_cm)
{
    auto& r = model::rec;
    r.velmora_files.massfile = (data_dir() / "massexp_2004.dat").string();
    r.velmora_files.mtabfile = (data_dir() / "mtablex_2004.dat").string();
    r.velmora_files.be23file = (scratch.path() / "be23.dat").string();
    r.iza = {8, 16, 82, 208};
    r.za = {8.0, 16.0, 82.0, 208.0};
    int status = 0;
    physics::element_s(8, 16, r.char_.namea, status);
    physics::element_s(82, 208, r.char_.nameaa, status);
    r.salt = {1.6, 1.0, 1.0, 8.0, 8.0, 1.27};
    r.vdr = {0.0, 1e-4};
    r.probc.adia = 1.0;
    r.probc.jscale = 1.15;
    r.ecm.ecm = 5.0 * 16.0 * 208.0 / 224.0; // reduction factor 1 for the set-up
    physics::constant_s();
    r.capt.iread = rt::unit_stdin;
    r.capt.runmode = "auto ";
    status = 0;
    reaction::qvaletc_s(reaction::qopt_fermi, 0, reaction::inel_low, status);
    if (status != reaction::qvaletc_ok) return false;
    r.ecm.ecm = e_cm;
    physics::constant_s();
    status = physics::constants_current;
    physics::ebar_s(r.capt.ebar, r.capt.rbar, status);
    return status == 0;
}

// The set-up of 16O+208Pb at e_cm with the terminal captured into
// `terminal` (the caller releases it).  On failure the terminal is released
// and its lines are printed after a headline.
inline bool set_up_16o_208pb_quietly(const Scratch& scratch, double e_cm, std::string& terminal)
{
    rt::capture_stdout(&terminal);
    if (set_up_16o_208pb(scratch, e_cm)) return true;
    rt::capture_stdout(nullptr);
    std::printf("set-up of 16O + 208Pb failed:\n%s", terminal.c_str());
    return false;
}

// Best time of one std::exp call [ns], by the shared timing loop.
inline double exp_ns(double& sink)
{
    return time_per_call([](double x) { return std::exp(-x); }, sink);
}

} // namespace bench
