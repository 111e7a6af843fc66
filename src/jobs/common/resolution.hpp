// The energy resolution (FWHM) that the dialogues of the job types ask for
// (job types 1 and 3, sub-jobs 3, 4 and 5 of job type 4).
//
// A resolution wider than max_resolution is refused at every one of these
// questions, after the answer's rerun record, so that a replay refuses the
// record alike and reads the next one for the question.  99.99 MeV is the
// widest that every printed field of a resolution holds (the headings of
// sub-job 3's tables print it in five columns with two decimals), and lies
// far beyond any detector's; much wider ones give energy grids of no use,
// steps beyond the range the bins are counted in, and long runs (1e300 MeV
// in sub-job 3: minutes).
#pragma once

namespace jobs {

inline constexpr double max_resolution = 99.99; // [MeV]

// True for a resolution tres [MeV] above max_resolution (or not a number),
// after the line " The resolution must be at most 99.99 MeV. Try again" on
// the terminal: the question is asked again.  A negative one is its
// question's own refusal.
bool resolution_refused(double tres);

} // namespace jobs
