/*
 * Writes one energy's grazing and capture cross sections and their sum, the total reaction cross
 * section, each line to the terminal and the main output file.
 */
#include "jobs/job4/subjob_end.hpp"

#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

void write_reaction_totals()
{
    using model::rec;
    const std::initializer_list<int> units {model::unit_terminal, model::unit_main};
    rt::write_to(units, "(/a,e12.4,a)", {" Total grazing cross section = ", rec.leg.sig_reac, "  mbarn"});
    rt::write_to(units, "(a,e12.4,a)", {" Total capture cross section = ", rec.leg2.sigcapt, " mbarn"});
    // The total is the sum of the two lines above, e.g. 300 + 1200 = 1500 mbarn.
    rt::write_to(units, "(a,e12.4,a)", {" Total reaction cross section = ", rec.leg2.sigcapt + rec.leg.sig_reac, " mbarn"});
}

} // namespace jobs
