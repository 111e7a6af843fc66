// The Wilczynski table in five steps: the stretches of contributing
// trajectories per loss bin, the angle grid, per bin the cross section
// smoothed in angle and integrated over r, the TKE grid with every angle's
// cross section carried over from the loss bins to it, and the output.
//
// References:
//   J. Wilczynski, Nuclear molecules and nuclear friction, Phys. Lett. B 47
//     (1973) 484 (cross section versus angle and kinetic energy).
//   F. N. Fritsch and R. E. Carlson, SIAM J. Numer. Anal. 17 (1980) 238
//     (the monotone interpolation in r and in TKE).
//   P. E. Gill and G. F. Miller, Comput. J. 15 (1972) 80 (the integral over
//     the fine r grid).
#include "jobs/distributions/wilsh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include "model/records.hpp"
#include "model/units.hpp"
#include "numlib/ifail.hpp"
#include "numlib/pchip.hpp"
#include "numlib/quadrature.hpp"
#include "physics/constants.hpp"
#include "physics/interpolate.hpp"
#include "runtime/convert.hpp"
#include "runtime/format.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

using physics::phys::fwhm_per_sigma;
constexpr double gaussian_zero_z2 = 1500.0;                 // exp(-z^2/2) is exactly 0 in double beyond
constexpr double negligible_entry = 1e-35;                  // a contribution below this ...
constexpr double empty_entry = 1e-30;                       // ... enters the table as this
constexpr double grid_count_offset = 1.001;                 // counts a grid point the span falls just short of
constexpr double zero_index_offset = 1.0001;                // the same for the grid index of angle 0
constexpr double last_angle = 180.0;                        // degrees: the grid ends here at most
constexpr double last_angle_limit = 179.999;                // an upper end above this becomes 180
constexpr int angle_points_fivefold = 361;                  // beyond: the angle step times 5
constexpr int tke_points_fivefold = 400;                    // beyond: the TKE step times 5
constexpr int max_steps_between = 100;                      // fine steps between two trajectories
constexpr double smoothing_margin_max_z = 40.0;             // a Gaussian holds less than any accuracy beyond 40 sigma
constexpr int smoothing_margin_bisections = 60;             // halvings of the margin's bracket
constexpr int min_stretch = 3;                              // trajectories a stretch needs to count

// The caller's tables in one frame, with a non-finite angle, cross section
// or r counted as 0 (an angle of 0: no entry).
struct Input {
    const WilshTable& theta;
    const WilshTable& dsigr;
    const WilshRadii& rstep;

    double angle(int m, int k) const
    {
        const double th = theta(m, k);
        return std::isfinite(th) && std::isfinite(rstep(k)) ? th : 0.0;
    }
    double sigma(int m, int k) const
    {
        const double s = dsigr(m, k);
        return std::isfinite(s) ? s : 0.0;
    }
    double r(int k) const { return rstep(k); }
};

template <std::size_t... I>
std::array<rt::Item, sizeof...(I)> zero_items(std::index_sequence<I...>)
{
    return {{(static_cast<void>(I), rt::Item(0.0))...}};
}

// Working storage of one call, kept in static storage.
struct Work {
    rt::FArray<double, wilsh_trajectories> rrun;               // r of a stretch's trajectories [fm]
    rt::FArray<double, wilsh_trajectories> thrun;              // their angles [rad]
    rt::FArray<double, wilsh_trajectories> sigrun;             // their cross sections per unit r
    rt::FArray<double, wilsh_trajectories> drun;               // PCHIP derivatives in r
    rt::FArray<double, wilsh_fine_points> rfine;               // the fine r grid [fm]
    rt::FArray<double, wilsh_fine_points> thfine;              // angle on it [rad]
    rt::FArray<double, wilsh_fine_points> sigfine;             // cross section per unit r on it
    rt::FArray<double, wilsh_fine_points> weights;             // quadrature weights of the fine grid
    rt::FArray<double, wilsh_bins, wilsh_columns> sigsmooth;   // per bin and grid angle [per rad]
    rt::FArray<double, wilsh_bins> tke_bin;                    // TKE of the bins, increasing [MeV]
    rt::FArray<double, wilsh_bins> sig_bin;                    // their smoothed values at one angle
    rt::FArray<double, wilsh_rows> tke_row;                    // TKE of the rows [MeV]
    rt::FArray<double, wilsh_rows> sig_row;                    // interpolated values at the rows
    rt::FArray<double, wilsh_rows> dsig_row;                   // and their TKE derivatives
    rt::FArray<double, wilsh_rows, wilsh_columns> sigtab;      // the table (row, column)
    std::array<rt::Item, wilsh_columns> row = zero_items(std::make_index_sequence<wilsh_columns> {});
};

