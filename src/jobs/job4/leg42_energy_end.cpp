// Sub-job 2 of job type 4: the end of an energy.  Cross sections per
// fragment charge and mass number on the terminal, in FOR098.DAT and in one
// file per charge; the table in N and Z after evaporation; the plot matrix
// on FOR093.DAT.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "jobs/common/nz_table.hpp"
#include "jobs/common/plot_matrix.hpp"
#include "jobs/job4/leg42.hpp"
#include "jobs/job4/subjob_end.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/textutil.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/convert.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace jobs {

namespace {

using model::rec;

constexpr const char* owner = "leg42_s";
constexpr int terminal = model::unit_terminal;
constexpr int dashes = 48;       // the line that opens the results of an energy
constexpr int name_width = 40;   // file names and their stem are cut to this
constexpr int energy_digits_limit = 10000; // E_lab [MeV] from which the name holds no energy

// One line on the terminal, then in the main output file.
void out(std::string_view fmt, rt::Items items) { rt::write_to({terminal, model::unit_main}, fmt, items); }

// What the output of an energy works with.
struct EnergyEnd {
    const Leg42State& s;
    FragmentSide side; // of the run's fragment
    int n0, m0;        // slot origins
    double acc;        // accuracy: yields below it count as none

    bool recoil() const { return side.recoil(); }
    double sigevap(int dn, int dz) const { return s.sigevap(dn + n0, dz + m0); }
    double sigcor(int dn, int dz) const { return s.sigcor(dn + n0, dz + m0); }
};

// The line of the no-transfer events in which the chosen fragment stays
// unexcited while the other one is excited, for the low-lying states only.
void elastic_line(const EnergyEnd& e)
{
    if (rec.inel.inel != reaction::inel_low) return;
    if (e.recoil())
        out("(a,f7.3,a)", {" target elastic (projectile excitation) sig_el = ", e.s.sigproj, " mb"});
    else
        out("(a,f7.3,a)", {" projectile elastic (target excitation) sig_el = ", e.s.sigtar, " mb"});
}

// Stops the program for the per-charge file `name` that cannot be created
// (err: the system's reason).
[[noreturn]] void charge_file_refused(const std::string& name, int err)
{
    rt::stop(rt::exit_platform, "velmora_9: cannot create the evaporation file \"" + name +
                                    "\": " + std::strerror(err) + "; an existing file is never replaced");
}

// Creates the per-charge file on its unit; any file or link of that name
// stops the program and stays as it is.
void open_charge_file(const std::string& name)
{
    rt::claim_unit(model::unit_charge_file, owner);
    if (rt::open_named(model::unit_charge_file, name, rt::OpenStatus::new_file)) return;
    charge_file_refused(name, errno);
}

struct ChargeSums {
    double sigcor {0.0};
    double sigevap {0.0};
};

// The cross sections of every charge, each also in its file; the sums over
// all charges.
ChargeSums charge_lines(const EnergyEnd& e, const std::string& stem)
{
    const auto& tot = rec.tot;
    ChargeSums grand;
    for (int dz = tot.izmin; dz <= tot.izmax; ++dz) {
        const int z = e.side.charge(dz);
        out("(a,i3)", {" For Z = ", z});
        open_charge_file(evaporation_file_name(stem, z, rec.elab.elab));
        ChargeSums sum;
        for (int dn = tot.inmin; dn <= tot.inmax; ++dn) {
            const int a = e.side.mass_number(dn, dz);
            const double cor = e.sigcor(dn, dz), evap = e.sigevap(dn, dz);
            out("(a,i3,2(a,1pe12.4))", {" A = ", a, " Before: sigcor = ", cor, "  sigevap = ", evap});
            rt::write(model::unit_charge_file, "(i6,1p2e12.4)", {a, cor, evap});
            sum.sigcor += cor;
            sum.sigevap += evap;
            if (dn == 0 && dz == 0) elastic_line(e);
        }
        rt::close(model::unit_charge_file);
        out("(a,i3,2(a,f10.3))", {" Total for Z = ", z, " sigcor = ", sum.sigcor, " sigevap = ", sum.sigevap});
        grand.sigcor += sum.sigcor;
        grand.sigevap += sum.sigevap;
    }
    return grand;
}

// Bounds of dN (or dZ) of the plot matrix.
struct Span {
    int lo;
    int hi;
};

// The plot matrix's bounds: the first empty index from 0 up to `hi` (`hi`
// + 1 when there is none) and from -1 down to `lo` (`lo` - 1).
Span plot_span(const SlotSums& sums, int origin, int lo, int hi, double acc)
{
    Span sp {lo - 1, hi + 1};
    for (int d = 0; d <= hi; ++d)
        if (sums(d + origin) < acc) {
            sp.hi = d;
            break;
        }
    for (int d = -1; d >= lo; --d)
        if (sums(d + origin) < acc) {
            sp.lo = d;
            break;
        }
    return sp;
}

// The table in N and Z after evaporation, its title on one unit only (the
// main output file for ejectiles, the terminal for recoils).
void nz_table(const EnergyEnd& e, const model::TransferRanges& b)
{
    rt::write(e.recoil() ? terminal : model::unit_main, "(/a/a)",
              {" Total cross sections in mbarn for given N and Z",
               e.recoil() ? "    for recoils after evaporation" : "    for ejectiles after evaporation"});
    const auto cell = [&e](int dn, int dz) { return e.sigevap(dn, dz); };
    for (int unit : {model::unit_main, terminal}) write_nz_table(unit, " Z\\N = ", b, e.side, cell);
    elastic_line(e);
}

// sigevap over (dN, dZ) as a plot matrix on its unit, closed afterwards.
void plot_matrix(const EnergyEnd& e, const Span& x, const Span& y)
{
    const int unit = model::unit_plot_log;
    rt::claim_unit(unit, owner);
    const PlotAxes axes {{double(x.lo), double(x.hi), 1.0}, {double(y.lo), double(y.hi), 1.0}};
    write_plot_matrix(unit, axes, x.hi - x.lo + 1, y.hi - y.lo + 1,
                      [&](int i, int j) { return e.sigevap(x.lo + i, y.lo + j); });
    rt::close(unit);
}

} // namespace

