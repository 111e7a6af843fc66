/*
 * Maps each Quantity to the name the user types and the tables show, spelt as its enumerator.
 */
#include "jobs/distributions/quantity_names.hpp"

namespace jobs {

std::string_view quantity_name(Quantity q)
{
    switch (q) {
    case Quantity::edist: return "edist";
    case Quantity::driftn: return "driftn";
    case Quantity::driftz: return "driftz";
    case Quantity::mavdis: return "mavdis";
    case Quantity::scatang: return "scatang";
    case Quantity::scatlab: return "scatlab";
    case Quantity::dsigde: return "dsigde";
    case Quantity::dsiglab: return "dsiglab";
    }
    // Reached only by a value outside the eight enumerators.
    return "";
}

} // namespace jobs