Work& work()
{
    static Work w;
    return w;
}

template <class T, int... D>
std::span<T> all(rt::FArray<T, D...>& a)
{
    return {a.data(), rt::FArray<T, D...>::size};
}
template <class T, int... D>
std::span<const T> all(const rt::FArray<T, D...>& a)
{
    return {a.data(), rt::FArray<T, D...>::size};
}

void refuse(rt::Items items) { rt::write_free(model::unit_terminal, items); }

// Arguments that would reach outside the tables or make the grids
// meaningless are refused with a message; true when all are usable.
bool arguments_usable(const WilshLosses& eloss, double widang, int mfirst, int mlast, int ntraj, WilshFrame frame)
{
    if (mfirst < 1 || mlast < mfirst || mlast > wilsh_bins) {
        refuse({" Error in wilsh_s: loss bins", mfirst, " to", mlast, " outside 1 to 100"});
        return false;
    }
    if (ntraj < 0 || ntraj > wilsh_trajectories) {
        refuse({" Error in wilsh_s: number of trajectories", ntraj, " outside 0 to 300"});
        return false;
    }
    if (frame != WilshFrame::cm && frame != WilshFrame::lab) {
        refuse({" Error in wilsh_s: frame switch", static_cast<int>(frame), " is neither 0 (c.m.) nor 1 (lab)"});
        return false;
    }
    if (!(widang > 0.0) || !std::isfinite(widang)) {
        refuse({" Error in wilsh_s: smoothing width widang =", widang, " degrees is not positive"});
        return false;
    }
    bool finite = std::isfinite(rec.ecm.ecm);
    for (int m = mfirst; m <= mlast; ++m) finite = finite && std::isfinite(eloss(m));
    if (!finite) {
        refuse({" Error in wilsh_s: energy or energy loss not finite, E =", rec.ecm.ecm});
        return false;
    }
    return true;
}

// ---- step 1: the stretches of each loss bin and the angle range -------------

// Smallest and largest angle over all bins [rad]; lo > hi when there is none.
struct AngleRange {
    double lo {0.0};
    double hi {0.0};
};

// Every non-zero angle of every bin takes part in the angle range, an
// isolated one too.
AngleRange angle_range(const Input& in, int mfirst, int mlast, int ntraj, double pi)
{
    AngleRange range {pi, -pi};
    for (int m = mfirst; m <= mlast; ++m)
        for (int k = 1; k <= ntraj; ++k) {
            const double th = in.angle(m, k);
            if (th == 0.0) continue;
            range.lo = std::min(range.lo, th);
            range.hi = std::max(range.hi, th);
        }
    return range;
}

// The stretches of bin m that contribute, each handed to `visit(first,
// last)` in trajectory order: every stretch of at least three consecutive
// trajectories with an angle.  A trajectory without an angle ends a
// stretch, and a later one starts another.  Inside a stretch r must
// increase: where it does not (a capture retry can set r back), the stretch
// starts anew there, so its last strictly increasing part is used.  Stops
// at the first `visit` that returns false and returns false then.
template <class Visit>
bool for_each_stretch(const Input& in, int m, int ntraj, Visit&& visit)
{
    for (int k = 1; k <= ntraj; ++k) {
        if (in.angle(m, k) == 0.0) continue;
        int first = k;
        while (k < ntraj && in.angle(m, k + 1) != 0.0) {
            ++k;
            if (!(in.r(k) > in.r(k - 1))) first = k;
        }
        if (k - first + 1 >= min_stretch && !visit(first, k)) return false;
    }
    return true;
}

// ---- step 2: the angle grid ----------------------------------------------------

struct AngleGrid {
    double tdgmin {0.0}; // first grid angle [degree]
    double deltdg {1.0}; // angle step [degree]
    int nre {0};         // grid angles
    bool folded {false}; // negative angles add into the column of their absolute value
    int k0 {1};          // grid index of angle 0 (folded)
    int columns {0};     // table columns

