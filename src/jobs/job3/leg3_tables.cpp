// The per-trajectory tables of job type 3: for each listed quantity a file
// on unit 20 + j (FOR021.DAT ...) with the quantity at every grid point for
// every trajectory, ten trajectories a block (jobs/distributions/trajtable.hpp); in
// options 2 and 3 one file, FOR021.DAT, with the double-differential cross
// section of the excitation energy.  Every energy starts with its title, so
// the files hold all energies of the run.
#include <string>

#include "jobs/job3/leg3_detail.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/fixed.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;
using model::unit_terminal;

// The rule that closes every kinetic-energy table title, 64 dashes wide.
const std::string dashes(64, '-');

// True only for the two quantities measured in the laboratory system; in kinetic options it makes
// the block head carry the laboratory elastic angle instead of the c.m. one.
bool laboratory(Quantity q) { return q == Quantity::scatlab || q == Quantity::dsiglab; }

BlockValues values_of(const Leg3State& s, Quantity q)
{
    // In kinetic options the two double-differential quantities are written as double_differential
    // blocks. Every other quantity, and every quantity in options 2 and 3, is written as fixed.
    if (!excitation_option(s) && (q == Quantity::dsigde || q == Quantity::dsiglab)) return BlockValues::double_differential;
    return BlockValues::fixed;
}

// The value of list entry q at grid index m for the current trajectory.
double value(const Leg3State& s, Quantity q, int m)
{
    // In the excitation options q plays no part: every entry gets the trajectory's dsigcl times
    // the excitation density of bin m.
    if (excitation_option(s)) return rec.leg.dsigcl * s.ppe(m);
    // Radians to degrees, so a stored angle of pi/2 is tabulated as 90.
    const double degrees = 180.0 / rec.constant.pi;
    // The current trajectory's index selects the column of the per-trajectory angle arrays.
    const int i = rec.leg.istep;
    switch (q) {
    case Quantity::edist: return s.ppe(m);
    case Quantity::driftn: return s.driftndis(m);
    case Quantity::driftz: return s.driftzdis(m);
    case Quantity::mavdis: return s.avmtdis(m);
    case Quantity::scatang: return degrees * s.thetav(m, i);
    case Quantity::scatlab: return degrees * s.thetavlab(m, i);
    case Quantity::dsigde: return s.dsig(m);
    case Quantity::dsiglab: return s.dsiglab(m);
    }
    // Reached only for a q outside the listed enumerators, which then tabulates as 0.
    return 0.0;
}

// The title of a table, at the first trajectory of each energy.
void title(const Leg3State& s, Quantity q, int unit)
{
    // The excitation title is the same for every list entry. It returns before the shared
    // resolution lines and the dashes, and prints the angle as f8.2.
    if (excitation_option(s)) {
        rt::write(unit, "(a/a/a)",
                  {s.option == leg3_projectile_excitation
                       ? " Double differential cross sections for projectile excitation"
                       : " Double differential cross sections for target excitation",
                   "  as functions of excitation energy and angle", "  (negative inside rainbow)"});
        rt::write(unit, "(a,f7.3,a/a,f8.2,a)",
                  {"     with ", s.tres, " MeV energy resolution (FWHM)", "     and scattering angles larger than ",
                   s.scatmin, " degrees"});
        return;
    }
    switch (q) {
    case Quantity::edist:
        // Only the energy-loss table also echoes its unit number on the terminal.
        rt::write_free(unit_terminal, {" nn = ", unit});
        rt::write_to({unit_terminal, unit}, "(a)", {" Distributions in total kinetic energy loss for each trajectory"});
        break;
    case Quantity::driftn: rt::write(unit, "(a)", {" Distributions in drift of neutrons for each trajectory"}); break;
    case Quantity::driftz: rt::write(unit, "(a)", {" Distributions in drift of protons for each trajectory"}); break;
    case Quantity::mavdis:
        rt::write(unit, "(a)", {" Distributions in transferred ang. momentum for each trajectory"});
        break;
    case Quantity::scatang: rt::write(unit, "(a)", {" Distributions in cm scattering angle for each trajectory"}); break;
    case Quantity::scatlab: rt::write(unit, "(a)", {" Distributions in lab scattering angle for each trajectory"}); break;
    case Quantity::dsigde:
        rt::write(unit, "(a/a)",
                  {" Double differential cross section for each trajectory", "  in mb/MeV/sr in center of mass"});
        break;
    case Quantity::dsiglab:
        rt::write(unit, "(a/a)",
                  {" Double differential cross section for each trajectory", "  in mb/MeV/sr in laboratory system"});
        break;
    }
    // Shared tail for every kinetic quantity: the resolution and the angle cut of the current
    // energy.
    rt::write(unit, "(a,f7.3,a/a,f7.2,a)",
              {"     with ", s.tres, " MeV energy resolution (FWHM)", "     and elastic scattering angles > ", s.scatmin,
               " degrees"});
    rt::write(unit, "(a)", {dashes});
}

