// The layering of the sources: every include of a project header points to
// the file's own layer or a lower one, and no two layers include each other.
// Layers, lowest first: runtime, numlib, model, dialogue, physics, reaction,
// jobs, program.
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

constexpr std::array<const char*, 8> layers = {"runtime", "numlib", "model",   "dialogue",
                                               "physics", "reaction", "jobs", "program"};

// Rank of a layer name, -1 for a name that is not a layer.
int rank(const std::string& name)
{
    const auto it = std::find(layers.begin(), layers.end(), name);
    return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
}

// One source file: its layer and its text.
struct Source {
    std::string path;  // relative to src/
    std::string layer; // first path component
    std::string text;
};

// The messages of every layering fault in `sources`: an include of a higher
// layer (file, line number, the line itself), and every pair of layers that
// include each other (with one offending line of each direction).
std::vector<std::string> layering_faults(const std::vector<Source>& sources)
{
    static const std::regex include_line(R"(^\s*#\s*include\s*"([a-z_]+)/[^"]*")");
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
            const std::string target = m[1];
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
        out.push_back({rel.string(), rel.begin()->string(), test_support::read_file(entry.path())});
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
}

} // namespace
