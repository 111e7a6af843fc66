// Selection of the collective states treated as Poisson distributions, and
// the Poisson sum of the barrier distribution on its grid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/job.hpp"
#include "physics/constants.hpp"
#include "reaction/collective.hpp"
#include "reaction/detail/probbar_detail.hpp"
#include "reaction/qvaletc.hpp"
#include "runtime/io.hpp"

namespace reaction::detail {

namespace {

// Start values and steps of the selection thresholds.
constexpr double esmin_start = 0.4;    // smallest energy per phonon [MeV]
constexpr double esmin_step = 0.4;     // [MeV]
constexpr double probmin_start = 0.001;
constexpr double probmin_whole_limit = 0.05;      // whole modes: double probmin up to here
constexpr double probmin_component_limit = 0.0321; // components: double probmin below this
constexpr double whole_mode_pmax = 4.0;  // mean phonon number of a whole mode kept in a slot below this
constexpr double component_pmax = 2.5;   // the same for one magnetic component

using physics::math::sqrt_2pi;

// The first grid point at or after `from` above x (the grid's end when
// none): the uniform spacing gives the place, the stored points decide.
// inv_step is 1 / the spacing: the guess it gives is only a starting place.
const double* first_above(const model::Probbar& pb, double inv_step, const double* from, double x)
{
    const double* grid = pb.bshift.data();
    const double* grid_end = grid + model::n_barrier;
    // Steps from the first point, truncated: the place or the one before.
    const double steps = (x - grid[0]) * inv_step;
    std::ptrdiff_t guess = 0;
    if (steps >= model::n_barrier) guess = model::n_barrier;
    else if (steps > 0.0) guess = static_cast<std::ptrdiff_t>(steps) + 1;
    else if (std::isnan(steps)) return grid_end; // as a search for NaN ends
    const double* k = std::max(grid + guess, from);
    while (k != from && *(k - 1) > x) --k;
    while (k != grid_end && !(*k > x)) ++k;
    return k;
}

// Adds the window [k, k_end] (k_end included when on the grid) of one term
// to the density; the error line when the window runs off the grid.
template <class Window>
void fold_window(model::Probbar& pb, const double* k, const double* k_end, Window window)
{
    const double* grid = pb.bshift.data();
    const double* grid_end = grid + model::n_barrier;
    const int count = static_cast<int>(k_end - k) + (k_end != grid_end ? 1 : 0);
    if (count > 0) window(pb.bdens.data() + (k - grid), count, *k);
    if (k_end == grid_end) rt::write_free(rt::unit_stdout, {" Error: More than 481 steps in probbar_s"});
}

// Raises the thresholds after a pass that found more candidates than slots.
void raise_thresholds(ProbbarSelection& sel, bool whole)
{
    const bool doubles = whole ? sel.probmin <= probmin_whole_limit : sel.probmin < probmin_component_limit;
    if (doubles) {
        sel.probmin *= 2.0;
    } else {
        sel.esmin += esmin_step;
        sel.probmin = probmin_start;
    }
    sel.raised = true;
}

// One selection pass; false when a candidate found no free slot (the
// thresholds are then raised).
bool selection_pass(ProbbarSelection& sel, KindsInUse kinds, double phid, const ComponentArray& et2, double w0)
{
    const auto& e23 = model::rec.ebe23.e23;
    const double phidotmin = sel.esmin / 3.0;
    sel.slot.fill(ProbbarSlot {});
    sel.lowest = probbar_slots + 1;
    sel.w = w0;
    sel.whole_modes = phid <= phidotmin;

    auto take = [&](int n, int i, int lam, int m, double p, double eps, double v) {
        const int k = --sel.lowest;
        if (k == probbar_slots) sel.slot10_filled = true;
        sel.slot[k - 1] = ProbbarSlot {i, lam, n, m, p, eps, -eps * p, v};
    };

    for (int n = kinds.first; n <= kinds.last; ++n) {
        for (int i = 1; i <= model::n_nuclei; ++i) {
            for (int lam = 2; lam <= 3; ++lam) {
                const double ex = e23(i, lam, n);
                if (sel.whole_modes) {
                    double p = 0.0, w = 0.0, mean = 0.0, s = 0.0;
                    for (int m = -lam, c = 1; m <= lam; m += 2, ++c) {
                        const double eps_c = ex - m * phid;
                        const double p_c = et2(i, lam, n, c);
                        p += p_c;
                        w += eps_c * eps_c * p_c;
                        mean += eps_c * p_c;
                        for (int c2 = 1; c2 <= lam + 1; ++c2)
                            s += double((c - c2) * (c - c2)) * p_c * et2(i, lam, n, c2);
                    }
                    double eps = 0.0, v = 0.0;
                    if (p != 0.0) {
                        eps = mean / p;
                        v = phid * phid * s / 2.0 / (p * p);
                    }
                    if (!(eps > sel.esmin && p < whole_mode_pmax && p > sel.probmin)) continue;
                    if (sel.lowest == 1) {
                        raise_thresholds(sel, true);
                        return false;
                    }
                    take(n, i, lam, whole_mode, p, eps, v);
                    sel.w -= w;
                } else {
                    for (int m = -lam, c = 1; m <= lam; m += 2, ++c) {
                        const double eps = ex - m * phid;
                        const double p = et2(i, lam, n, c);
                        if (!(eps > sel.esmin && p < component_pmax && p > sel.probmin)) continue;
                        if (sel.lowest == 1) {
                            raise_thresholds(sel, false);
                            return false;
                        }
                        take(n, i, lam, m, p, eps, 0.0);
                        sel.w -= p * eps * eps;
                    }
                }
            }
        }
    }
    return true;
}

} // namespace

GaussianRow::GaussianRow(double sigma, double dx, int points) : inv_sigma_(1.0 / sigma), d_(dx / sigma)
{
    tail_.resize(static_cast<std::size_t>(points));
    for (int j = 0; j < points; ++j) tail_[j] = std::exp(-0.5 * (j * d_) * (j * d_));
}

void GaussianRow::add(double* out, int count, double x_0, double x_c, double amp) const
{
    // Neighbouring points as vectors of two doubles (the same operations on
    // each as one at a time), two such pairs per round so that the running
    // powers of one do not wait for the other's.
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    const double u_0 = (x_c - x_0) * inv_sigma_;
    const double a = amp * std::exp(-0.5 * u_0 * u_0);
    const double b = std::exp(u_0 * d_);
    const double b2 = b * b;
    const Pair step2 = {b2, b2}, step4 = {b2 * b2, b2 * b2};
    const double* t = tail_.data();
    Pair lower = {a, a * b};            // a b^j for the points j, j + 1
    Pair upper = lower * step2;         // and j + 2, j + 3
    auto add_pair = [&](int j, const Pair& power) {
        Pair tail, sum;
        std::memcpy(&tail, t + j, sizeof tail);
        std::memcpy(&sum, out + j, sizeof sum);
        sum += power * tail;
        std::memcpy(out + j, &sum, sizeof sum);
    };
    int j = 0;
    for (; j + 3 < count; j += 4) {
        add_pair(j, lower);
        add_pair(j + 2, upper);
        lower *= step4;
        upper *= step4;
    }
    if (j + 1 < count) {
        add_pair(j, lower);
        lower = upper;
        j += 2;
    }
    if (j < count) out[j] += lower[0] * t[j];
}

KindsInUse probbar_kinds(int inel)
{
    if (inel == inel_giant) return {kind_giant, kind_giant};
    if (inel >= inel_low) return {kind_lowlying, kind_lowlying};
    return {};
}

ProbbarSelection select_states(KindsInUse kinds, double phid, const ComponentArray& et2, double w0)
{
    ProbbarSelection sel;
    sel.esmin = esmin_start;
    sel.probmin = probmin_start;
    while (!selection_pass(sel, kinds, phid, et2, w0)) {
    }
    return sel;
}

namespace {

// Terms of one centre.  Slots whose phonons shift the barrier by the same
// energy and widen it by the same variance (the same mode of the projectile
// and of the target of a symmetric system) form a class: the terms whose
// phonon numbers have the same sum in every class have the same centre and
// width, and one Gaussian with their summed weight stands for them all.  A
// term's key is its class sums in mixed radix.
struct CentreKeys {
    bool usable {false};                              // some class holds two slots that take phonons
    std::array<std::uint64_t, probbar_slots> step {}; // key step per phonon of slot j
    std::array<int, probbar_slots> top {};            // highest phonon number of slot j a key holds
};

// The highest phonon number the sum reaches in a slot: the level ends at
// the first n above the mean whose Poisson factor is at or below the
// level's limit (the weight is at most that factor), and never passes
// probbar_max_phonons - 1.  The factors are formed as the sum forms them.
int highest_phonon_number(const ProbbarSlot& s, double limit)
{
    double factor = std::exp(-s.alfn);
    for (int n = 0; n < probbar_max_phonons; ++n) {
        if (n > s.alfn && factor <= limit) return n - 1;
        factor *= s.alfn / (n + 1);
    }
    return probbar_max_phonons - 1;
}

CentreKeys centre_keys(const std::array<ProbbarSlot, probbar_slots>& slot, double outer_limit, double inner_limit)
{
    CentreKeys keys;
    std::array<int, probbar_slots> class_of {}; // the first slot of the class
    std::array<int, probbar_slots> range {};    // of a class's sums, at its first slot
    bool shared = false;
    for (int j = 0; j < probbar_slots; ++j) {
        const int top = highest_phonon_number(slot[j], j == probbar_slots - 1 ? inner_limit : outer_limit);
        int c = j;
        for (int i = 0; i < j; ++i) {
            if (slot[i].eben == slot[j].eben && slot[i].wid2sp == slot[j].wid2sp) {
                c = class_of[i];
                break;
            }
        }
        class_of[j] = c;
        keys.top[j] = top;
        if (c != j && top > 0 && range[c] > 1) shared = true;
        range[c] += (c == j ? 1 : 0) + top;
    }
    std::array<std::uint64_t, probbar_slots> class_step {};
    std::uint64_t end = 1; // at most 25^10 < 2^47
    for (int c = 0; c < probbar_slots; ++c) {
        if (range[c] == 0) continue;
        class_step[c] = end;
        end *= static_cast<std::uint64_t>(range[c]);
    }
    for (int j = 0; j < probbar_slots; ++j) keys.step[j] = class_step[class_of[j]];
    keys.usable = shared;
    return keys;
}

// One centre's Gaussian: the summed weight of its terms below the weight
// acc whose windows are that of the first one (the weight is kept in its
// index slot).
struct Centre {
    double x_c {0.0};   // centre [MeV]
    double sigma {0.0}; // width [MeV]
    std::uint64_t key {0};
    GridWindow window {};
    std::int32_t slot {0}; // its index slot
};

// The centres of a sum and their open-addressed index, kept between the
// barrier distributions and left empty.  A slot holds what a term reads
// and writes: the key + 1 (0 when free), the centre's window and its
// summed Poisson weight.
struct CentreSlot {
    std::uint64_t key {0};
    double weight {0.0};
    GridWindow window {};
};
static_assert(sizeof(CentreSlot) == 24);

struct CentreIndex {
    // Room at first for the few thousand centres of a heavy symmetric
    // system, so that its first sum neither grows the index nor moves the
    // centres.
    static constexpr int first_bits = 13;
    int bits {0};
    std::vector<CentreSlot> slots;
    std::vector<Centre> centres;

