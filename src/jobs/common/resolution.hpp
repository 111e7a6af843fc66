// The energy resolution (FWHM) that the dialogues of the job types ask for
// (job types 1 and 3, sub-jobs 3, 4 and 5 of job type 4), and the cut-off
// in kinetic-energy loss that job type 1 and sub-job 4 ask for with it.
//
// A resolution wider than max_resolution is refused at every one of these
// questions, after the answer's rerun record, so that a replay refuses the
// record alike and reads the next one for the question.  99.99 MeV is the
// widest that every printed field of a resolution holds (the headings of
// sub-job 3's tables print it in five columns with two decimals), and lies
// far beyond any detector's; much wider ones give energy grids of no use,
// steps beyond the range the bins are counted in, and long runs (1e300 MeV
// in sub-job 3: minutes).
//
// A cut-off outside min_loss_cut to max_loss_cut is refused alike.  That
// range is what every printed field of a cut-off holds (job type 1 prints
// it in six columns with two decimals, " exluding energy loss < -20.00
// MeV"; sub-job 4 in seven with three); beyond it the lines print stars,
// and 1e300 MeV in job type 1 ends the job in a failed Fourier integral.
// A loss above 999.99 MeV exceeds the whole kinetic energy of collisions
// near the Coulomb barrier, even of 238U + 238U (whose Coulomb energy at
// touching, radii 1.2 fm A^1/3, is some 820 MeV); a cut of -99.99 MeV
// lies dozens of widths of any detector's resolution below zero loss and
// so takes in the whole elastic peak as that resolution broadens it.
#pragma once

namespace jobs {

inline constexpr double max_resolution = 99.99; // [MeV]
inline constexpr double min_loss_cut = -99.99;  // [MeV]
inline constexpr double max_loss_cut = 999.99;  // [MeV]

// True for a resolution tres [MeV] above max_resolution (or not a number),
// after the line " The resolution must be at most 99.99 MeV. Try again" on
// the terminal: the question is asked again.  A negative one is its
// question's own refusal.
bool resolution_refused(double tres);

// True for a cut-off in kinetic-energy loss cut [MeV] outside min_loss_cut
// to max_loss_cut (or not a number), after the line " The cut-off in
// energy loss must lie from -99.99 to 999.99 MeV. Try again" on the
// terminal: the question is asked again.
bool loss_cut_refused(double cut);

} // namespace jobs
