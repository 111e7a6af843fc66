/*
 * Builds the parameter rows that steer the loss-grid searches of the distribution routines, lays
 * out an empty loss grid around a centre index, and checks the finished sums against the expected
 * norm, mean and spread. search_policy and fixed_policy pick a row by member, and search_policy
 * then stamps the caller's accur and delta on it. empty_grid asks detail::choose_centre for the
 * centre index and hands over to detail::no_grid when that index leaves 1..n_grid. Warnings and
 * failed checks go to the terminal, and some also go to the main output unit.
 */
#include "jobs/distributions/distgrid.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "model/job.hpp"
#include "model/units.hpp"
#include "physics/constants.hpp"
#include "runtime/convert.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

constexpr int terminal = model::unit_terminal;
constexpr double gauss_norm = physics::math::inv_sqrt_2pi;
constexpr double infinity = std::numeric_limits<double>::infinity();
// The smallest centre index that a row with centre_min_3 accepts; choose_centre raises any lower
// index to it.
constexpr int centre_minimum = 3;
// The fixed centre index of the kinetic-energy-loss row; choose_centre returns it as it is when
// the caller asks for a computed centre.
constexpr int tdistri_centre = 25;

// The failure lines and value labels read by closing_checks for the norm, the mean and the spread;
// the tdistri set fills only the norm pair, because its row checks the norm alone.
constexpr MomentTexts edista_texts {
    " Total probability in edista_s inaccurate", "   integral probability = ",
    " Mean energy - eav in edista_s inaccurate", "   mean energy = ", "  eav = ",
    " Spread - wide in edista_s inaccurate",     "   spread = ",      " ,   wide = ",
};
constexpr MomentTexts nztdis_texts {
    " Total probability in nztdis_s inaccurate", "   integral probability = ",
    " Mean energy - eav in nztdis_s inaccurate", "   mean energy = ", "  eav = ",
    " Spread - wide in nztdis_s inaccurate",     "   spread = ",      " ,   wide = ",
};
constexpr MomentTexts tdistri_texts {
    " Total probability in tdistri - 1 .gt. 10*accur", "  integral probability plus elastic =",
};
constexpr MomentTexts edistapp_texts {
    " Warning: Total probability in edistapp inaccurate", "  integral probability = ",
    " Warning: Mean energy - eav in edistapp inaccurate", "   Mean energy = ", " , eav = ",
    " Warning: Spread - wide in edistapp inaccurate",     "  Spread = ",      " , wide = ",
};

// The rows of the exact fragment excitation energy (`edista_s`, and for one
// partition `nzedisa_s`, which keeps the texts of `edista_s`).
SearchPolicy edista_row(double delta, double accur, double pel)
{
    const double nonel = 1.0 - pel;
    SearchPolicy p;
    // The accuracy scales with the inelastic share 1 - pel but never falls below a tenth of accur:
    // pel = 0.95 gives nonel 0.05 and so acc = 0.1 accur.
    p.acc = accur * std::max(std::fabs(nonel), 0.1);
    p.centre_a = p.acc / 10.0;
    p.shortcut_down = accur > nonel;
    p.accc_first = p.acc;
    p.accc_retry_below = 1.01 * p.acc;
    // Example: accur 1e-3 and pel 0.995 give acc 1e-4, and 10 * (10 * 1e-4) = 0.01 > 0.005, so the
    // Gaussian fallback is on.
    p.fallback_gauss = 10.0 * (10.0 * p.acc) > nonel; // 10 accc after the one retry
    p.upward_stop = UpwardStop::above_mean;
    // A finite skip threshold acc/100 exists only when accur exceeds |1 - pel|; with infinity, no
    // term can lie above it.
    p.skip_term_above = accur > std::fabs(nonel) ? p.acc / 100.0 : infinity;
    p.below1_text = " Warning: Attempt to calculate below 1 in edista_s";
    p.above_text = " Warning: Attempt to calculate above ienergy in edista_s";
    p.checks = ClosingChecks::moments;
    p.texts = edista_texts;
    p.gauss_factor = gauss_norm / delta;
    return p;
}

