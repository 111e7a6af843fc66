// Excitation-energy distributions of the fragments of one trajectory, on the
// distribution grid (distgrid.hpp): `edista_s`, the exact density of one
// fragment from its characteristic function chi_A (edistchi.hpp), and
// `edistapp_s`, the approximate density whose transfer part is a gamma law
// fixed by its mean and variance alone (job types 3 and 4).
#pragma once

#include "jobs/distributions/distgrid.hpp"
#include "jobs/distributions/fragment_choice.hpp"

namespace jobs {

// edista_s: the excitation-energy density [1/MeV] of `fragment` of the
// current trajectory, summed over all partitions, with the Gaussian
// resolution delta [MeV], on the grid of step deleloss [MeV] and centre imm
// (0: chosen and returned), to the accuracy accur.  Returns mmmin, mmmax,
// eloss, ppe and status dist_ok or dist_warned.  The checks expect the mean
// (1 - pela) eava0 (resp. (1 - pelaa) eavaa0) and the width
// sqrt(delta^2 + wid2a) (resp. wid2aa).  A fragment that is neither (a
// number cast to a Fragment) gets no distribution, a line and dist_warned.
void edista_s(Fragment fragment, double delta, double deleloss, double accur, int& imm, int& mmmax, int& mmmin,
              GridArray& eloss, GridArray& ppe, int& status, DistInversion& invert = dist_inversion());

// edistapp_s: the approximate excitation-energy density [1/MeV] of
// `fragments`, both (both_fragments) or one of the two:
// no transfer with probability p0ap, otherwise a gamma law of mean eavap
// [MeV] and variance wid2ap [MeV^2], with the phonons of the chosen nuclei
// (mean numbers above accur/10) and the resolution delta.  eavap = 0 or not
// finite (or a variance that is not finite) leaves the transfer part out;
// wid2ap <= 0 with eavap not 0 makes it the sharp line at eavap.  A shape
// eavap^2/wid2ap below 1 is reported and kept.  Grid arguments and status
// as for edista_s, an unknown fragment too.
void edistapp_s(FragmentChoice fragments, double delta, double eavap, double wid2ap, double p0ap,
                double deleloss, double accur, int& imm, int& mmmax, int& mmmin, GridArray& eloss, GridArray& ppapp,
                int& status, DistInversion& invert = dist_inversion());

// edistapp_without_elastic_s: the same law without its elastic events (no
// transfer, no phonon of either nucleus, weight p0ap exp(-f0tot) of both
// nuclei), which are taken out of the characteristic function, and the rest
// renormalised to 1, the checks expecting the moments of the events left;
// for one fragment the peak at 0 of the events that excite only its partner
// stays.  The points hold the density's means over their cells
// (gridinversion.hpp).  Where the elastic events are all within the accuracy
// (accur > 1 - their weight) the density is that of edistapp_s.
void edistapp_without_elastic_s(FragmentChoice fragments, double delta, double eavap, double wid2ap,
                                double p0ap, double deleloss, double accur, int& imm, int& mmmax, int& mmmin,
                                GridArray& eloss, GridArray& ppapp, int& status,
                                DistInversion& invert = dist_inversion());

} // namespace jobs
