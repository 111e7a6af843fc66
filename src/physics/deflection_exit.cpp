// Mean deflection of a transfer: the average of the entrance-channel and the
// exit-channel angles, at a given l or at a given distance of closest
// approach.
#include <cmath>

#include "model/records.hpp"
#include "physics/angularmom.hpp"
#include "physics/constants.hpp"
#include "physics/deflection.hpp"
#include "physics/deflection_detail.hpp"
#include "physics/potential.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

// Below this |theta1| the entrance-channel angle counts as not given.
constexpr double theta_not_given = 1e-20;

using rt::say;

// Angle and dPhi/drho of l; status as scatangle_s returns it.
int angle_of(double l, double& theta, double& dphi, double& aux, int entry_status)
{
    int s = entry_status;
    scatangle_s(l, aux, theta, dphi, s);
    return s;
}

// r dPhi/drho conversion factor g(r) = r (1 - (Z_a Z_A e^2/r - 2 U_N - r dU_N/dr)/(2E))
// of the current channel; false when the potential refuses r.
bool conversion(double r, double& g)
{
    double u = 0.0;
    double du = 0.0;
    int s = constants_current;
    unuc_s(r, u, du, s);
    g = r * (1.0 - (coulomb_strength() / r - 2.0 * u - r * du) / (2.0 * model::rec.ecm.ecm));
    return s == potential_ok;
}

} // namespace

ChannelSwitch::~ChannelSwitch()
{
    model::rec.ecm.ecm = ecm_;
    model::rec.za = za_;
    constant_s();
}

void ChannelSwitch::to_exit(double de, double da, double dz)
{
    model::rec.ecm.ecm = ecm_ + de;
    model::rec.za = exit_partners(za_, da, dz);
}

void scatangleav_s(double l1, double& theta1, double& dphi1, double dA, double dZ, double dE, double dl,
                   double& theta, double& dphi, double& rturn2, int& status)
{
    bool inside = false;
    if (std::abs(theta1) < theta_not_given) {
        if (l1 < 0.0) {
            say(" l1 was lt. 0 in scatangleav_s. Have put l1 = 0");
            l1 = 0.0;
        }
        double rturn1 = 0.0;
        const int s = angle_of(l1, theta1, dphi1, rturn1, scatangle_want_rturn);
        if (s == scatangle_error) {
            say(" Error in scatangleav_s for al1");
            status = scatangle_error;
            return;
        }
        inside = s == scatangle_inside;
    }

    ChannelSwitch channel;
    channel.to_exit(dE, dA, dZ);
    double l2 = l1 + dl;
    if (l2 < 0.0) {
        say(" l2 was lt. 0 in turnp_s. Have put l2 = 0");
        l2 = 0.0;
    }
    double theta2 = 0.0;
    double dphi2 = 0.0;
    const int s = angle_of(l2, theta2, dphi2, rturn2, scatangle_want_rturn);
    if (s == scatangle_error) {
        say(" Error in scatangleav_s for al2");
        status = scatangle_error;
        return;
    }
    theta = 0.5 * (theta1 + theta2);
    dphi = 0.5 * (dphi1 + dphi2);
    status = inside || s == scatangle_inside ? scatangle_inside : scatangle_normal;
}

void scatangleaver_s(double r, double dN, double dZ, double dE, double& theta, double& dphi, double& dl,
                     int& status)
{
    refresh_constants(status);
    ChannelSwitch channel;
    double aux = 0.0;
    int s = constants_current;
    const double l1 = alofr(r, s);
    double theta1 = 0.0;
    double dphi1 = 0.0;
    double g1 = 0.0;
    if (s == alofr_error || angle_of(l1, theta1, dphi1, aux, constants_current) == scatangle_error
        || !conversion(r, g1)) {
        status = 1;
        return;
    }

    channel.to_exit(dE, dN + dZ, dZ);
    s = alofr_outside_barrier; // constants of the exit channel, no message of alofr below its barrier
    const double l2 = alofr(r, s);
    if (s == alofr_error) {
        status = 1;
        return;
    }
    if (s == alofr_outside_barrier) {
        say(" Warning: below barrier in exit channel");
        theta = 0.5 * theta1;
        dphi = 0.5 * dphi1;
        dl = l1;
        status = 2;
        return;
    }
    double theta2 = 0.0;
    double dphi2 = 0.0;
    double g2 = 0.0;
    if (angle_of(l2, theta2, dphi2, aux, constants_current) == scatangle_error || !conversion(r, g2)) {
        status = 1;
        return;
    }
    theta = 0.5 * (theta1 + theta2);
    dphi = 0.5 * (dphi1 + dphi2 * g2 / g1);
    dl = l1 - l2;
    status = 0;
}

} // namespace physics
