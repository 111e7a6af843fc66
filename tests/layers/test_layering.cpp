// The layering of the sources: every include of a project header points to
// the file's own layer or a lower one, and no two layers include each other.
// Layers, lowest first: runtime, numlib, model, dialogue, physics, reaction,
// jobs, program.  Inside jobs each folder is a layer of its own, lowest
// first: common, distributions (the energy-loss and excitation-energy
// distributions and the Wilczynski tables, which job types 3 and 4 share),
// job12, job3, job4 (a job type builds on the ones before it), and the files
// of jobs/ itself (the table of the job types' routines) sit above them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 13> layers = {
    "runtime",    "numlib",    "model",     "dialogue", "physics", "reaction", "jobs/common", "jobs/distributions",
    "jobs/job12", "jobs/job3", "jobs/job4", "jobs",     "program"};

// The layer of a path below src/ (a source file or an include): its first
// component, or its first two below jobs/.
std::string layer_of(const std::string& path)
{
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    if (first != "jobs" || slash == std::string::npos) return first;
    const auto next = path.find('/', slash + 1);
    if (next == std::string::npos) return first; // a file of jobs/ itself
    return path.substr(0, next);
}

// Rank of a layer name, -1 for a name that is not a layer.
int rank(const std::string& name)
{
    const auto it = std::find(layers.begin(), layers.end(), name);
    return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
}

// One source file: its layer and its text.
struct Source {
    std::string path;  // relative to src/
    std::string layer; // layer_of(path)
    std::string text;
};

// The messages of every layering fault in `sources`: an include of a higher
// layer (file, line number, the line itself), and every pair of layers that
// include each other (with one offending line of each direction).
std::vector<std::string> layering_faults(const std::vector<Source>& sources)
{
    static const std::regex include_line(R"re(^\s*#\s*include\s*"([a-z_0-9]+/[^"]*)")re");
    std::vector<std::string> faults;
    std::map<std::pair<std::string, std::string>, std::string> first_use; // (from, to) -> "file:line: text"
    for (const auto& src : sources) {
        const int own = rank(src.layer);
        if (own < 0) continue;
        std::istringstream in(src.text);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include_line)) continue;
            const std::string target = layer_of(m[1]);
            const int other = rank(target);
            if (other < 0 || target == src.layer) continue;
            const std::string where = src.path + ":" + std::to_string(number) + ": " + line;
            first_use.emplace(std::make_pair(src.layer, target), where);
            if (other > own)
                faults.push_back(where + "  (layer " + src.layer + " includes the higher layer " + target + ")");
        }
    }
    for (const auto& [pair, where] : first_use) {
        if (pair.first > pair.second) continue; // each pair once
        const auto back = first_use.find({pair.second, pair.first});
        if (back != first_use.end())
            faults.push_back("layers " + pair.first + " and " + pair.second + " include each other: " + where +
                             " and " + back->second);
    }
    return faults;
}

std::vector<Source> project_sources()
{
    const fs::path root = fs::path(VELMORA_SOURCE_DIR) / "src";
    std::vector<Source> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".hpp" && ext != ".cpp" && ext != ".inc")) continue;
        const fs::path rel = fs::relative(entry.path(), root);
        out.push_back({rel.string(), layer_of(rel.string()), test_support::read_file(entry.path())});
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines) s += "\n  " + l;
    return s;
}

TEST(Layering, IncludesPointDownwardsOnly)
{
    const auto sources = project_sources();
    ASSERT_GT(sources.size(), 20u) << "sources not found under " << VELMORA_SOURCE_DIR;
    const auto faults = layering_faults(sources);
    EXPECT_TRUE(faults.empty()) << faults.size() << " layering fault(s):" << joined(faults);
}