    // The index slot of a key: its own, or the free one where it goes (in
    // 2^bits slots).
    static std::size_t probe(const CentreSlot* slots, int bits, std::uint64_t k)
    {
        const std::size_t mask = (std::size_t {1} << bits) - 1;
        std::size_t h = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (slots[h].key != 0 && slots[h].key != k + 1) h = (h + 1) & mask;
        return h;
    }
    std::size_t slot_of(std::uint64_t k) const { return probe(slots.data(), bits, k); }
    void resize(int new_bits)
    {
        std::vector<CentreSlot> old(std::size_t {1} << new_bits);
        old.swap(slots);
        bits = new_bits;
        for (Centre& c : centres) {
            const CentreSlot& was = old[static_cast<std::size_t>(c.slot)];
            c.slot = static_cast<std::int32_t>(slot_of(c.key));
            slots[static_cast<std::size_t>(c.slot)] = was;
        }
    }
    void clear()
    {
        for (const Centre& c : centres) slots[static_cast<std::size_t>(c.slot)] = CentreSlot {};
        centres.clear();
    }
};

} // namespace

bool poisson_fold(const ProbbarSelection& sel, double w, double acc, model::Probbar& pb, double& total, long& terms)
{
    constexpr int levels = probbar_slots;
    constexpr int last = levels - 1;
    const auto& slot = sel.slot;
    const bool whole = slot[last].mselect == whole_mode;
    const double sigma_r = std::sqrt(w);
    const double outer_limit = acc / 100.0;
    const double inner_limit = acc / 1000.0;
    const double tail = acc / 100.0; // density below which a Gaussian's window ends
    const double* grid = pb.bshift.data();
    const double* grid_end = grid + model::n_barrier;
    const double inv_step = 1.0 / pb.bstep;
    const PaddedGrid padded(pb);

    // Every term has the width sigma_r, unless whole modes add their
    // phonon variances.
    const GaussianRow row(sigma_r, pb.bstep, whole ? 0 : model::n_barrier);

    // Terms below the weight acc have windows of one size: when slots
    // share their shift they are summed per centre and placed at the end;
    // the others are placed at once.
    const CentreKeys keys = centre_keys(slot, outer_limit, inner_limit);
    CentreIndex& index = model::job_state<CentreIndex>();
    if (keys.usable && index.bits == 0) {
        index.resize(CentreIndex::first_bits);
        index.centres.reserve(index.slots.size() / 2);
    }
    std::array<std::uint64_t, levels> key {};
    std::array<bool, levels> keyed {}; // the phonon numbers up to level j within the keys' ranges

    double base = 0.0; // sum of the shifts ecomp
    for (const auto& s : slot) base += s.ecomp;

    // Per level: phonon number, Poisson factor, running product, and the
    // running sums of the barrier shift, of the whole-mode variance and of
    // the centre's key.
    std::array<int, levels> n {};
    std::array<double, levels> factor {}, prob {}, shift {}, var {};
    std::array<double, levels> factor_0 {}; // exp(-mean phonon number): the Poisson factor of n = 0
    std::array<std::array<double, probbar_max_phonons + 1>, levels> step {}; // alfn / n: factor(n) / factor(n - 1)
    // The first phonon number above the mean (n > alfn exactly when n >=
    // it, for the n a level reaches; past them all for a NaN mean).
    std::array<int, levels> beyond {};
    for (int j = 0; j < levels; ++j) {
        factor_0[j] = std::exp(-slot[j].alfn);
        for (int m = 1; m <= probbar_max_phonons; ++m) step[j][m] = slot[j].alfn / m;
        while (beyond[j] <= probbar_max_phonons && !(beyond[j] > slot[j].alfn)) ++beyond[j];
    }
    auto enter = [&](int j) {
        n[j] = 0;
        factor[j] = factor_0[j];
        prob[j] = (j > 0 ? prob[j - 1] : 1.0) * factor[j];
        shift[j] = j > 0 ? shift[j - 1] : base;
        var[j] = j > 0 ? var[j - 1] : 0.0;
        key[j] = j > 0 ? key[j - 1] : 0;
        keyed[j] = j > 0 ? keyed[j - 1] : true;
    };
    auto advance = [&](int j) {
        ++n[j];
        factor[j] *= step[j][n[j]];
        prob[j] = (j > 0 ? prob[j - 1] : 1.0) * factor[j];
        shift[j] += slot[j].eben;
        var[j] += slot[j].wid2sp;
        key[j] += keys.step[j];
        keyed[j] = (j > 0 ? keyed[j - 1] : true) && n[j] <= keys.top[j];
    };
    // The window of a term of weight p: from the first grid point above
    // x_c - half to the first above x_c + half.
    struct Window {
        const double* k;
        const double* k_end;
    };
    // Below the weight acc a window is as wide as that of the weight 2 acc.
    const double small_half = std::sqrt(2.0 * std::log(2.0 * acc / tail)); // over sigma
    auto half_of = [&](double sigma, double p) {
        return p < acc ? small_half * sigma : std::sqrt(2.0 * std::log(p / tail)) * sigma;
    };
    auto window_of = [&](double x_c, double half) {
        const double* k = first_above(pb, inv_step, grid, x_c - half);
        return Window {k, first_above(pb, inv_step, k, x_c + half)};
    };
    // A Gaussian folded over its window (the error line when that runs
    // off the grid).
    auto place = [&](Window win, double x_c, double sigma, double amp) __attribute__((noinline)) {
        if (whole) {
            fold_window(pb, win.k, win.k_end, [&](double* out, int count, double x_0) {
                GaussianSteps gauss(x_c, sigma, pb.bstep);
                for (int i = 0; i < count; ++i) out[i] += amp * gauss.at(x_0 + i * pb.bstep);
            });
        } else {
            fold_window(pb, win.k, win.k_end,
                        [&](double* out, int count, double x_0) { row.add(out, count, x_0, x_c, amp); });
        }
    };
    // A term below the weight acc whose key has no centre yet starts one;
    // false when its window runs off the grid.
    auto new_centre = [&](double x_c, double sigma, double p, std::uint64_t cell) __attribute__((noinline, cold)) {
        const Window win = window_of(x_c, small_half * sigma); // half_of below the weight acc
        if (win.k_end == grid_end) return false;
        const GridWindow window = GridWindow::of(win.k - grid, win.k_end - grid);
        const auto h = static_cast<std::int32_t>(index.slot_of(cell));
        index.slots[static_cast<std::size_t>(h)] = CentreSlot {cell + 1, p, window};
        index.centres.push_back(Centre {x_c, sigma, cell, window, h});
        if (2 * index.centres.size() > index.slots.size()) index.resize(index.bits + 1);
        return true;
    };

    auto too_large = [&](int level) __attribute__((noinline, cold)) {
        if (keys.usable) index.clear();
        rt::write_free(rt::unit_stdout, {" Error in probbar_s: n" + std::to_string(level) + " too large"});
        return false;
    };

    // The level-10 terms below a level-9 term of weight above, shift x_c,
    // whole-mode variance v and key cell, each a Gaussian at the summed
    // shift; false after the error line of n10 reaching its limit.  A term
    // below the weight acc whose key has a centre of the same window is
    // summed into it at once; the others (a new centre, a Gaussian of its
    // own) are taken in their order after the loop: the keys of one row
    // differ, so that no term of the row sees what another does there, and
    // the loop makes no call, its values kept at hand.
    struct Later {
        double x_c, sigma, p;
        std::uint64_t cell;
        bool fresh; // a term below the weight acc whose key has no centre: it starts one
    };
    auto last_level_of = [&](auto whole_modes, double above, double x_c, double v, std::uint64_t cell,
                             bool keyed_above) {
        const double eben = slot[last].eben, wid2sp = slot[last].wid2sp;
        const std::uint64_t cell_step = keys.step[last];
        const bool keyed_row = keys.usable && keyed_above;
        const int top = keys.top[last], first_beyond = beyond[last];
        const double limit = inner_limit, weight_acc = acc, width = sigma_r, var_r = w, half_per_sigma = small_half;
        const double* steps = step[last].data();
        CentreSlot* slots = index.slots.data();
        const int bits = index.bits;
        std::array<Later, probbar_max_phonons> later;
        int n_later = 0;
        double f = factor_0[last];
        double sum = total;
        int m = 0;
        bool ended = false;
        for (;; ++m) {
            const double p = above * f;
            sum += p;
            ended = m >= first_beyond && p <= limit;
            if (ended || m == probbar_max_phonons) break;
            const double sigma = whole_modes ? std::sqrt(v + var_r) : width;
            const bool summable = keyed_row && p < weight_acc && m <= top;
            bool placed = false, fresh = false;
            if (summable) {
                CentreSlot& c = slots[CentreIndex::probe(slots, bits, cell)];
                fresh = c.key == 0;
                if (!fresh) {
                    // Centres of one key agree to rounding: the window is nearly
                    // always the centre's, and it is tested point by point.
                    const double half = half_per_sigma * sigma; // half_of below the weight acc
                    if (c.window.holds(padded, x_c - half, x_c + half)) {
                        c.weight += p;
                        placed = true;
                    }
                }
            }
            if (!placed) later[n_later++] = Later {x_c, sigma, p, cell, fresh};
            f *= steps[m + 1];
            x_c += eben;
            v += wid2sp;
            cell += cell_step;
        }
        total = sum;
        terms += m;
        for (int i = 0; i < n_later; ++i) {
            const Later& t = later[i];
            if (!(t.fresh && new_centre(t.x_c, t.sigma, t.p, t.cell)))
                place(window_of(t.x_c, half_of(t.sigma, t.p)), t.x_c, t.sigma, t.p / (t.sigma * sqrt_2pi));
        }
        return ended || too_large(levels);
    };
    // The same, with the width of a term fixed unless whole modes add theirs.
    auto last_level = [&](double above, double x_c, double v, std::uint64_t cell, bool keyed_above) {
        return whole ? last_level_of(std::true_type {}, above, x_c, v, cell, keyed_above)
                     : last_level_of(std::false_type {}, above, x_c, v, cell, keyed_above);
    };
    // The level-9 terms below a level-8 term, each with its level-10
    // terms, the running values of level 9 kept at hand.
    auto level_nine = [&] {
        constexpr int j = last - 1;
        const ProbbarSlot& s = slot[j];
        const double above = prob[j - 1];
        double f = factor_0[j];
        double x_c = shift[j - 1], v = var[j - 1];
        std::uint64_t cell = key[j - 1];
        bool in_keys = keyed[j - 1];
        for (int m = 0;; ++m) {
            const double p = above * f;
            if (m >= beyond[j] && p <= outer_limit) return true;
            if (m == probbar_max_phonons) return too_large(j + 1);
            if (!last_level(p, x_c, v, cell, in_keys)) return false;
            f *= step[j][m + 1];
            x_c += s.eben;
            v += s.wid2sp;
            cell += keys.step[j];
            in_keys = keyed[j - 1] && m + 1 <= keys.top[j];
        }
    };

    // Levels 1 to 8 in turn, level 9 and 10 below each level-8 term.
    static_assert(levels >= 3);
    int j = 0;
    enter(0);
    for (;;) {
        const double p = prob[j];
        const bool ends = n[j] >= beyond[j] && p <= outer_limit;
        if (ends) {
            if (j > 0) {
                advance(--j);
                continue;
            }
            for (const Centre& c : index.centres) {
                const Window win {grid + c.window.first - 1, grid + c.window.last - 1};
                const double weight = index.slots[static_cast<std::size_t>(c.slot)].weight;
                place(win, c.x_c, c.sigma, weight / (c.sigma * sqrt_2pi));
            }
            if (keys.usable) index.clear();
            return true;
        }
        if (n[j] == probbar_max_phonons) return too_large(j + 1);
        if (j < last - 2) {
            enter(++j);
            continue;
        }
        if (!level_nine()) return false;
        advance(j);
    }
}

} // namespace reaction::detail
