// The four one-nucleon transfer channels of the current trajectory (neutron
// stripping and pick-up, proton stripping and pick-up) as the
// characteristic functions of the energy-loss distributions read them: one
// snapshot of the shared records, taken once per distribution.
//
// Each user sums the channel strengths f0 in its own order (the sums are
// not associative to the last bit, and each distribution keeps the bits it
// has always had).
#pragma once

#include <array>

namespace jobs {

inline constexpr int n_transfer = 4; // one-nucleon channels ns, np, ps, pp
enum TransferIndex : int { tr_ns = 0, tr_np = 1, tr_ps = 2, tr_pp = 3 };

struct TransferChannels {
    std::array<double, n_transfer> ej {}; // transfer exponents J
    std::array<double, n_transfer> c1 {}; // strength coefficients (0: channel closed)
    std::array<double, n_transfer> q {};  // effective Q-values [MeV]
    std::array<double, n_transfer> f0 {}; // channel strengths F0 (mean numbers of transfers)
    double bhomn {0.0};                   // hbar omega B of neutron transfer [MeV]
    double bhomp {0.0};                   // hbar omega B of proton transfer [MeV]

    bool operator==(const TransferChannels&) const = default;
};

// The channels of the trajectory in the shared records (ej, c1, q, f0, bhom).
TransferChannels transfer_channel_snapshot();

} // namespace jobs