    double angle(int n) const { return tdgmin + (n - 1) * deltdg; } // grid angle n [degree]
    double tdgmax() const { return angle(nre); }
    double first_column_angle() const { return folded ? 0.0 : tdgmin; }
    double column_angle(int c) const { return first_column_angle() + (c - 1) * deltdg; }
    int column_of(int n) const { return folded ? std::abs(n - k0) + 1 : n; }
};

// The distance [degree] from a trajectory's angle beyond which the
// Gaussian of the smoothing (sigma sigma_deg [degree]) holds no more than
// acc of its cross section: z sigma_deg with erfc(z/sqrt(2))/2 = acc.
double smoothing_margin(double sigma_deg, double acc)
{
    double lo = 0.0, hi = smoothing_margin_max_z;
    for (int i = 0; i < smoothing_margin_bisections; ++i) {
        const double z = 0.5 * (lo + hi);
        if (0.5 * std::erfc(z / std::sqrt(2.0)) > acc)
            lo = z;
        else
            hi = z;
    }
    return hi * sigma_deg;
}

// Grid angles in whole degrees from below the smallest angle to 10 to 20
// degrees above the largest, at most 180; the step grows until at most 181
// angles remain.  Without negative angles the first is a multiple of 10
// far enough below the smallest angle that the smoothing (sigma sigma_deg
// [degree]) spills no more than acc of a trajectory's cross section below
// it, and not below 0: near the grazing angle, just above the smallest
// angle, lies most of the cross section.  The last lies as far above the
// largest angle, unless it is 180 (the smoothing folds back what it carries
// beyond).
AngleGrid angle_grid(AngleRange range, double pi, double acc, double sigma_deg)
{
    const double deg = 180.0 / pi;
    const double thmin = std::max(range.lo, -pi);
    const double margin = smoothing_margin(sigma_deg, acc);
    AngleGrid g;
    g.folded = thmin < 0.0;
    if (thmin * deg >= last_angle) return g; // no angle before the last column: no grid
    if (!g.folded) {
        g.tdgmin = std::max(0.0, 10.0 * std::floor((thmin * deg - margin) / 10.0));
    } else if (std::abs(thmin + pi) < acc) {
        g.tdgmin = -last_angle;
    } else {
        g.tdgmin = 10.0 * rt::checked_int(thmin * deg / 10.0 - 1.0, 0);
    }
    double top = 10.0 * rt::checked_int(range.hi * deg / 10.0 + 2.0, 0);
    top = std::max(top, 10.0 * std::ceil((range.hi * deg + margin) / 10.0));
    if (top > last_angle_limit) top = last_angle;

    const auto count = [&] { return rt::checked_int((top - g.tdgmin) / g.deltdg + grid_count_offset, 0); };
    g.nre = count();
    while (g.nre > angle_points_fivefold) {
        g.deltdg *= 5.0;
        g.nre = count();
    }
    while (g.nre > wilsh_columns) {
        g.deltdg *= 2.0;
        g.nre = count();
    }
    if (g.folded) {
        g.k0 = rt::checked_int(zero_index_offset - g.tdgmin / g.deltdg, 1);
        g.columns = g.nre - g.k0 + 1;
    } else {
        g.columns = g.nre;
    }
    return g;
}

// ---- steps 3 and 4: smoothing in angle, integral over r -------------------------

// Fine steps between two trajectories: about one per degree of angle, at
// most 100.
int steps_between(double th_before, double th_after, double deg)
{
    return std::min(rt::checked_int(std::abs(th_after - th_before) * deg + 1.0, max_steps_between),
                    max_steps_between);
}

