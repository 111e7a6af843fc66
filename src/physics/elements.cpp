// Element symbols and nuclide names.
#include "physics/elements.hpp"

#include <array>
#include <string>

#include "runtime/io.hpp"

namespace physics {
namespace {

// Symbols of Z = 1 .. 109, in the spelling of the program's printouts.
constexpr std::array<std::string_view, 109> symbols {
    "H ", "He", "Li", "Be", "B ", "C ", "N ", "O ", "F ", "Ne", // 1-10
    "Na", "Mg", "Al", "Si", "P ", "S ", "Cl", "Ar", "K ", "Ca", // 11-20
    "Sc", "Ti", "V ", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", // 21-30
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y ", "Zr", // 31-40
    "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", // 41-50
    "Sb", "Te", "I ", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", // 51-60
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", // 61-70
    "Lu", "Hf", "Ta", "W ", "Re", "Os", "Ir", "Pt", "Au", "Hg", // 71-80
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", // 81-90
    "Pa", "U ", "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", // 91-100
    "Md", "No", "Lr", "Rf", "Ha", "Sg", "Ns", "Hs", "Mt",       // 101-109
};

constexpr std::string_view beyond_table = "Xx"; // every Z of 110 and above
constexpr std::string_view neutron_name = "n    ";
// A neutral cluster of ia neutrons (Z = 0, A other than 1) is named by its
// mass number and the neutron letter, e.g. "2n   ".
constexpr std::string_view neutron_symbol = "n ";
constexpr int max_mass_number = 999; // three digits fit the five-character name

} // namespace

std::string_view element_symbol(int z)
{
    if (z > static_cast<int>(symbols.size())) return beyond_table;
    return symbols[static_cast<std::size_t>(z - 1)];
}

void element_s(int iz, int ia, rt::FText<5>& name, int& status)
{
    if (ia < iz) {
        rt::write(rt::unit_stdout, "(a)", {" ia less than iz in element_s"});
        status = element_unknown;
        return;
    }
    if (iz < 0) {
        rt::write(rt::unit_stdout, "(a)", {" iz less than 0 in element_s"});
        status = element_unknown;
        return;
    }
    if (iz == 0 && ia == 1) {
        name = neutron_name;
        status = element_named;
        return;
    }
    if (ia > max_mass_number) {
        rt::write(rt::unit_stdout, "(a)", {" ia larger than 999 in element_s"});
        status = element_unknown;
        return;
    }
    // Here 0 <= iz <= ia <= 999: the mass number takes one to three digits.
    const std::string_view symbol = iz == 0 ? neutron_symbol : element_symbol(iz);
    name = std::to_string(ia) + std::string(symbol);
    status = element_named;
}

} // namespace physics
