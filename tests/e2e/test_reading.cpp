// The recipes of README.md's section "Files", run as README shows them on
// the stored files of the reference jobs (tests/e2e/expected/, which the
// reference-job tests hold equal to what the program writes), so that they
// stay true.  Each Python recipe runs in the folder of a job that wrote its
// file, after the section's helper; then checks of its results follow,
// against relations the recipe does not use: a plot matrix of logarithms
// against the matrix itself, the rows of a matrix against the mass and
// charge distributions or the per-charge files of the same job, transfer
// probabilities that sum to at most one, an index that names files the job
// wrote, a capture l-distribution against the capture cross section, the
// trajectories of one table against those of another job's, the blocks of
// a file against the lines the main output prints of them, the rows of a
// table against the totals printed under it.  A check may run its recipe
// again on files it makes (`run_recipe_in(folder)`, which returns the
// recipe's variables): several energies or runs one after the other, a
// field of stars.  The section's gnuplot lines are drawn on the same files
// (dumb terminal) and must draw without a word on standard error.
//
// The recipes need Python 3 with numpy: python3 on the PATH, else Debian's
// interpreter (/usr/bin/python3, where the package python3-numpy installs
// numpy; `make deps` installs it, and gnuplot-nox for the gnuplot lines).
// Without them the tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "expected.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace {

namespace fs = std::filesystem;

// A Python 3 interpreter that has numpy, if there is one.
std::optional<std::string> python_with_numpy()
{
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
        const std::string cmd = std::string(candidate) + " -c 'import numpy' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return candidate;
    }
    return std::nullopt;
}

