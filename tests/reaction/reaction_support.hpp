// Test support for the reaction model: a fixture that works in a scratch
// directory (FOR0NN.DAT files and a private copy of be23.dat land there),
// points the data-file paths at the test data, captures unit 6, and sets up
// the partners and standard parameters of a run as the main program does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/job.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"
#include "physics/constants.hpp"
#include "physics/elements.hpp"
#include "physics/turning.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"

namespace reaction_test {

namespace fs = std::filesystem;

using test_support::split_lines;

class ReactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model::reset_job();
        rt::reset_units();
        scratch_.enter(); // FOR098.DAT and FOR010.DAT land here
        const fs::path& dir = scratch_.path();
        const fs::path data = test_support::data_source();
        // The collective-state table may grow: work on a private copy.
        fs::copy_file(data / "be23.dat", dir / "be23.dat");
        auto& f = model::rec.velmora_files;
        f.massfile = (data / "massexp_2004.dat").string();
        f.mtabfile = (data / "mtablex_2004.dat").string();
        f.be23file = (dir / "be23.dat").string();
        rt::capture_stdout(&terminal_);
    }

    void TearDown() override
    {
        rt::capture_stdout(nullptr);
        rt::reset_units();
        scratch_.leave();
    }

    // The partners and the standard parameters of a run, as the main program
    // sets them before the reaction set-up.
    void partners(int za, int aa, int zaa, int aaa, std::string_view runmode = "auto ")
    {
        auto& r = model::rec;
        r.iza = {za, aa, zaa, aaa};
        r.za = {double(za), double(aa), double(zaa), double(aaa)};
        int status = 0;
        physics::element_s(za, aa, r.char_.namea, status);
        physics::element_s(zaa, aaa, r.char_.nameaa, status);
        r.salt = {1.6, 1.0, 1.0, 8.0, 8.0, 1.27};
        r.vdr.vdr = 0.0;
        r.ecm.ecm = 5.0 * aa * aaa / (aa + aaa);
        physics::constant_s();
        r.capt.iread = rt::unit_stdin;
        r.capt.runmode = runmode;
        terminal_.clear();
    }

    // The energy with its potential constants and s-wave barrier.
    void energy(double e)
    {
        auto& r = model::rec;
        r.ecm.ecm = e;
        physics::constant_s();
        int st = physics::constants_current;
        physics::ebar_s(r.capt.ebar, r.capt.rbar, st);
        ASSERT_EQ(st, physics::ebar_found);
    }

    // Calls qvaletc_s; the terminal and the two files are kept as lines.
    int run(int iopt, int iout, int inelas, int status_in = 0)
    {
        int status = status_in;
        reaction::qvaletc_s(iopt, iout, inelas, status);
        rt::close(model::unit_main);
        rt::close(model::unit_rerun);
        term = split_lines(terminal_);
        main98 = split_lines(test_support::read_file("FOR098.DAT"));
        rerun = split_lines(test_support::read_file("FOR010.DAT"));
        return status;
    }

    std::vector<std::string> term, main98, rerun;

    // What the terminal has received since the partners were set.
    const std::string& terminal() const { return terminal_; }

private:
    test_support::ScratchDir scratch_ {"reaction"};
    std::string terminal_;
};

} // namespace reaction_test
