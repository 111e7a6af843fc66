/*
 * Converts a c.m. scattering angle to the laboratory angle and its solid-angle factor, gives an
 * exit channel's velocity ratio, and rescales an elastic cross section for orbits with delayed
 * losses; the functions share no state and need no call order.
 */
#include "physics/kinematics.hpp"

#include <cmath>

#include "physics/constants.hpp"

namespace physics {

namespace {

constexpr double vanishing_cosine = 1e-300; // |cos(theta - theta_lab)| at the divergence of tau > 1

} // namespace

LabConversion lab_conversion(double theta, double tau, double acc)
{
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    LabConversion lab;
    lab.theta_lab = std::atan(s / (tau + c));
    // atan lies in -pi/2..pi/2. For example, with tau = 0.5 and theta = 2.5, 0.60/(0.5 - 0.80) =
    // -2, atan gives -1.107, and adding pi gives 2.03.
    if (lab.theta_lab < 0.0) lab.theta_lab += math::pi;
    if (std::fabs(s) < acc) {
        // The limits of (1 + tau^2 + 2 tau cos theta)^(3/2)/|1 + tau cos theta|.
        const double edge = c > 0.0 ? 1.0 + tau : 1.0 - tau;
        lab.jacobian = edge * edge;
    } else {
        const double ratio = s / std::sin(lab.theta_lab);
        const double cosine = std::fabs(std::cos(theta - lab.theta_lab));
        lab.jacobian = cosine < vanishing_cosine ? 0.0 : ratio * ratio / cosine;
    }
    // Catches an overflowing ratio squared or a NaN from the quotients.
    if (!std::isfinite(lab.jacobian)) lab.jacobian = 0.0;
    return lab;
}

double velocity_ratio(double ecm, double de, double aa, double aaa, double da)
{
    return std::sqrt(ecm / (ecm + de) * (aa / aaa) * (aa + da) / (aaa - da));
}

double cm_conversion(double theta_el, double dthetadrho, double theta, double dph, double acc)
{
    const double s_el = std::sin(theta_el);
    const double s = std::sin(theta);
    if (s_el > acc && std::fabs(s) >= acc) return std::fabs(s_el * dthetadrho / (s * dph));
    return std::fabs(dthetadrho / dph);
}

} // namespace physics