// The check itself: an upward include is reported with its line, and two
// layers that include each other are reported as a pair.
TEST(Layering, CheckReportsTheOffendingLine)
{
    const std::vector<Source> upward = {
        {"physics/a.cpp", "physics", "#include <cmath>\n#include \"model/records.hpp\"\n#include \"program/run.hpp\"\n"}};
    const auto f1 = layering_faults(upward);
    ASSERT_EQ(f1.size(), 1u) << joined(f1);
    EXPECT_NE(f1[0].find("physics/a.cpp:3: #include \"program/run.hpp\""), std::string::npos) << f1[0];

    const std::vector<Source> mutual = {{"reaction/b.cpp", "reaction", "#include \"physics/x.hpp\"\n"},
                                        {"physics/c.hpp", "physics", "// c\n#include \"reaction/b.hpp\"\n"}};
    const auto f2 = layering_faults(mutual);
    ASSERT_EQ(f2.size(), 2u) << joined(f2);
    EXPECT_NE(f2[1].find("include each other"), std::string::npos) << f2[1];
    EXPECT_NE(f2[1].find("physics/c.hpp:2: #include \"reaction/b.hpp\""), std::string::npos) << f2[1];

    const std::vector<Source> clean = {{"program/d.cpp", "program", "#include \"program/run.hpp\"\n#include \"runtime/io.hpp\"\n"}};
    EXPECT_TRUE(layering_faults(clean).empty());

    // Job types: a folder includes only those before it.
    const std::vector<Source> jobs = {
        {"jobs/job3/e.cpp", "jobs/job3", "#include \"jobs/common/legs.hpp\"\n#include \"jobs/job12/j.hpp\"\n"},
        {"jobs/job12/f.cpp", "jobs/job12", "#include \"jobs/job4/x.hpp\"\n"}};
    const auto f3 = layering_faults(jobs);
    ASSERT_EQ(f3.size(), 1u) << joined(f3);
    EXPECT_NE(f3[0].find("jobs/job12/f.cpp:1: #include \"jobs/job4/x.hpp\""), std::string::npos) << f3[0];
    // The distributions sit above the common part and below every job type.
    const std::vector<Source> distributions = {
        {"jobs/distributions/h.cpp", "jobs/distributions",
         "#include \"reaction/capture.hpp\"\n#include \"jobs/job3/leg3.hpp\"\n"},
        {"jobs/job12/i.cpp", "jobs/job12", "#include \"jobs/distributions/wilsh.hpp\"\n"},
        {"jobs/job4/j.cpp", "jobs/job4", "#include \"jobs/distributions/distgrid.hpp\"\n"},
        {"jobs/common/k.cpp", "jobs/common", "#include \"jobs/distributions/wilsh.hpp\"\n"}};
    const auto f5 = layering_faults(distributions);
    ASSERT_EQ(f5.size(), 2u) << joined(f5);
    EXPECT_NE(f5[0].find("jobs/distributions/h.cpp:2: #include \"jobs/job3/leg3.hpp\""), std::string::npos) << f5[0];
    EXPECT_NE(f5[1].find("jobs/common/k.cpp:1: #include \"jobs/distributions/wilsh.hpp\""), std::string::npos) << f5[1];
    EXPECT_EQ(layer_of("jobs/distributions/wilsh.hpp"), "jobs/distributions");
    EXPECT_EQ(layer_of("jobs/job4/x.hpp"), "jobs/job4");
    EXPECT_EQ(layer_of("jobs/README.md"), "jobs");
    // The files of jobs/ itself see every job type, and no job type sees them.
    const std::vector<Source> table = {
        {"jobs/t.cpp", "jobs", "#include \"jobs/job3/leg3.hpp\"\n#include \"jobs/job12/leg1.hpp\"\n"},
        {"jobs/job4/g.cpp", "jobs/job4", "#include \"jobs/t.hpp\"\n"}};
    const auto f4 = layering_faults(table);
    ASSERT_EQ(f4.size(), 1u) << joined(f4);
    EXPECT_NE(f4[0].find("jobs/job4/g.cpp:1: #include \"jobs/t.hpp\""), std::string::npos) << f4[0];
}

} // namespace