// The row of the kinetic-energy loss: that of edista_s but for its fixed
// centre, its shortcut in both passes, its fallback, its upward stop by the
// integral, the dropped stop point and the norm check alone.
SearchPolicy tdistri_row(double delta, double accur, double pel)
{
    const double nonel = 1.0 - pel;
    // Starts from the edista row, so acc, centre_a, the accc thresholds, the skip threshold and
    // gauss_factor stay as they are there.
    SearchPolicy p = edista_row(delta, accur, pel);
    p.centre_default = tdistri_centre;
    p.centre_min_3 = false;
    // Unlike edista, the shortcut holds for both directions and compares accur with |1 - pel|
    // rather than 1 - pel.
    p.shortcut_down = p.shortcut_up = accur > std::fabs(nonel);
    // The fallback tests 10 accur itself, not the scaled acc that the edista row uses.
    p.fallback_gauss = 10.0 * accur > nonel;
    p.upward_stop = UpwardStop::integral_fifth;
    p.drop_stop_point = true;
    p.below1_text = " Warning: Attempt to calculate below 1 in tdistri_s";
    p.above_text = " Warning: Attempt to calculate above ienergy in tdistri_s";
    p.checks = ClosingChecks::norm_plus_elastic;
    p.texts = tdistri_texts;
    return p;
}

// The row of the approximate law, whose inelastic share comes from p0ap: the accuracy is accur/10
// whatever that share, the lower edge is not raised, and the below-1 warning stays off the main
// output unit.
SearchPolicy edistapp_row(double delta, double accur, double p0ap)
{
    const double nonel = 1.0 - p0ap;
    SearchPolicy p;
    p.acc = accur / 10.0;
    p.centre_a = accur / 10.0;
    p.shortcut_down = accur > nonel;
    p.accc_first = accur;
    p.accc_retry_below = 1.01 * accur;
    p.fallback_gauss = 10.0 * accur > nonel;
    p.upward_stop = UpwardStop::above_mean;
    p.raise_lower = false;
    p.below1_on_main = false;
    p.below1_text = " Warning: Attempt to calculate below 1 in edistapp_s";
    p.above_text = " Warning: Attempt to calculate above ienergy in edistapp_s";
    p.checks = ClosingChecks::approximate;
    p.texts = edistapp_texts;
    p.gauss_factor = gauss_norm / delta;
    return p;
}

// The row of one partition's total excitation energy: its Gaussian is
// normalised with accur^2 + delta, finite also for delta = 0.
SearchPolicy nztdis_row(double delta, double accur, double pel, bool zero_partition)
{
    const double nonel = 1.0 - pel;
    SearchPolicy p;
    // Searches to a hundredth of accur; the first pass uses accur/5 and the retry threshold is
    // accur.
    p.acc = accur / 100.0;
    p.centre_a = accur / 100.0;
    // The shortcut is taken only for the zero partition, and only when accur/10 exceeds the
    // inelastic share.
    p.shortcut_down = p.shortcut_up = zero_partition && accur / 10.0 > nonel;
    p.accc_first = accur / 5.0;
    p.accc_retry_below = accur;
    // Example: accur 1e-3 gives accc_first 2e-4, and 10 * 2e-3 = 0.02, so the fallback is on
    // whenever 1 - pel < 0.02.
    p.fallback_gauss = 10.0 * (10.0 * p.accc_first) > nonel; // 10 accc after the one retry
    p.upward_stop = UpwardStop::above_mean;
    p.skip_term_above = accur > std::fabs(nonel) ? accur / 1000.0 : infinity;
    p.below1_text = " Warning: Attempt to calculate below 1 in nztdis_s";
    p.above_text = " Warning: Attempt to calculate above ienergy in nztdis_s";
    p.checks = ClosingChecks::moments;
    p.texts = nztdis_texts;
    p.gauss_factor = gauss_norm / (accur * accur + delta);
    return p;
}

// One failed check: its free-format line, then its values in `fmt`.
void check_lines(const char* line, std::string_view fmt, rt::Items items)
{
    rt::write_free(terminal, {line});
    rt::write(terminal, fmt, items);
}

} // namespace

// Returns the DistInversion held in model::job_state.
DistInversion& dist_inversion() { return model::job_state<DistInversion>(); }

// p_none is the probability of no inelastic event (pel, or p0ap for edistapp); accur and delta are
// set last because closing_checks and choose_centre read them from the row.
SearchPolicy search_policy(SearchMember member, double delta, double accur, double p_none, bool zero_partition)
{
    SearchPolicy p;
    switch (member) {
    case SearchMember::edista: p = edista_row(delta, accur, p_none); break;
    case SearchMember::nzedisa:
        p = edista_row(delta, accur, p_none);
        // The resolution peak at 0 stands for a density of nearly elastic
        // events only: (0, 0) holds the elastic events, a transfer
        // partition none, whatever pel.
        p.shortcut_down = p.shortcut_down && zero_partition;
        p.point_lines = true;
        break;
    case SearchMember::tdistri: p = tdistri_row(delta, accur, p_none); break;
    case SearchMember::edistapp: p = edistapp_row(delta, accur, p_none); break;
    case SearchMember::nztdis: p = nztdis_row(delta, accur, p_none, zero_partition); break;
    }
    p.accur = accur;
    p.delta = delta;
    return p;
}

