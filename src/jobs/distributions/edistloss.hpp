// Kinetic-energy-loss distributions of one trajectory on the distribution
// grid (distgrid.hpp), from the characteristic function chi_T (edistchi.hpp):
// `tdistri_s` fixes the grid and gives the density of the total loss,
// elastic events included; on that grid `driftnztdis_s` gives the densities
// of the mean neutron and proton drift and `mavtdist_s` that of the mean
// angular-momentum loss (each a mean value times the loss density, per MeV;
// the caller divides by the loss density).
#pragma once

#include "jobs/distributions/distgrid.hpp"

namespace jobs {

// tdistri_s: the density [1/MeV] of the total kinetic-energy loss of the
// current trajectory with the resolution delta [MeV], on the grid of step
// deleloss [MeV]; imm = 0 on entry takes the centre 25, a given centre is
// kept as it is.  The point where the upward pass stops is left out of the
// range (density 0, mmmax one below it).  Status dist_ok or dist_warned.
void tdistri_s(double delta, double deleloss, double accur, int& imm, int& mmmax, int& mmmin, GridArray& eloss,
               GridArray& ppe, int& status, DistInversion& invert = dist_inversion());

// driftnztdis_s: on the grid of tdistri_s (centre imm, range [mmmin,
// mmmax], energies eloss unchanged) the densities of the mean neutron and
// proton drift (net nucleons gained by the projectile-like fragment) per
// MeV; their integrals are checked against leg.drifta (in sum) and
// leg.driftz (protons).  Zeros outside the range.
void driftnztdis_s(double delta, double deleloss, double accur, int imm, int mmmax, int mmmin,
                   const GridArray& eloss, GridArray& driftndis, GridArray& driftzdis, int& status,
                   DistInversion& invert = dist_inversion());

// mavtdist_s: on the grid of tdistri_s the density of the mean
// angular-momentum loss [hbar/MeV], rebuilding the energies of the range;
// deviation := |leg.avm - its integral|.
void mavtdist_s(double delta, double deleloss, double accur, int imm, int mmmax, int mmmin, GridArray& eloss,
                GridArray& avmtdis, double& deviation, int& status, DistInversion& invert = dist_inversion());

} // namespace jobs