// The smoothed cross section of one stretch of bin m (trajectories
// first..last) at every grid angle, added to the bin's values: angle and
// cross section are interpolated in r on a fine grid (about one degree of
// angle a step), and at each grid angle the cross section is folded with a
// Gaussian in angle of width sigma_theta and integrated over r.  Returns
// false after the message of a fine grid of more than 1000 points.
bool smooth_stretch(const Input& in, int m, int first, int last, double loss, const AngleGrid& g, double sigma_theta,
                    double pi, Work& w)
{
    const int n = last - first + 1;
    const double deg = 180.0 / pi;
    for (int j = 1; j <= n; ++j) {
        w.rrun(j) = in.r(first + j - 1);
        w.thrun(j) = in.angle(m, first + j - 1);
        w.sigrun(j) = in.sigma(m, first + j - 1);
    }
    int kk = 1;
    for (int j = 2; j <= n; ++j) kk += steps_between(w.thrun(j - 1), w.thrun(j), deg);
    if (kk > wilsh_fine_points) {
        rt::write(model::unit_terminal, "(a,i5,a,f10.3)",
                  {" Error: kk = ", kk, ".gt.1000 for eloss = ", loss, " in wilsh_s"});
        return false;
    }

    // The fine grid: mult equal steps from each trajectory to the next, the
    // last landing on it.
    int k = 1;
    w.rfine(1) = w.rrun(1);
    for (int j = 2; j <= n; ++j) {
        const int mult = steps_between(w.thrun(j - 1), w.thrun(j), deg);
        const double h = (w.rrun(j) - w.rrun(j - 1)) / mult;
        for (int s = 1; s < mult; ++s) w.rfine(++k) = w.rrun(j - 1) + s * h;
        w.rfine(++k) = w.rrun(j);
    }

    // theta(r) and sigma(r) on the fine grid (r increases strictly in a
    // stretch).
    const std::span<const double> r_run(w.rrun.data(), static_cast<std::size_t>(n));
    const std::span<const double> r_fine(w.rfine.data(), static_cast<std::size_t>(kk));
    int ifail = nag::soft_silent;
    nag::e01bef(n, r_run, all(w.thrun), all(w.drun), ifail);
    ifail = nag::soft_silent;
    nag::e01bff(n, r_run, all(w.thrun), all(w.drun), kk, r_fine, all(w.thfine), ifail);
    ifail = nag::soft_silent;
    nag::e01bef(n, r_run, all(w.sigrun), all(w.drun), ifail);
    ifail = nag::soft_silent;
    nag::e01bff(n, r_run, all(w.sigrun), all(w.drun), kk, r_fine, all(w.sigfine), ifail);

    // The integral over the fine grid is linear in the integrand: its
    // weights serve every grid angle.
    ifail = nag::soft_silent;
    nag::d01gaf_weights(r_fine, kk, all(w.weights), ifail);
    if (ifail != 0) {
        // The integral over r is taken at every grid angle, and the weights
        // depend on the fine grid alone: it fails at each of them alike.
        // Each failed integral has its pair of lines, naming the bin and the
        // grid angle (mm, ii) that get nothing from this stretch, as when
        // every angle's integral was worked out on its own; a reader of the
        // terminal counts the angles left out by them.
        for (int ii = 1; ii <= g.nre; ++ii) {
            rt::write_free(model::unit_terminal, {" trouble in wilsh_s, ifail = ", ifail});
            rt::write_free(model::unit_terminal, {" kkmax = ", kk, "(mm,ii) =", m, ii});
        }
        return true; // this stretch adds nothing
    }
    // What the Gaussian carries past 180 degrees comes back at 360 degrees
    // less the angle, and on a grid without negative angles what it carries
    // below 0 comes back at minus the angle: the smoothing of each
    // trajectory adds its mirror images at the ends the grid reaches.
    const bool mirror_at_180 = g.tdgmax() == last_angle;
    const bool mirror_at_0 = !g.folded && g.tdgmin == 0.0;
    const double norm = physics::math::inv_sqrt_2pi / sigma_theta;
    const auto gaussian = [](double z) {
        const double z2 = z * z;
        return z2 > gaussian_zero_z2 ? 0.0 : std::exp(-0.5 * z2);
    };
    // A mirror image adds only within the Gaussian's reach of its grid angle.
    const double reach = std::sqrt(gaussian_zero_z2) * sigma_theta;
    double th_lo = w.thfine(1), th_hi = w.thfine(1);
    for (int j = 2; j <= kk; ++j) {
        th_lo = std::min(th_lo, w.thfine(j));
        th_hi = std::max(th_hi, w.thfine(j));
    }
    for (int ii = 1; ii <= g.nre; ++ii) {
        const double theta = g.angle(ii) / deg;
        const bool image_180 = mirror_at_180 && theta + th_hi >= 2.0 * pi - reach;
        const bool image_0 = mirror_at_0 && theta + th_lo <= reach;
        double ans = 0.0;
        for (int j = 1; j <= kk; ++j) {
            double gsum = gaussian((theta - w.thfine(j)) / sigma_theta);
            if (image_180) gsum += gaussian((theta - (2.0 * pi - w.thfine(j))) / sigma_theta);
            if (image_0) gsum += gaussian((theta + w.thfine(j)) / sigma_theta);
            ans += w.weights(j) * (gsum == 0.0 ? 0.0 : gsum * std::abs(w.sigfine(j)));
        }
        w.sigsmooth(m, ii) += ans * norm;
    }
    return true;
}

