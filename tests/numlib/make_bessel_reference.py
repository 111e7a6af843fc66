#!/usr/bin/env python3
"""Writes bessel_reference.inc: I_n(z) of complex z, computed with mpmath.

Run offline when the table has to change:
    python3 tests/numlib/make_bessel_reference.py > tests/numlib/bessel_reference.inc
mpmath is needed only here, never to build or to run the tests.

Each z is an exact double (the test uses the same literal); each value is
computed at 50 significant digits and checked against a second evaluation at
70 digits.  Values below 1e-300 are written as 0 (they underflow or are
subnormal in double precision).
"""
import math
import mpmath

DIGITS = 50
CHECK_DIGITS = 70
TINY = 1e-300

RADII = [1e-3, 0.5, 1.99, 2.01, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 300.0]
ORDERS = [0, 1, 2, 3, 5, 10, 20, 35, 50, 75, 99, 100]
# Phases: the four axes exactly, the diagonals, and one just off the
# imaginary axis (Re z = |z| cos 1.5, small but positive).
PHASES = ["0", "pi/4", "pi/2", "3pi/4", "pi", "-3pi/4", "-pi/2", "-pi/4", "1.5"]


def point(r, phase):
    """z as an exact pair of doubles."""
    if phase == "0":
        return r, 0.0
    if phase == "pi/2":
        return 0.0, r
    if phase == "pi":
        return -r, 0.0
    if phase == "-pi/2":
        return 0.0, -r
    theta = {"pi/4": math.pi / 4, "3pi/4": 3 * math.pi / 4, "-3pi/4": -3 * math.pi / 4,
             "-pi/4": -math.pi / 4, "1.5": 1.5}[phase]
    return r * math.cos(theta), r * math.sin(theta)


def value(n, re, im, dps):
    with mpmath.workdps(dps):
        z = mpmath.mpc(mpmath.mpf(re), mpmath.mpf(im))
        return mpmath.besseli(n, z), mpmath.besseli(n, abs(z))


def fmt(x):
    x = float(x)
    return "0.0" if abs(x) < TINY else repr(x)


def main():
    print("// Modified Bessel functions I_n(z) of complex argument: reference values.")
    print("// Made offline by tests/numlib/make_bessel_reference.py with mpmath %s at %d"
          % (mpmath.__version__, DIGITS))
    print("// significant digits (checked against %d digits); mpmath is not needed to build"
          % CHECK_DIGITS)
    print("// or test.  Columns: Re z, Im z, n, Re I_n(z), Im I_n(z), I_n(|z|); values below")
    print("// %g written as 0.  Phases of z: %s; |z|: %s." % (TINY, ", ".join(PHASES),
          ", ".join(repr(r) for r in RADII)))
    for phase in PHASES:
        for r in RADII:
            re, im = point(r, phase)
            for n in ORDERS:
                v, m = value(n, re, im, DIGITS)
                w, _ = value(n, re, im, CHECK_DIGITS)
                assert abs(v - w) <= mpmath.mpf(10) ** (-40) * m + mpmath.mpf(10) ** (-400), (n, re, im)
                print("{%s, %s, %d, %s, %s, %s}," % (repr(re), repr(im), n, fmt(v.real), fmt(v.imag),
                                                  fmt(m)))


if __name__ == "__main__":
    main()
