// The two fragments of a partition: the nuclei of known transfers of 16O +
// 208Pb, a charge or neutron number taken back to its partition, the
// partners read from the reaction, and the numbers of a dialogue answer.
#include <gtest/gtest.h>

#include <optional>

#include "jobs/job4/fragment.hpp"
#include "jobs/job4/selectnz.hpp"
#include "model/records.hpp"

namespace {

using jobs::Fragment;
using jobs::FragmentSide;

constexpr FragmentSide oxygen(Fragment::ejectile, 8, 16);
constexpr FragmentSide lead(Fragment::recoil, 82, 208);

TEST(FragmentSide, NucleiOfKnownTransfers)
{
    struct Case {
        const char* what;
        int dn, dz;
        int z, n, a;             // the ejectile
        int zz, nn, aa;          // the recoil
    };
    const Case cases[] = {
        {"no transfer: 16O + 208Pb", 0, 0, 8, 8, 16, 82, 126, 208},
        {"neutron pickup: 17O + 207Pb", 1, 0, 8, 9, 17, 82, 125, 207},
        {"proton pickup: 17F + 207Tl", 0, 1, 9, 8, 17, 81, 126, 207},
        {"alpha stripping: 12C + 212Po", -2, -2, 6, 6, 12, 84, 128, 212},
        {"two-neutron stripping: 14O + 210Pb", -2, 0, 8, 6, 14, 82, 128, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(oxygen.charge(c.dz), c.z);
        EXPECT_EQ(oxygen.neutrons(c.dn), c.n);
        EXPECT_EQ(oxygen.mass_number(c.dn, c.dz), c.a);
        EXPECT_EQ(lead.charge(c.dz), c.zz);
        EXPECT_EQ(lead.neutrons(c.dn), c.nn);
        EXPECT_EQ(lead.mass_number(c.dn, c.dz), c.aa);
        // Transfer conserves charge and mass.
        EXPECT_EQ(c.z + c.zz, 90);
        EXPECT_EQ(c.a + c.aa, 224);
    }
}

TEST(FragmentSide, ChargeAndNeutronNumberGiveTheirPartition)
{
    for (const FragmentSide& side : {oxygen, lead})
        for (int d = -5; d <= 5; ++d) {
            EXPECT_EQ(side.dz_of(side.charge(d)), d);
            EXPECT_EQ(side.dn_of(side.neutrons(d)), d);
        }
}

TEST(FragmentSide, PartnersOfTheReaction)
{
    const model::Iza saved = model::rec.iza;
    model::rec.iza = {28, 58, 82, 208}; // 58Ni + 208Pb
    const FragmentSide ejectile(Fragment::ejectile), recoil(Fragment::recoil);
    model::rec.iza = saved;
    EXPECT_EQ(ejectile.mass_number(1, 1), 60);
    EXPECT_EQ(ejectile.charge(1), 29);
    EXPECT_EQ(recoil.mass_number(1, 1), 206);
    EXPECT_EQ(recoil.charge(1), 81);
    EXPECT_FALSE(ejectile.recoil());
    EXPECT_TRUE(recoil.recoil());
}

TEST(FragmentSide, NumbersOfADialogueAnswer)
{
    EXPECT_EQ(jobs::fragment_of(1), Fragment::ejectile);
    EXPECT_EQ(jobs::fragment_of(2), Fragment::recoil);
    for (int answer : {0, 3, -1}) EXPECT_FALSE(jobs::fragment_of(answer)) << answer;
    for (Fragment f : {Fragment::ejectile, Fragment::recoil}) {
        EXPECT_EQ(jobs::fragment_of(jobs::fragment_number(f)), f);
        EXPECT_TRUE(jobs::known_fragment(f));
    }
    // A choice of fragments is one of the two or both, never "none".
    EXPECT_TRUE(jobs::both_fragments.is_both());
    for (Fragment f : {Fragment::ejectile, Fragment::recoil}) {
        const jobs::FragmentChoice one = f;
        EXPECT_FALSE(one.is_both());
        EXPECT_EQ(one.one(), f);
        EXPECT_NE(one, jobs::both_fragments);
        EXPECT_TRUE(jobs::known_choice(one));
    }
    EXPECT_TRUE(jobs::known_choice(jobs::both_fragments));
    EXPECT_FALSE(jobs::known_choice(static_cast<Fragment>(3)));
    for (int number : {0, 3, -1}) EXPECT_FALSE(jobs::known_fragment(static_cast<Fragment>(number))) << number;
    // The ejectile carries the projectile's modes (nucleus 1), the recoil the
    // target's (nucleus 2).
    EXPECT_EQ(jobs::nucleus_of(Fragment::ejectile), 1);
    EXPECT_EQ(jobs::nucleus_of(Fragment::recoil), 2);
}

} // namespace