// elastic_zero is set when the inelastic share is below accur, and the neglect line when it is
// below 10 accur; accur 1e-3 with pel 0.995 sets the line but not elastic_zero.
FixedPolicy fixed_policy(FixedMember member, double accur, double pel)
{
    FixedPolicy p;
    p.elastic_zero = accur > 1.0 - pel;
    p.neglect_line = 10.0 * accur > 1.0 - pel;
    switch (member) {
    case FixedMember::driftnztdis:
        p.routine = "driftnztdis_s";
        p.accc_first = accur / 10.0;
        p.accc_retry_below = 1.01 * p.accc_first; // one retry, no lines
        break;
    case FixedMember::mavtdist:
        p.routine = "mavtdist_s";
        p.accc_first = accur / 10.0;
        p.accc_retry_below = accur;
        p.diminished_text = " Accuracy in mavtdist diminished for eloss = ";
        p.neglected_text = " avm neglected in mavtdist for eloss = ";
        p.rebuild_eloss = true;
        p.centre_energy = 0.0;
        break;
    case FixedMember::mavnzdis:
        p.routine = "mavnzdis_s";
        p.accc_first = accur / 5.0;
        p.accc_retry_below = accur;
        p.diminished_text = " Accuracy in mavnzdis diminished for eloss = ";
        p.neglected_text = " avm neglected in mavnzdis for eloss = ";
        p.rebuild_eloss = true;
        p.centre_energy = 1e-10; // the partition grid's centre lies just above 0
        break;
    }
    return p;
}

// Returns true when there is no grid (centre outside 1..n_grid, everything cleared by no_grid).
// Otherwise every density is zero, the centre sits at loss 0, the points below and above it follow
// the GridWalk steps, and the range is empty (mmmin 1 > mmmax 0).
bool empty_grid(const SearchPolicy& pol, double deleloss, int& imm, int& mmmax, int& mmmin, GridArray& eloss,
                GridArray& ppe)
{
    ppe.fill(0.0);
    bool computed = false;
    imm = detail::choose_centre(pol, deleloss, imm, computed);
    if (imm < 1 || imm > n_grid) {
        detail::no_grid(imm, computed, mmmax, mmmin, eloss, ppe);
        return true;
    }
    eloss(imm) = 0.0;
    GridWalk down(deleloss);
    // Going down, each point takes its step before weight(imm - m); going up, weight(m - 1 - imm)
    // comes before the step. The step that sets eloss(m) thus follows the weight of the previous
    // distance from the centre.
    for (int m = imm - 1; m >= 1; --m) {
        eloss(m) = eloss(m + 1) - down.step();
        down.weight(imm - m);
    }
    GridWalk up(deleloss);
    for (int m = imm + 1; m <= n_grid; ++m) {
        up.weight(m - 1 - imm);
        eloss(m) = eloss(m - 1) + up.step();
    }
    mmmin = 1;
    mmmax = 0;
    return false;
}

// Accepts a fixed-grid range only when the centre and both ends lie in 1..n_grid and mmmin <=
// mmmax; otherwise it prints one warning that names the routine.
bool fixed_range_ok(const FixedPolicy& pol, int imm, int mmmin, int mmmax)
{
    if (imm >= 1 && imm <= n_grid && mmmin >= 1 && mmmax <= n_grid && mmmin <= mmmax) return true;
    rt::write(terminal, "(a)", {std::string(" Warning: no grid points (centre index outside 1..100 or empty range) in ") +
                                    pol.routine});
    return false;
}

