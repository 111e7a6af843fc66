// The two fragments of a partition (dN, dZ), as job type 4 names them: the
// ejectile, projectile-like, gains dN neutrons and dZ protons from the
// projectile (N_a + dN, Z_a + dZ); the recoil, target-like, loses them from
// the target (N_A - dN, Z_A - dZ).
//
// `Fragment` (jobs/distributions/fragment_choice.hpp) says which one a run
// or a table follows; `FragmentSide` holds
// the arithmetic of its side, the one place where a partition becomes a
// fragment's neutron number, charge and mass number and a charge or neutron
// number becomes a partition again:
//
//     const jobs::FragmentSide side(jobs::Fragment::recoil); // partners from rec.iza
//     side.charge(dz);           // Z_A - dZ
//     side.mass_number(dn, dz);  // A_A - dN - dZ
//     side.dz_of(side.charge(dz)) == dz
#pragma once

#include "jobs/distributions/fragment_choice.hpp"

namespace jobs {

// One fragment's side of the partitions: the neutron number, charge and
// mass number of the fragment of partition (dN, dZ), and the partition
// transfer that gives the fragment a charge or a neutron number.
class FragmentSide {
public:
    // The side of `fragment` in the current reaction: its partner's charge
    // and mass number from rec.iza (projectile for the ejectile, target for
    // the recoil).
    explicit FragmentSide(Fragment fragment);
    // The side of `fragment` whose partner has charge z and mass number a.
    constexpr FragmentSide(Fragment fragment, int z, int a)
        : fragment_(fragment), z0_(z), n0_(a - z), sign_(fragment == Fragment::recoil ? -1 : +1)
    {
    }

    constexpr Fragment fragment() const { return fragment_; }
    constexpr bool recoil() const { return fragment_ == Fragment::recoil; }

    constexpr int charge(int dz) const { return z0_ + sign_ * dz; }
    constexpr int neutrons(int dn) const { return n0_ + sign_ * dn; }
    constexpr int mass_number(int dn, int dz) const { return charge(dz) + neutrons(dn); }

    // The partition transfer dZ (dN) of the fragment of charge z (neutron
    // number n).
    constexpr int dz_of(int z) const { return sign_ * (z - z0_); }
    constexpr int dn_of(int n) const { return sign_ * (n - n0_); }

private:
    Fragment fragment_;
    int z0_;   // charge of the partner
    int n0_;   // neutron number of the partner
    int sign_; // +1 the ejectile gains the transfer, -1 the recoil loses it
};

} // namespace jobs
