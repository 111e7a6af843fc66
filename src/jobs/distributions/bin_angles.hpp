// The angles of the loss bins of one trajectory, which job type 3 (all
// partitions together) and sub-job 4 of job type 4 (one partition) compute
// alike: per bin, the mean scattering angle of the products with the bin's
// losses switched on along the outgoing branch of the orbit
// (`scatangleavx_s`, every bin with the trajectory's one entrance part),
// and the double-differential cross sections in the c.m. and laboratory
// systems.  A bin whose exit channel is closed, or whose angle is not a
// usable number, gets no angle: angle and cross sections 0.  A cross
// section that is not finite counts as 0, so that none reaches a sum.
//
//     OrbitEntrance entrance(rec.leg.al);             // one per trajectory
//     bin_angles(entrance, {first, last}, FailedAngle::ends_the_job, acc, calls,
//                [&](int m) { return LossBin {{-loss(m), -dl(m), da(m), dz(m)}, density(m)}; },
//                [&](int m, const BinAngle& a) { theta(m, i) = a.theta; ... });
#pragma once

#include "jobs/common/scatangleavx.hpp"
#include "jobs/distributions/distgrid.hpp"

namespace jobs {

// One loss bin: the changes of its exit channel (the energy change the bin's
// loss, negative) and the density of its events [1/MeV], which weighs the
// cross sections.
struct LossBin {
    ExitChanges exit {};
    double density {0.0};
};

// What the angle of a bin gives; all 0 for a bin without an angle.
struct BinAngle {
    double theta {0.0};     // mean c.m. angle [rad]
    double dsig {0.0};      // double-differential cross section, c.m. [mb/MeV/sr]
    double theta_lab {0.0}; // mean laboratory angle [rad]
    double dsig_lab {0.0};  // the same in the laboratory [mb/MeV/sr]
};

// What an angle that `scatangleavx_s` fails to find (no turning point, no
// Coulomb exit) means for the walk over the bins.
enum class FailedAngle {
    ends_the_job,  // job type 3: the walk stops there (bin_angles returns false)
    keeps_the_last // sub-job 4: a line names the bin's loss, and the bin takes
                   // the angle the previous bin's call found (none after a bin
                   // without one)
};

// The walk over the bins of one trajectory, bin by bin in increasing loss.
class BinAngleWalk {
public:
    // calls counts the `scatangleavx_s` calls (what the angles cost).
    BinAngleWalk(OrbitEntrance& entrance, FailedAngle failed, double acc, long& calls)
        : entrance_(entrance), failed_(failed), acc_(acc), calls_(calls)
    {
    }

    // The angle of the next bin into `angle`; false when it failed and
    // that ends the job.
    bool next(const LossBin& bin, BinAngle& angle);

private:
    OrbitEntrance& entrance_;
    FailedAngle failed_;
    double acc_;
    long& calls_;
    double ph_ {0.0}, dph_ {0.0}; // what the last call returned: a failed call keeps it
};

// The angles of bins first..last: `bin_of(m)` gives bin m's LossBin,
// `store(m, angle)` takes its BinAngle (every bin of the range, those
// without an angle too).  False when an angle failed and that ends the job
// (the bins after it are not visited).
template <class BinOf, class Store>
bool bin_angles(OrbitEntrance& entrance, BinRange bins, FailedAngle failed, double acc, long& calls, BinOf bin_of,
                Store store)
{
    BinAngleWalk walk(entrance, failed, acc, calls);
    for (int m = bins.first; m <= bins.last; ++m) {
        BinAngle angle;
        if (!walk.next(bin_of(m), angle)) return false;
        store(m, angle);
    }
    return true;
}

} // namespace jobs
