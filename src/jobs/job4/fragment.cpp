/*
 * Builds a fragment's side from the partner numbers in rec.iza: the target's izaa and iaaa for the
 * recoil, the projectile's iza and iaa otherwise.
 */
#include "jobs/job4/fragment.hpp"

#include "model/records.hpp"

namespace jobs {

// Delegates to the constexpr constructor, which keeps n0 = a - z and sign -1 for the recoil.
FragmentSide::FragmentSide(Fragment fragment)
    : FragmentSide(fragment == Fragment::recoil
                       ? FragmentSide(fragment, model::rec.iza.izaa, model::rec.iza.iaaa)
                       : FragmentSide(fragment, model::rec.iza.iza, model::rec.iza.iaa))
{
}

} // namespace jobs
