/*
 * Formats the records of the energy totals file and writes them through the runtime's
 * Fortran-style format strings. totals_title and totals_columns choose the text for each energy
 * variable. write_totals_heading prints the heading but takes its column line as a separate
 * argument. Each row writer formats one energy and its cross sections. write_wilczynski_notice
 * writes to a single unit rather than a list of units.
 */
#include "jobs/distributions/energy_totals.hpp"

#include <string>

#include "runtime/io.hpp"

namespace jobs {

std::string_view totals_title(TotalsVariable v)
{
    // kinetic_loss breaks out of the switch to the shared return below, which also serves any
    // value the switch does not list.
    switch (v) {
    case TotalsVariable::projectile_excitation: return " Excitation energy total cross section of projectile";
    case TotalsVariable::target_excitation: return " Excitation energy total cross section of target";
    case TotalsVariable::kinetic_loss: break;
    }
    return " Total kinetic energy loss cross section";
}

std::string_view totals_columns(TotalsVariable v)
{
    switch (v) {
    case TotalsVariable::projectile_excitation: return " eloss MeV  sig mb/MeV";
    case TotalsVariable::target_excitation: return " eloss MeV   sig mb/MeV";
    case TotalsVariable::kinetic_loss: break;
    }
    return " teloss MeV      sig mb/MeV";
}

void write_totals_heading(std::initializer_list<int> units, TotalsVariable v, double tres, double scatmin,
                          std::string_view columns)
{
    // Each slash in the format starts a new record: tres is printed with f7.3 (0.5 gives "
    // 0.500") and scatmin with f8.2.
    rt::write_to(units, "(a/a,f7.3,a/a,f8.2,a/a)",
                 {totals_title(v), "     with ", tres, " MeV energy resolution (FWHM)",
                  "     and scattering angles larger than ", scatmin, " degrees", columns});
}

void write_excitation_row(std::initializer_list<int> units, double e, double sig)
{
    rt::write_to(units, "(f8.1,2d15.4)", {e, sig});
}

void write_loss_row(std::initializer_list<int> units, double e, double sig)
{
    // The 1p scale factor leaves one digit before the decimal point, so 12.5 is printed as
    // 1.2500D+01.
    rt::write_to(units, "(f7.1,1pd15.4)", {e, sig});
}

void write_partition_row(std::initializer_list<int> units, double e, double sig, double sig_app)
{
    rt::write_to(units, "(f7.1,2(1pd15.4))", {e, sig, sig_app});
}

void write_wilczynski_notice(int unit, TableFrame frame, double tres, double scatmin, std::string_view file)
{
    // Any frame other than cm gets the laboratory wording.
    const bool cm = frame == TableFrame::cm;
    const std::string stored = "  is stored in " + std::string(file) + " ready for plotting";
    rt::write(unit, "(a/a/a,f7.3,a/a,f8.2,a/a)",
              {cm ? " The differential cross section in center of mass as function"
                  : " The differential cross section in the laboratory as function",
               "  of total kinetic energy loss and angle (Wilczynski plot)", "     with ", tres,
               " MeV energy resolution (FWHM)", "     and scattering angles larger than ", scatmin, " degrees",
               stored});
}

} // namespace jobs
