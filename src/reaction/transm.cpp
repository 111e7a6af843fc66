#include "reaction/transm.hpp"

#include <cmath>

#include "model/records.hpp"
#include "physics/potential.hpp"
#include "runtime/io.hpp"

namespace reaction {

namespace {

// Tolerance of the normalisation and of "everything captured", in units of the accuracy.
constexpr double normalisation_tolerance = 30.0;
// Height of the barrier for the scattered part above the energy when
// nearly the whole flux is captured [MeV].
constexpr double scattered_barrier_above = 0.1;

} // namespace

double capture_barrier(double l, double r_capt, double l_capt, double e_c)
{
    return e_c + physics::centrifugal_coefficient() / (2.0 * r_capt * r_capt) * (l * l - l_capt * l_capt);
}

void transm_s(double l, double e, double r_capt, double l_capt, double e_c, double& p, double& s, int& status)
{
    transm_at(model::rec.vdr.accur, l, e, r_capt, l_capt, e_c, p, s, status);
}

void transm_at(double acc, double l, double e, double r_capt, double l_capt, double e_c, double& p, double& s,
               int& status)
{
    const auto& rec = model::rec;
    const double homega = rec.trans.homegg;
    const double b_l = capture_barrier(l, r_capt, l_capt, e_c);
    const double d = b_l - e;

    // |y| beyond -lim leaves T within acc of 0 or 1 (lim < 0; 0 for a sharp barrier).
    const double lim = 0.5 * homega * rec.constant.pi * std::log(acc);
    const double slope = homega > 0.0 ? 2.0 * rec.constant.pi / homega : 0.0;

    const auto& pb = rec.probbar;
    double norm = 0.0, captured = 0.0, shift_sum = 0.0;
    for (int k = 1; k <= model::n_barrier; ++k) {
        const double x = pb.bshift(k);
        const double y = d + x;
        double t = 0.0;
        if (y > -lim) t = 0.0;
        else if (y <= lim) t = 1.0;
        else t = 1.0 / (1.0 + std::exp(slope * y));
        const double w = pb.bdens(k) * pb.bstep;
        norm += w;
        captured += w * t;
        shift_sum += w * (1.0 - t) * x;
    }

    p = captured;
    s = captured < 1.0 - normalisation_tolerance * acc ? shift_sum / (1.0 - captured)
                                                       : e - b_l + scattered_barrier_above;
    if (std::abs(norm - 1.0) > normalisation_tolerance * acc) {
        rt::write_free(rt::unit_stdout, {" pptot in transm_s differs from 1"});
        status = transm_not_normalised;
    } else {
        status = transm_ok;
    }
}

int capture_probability(double l, double acc, double& p, double& s)
{
    const auto& rec = model::rec;
    int status = transm_ok;
    transm_at(acc, l, rec.ecm.ecm, rec.leg3.r_capt, rec.leg3.l_capt, rec.probc.ecapt, p, s, status);
    return status;
}

} // namespace reaction