// README's section "Files", up to the next section.
std::string files_section()
{
    const std::string readme = test_support::read_file(fs::path(VELMORA_SOURCE_DIR) / "README.md");
    const std::size_t start = readme.find("\n## Files\n");
    if (start == std::string::npos) return {};
    const std::size_t end = readme.find("\n## ", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The Python blocks of README's section "Files", in order.
std::vector<std::string> recipes()
{
    const std::string section = files_section();
    static const std::regex block("```python\n([^`]*)```");
    std::vector<std::string> found;
    for (std::sregex_iterator it(section.begin(), section.end(), block), stop; it != stop; ++it)
        found.push_back((*it)[1].str());
    return found;
}

// The file a recipe reads in its example: the first FOR0NN.DAT it names,
// else the terminal output it reads ("terminal.txt").
std::string file_of(const std::string& recipe)
{
    static const std::regex name("\"(FOR0[0-9][0-9]\\.DAT)\"");
    std::smatch m;
    if (std::regex_search(recipe, m, name)) return m[1].str();
    return recipe.find("\"terminal.txt\"") != std::string::npos ? "terminal.txt" : "";
}

// The gnuplot lines of the section: the indented lines that plot a file.
std::vector<std::string> gnuplot_lines()
{
    std::vector<std::string> found;
    std::istringstream in(files_section());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("    ", 0) == 0 && line.find("plot \"") != std::string::npos) found.push_back(line.substr(4));
    return found;
}

// The file a gnuplot line draws: the first FOR0NN.DAT it names.
std::string plotted_file(const std::string& line)
{
    static const std::regex name("FOR0[0-9][0-9]\\.DAT");
    std::smatch m;
    return std::regex_search(line, m, name) ? m[0].str() : "";
}

struct Check {
    const char* job;    // folder of the stored job the recipe runs in
    std::string checks; // Python run after the recipe; `stored(job, name)` is a stored file's path
};

// The checks, by the file each recipe reads.
const std::map<std::string, Check>& checks()
{
    static const std::map<std::string, Check> table {
        // Job type 0 from 90 to 100 MeV in steps of 5 MeV: the excitation
        // energy goes up by the step; at 95 MeV sigcest passes 1000 mb and
        // touches widcbar.
        {"FOR089.DAT", {"job0_excitation", R"(
assert capture.shape == (3, 8), capture.shape
assert np.allclose(np.diff(capture[:, 0]), 5.0), capture[:, 0]
assert capture[1, 6] == 2.56 and capture[1, 7] == 1001.64988, capture[1]
assert np.all(np.diff(capture[:, 7]) > 0)
)"}},
        // Job type 1 at 90 MeV: grazing and capture make the total; job
        // type 2's record has the transfer cross section besides.
        {"FOR012.DAT", {"job1", R"(
assert summary.shape == (1, 5) and e_cm[0] == 90 and capture[0] == 808.74, summary
assert np.allclose(summary[:, 2] + summary[:, 3], summary[:, 4], rtol=1e-4)
two = np.loadtxt(stored("job2", "FOR012.DAT"), ndmin=2)
assert two.shape == (1, 6) and np.isclose(two[0, 3], capture[0], rtol=1e-4)
assert np.isclose(two[0, 2] + two[0, 3], two[0, 5], rtol=1e-4)
)"}},
        // The capture estimates of job type 1's terminal at 90 MeV; those of
        // job type 0 from 90 to 100 MeV are FOR089.DAT's sigcest, and its
        // E_ex less the fusion Q-value (E_ex - E_cm of the fused system's
        // line) gives back E_cm.
        {"terminal.txt", {"job1", R"(
assert estimates.tolist() == [[90.0, 808.27387]], estimates
job0 = capture_estimates(stored("job0_excitation", "terminal.txt"))
lines = [line for line in open(stored("job0_excitation", "FOR089.DAT")) if not re.search("[A-Za-z]", line)]
table89 = np.genfromtxt(lines, delimiter=[6, 8, 8, 8, 8, 8, 8, 10])
assert job0[:, 0].tolist() == [90, 95, 100] and np.allclose(job0[:, 1], table89[:, 7], atol=1e-5), job0
fused = re.search(r"Excitation energy of fused system +\S+ is +(\S+) MeV", open(stored("job0_excitation", "terminal.txt")).read())
q_fus = float(fused.group(1)) - job0[0, 0]
assert q_fus == -46.48 and np.allclose(table89[:, 0] - q_fus, job0[:, 0], atol=0.006)
)"}},
        // One energy of 16O + 208Pb, normalised and centred, its zero the
        // s-wave's mean barrier: the capture barrier E_c = E_cm = 90 MeV of
        // l_capt at r_capt (FOR089.DAT, two decimals) less the centrifugal
        // energy of l_capt there.  The same distribution twice, as two
        // energies write it, splits in two with a mean each, and the
        // gnuplot way's awk gives each energy alone; drawn from a file of
        // a hundred energies (beyond a pipe's buffer) the line writes
        // nothing on standard error.
        {"FOR011.DAT", {"job0_single", R"(
assert len(energies) == 1 and barriers.shape == (233, 2)
step = np.diff(barriers[:, 0]).mean()
assert abs(barriers[:, 1].sum() * step - 1) < 1e-4 and abs((barriers[:, 0] * barriers[:, 1]).sum() * step) < 1e-3
[row] = [line for line in open("FOR089.DAT") if not re.search("[A-Za-z]", line)]
l_capt, r_capt = float(row[6:14]), float(row[14:22])
b0 = 90.0 - 41.80260751476114 * (16 + 208) / (16 * 208) * l_capt ** 2 / (2 * r_capt ** 2)
assert len(means) == 1 and abs(means[0] - b0) < 0.03 and np.allclose(s_wave[0], barriers[:, 0] + means[0]), (means, b0)
import shutil, subprocess, tempfile
readme = open(stored("../../..", "README.md")).read()
line = re.search(r'\n    (plot "< awk .* FOR011.DAT" with lines)\n', readme).group(1)
awk = re.search(r'plot "< (awk .*) FOR011.DAT"', line).group(1)
with tempfile.TemporaryDirectory() as tmp:
    for name in ("FOR011.DAT", "FOR098.DAT"):
        open(os.path.join(tmp, name), "w").write(open(name).read() * 2)
    again = run_recipe_in(tmp)
    alone = [subprocess.run(awk.replace("e=1", "e=%d" % k) + " FOR011.DAT", shell=True, cwd=tmp,
                            capture_output=True, text=True).stdout for k in (1, 2, 3)]
    open(os.path.join(tmp, "FOR011.DAT"), "w").write(open("FOR011.DAT").read() * 100)
    drawn = shutil.which("gnuplot") and subprocess.run(["gnuplot"], input="set terminal dumb 80 24\n" + line + "\n",
                                                       cwd=tmp, capture_output=True, text=True)
assert len(again["energies"]) == 2 and all(np.array_equal(e, barriers) for e in again["energies"])
assert again["means"] == means * 2
assert [np.loadtxt(a.splitlines(), ndmin=2).shape for a in alone[:2]] == [barriers.shape] * 2 and alone[2] == ""
assert all(np.array_equal(np.loadtxt(a.splitlines()), barriers) for a in alone[:2])
assert not drawn or (drawn.returncode == 0 and drawn.stderr == ""), drawn.stderr
)"}},
        // Job type 1's capture table: its l-distribution over the grid and
        // the trajectories integrates to the capture cross section (808.7
        // mb) within the trapezoids' error; the trajectories are those of
        // the elastic-angle table (r, l), and of the yrast table after its
        // first row.
        {"FOR024.DAT", {"job1", R"(
assert grid.shape == (10, 2) and grid[0, 0] == 0 and np.all(np.diff(grid[:, 0]) > 0), grid
assert trajectories.shape == (13, 4), trajectories.shape
l = np.concatenate([grid[:, 0], trajectories[:, 0]])
assert abs(np.trapz(np.concatenate([grid[:, 1], trajectories[:, 1]]), l) / 808.7 - 1) < 0.03
thet = trajectory_table("FOR021.DAT")
assert np.allclose(trajectories[:, 3], thet[:, 0], atol=5e-4) and np.array_equal(trajectories[:, 0], thet[:, 1])
yrast = trajectory_table("FOR025.DAT")
assert np.isnan(yrast[0, 3]) and np.array_equal(yrast[1:, 0], trajectories[:, 0]), yrast[:2]
)"}},
        // Job type 2's table of (0,0) as the blanks split it; a row of
        // 208Pb + 208Pb whose dsig prints as stars reads with nan there.
        {"FOR020.DAT", {"job2", R"(
assert names == ["r", "l", "thetav", "dsig", "tav", "eava", "width", "avm"], names
assert np.array_equal(table, np.loadtxt("FOR020.DAT", skiprows=1)) and table.shape == (36, 8), table.shape
import tempfile
star = " 15.48 586.0   57.1**********    36.81    18.49    39.03    18.57\n"
with tempfile.TemporaryDirectory() as tmp:
    open(os.path.join(tmp, "FOR020.DAT"), "w").write(open("FOR020.DAT").readline() + star)
    [row] = run_recipe_in(tmp)["table"].reshape(1, -1)
assert np.isnan(row[3]) and row[[0, 1, 2, 4, 7]].tolist() == [15.48, 586.0, 57.1, 36.81, 18.57], row
)"}},
        // Job type 3: the trajectories (r, theta) of the loss table are job
        // type 1's at the same energy (elastic angles), the grid is the
        // loss grid of FOR095.DAT (there with one decimal); the tables of 58Ni + 208Pb join five
        // blocks; a file of two energies gives two tables.
        {"FOR021.DAT", {"job3_option1", R"(
assert len(trajectory_tables("FOR021.DAT")) == 1 and edist.shape == (73, 13), edist.shape
thet = np.loadtxt(stored("job1", "FOR021.DAT"), skiprows=1)
assert np.allclose(head["r"], thet[:, 0], atol=0.006) and np.allclose(head["theta"], thet[:, 2], atol=0.006), head
loss95 = np.array([numbers(line) for line in open("FOR095.DAT").readlines()[4:]])
assert np.allclose(loss, loss95[:, 0], atol=0.051) and np.all(edist >= 0) and np.all(head["dsig_r/dl"] > 0)
for name in ("FOR021.DAT", "FOR022.DAT", "FOR023.DAT", "FOR024.DAT", "FOR025.DAT"):
    [(h, g, v)] = trajectory_tables(stored("ni_job3_option4", name))
    assert v.shape == (len(g), 46) and np.all(np.diff(h["r"]) >= 0) and h["r"][-1] > h["r"][0], (name, v.shape)
import tempfile
with tempfile.TemporaryDirectory() as tmp:
    open(os.path.join(tmp, "FOR021.DAT"), "w").write(open("FOR021.DAT").read() * 2)
    both = run_recipe_in(tmp)["trajectory_tables"](os.path.join(tmp, "FOR021.DAT"))
assert len(both) == 2 and all(np.array_equal(t[2], edist) and np.array_equal(t[1], loss) for t in both)
)"}},
        // One energy with its Wilczynski notices after the table; sub-job 3
        // (three partitions, one table each) and sub-job 4 (three
        // partitions in one table of rows) read alike.
        {"FOR095.DAT", {"job3_option4", R"(
assert len(tables("FOR095.DAT")) == 1
import re
rows = [l.split() for l in open("FOR095.DAT") if re.fullmatch(r" +-?[0-9]+\.[0-9] +[0-9]\.[0-9]{4}D[-+][0-9]{2}\n", l)]
assert loss.shape == (len(rows), 2) == (73, 2) and loss[0, 0] == -5.4, loss
assert loss[-1, 1] == float(rows[-1][1].replace("D", "E")), (loss[-1], rows[-1])
assert np.all(np.diff(loss[:, 0]) >= 0)
for k in (1, 2, 3):
    [t] = tables(stored("subjob3_f1", "FOR04%d.DAT" % k))
    assert t.shape[1] == 3 and np.all(t[:, 1:] >= 0), t
[rows] = tables(stored("subjob4", "FOR095.DAT"))
partitions = np.split(rows, np.flatnonzero(np.diff(rows[:, 0]) < 0) + 1)
assert len(partitions) == 3, [p.shape for p in partitions]
)"}},
        // Job type 2: FOR093.DAT holds the decimal logarithms of FOR090.DAT
        // (-25 where a cross section is not positive), the rows summed over
        // dN give the charge distribution (Z = 8 + dZ) and the cells summed
        // at A = 16 + dN + dZ the mass distribution, to the rounding of the
        // matrix's three digits; sub-job 2's matrix after evaporation sums
        // to its per-charge files; sub-job 5 has one matrix per file.
        {"FOR090.DAT", {"job2", R"(
[(dn93, dz93, log_sig)] = plot_matrices("FOR093.DAT")
assert np.array_equal(dn93, dn) and np.array_equal(dz93, dz) and sig.shape == (len(dz), len(dn))
positive = sig > 0
assert np.allclose(np.log10(sig[positive]), log_sig[positive], atol=0.003)
assert np.all(log_sig[~positive] == -25)
charge = dict(np.loadtxt("FOR092.DAT"))
assert np.allclose([charge[8 + z] for z in dz], sig.sum(axis=1), rtol=0.01)
mass = np.loadtxt("FOR091.DAT")
a = 16 + dn[np.newaxis, :] + dz[:, np.newaxis]
assert np.allclose(mass[:, 1], [sig[a == m].sum() for m in mass[:, 0]], rtol=0.01)
[(dn2, dz2, evap)] = plot_matrices(stored("subjob2_f1", "FOR093.DAT"))
for row, z in zip(evap, dz2):
    name = stored("subjob2_f1", "16O208Pb_Z%d_96.dat" % (8 + z))
    total = np.loadtxt(name)[:, 2].sum() if os.path.exists(name) else 0.0
    assert np.isclose(row.sum(), total, rtol=0.01, atol=1e-6), (z, row.sum(), total)
for name in ("FOR093.DAT", "FOR094.DAT"):
    [(x, tke, log_sig5)] = plot_matrices(stored("subjob5", name))
    assert log_sig5.shape == (100, len(x)) and tke[0] == 40 and tke[-1] == 120, (name, log_sig5.shape)
)"}},
        // Job type 3, option 4: one table per system, every cell positive
        // (an empty one holds 1e-30); sub-job 4's tables alike.
        {"FOR057.DAT", {"job3_option4", R"(
assert sig.shape == (len(tke), len(angle)) == (69, 81), sig.shape
assert angle[0] == 50 and angle[-1] == 130 and tke[0] == 30 and tke[-1] == 98
assert np.all(sig > 0) and np.any(sig == 1e-30)
[(angle_lab, tke_lab, sig_lab)] = wilczynski("FOR058.DAT")
assert sig_lab.shape == (len(tke_lab), len(angle_lab))
for unit in range(80, 86):
    [(a, t, s)] = wilczynski(stored("subjob4", "FOR0%d.DAT" % unit))
    assert s.shape == (len(t), len(a)) and np.all(s > 0), unit
)"}},
        // Probabilities of gaining 0..8 neutrons (losing 0..8 protons) sum
        // to at most 1, to the rounding of their four digits.
        {"FOR065.DAT", {"subjob1_f1", R"(
protons = np.genfromtxt("FOR066.DAT", delimiter=[6] + [11] * 9)
for table in (neutrons, protons):
    assert table.shape[1] == 10 and np.all(np.diff(table[:, 0]) > 0)
    assert np.all(np.isnan(table).sum(axis=1) < 9) and np.isnan(table).any()
    assert np.nanmax(np.nansum(table[:, 1:], axis=1)) < 1.0005
)"}},
        // Job type 0 from 90 to 100 MeV: one table, at the highest energy,
        // whose last yrast energy lies some 1.15 times above that energy's
        // E_ex (53.52 MeV), the neutron threshold (7.46 MeV) and the proton
        // barrier (17.71 MeV) added on every row; a second run's header and
        // table after it (job type 0 at 90 MeV) give a second table.
        {"FOR088.DAT", {"job0_excitation", R"(
assert len(yrast) == 1 and yrast[0].shape == (31, 4), [t.shape for t in yrast]
[t] = yrast
assert t[0, 0] == 0 and np.all(np.diff(t[:, 0]) > 0) and abs(t[-1, 1] / 53.52 - 1.15) < 0.01, t[-1]
assert np.allclose(t[:, 2] - t[:, 1], 7.46, atol=0.011) and np.allclose(t[:, 3] - t[:, 1], 17.71, atol=0.011)
import tempfile
with tempfile.TemporaryDirectory() as tmp:
    open(os.path.join(tmp, "FOR088.DAT"), "w").write(open("FOR088.DAT").read() + open(stored("job0_single", "FOR088.DAT")).read())
    both = run_recipe_in(tmp)["yrast"]
assert len(both) == 2 and np.array_equal(both[0], t) and abs(both[1][-1, 1] / 43.52 - 1.15) < 0.01, both[1][-1]
)"}},
        // Sub-job 4, both systems, three partitions: six blocks, each the
        // rows FOR098.DAT prints under its angular distribution, c.m. before
        // laboratory; 58Ni + 208Pb alike.
        {"FOR096.DAT", {"subjob4", R"(
for job in ("subjob4", "ni_subjob4"):
    found = run_recipe_in(stored(job, ""))["blocks"]
    printed = open(stored(job, "FOR098.DAT")).read().split(" Angular distribution integrated over energy loss >")[1:]
    assert len(found) == len(printed) == 6, (job, len(found), len(printed))
    for k, (block, text) in enumerate(zip(found, printed)):
        lines = text.split(" Total cross section")[0].split("\n")
        assert ("theta_cm" if k % 2 == 0 else "theta_lab") in lines[2], (job, k, lines[2])
        assert np.array_equal(block, np.array([numbers(l) for l in lines[3:] if l.strip()])), (job, k)
assert len(blocks) == 6
)"}},
        // Sub-job 1, ejectiles and recoils: the rows of every charge sum to
        // its printed totals, all rows to the grand total; sub-job 2's rows
        // are its per-charge files.
        {"FOR098.DAT", {"subjob1_f1", R"(
assert len(charge_tables("FOR098.DAT")) == 1 and masses.shape == (48, 4), masses.shape
text = open("FOR098.DAT").read()
totals = [line.split() for line in text.splitlines() if line.startswith(" Total for Z =")]
totals = [(t[4], t[7], t[10]) for t in totals]
assert len(totals) == 4
for z, sig, sigcor in totals:
    rows = masses[masses[:, 0] == int(z)]
    assert abs(rows[:, 2].sum() - float(sig)) < 0.01 and abs(rows[:, 3].sum() - float(sigcor)) < 0.01, z
def grand_total(path):
    return float([line.split()[-2] for line in open(path) if line.startswith(" Grand total: sigcor =")][-1])
assert abs(masses[:, 3].sum() - grand_total("FOR098.DAT")) < 0.01
[recoils] = charge_tables(stored("subjob1_f2", "FOR098.DAT"))
assert abs(recoils[:, 3].sum() - grand_total(stored("subjob1_f2", "FOR098.DAT"))) < 0.01
[evap] = charge_tables(stored("subjob2_f1", "FOR098.DAT"))
for z in sorted(set(evap[:, 0])):
    charge = np.loadtxt(stored("subjob2_f1", "16O208Pb_Z%d_96.dat" % z), ndmin=2)
    assert np.array_equal(evap[evap[:, 0] == z][:, 1:], charge), z
)"}},
        // Sub-job 4 (both fragments): five quantities of three partitions,
        // each table in a file the job wrote; sub-job 3 names one fragment.
        {"FOR015.DAT", {"subjob4", R"(
assert len(index) == 15, len(index)
assert [(e["dN"], e["dZ"]) for e in index[::5]] == [(0, 0), (1, 0), (0, -1)]
assert index[-1]["fragments"] == ["15N", "209Bi"], index[-1]
assert all(os.path.exists(e["file"]) for e in index)
one = [r for r in open(stored("subjob3_f1", "FOR015.DAT"))]
assert one[2][13:].split()[0] == "15N", one[2]
)"}},
    };
    return table;
}

TEST(ReadingTheFiles, EveryRecipeReadsTheFilesOfARealJob)
{
    const auto python = python_with_numpy();
    if (!python) GTEST_SKIP() << "python3 with numpy is absent (Debian package python3-numpy)";
    const std::vector<std::string> blocks = recipes();
    ASSERT_GE(blocks.size(), 2u) << "README.md has no section \"Files\" with Python recipes";
    const std::string& helper = blocks.front();
    ASSERT_EQ(file_of(helper), "") << "the first block is the helper of every recipe";

    test_support::ScratchDir scratch("reading");
    std::map<std::string, int> run;
    for (std::size_t k = 1; k < blocks.size(); ++k) {
        const std::string file = file_of(blocks[k]);
        const auto it = checks().find(file);
        ASSERT_NE(it, checks().end()) << "no check for the recipe of " << file << ":\n" << blocks[k];
        ++run[file];
        const fs::path folder = e2e::expected::root() / it->second.job;
        const fs::path recipe_path = scratch.path() / ("recipe" + std::to_string(k) + "_alone.py");
        test_support::write_file(recipe_path, helper + blocks[k]);
        const std::string script = "import os\n"
                                   "def stored(job, name):\n"
                                   "    return os.path.join(\"" + e2e::expected::root().string() + "\", job, name)\n"
                                   "def run_recipe_in(folder):\n"
                                   "    here = os.getcwd()\n"
                                   "    os.chdir(folder)\n"
                                   "    try:\n"
                                   "        found = {}\n"
                                   "        exec(open(\"" + recipe_path.string() + "\").read(), found)\n"
                                   "        return found\n"
                                   "    finally:\n"
                                   "        os.chdir(here)\n" +
                                   helper + blocks[k] + it->second.checks;
        const fs::path path = scratch.path() / ("recipe" + std::to_string(k) + ".py");
        test_support::write_file(path, script);
        const fs::path output = scratch.path() / "output.txt";
        const std::string cmd =
            "cd '" + folder.string() + "' && " + *python + " '" + path.string() + "' > '" + output.string() + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0)
            << "the recipe of " << file << " in " << folder << ":\n"
            << blocks[k] << "\n" << test_support::read_file(output);
    }
    // Every file the checks know has its recipe.
    for (const auto& [file, check] : checks()) EXPECT_EQ(run[file], 1) << file;
}

TEST(ReadingTheFiles, EveryGnuplotLineDrawsTheFileOfARealJob)
{
    if (std::system("gnuplot --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gnuplot is absent (Debian package gnuplot-nox)";
    const std::vector<std::string> lines = gnuplot_lines();
    ASSERT_GE(lines.size(), 3u) << "README.md's section \"Files\" has no gnuplot lines";
    test_support::ScratchDir scratch("gnuplot");
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string file = plotted_file(lines[k]);
        const auto it = checks().find(file);
        ASSERT_NE(it, checks().end()) << "no stored job for the file of the gnuplot line " << lines[k];
        const fs::path script = scratch.path() / ("plot" + std::to_string(k) + ".gp");
        test_support::write_file(script, "set terminal dumb 80 24\n" + lines[k] + "\n");
        const fs::path err = scratch.path() / "stderr.txt";
        const std::string cmd = "cd '" + (e2e::expected::root() / it->second.job).string() + "' && gnuplot '" +
                                script.string() + "' > /dev/null 2> '" + err.string() + "'";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << lines[k] << "\n" << test_support::read_file(err);
        // A stored job of one energy gives FOR012.DAT one point, whose
        // ranges gnuplot widens with a warning: no fault of the line.
        static const std::regex single_point("Warning: empty [xy] range [^\n]*\n");
        EXPECT_EQ(std::regex_replace(test_support::read_file(err), single_point, ""), "") << lines[k];
    }
}

} // namespace