// The smoothed cross section of bin m at every grid angle: the sum over its
// stretches (0 without one).  Returns false after the message of a fine
// grid of more than 1000 points.
bool smooth_bin(const Input& in, int m, int ntraj, double loss, const AngleGrid& g, double sigma_theta, double pi,
                Work& w)
{
    for (int ii = 1; ii <= g.nre; ++ii) w.sigsmooth(m, ii) = 0.0;
    return for_each_stretch(in, m, ntraj, [&](int first, int last) {
        return smooth_stretch(in, m, first, last, loss, g, sigma_theta, pi, w);
    });
}

// ---- step 5: the TKE grid -----------------------------------------------------

struct TkeGrid {
    double tkemin {0.0}; // first row [MeV]
    double tkemax {0.0}; // last row [MeV]
    double step {1.0};   // row step [MeV]
    int me {0};          // rows

    double row(int m) const { return m == me ? tkemax : tkemin + (m - 1) * step; }
};

// Rows in whole MeV from the multiple of 10 below the TKE of the last bin to
// 3 MeV above that of the first; the step grows until at most 200 remain.
TkeGrid tke_grid(double e, double loss_first, double loss_last)
{
    TkeGrid g;
    g.tkemin = 10.0 * rt::checked_int((e - loss_last) / 10.0, 0);
    g.tkemax = rt::checked_int(e - loss_first, 0) + 3.0;
    const auto count = [&] { return rt::checked_int((g.tkemax - g.tkemin) / g.step + grid_count_offset, 0); };
    int me = count();
    while (me > tke_points_fivefold) {
        g.step *= 5.0;
        me = count();
    }
    while (me > wilsh_rows) {
        g.step *= 2.0;
        me = count();
    }
    g.me = std::max(me, 0);
    return g;
}

// ---- step 6: the table -----------------------------------------------------------

// The factor that turns the smoothed value at a pole of the angle grid into
// the cross section per steradian of the cap of half a step (step [rad])
// around it.
double pole_cap_factor(double step)
{
    const double h = 0.5 * step;
    const double half = std::sin(0.5 * h);
    return h / (2.0 * half * half); // 1 - cos h without its cancellation
}

// Carries every grid angle's smoothed values from the loss bins (TKE
// E - loss, increasing) over to the TKE rows by monotone interpolation, as a
// cross section per steradian or per radian, into the table and the angular
// distribution above the loss cut.  Returns false when the interpolation
// refuses the bins (its own message).
bool fill_table(const WilshLosses& eloss, double ecut, WilshMeasure measure, int mfirst, int mlast, const AngleGrid& g,
                const TkeGrid& t, WilshAngles& angdis, Work& w)
{
    const double e = rec.ecm.ecm;
    const double pi = rec.constant.pi;
    const double acc = rec.vdr.accur;
    const int nb = mlast - mfirst + 1;
    std::fill_n(&w.sigtab(1, 1), static_cast<std::size_t>(wilsh_rows) * g.columns, 0.0);
    for (int j = 1; j <= nb; ++j) w.tke_bin(j) = e - eloss(mlast - j + 1);
    for (int m = 1; m <= t.me; ++m) w.tke_row(m) = t.row(m);

    for (int n = 1; n <= g.nre; ++n) {
        const int c = g.column_of(n);
        if (c > g.columns) continue; // no column for this angle
        if (nb >= 2 && t.me >= 1) {
            for (int j = 1; j <= nb; ++j) w.sig_bin(j) = w.sigsmooth(mlast - j + 1, n);
            int status = physics::interp_done;
            physics::interpolateder_s(all(w.tke_bin), all(w.sig_bin), nb, t.tkemin, t.tkemax, t.step,
                                      all(w.tke_row), all(w.sig_row), all(w.dsig_row), wilsh_rows, status);
            if (status != physics::interp_done) return false;
        } else {
            // One bin: every row lies at or beyond its TKE.
            w.sig_row.fill(0.0);
        }
        double ffsig = 2.0 * pi;
        if (measure != WilshMeasure::per_radian) {
            // Per steradian: 1/sin(theta).  At 0 and 180 degrees, where
            // sin(theta) vanishes (no other grid angle has it below acc),
            // the column holds the mean over the polar cap of half a step,
            // the smoothed value taken as flat across it: its cross section
            // 2 pi h sig over the cap's solid angle 2 pi (1 - cos h).
            const double s = std::abs(std::sin(g.angle(n) * pi / 180.0));
            ffsig = s < acc ? pole_cap_factor(g.deltdg * pi / 180.0) : 1.0 / s;
        }
        // A folded grid adds the angles -theta and theta into one column;
        // at 0 both are the same grid angle, which counts twice.
        if (g.folded && n == g.k0) ffsig *= 2.0;
        for (int m = 1; m <= t.me; ++m) {
            double v = ffsig * w.sig_row(m);
            if (v < negligible_entry) v = empty_entry;
            w.sigtab(m, c) += v;
            if (t.row(m) < e - ecut) angdis(c) += t.step * v;
        }
    }
    return true;
}