FileStem evaporation_file_stem(std::string_view namea, std::string_view nameaa)
{
    rt::FText<name_width> stem;
    int n = 0;
    physics::condens_s(std::string(namea) + std::string(nameaa) + "_Z", stem, n);
    return {stem.str(), n};
}

std::string evaporation_file_name(std::string_view stem, int z, double elab)
{
    std::string name = std::string(stem.substr(0, stem.find_last_not_of(' ') + 1)) + std::to_string(z) + "_";
    const double e = elab + 0.0001;
    if (e < energy_digits_limit) name += std::to_string(rt::checked_int(e, 0));
    name += ".dat";
    return name.substr(0, name_width);
}

void refuse_existing_charge_files(Fragment fragment)
{
    const FragmentSide side(fragment);
    const FileStem stem = evaporation_file_stem(rec.char_.namea.view(), rec.char_.nameaa.view());
    const std::string stem_text = stem.used();
    for (int dz = rec.tot.izmin; dz <= rec.tot.izmax; ++dz) {
        const std::string name = evaporation_file_name(stem_text, side.charge(dz), rec.elab.elab);
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(name, ec))) charge_file_refused(name, EEXIST);
    }
}

void leg42_totals()
{
    const Leg42State& s = leg42_state();
    const auto& tot = rec.tot;
    // A run without a fragment (its question given up before any answer)
    // has no corrected trajectory: its totals stand as the ejectile's.
    const EnergyEnd e {s, FragmentSide(s.ievap.value_or(Fragment::ejectile)), tot.irangen, tot.irangep, rec.vdr.accur};

    rt::write_free_to({terminal, model::unit_main}, {std::string(dashes, '-')});
    out("(a,f10.3,a)", {" Total reaction cross section = ", rec.leg.sig_reac, " mbarn"});
    out("(a)", {e.recoil() ? " Total cross sections for recoils after evaporation in mbarn"
                           : " Total cross sections for ejectiles after evaporation in mbarn"});
    const FileStem stem = evaporation_file_stem(rec.char_.namea.view(), rec.char_.nameaa.view());
    if (e.recoil()) rt::write(terminal, "(a,i6)", {rt::FText<name_width>(stem.text).str(), stem.length});
    const std::string stem_text = stem.used();

    const ChargeSums grand = charge_lines(e, stem_text);
    if (e.recoil())
        out("(4(a,f10.3,a/))", {" Grand total: sigcor = ", grand.sigcor, " mb", "  target elastic (projectile excitation) = ",
                                s.sigproj, " mb", "  sigevap = ", grand.sigevap, " mb", " sig_merg = ",
                                rec.leg.full_capture(), " mb"});
    else
        out("(4(a,f10.3,a/))", {" Grand total: sigcor = ", grand.sigcor, " mb", " projectile elastic (target excitation) = ",
                                s.sigtar, " mb", " sigevap = ", grand.sigevap, " mb", " sig_merg = ", rec.leg.full_capture(),
                                " mb"});

    // The yields after evaporation summed over the other index, over the
    // energy's ranges.
    const NzSums sums = nz_sums(tot, [&s](int n, int m) { return s.sigevap(n, m); });
    nz_table(e, nz_table_bounds(sums, tot, e.acc));

    rt::write(terminal, "(a,f10.3,/a,f10.3)",
              {" total grazing cross section =", rec.leg.sig_reac, " Sum of cross sections =", sums.total});
    rt::write(terminal, "(a/a,a31)",
              {" Table of NZ distribution after evaporation", " is stored in ",
               rt::FText<31>(rt::default_file_name(model::unit_plot_log)).str()});
    plot_matrix(e, plot_span(sums.by_n, e.n0, tot.inmin, tot.inmax, e.acc),
                plot_span(sums.by_m, e.m0, tot.izmin, tot.izmax, e.acc));
    write_reaction_totals();
}

} // namespace jobs
