#!/usr/bin/env python3
"""Writes angular_reference.inc: 3j symbols and 6j symbols {j1 j2 j3; 1/2 l2 l3}.

Run offline when the table has to change:
    python3 tests/physics/make_angular_reference.py > tests/physics/angular_reference.inc
Only the Python standard library is needed.

Both symbols are computed exactly in rational arithmetic (fractions.Fraction):
the 3j symbol by Racah's sum, the 6j symbol by Racah's general sum (not the
closed forms for an argument 1/2 that the program uses).  Each symbol is
s sqrt(r) with a rational r; the square root is taken with the decimal module
at 40 digits and written with 17 significant digits.  Angular momenta are
written doubled (exact integers).
"""
from decimal import Decimal, getcontext
from fractions import Fraction
from math import factorial

getcontext().prec = 40


def triangle(t1, t2, t3):
    """Doubled j's form a triangle with a whole sum."""
    return (t1 + t2 + t3) % 2 == 0 and abs(t1 - t2) <= t3 <= t1 + t2


def delta2(t1, t2, t3):
    """Square of the triangle coefficient of doubled j's."""
    a, b, c, s = (t1 + t2 - t3) // 2, (t1 - t2 + t3) // 2, (-t1 + t2 + t3) // 2, (t1 + t2 + t3) // 2
    return Fraction(factorial(a) * factorial(b) * factorial(c), factorial(s + 1))


def signed_sqrt(sign_value, square):
    """sign(sign_value) * sqrt(square) as a float-precision string."""
    if sign_value == 0 or square == 0:
        return "0.0"
    root = (Decimal(square.numerator) / Decimal(square.denominator)).sqrt()
    return format(float(root if sign_value > 0 else -root), ".17g")


def threej(t1, n1, t2, n2, t3, n3):
    """3j symbol of doubled arguments as (sum, square of the prefactor)."""
    if n1 + n2 + n3 != 0 or not triangle(t1, t2, t3):
        return Fraction(0), Fraction(0)
    if abs(n1) > t1 or abs(n2) > t2 or abs(n3) > t3:
        return Fraction(0), Fraction(0)
    pre = delta2(t1, t2, t3)
    for t, n in ((t1, n1), (t2, n2), (t3, n3)):
        pre *= factorial((t + n) // 2) * factorial((t - n) // 2)
    total = Fraction(0)
    for k in range(0, (t1 + t2 + t3) // 2 + 1):
        args = [k, (t3 - t2 + n1) // 2 + k, (t3 - t1 - n2) // 2 + k, (t1 + t2 - t3) // 2 - k,
                (t1 - n1) // 2 - k, (t2 + n2) // 2 - k]
        if min(args) < 0:
            continue
        den = 1
        for a in args:
            den *= factorial(a)
        total += Fraction((-1) ** k, den)
    phase = (-1) ** (((t1 - t2 - n3) // 2) % 2)
    return phase * total, pre


def sixj(a, b, c, d, e, f):
    """6j symbol {a b c; d e f} of doubled arguments as (sum, square of the prefactor)."""
    triads = ((a, b, c), (a, e, f), (d, b, f), (d, e, c))
    if not all(triangle(*t) for t in triads):
        return Fraction(0), Fraction(0)
    pre = Fraction(1)
    for t in triads:
        pre *= delta2(*t)
    sums = [sum(t) // 2 for t in triads]
    tops = [(a + b + d + e) // 2, (b + c + e + f) // 2, (c + a + f + d) // 2]
    total = Fraction(0)
    for t in range(max(sums), min(tops) + 1):
        den = 1
        for s in sums:
            den *= factorial(t - s)
        for u in tops:
            den *= factorial(u - t)
        total += Fraction((-1) ** t * factorial(t + 1), den)
    return total, pre


# 3j cases, doubled (2j1, 2m1, 2j2, 2m2, 2j3, 2m3): small whole and half-whole
# momenta, a few zeros by the selection rules, and large momenta up to
# j1 + j2 + j3 = 180 where the sum runs over many cancelling terms.
THREEJ = [
    (0, 0, 0, 0, 0, 0), (2, 0, 2, 0, 0, 0), (2, 2, 2, -2, 0, 0), (2, 2, 2, 0, 2, -2), (2, 0, 2, 0, 2, 0),
    (1, 1, 1, -1, 0, 0), (1, 1, 1, -1, 2, 0), (1, 1, 1, 1, 2, -2), (3, 1, 1, -1, 2, 0), (3, 3, 2, -2, 1, -1),
    (4, 0, 4, 0, 4, 0), (4, 2, 4, -4, 4, 2), (4, 0, 2, 2, 6, -2), (6, 0, 4, 0, 2, 0), (5, 3, 3, -1, 4, -2),
    (5, -5, 5, 3, 2, 2), (8, 4, 6, -2, 4, -2), (7, 1, 5, -3, 6, 2), (9, -7, 7, 5, 10, 2), (12, 0, 12, 0, 12, 0),
    (20, 0, 20, 0, 20, 0), (20, 6, 16, -10, 24, 4), (21, 5, 13, -9, 16, 4), (40, 10, 30, -30, 50, 20),
    (41, -7, 31, 17, 60, -10), (60, 0, 60, 0, 60, 0), (60, 20, 60, -40, 60, 20), (80, 10, 60, -10, 40, 0),
    (100, 0, 60, 0, 40, 0), (120, 0, 120, 0, 120, 0), (119, 31, 121, -51, 100, 20),
    (4, 2, 4, 2, 4, 0), (2, 2, 2, 2, 2, 0), (6, 0, 4, 0, 4, 0), (2, 0, 2, 0, 6, 0),
]

# 6j cases {j1 j2 j3; 1/2 l2 l3}, doubled (2j1, 2j2, 2j3, 2l2, 2l3): every
# branch l2 = j3 -+ 1/2, l3 = j2 -+ 1/2 for a set of triads, stretched ones
# included.
TRIADS = [(0, 1, 1), (2, 1, 1), (2, 2, 2), (1, 2, 1), (4, 3, 3), (3, 4, 1), (6, 4, 2), (5, 5, 4), (10, 7, 9),
          (13, 12, 11), (20, 15, 9), (8, 8, 16)]


def main():
    print("// Wigner 3j and 6j symbols: reference values.")
    print("// Made offline by tests/physics/make_angular_reference.py, exactly in rational")
    print("// arithmetic (Racah's sums), square roots at 40 digits, written with 17")
    print("// significant digits.  Angular momenta doubled.")
    print("// ThreejCase: 2j1, 2m1, 2j2, 2m2, 2j3, 2m3, value.")
    print("inline constexpr ThreejCase threej_reference[] = {")
    for c in THREEJ:
        total, pre = threej(*c)
        print("    {%d, %d, %d, %d, %d, %d, %s}," % (*c, signed_sqrt(total, total * total * pre)))
    print("};")
    print("// SixjCase: 2j1, 2j2, 2j3, 2l2, 2l3, value of {j1 j2 j3; 1/2 l2 l3}.")
    print("inline constexpr SixjCase sixj_reference[] = {")
    for t1, t2, t3 in TRIADS:
        for dl2 in (-1, 1):
            for dl3 in (-1, 1):
                l2, l3 = t3 + dl2, t2 + dl3
                if l2 < 0 or l3 < 0:
                    continue
                total, pre = sixj(t1, t2, t3, 1, l2, l3)
                print("    {%d, %d, %d, %d, %d, %s}," % (t1, t2, t3, l2, l3,
                                                         signed_sqrt(total, total * total * pre)))
    print("};")


if __name__ == "__main__":
    main()
