#!/usr/bin/env python3
"""Writes gamma_bins_reference.inc: the mass of gamma laws in consecutive bins,
computed with mpmath.

Run offline when the table has to change:
    python3 tests/physics/make_gamma_bins_reference.py > tests/physics/gamma_bins_reference.inc
mpmath is needed only here, never to build or to run the tests.

A law of mean eav and variance sig2 has shape a = eav^2/sig2 and rate
alpha = eav/sig2; bin k (1..99) runs from x_(k-1) to x_k, x_k = alpha (e0 + k de).
Every one of these numbers is formed in double precision exactly as the
program forms it (Python floats are the same doubles), and the masses are then
computed at 40 significant digits from those doubles: the regularised
incomplete gamma function of a between the two edges (an integral, so no
difference of two nearly equal tail probabilities), and the tail Q(a, x_k)
beyond every edge.  Each value is checked against a second evaluation at 60
digits.  Values below 1e-300 are written as 0.
"""
import mpmath

DIGITS = 40
CHECK_DIGITS = 60
TINY = 1e-300
BINS = 99

# (what, eav [MeV], sig2 [MeV^2], e0 [MeV], de [MeV])
CASES = [
    ("the peak of a wide law (shape 16)", 24.0, 36.0, 2.5, 0.55),
    ("a shape below 1, bins from 0 (the density diverges there)", 1.2, 2.0, 0.0, 0.3),
    ("bins from below 0 (shape 4)", 6.0, 9.0, -1.7, 0.25),
    ("a steep rise far below the mode (shape 40)", 40.0, 40.0, 0.3, 0.35),
    ("far in the upper tail (shape 2.5)", 5.0, 10.0, 80.0, 0.4),
    ("bins as wide as a narrow law (shape 281.25)", 60.0, 12.8, 1.0, 4.67),
    ("the exponential law (shape 1)", 8.0, 64.0, 0.0, 0.5),
]


def edges(eav, sig2, e0, de):
    a = eav * eav / sig2
    alpha = eav / sig2
    return a, [max(alpha * (e0 + k * de), 0.0) for k in range(BINS + 1)]


def values(a, xs, dps):
    with mpmath.workdps(dps):
        am = mpmath.mpf(a)
        masses = [mpmath.gammainc(am, mpmath.mpf(xs[k - 1]), mpmath.mpf(xs[k]), regularized=True)
                  for k in range(1, BINS + 1)]
        tails = [mpmath.gammainc(am, mpmath.mpf(x), mpmath.inf, regularized=True) for x in xs]
        return masses, tails


def fmt(v):
    v = float(v)
    return "0.0" if abs(v) < TINY else repr(v)


def main():
    print("// The mass of gamma laws in consecutive bins: reference values.")
    print("// Made offline by tests/physics/make_gamma_bins_reference.py with mpmath %s at %d"
          % (mpmath.__version__, DIGITS))
    print("// significant digits (checked against %d digits) from the doubles of the edges;"
          % CHECK_DIGITS)
    print("// mpmath is not needed to build or test.  A case: what, eav [MeV], sig2 [MeV^2],")
    print("// e0 [MeV], de [MeV], the mass of bins 1..%d and the tail beyond edges 0..%d;"
          % (BINS, BINS))
    print("// values below %g written as 0." % TINY)
    for what, eav, sig2, e0, de in CASES:
        a, xs = edges(eav, sig2, e0, de)
        masses, tails = values(a, xs, DIGITS)
        check_masses, check_tails = values(a, xs, CHECK_DIGITS)
        for v, w in zip(masses + tails, check_masses + check_tails):
            assert abs(v - w) <= mpmath.mpf(10) ** (-35) * abs(w) + mpmath.mpf(10) ** (-400), (what, v, w)
        print("{\"%s\", %r, %r, %r, %r," % (what, eav, sig2, e0, de))
        print(" {" + ", ".join(fmt(m) for m in masses) + "},")
        print(" {" + ", ".join(fmt(t) for t in tails) + "}},")


if __name__ == "__main__":
    main()
