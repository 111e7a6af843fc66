/*
 * Pads the runtime's default file name of a unit to the announced table-name length, and writes
 * one summary record per energy from E_cm and the caller's cross sections.
 */
#include "jobs/job12/tables.hpp"

#include <string>
#include <vector>

#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/format.hpp"
#include "runtime/io.hpp"

namespace jobs {

rt::FText<table_name_length> table_file_name(int unit)
{
    return rt::FText<table_name_length>(rt::default_file_name(unit));
}

void write_excitation_summary(std::initializer_list<double> cross_sections)
{
    const double e = model::rec.ecm.ecm;
    std::vector<rt::Item> items {e, e - model::rec.capt.ebar_nominal};
    items.insert(items.end(), cross_sections.begin(), cross_sections.end());
    // The repeat count follows the list's length: three values give (2f10.4,1p3e12.4), four give
    // (2f10.4,1p4e12.4).
    const std::string fmt = "(2f10.4,1p" + std::to_string(cross_sections.size()) + "e12.4)";
    rt::write(model::unit_excitation_summary, fmt, items);
}

} // namespace jobs