// ---- step 7: the output ------------------------------------------------------------

void write_table(int nnfile, const AngleGrid& g, const TkeGrid& t, Work& w)
{
    rt::write(nnfile, "(6e12.4)",
              {g.first_column_angle(), g.tdgmax(), g.deltdg, t.tkemin, t.tkemax, t.step});
    const auto columns = static_cast<std::size_t>(g.columns);
    for (int m = 1; m <= t.me; ++m) {
        for (int c = 1; c <= g.columns; ++c) w.row[static_cast<std::size_t>(c - 1)] = rt::Item(w.sigtab(m, c));
        for (const auto& record : rt::format_records("(1p7e11.3)", std::span<const rt::Item>(w.row.data(), columns)))
            rt::write_record(nnfile, record);
    }
}

} // namespace

int wilsh_s(const WilshInput& gathered, const WilshOrder& order, WilshAngles& angtet, WilshAngles& angdis)
{
    angtet.fill(0.0);
    angdis.fill(0.0);
    const WilshLosses& eloss = gathered.eloss;
    const int mfirst = gathered.mfirst, mlast = gathered.mlast, ntraj = gathered.ntraj;
    const double widang = order.widang;
    if (!arguments_usable(eloss, widang, mfirst, mlast, ntraj, order.frame)) return wilsh_error;
    const double pi = rec.constant.pi;
    const Input in {order.frame == WilshFrame::lab ? gathered.theta_lab : gathered.theta_cm, gathered.dsigr,
                    gathered.rstep};
    Work& w = work();

    const AngleRange range = angle_range(in, mfirst, mlast, ntraj, pi);
    const double sigma_theta = widang * pi / 180.0 / fwhm_per_sigma;
    const AngleGrid grid = angle_grid(range, pi, rec.vdr.accur, widang / fwhm_per_sigma);
    if (range.lo > range.hi || grid.nre < 1 || grid.columns < 1) {
        rt::say(" No angles for a Wilczynski table");
        return wilsh_done;
    }

    for (int m = mfirst; m <= mlast; ++m)
        if (!smooth_bin(in, m, ntraj, eloss(m), grid, sigma_theta, pi, w)) return wilsh_error;

    const TkeGrid tke = tke_grid(rec.ecm.ecm, eloss(mfirst), eloss(mlast));
    if (!fill_table(eloss, order.ecut, order.measure, mfirst, mlast, grid, tke, angdis, w)) {
        angdis.fill(0.0);
        return wilsh_error;
    }
    for (int c = 1; c <= grid.columns; ++c) angtet(c) = grid.column_angle(c);
    write_table(order.nnfile, grid, tke, w);
    return wilsh_done;
}

double wilsh_total(const WilshAngles& angtet, const WilshAngles& angdis)
{
    const double rad = rec.constant.pi / 180.0;
    double total = 0.0;
    for (int n = 2; n <= wilsh_columns; ++n) {
        const double t = angtet(n) * rad;
        total += 2.0 * rec.constant.pi * angdis(n) * std::sin(t) * (t - angtet(n - 1) * rad);
    }
    return total;
}

} // namespace jobs