namespace detail {

int choose_centre(const SearchPolicy& pol, double deleloss, int imm, bool& computed)
{
    // An imm of 0 on entry asks for a computed centre; computed lets no_grid put that 0 back.
    computed = imm == 0;
    if (computed) {
        if (pol.centre_default != 0) return pol.centre_default;
        // A NaN or an overflowing index has no grid: it saturates above 100.
        imm = rt::checked_int_plus(std::sqrt(-8.0 * std::log(pol.centre_a)) * pol.delta / deleloss, 1, INT_MAX);
    }
    // This also applies to an index the caller gave, but not to centre_default, which has already
    // returned.
    if (pol.centre_min_3 && imm < centre_minimum) imm = centre_minimum;
    return imm;
}

void no_grid(int& imm, bool computed, int& mmmax, int& mmmin, GridArray& eloss, GridArray& ppe)
{
    const char* text = imm > n_grid ? " Warning: centre index above 100, no distribution"
                                     : " Warning: centre index below 1, no distribution";
    rt::write_to({terminal, model::unit_main}, "(a)", {text});
    // A computed centre goes back to 0, and a centre the caller gave stays unchanged.
    if (computed) imm = 0;
    mmmin = 1;
    mmmax = 0;
    eloss.fill(0.0);
    ppe.fill(0.0);
}

// The below-1 warning also reaches the main output unit only for rows with below1_on_main, which
// edistapp_row clears.
void below1_warning(const SearchPolicy& pol)
{
    if (pol.below1_on_main)
        rt::write_to({terminal, model::unit_main}, "(a)", {pol.below1_text});
    else
        rt::write(terminal, "(a)", {pol.below1_text});
}

void above_warning(const SearchPolicy& pol) { rt::write(terminal, "(a)", {pol.above_text}); }

void point_line_before(int m, double e) { rt::write_free(terminal, {" mm = ", m, " eloss = ", e, " MeV"}); }

void point_line_after(double density) { rt::write_free(terminal, {" ppe = ", density, "/MeV"}); }

void fixed_line(const char* text, double e) { rt::write_free(terminal, {text, e}); }

bool closing_checks(const SearchPolicy& pol, const Expected& expected, const Sums& s)
{
    const MomentTexts& tx = pol.texts;
    const double accur = pol.accur;
    bool failed = false;
    // Every kind of check tests the norm: the summed probability may miss 1 by at most 10 accur.
    if (std::fabs(1.0 - s.sum) > 10.0 * accur) {
        check_lines(tx.norm, "(a,f9.6)", {tx.norm_label, s.sum});
        failed = true;
    }
    if (pol.checks == ClosingChecks::norm_plus_elastic) return failed;
    // The variance is the second moment minus the squared mean; when rounding makes it
    // non-positive, the spread counts as 0.
    const double var = s.sumw - s.sume * s.sume;
    if (pol.checks == ClosingChecks::moments) {
        const double sigw = var > 0.0 ? std::sqrt(var) : 0.0;
        // Both tolerances are relative to the expected values: the mean must lie within 20 accur
        // and the spread within 40 accur. With accur 1e-3, eavch 10 and sume 10.3, the error 0.03
        // > 0.02 fails.
        if (std::fabs((expected.eavch - s.sume) / expected.eavch) > 20.0 * accur) {
            check_lines(tx.mean, "(2(a,f9.6))", {tx.mean_label, s.sume, tx.eav_label, expected.eavch});
            failed = true;
        }
        if (std::fabs((expected.widech - sigw) / expected.widech) > 40.0 * accur) {
            check_lines(tx.spread, "(2(a,f9.6))", {tx.spread_label, sigw, tx.wide_label, expected.widech});
            failed = true;
        }
        return failed;
    }
    // The approximate law compares against the computed moments.
    const double sigw = var > 0.0 ? std::sqrt(var) : accur;
    if (std::fabs(1.0 - expected.eavch / s.sume) > 20.0 * accur) {
        check_lines(tx.mean, "(2(a,f9.6))", {tx.mean_label, s.sume, tx.eav_label, expected.eavch});
        failed = true;
    }
    if (std::fabs(1.0 - expected.widech / sigw) > 40.0 * accur) {
        check_lines(tx.spread, "(2(a,f9.6))", {tx.spread_label, sigw, tx.wide_label, expected.widech});
        failed = true;
    }
    return failed;
}

} // namespace detail

void not_reproduced(const char* line, const char* integral_label, double integral, const char* label,
                    double expected)
{
    rt::write_free(terminal, {line});
    rt::write(terminal, "(2(a,f9.6))", {integral_label, integral, label, expected});
}

// The step is 2 acc^(1/4) (sqrt(wid2) + delta) to tenths, and a negative wid2 counts as 0: acc
// 1e-4, wid2 4 and delta 1 give 2 * 0.1 * 3 = 0.6, so 6/10.
double loss_grid_step(double acc, double wid2, double delta)
{
    const double w = std::sqrt(std::max(0.0, wid2));
    return rt::checked_int_plus(10.0 * (std::pow(acc, 0.25) * 2.0 * (w + delta)), 1, 0) / 10.0;
}

} // namespace jobs
