#include "reaction/population.hpp"

#include "model/records.hpp"
#include "model/units.hpp"
#include "physics/genfun.hpp"
#include "runtime/io.hpp"

namespace reaction {

namespace {

constexpr int steps = 20;     // energy steps on each side of the Fermi level
constexpr double step = 0.5;  // [MeV]

// One row of the table at the energy eps [MeV] relative to the Fermi level.
void row(double eps, bool below)
{
    const auto& r = model::rec;
    const double x[4] = {eps / r.bhom.bhomn - r.ej.ejns, eps / r.bhom.bhomp - r.ej.ejps,
                         eps / r.bhom.bhomn - r.ej.ejnp, eps / r.bhom.bhomp - r.ej.ejpp};
    const double delta[4] = {r.pop.dtann, r.pop.dtanp, r.pop.dtaann, r.pop.dtaanp};
    double occ[4];
    for (int k = 0; k < 4; ++k) {
        const double e = physics::ierfc(0, x[k]);
        occ[k] = below ? 1.0 - (2.0 - e) * delta[k] : delta[k] * e;
    }
    rt::write(model::unit_populations, "(f26.4,4f8.4)", {eps, occ[0], occ[1], occ[2], occ[3]});
}

} // namespace

void population_s(int& status)
{
    rt::write(model::unit_populations, "(a)", {" energy above Fermi level, pop_an, pop_ap, pop_An, pop_Ap"});
    for (int n = 0; n <= steps; ++n) row(step * n - step * steps, true);
    for (int n = 0; n <= steps; ++n) row(step * n, false);
    status = population_ok;
}

} // namespace reaction