// The message that names the table file of a quantity: first and second text.
struct FileMessage {
    const char* first;
    const char* second;
};

// Gives empty texts for a q outside the enumerators.
FileMessage file_message(Quantity q)
{
    switch (q) {
    case Quantity::edist:
        return {" Kinetic energy distributions for each trajectory are stored", "                          in "};
    case Quantity::mavdis:
        return {" Distributions in transferred angular momentum for each", "    trajectory are stored in "};
    case Quantity::driftn:
        return {" Distributions in N for each trajectory are stored in", "                             "};
    case Quantity::driftz:
        return {" Distributions in Z for each trajectory are stored in", "                             "};
    case Quantity::scatang:
        return {" Angular distribution for each trajectory in center of mass", "   are stored in             "};
    case Quantity::scatlab:
        return {" Angular distribution for each trajectory in laboratory system", "   are stored in             "};
    case Quantity::dsigde:
        return {" Double differential cross sections for each trajectory", "   in center of mass are stored in "};
    case Quantity::dsiglab:
        return {" Double differential cross sections for each trajectory", "   in laboratory system are stored in "};
    }
    return {"", ""};
}

} // namespace

// Called once per trajectory. If block_trajectories is 10, istep 1, 11, 21 … each start a fresh
// block for every listed quantity. block_column maps istep to the column jcol inside the block,
// and jcol stays in s so leg3_last_blocks knows how far the last block got.
void leg3_tabulate(Leg3State& s)
{
    const auto& leg = rec.leg;
    const int istep = leg.istep;
    if (istep % block_trajectories == 1)
        for (TableBlock& b : s.table) b.clear();
    s.jcol = block_column(istep);
    for (int j = 1; j <= s.leg3out; ++j) {
        const Quantity q = s.outleg3[static_cast<std::size_t>(j - 1)];
        const int unit = model::unit_table(j);
        TableBlock& b = s.table[static_cast<std::size_t>(j - 1)];
        // Titles are written only with the first trajectory of an energy, so each energy's tables
        // follow its own heading in the same file.
        if (istep == 1) title(s, q, unit);
        b.head(s.jcol, head_r) = leg.r;
        b.head(s.jcol, head_theta) = !excitation_option(s) && laboratory(q) ? leg.thetaellabdg : leg.thetaeldg;
        b.head(s.jcol, head_dsigr) = leg.dsigreacl;
        // Column 1 is rewritten each call up to the energy's running mmaxmax. The trajectory's own
        // column is filled only over its range mmmin..mmmax, and bins outside that range keep the
        // 0 from the clear.
        for (int m = 1; m <= s.mmaxmax; ++m) b.table(1, m) = s.eloss(m);
        for (int m = s.mmmin; m <= s.mmmax; ++m) b.table(s.jcol, m) = value(s, q, m);
        // A full block is written at once and cleared, so the next trajectory can start the next
        // block without waiting for the energy to end.
        if (s.jcol == block_last_column) {
            write_table_block(unit, b, block_last_column, 1, s.mmaxmax, values_of(s, q), block_full);
            b.clear();
        }
    }
}

// Flushes the block the last trajectory left partly filled, writing jcol columns. When jcol equals
// block_last_column, leg3_tabulate has already written and cleared that block, so nothing is
// written twice.
void leg3_last_blocks(Leg3State& s)
{
    if (s.jcol == block_last_column) return;
    for (int j = 1; j <= s.leg3out; ++j) {
        const Quantity q = s.outleg3[static_cast<std::size_t>(j - 1)];
        write_table_block(model::unit_table(j), s.table[static_cast<std::size_t>(j - 1)], s.jcol, 1, s.mmaxmax,
                          values_of(s, q), block_partial);
    }
}

void leg3_table_messages(const Leg3State& s)
{
    model::write_free_main_and_terminal({" -------------------------------------------------------------"});
    // In options 2 and 3 only one table file, unit_table(1), is named. The 12 or 13 spaces of
    // padding line the name up under its two different message texts.
    if (excitation_option(s)) {
        rt::FText<36> name;
        name = rt::default_file_name(model::unit_table(1));
        rt::write_to({model::unit_terminal, model::unit_main}, "(a/a,a40)",
                     {s.option == leg3_projectile_excitation
                          ? " Excitation energy distribution of ejectile stored in "
                          : " Excitation energy distribution of recoil stored in ",
                      std::string(s.option == leg3_projectile_excitation ? 12 : 13, ' '), name});
        return;
    }
    // In kinetic options each listed quantity names its own file, in list order j = 1 … leg3out.
    for (int j = 1; j <= s.leg3out; ++j) {
        const FileMessage msg = file_message(s.outleg3[static_cast<std::size_t>(j - 1)]);
        rt::FText<36> name;
        name = rt::default_file_name(model::unit_table(j));
        rt::write_to({model::unit_terminal, model::unit_main}, "(a/a,a)", {msg.first, msg.second, name});
    }
}

} // namespace jobs
