#!/usr/bin/env python3
"""Independent evaluation behind the reference values of test_angularmom.cpp
(and the barrier values of test_turning.cpp).

Run offline when the values have to change:
    python3 tests/physics/make_angularmom_reference.py
It needs nothing beyond the Python standard library and prints each value
with the digits the tests quote.

The model's formulas are written out here on their own: the Akyuz-Winther
potential with its mean-field reduction factor at the energy, the effective
potential U_eff(l, r) = U_N(r) + Z_a Z_A e^2/r + c l^2/(2 r^2) with
c = hbar^2/(reduced mass), and every landmark found by plain bisection to
1e-13 fm (no derivative-free library, no code shared with the program):
  - s-wave barrier: dU_eff(0, r)/dr = 0 beyond R;
  - critical point: d2U_N/dr2 + (3/r) dU_N/dr - 2 Z_a Z_A e^2/r^3 = 0 in
    [R, R + 10], with l^2 from dU_eff/dr = 0 there;
  - grazing orbit (normal regime): the r in [rcrit, rbar] where the barrier
    of l(r), l(r)^2 = r^3 (dU_N/dr - Z_a Z_A e^2/r^2)/c, has height E;
  - above the critical energy or without barrier: l from E = U_eff(l, R).
"""
import math

PI = math.pi
E2 = 1.4397                      # e^2 [MeV fm]
HB2AMU = 197.33 ** 2 / 931.5     # hbar^2/amu [MeV fm^2]


class System:
    def __init__(self, za, aa, zaa, aaa, ecm):
        self.za, self.aa, self.zaa, self.aaa = za, aa, zaa, aaa
        a13, aa13 = aa ** (1.0 / 3.0), aaa ** (1.0 / 3.0)
        gamma = 0.95 * (1.0 - 1.8 * (aa - 2 * za) * (aaa - 2 * zaa) / (aa * aaa))
        self.ainv = 1.17 * (1.0 + 0.53 * (1.0 / aa13 + 1.0 / a13))
        ra, raa = 1.2 * a13 - 0.09, 1.2 * aa13 - 0.09
        self.rsum = ra + raa
        zeta = math.exp(-0.008 * (ecm * (1.0 / aaa + 1.0 / aa) - 5.0))
        self.v0 = zeta * 16.0 * PI * gamma * ra * raa / (self.rsum * self.ainv)
        self.zz = za * zaa * E2
        self.c = HB2AMU * (aa + aaa) / (aa * aaa)
        self.e = ecm

    # nuclear potential and its first two derivatives
    def un(self, r):
        return -self.v0 / (1.0 + math.exp((r - self.rsum) * self.ainv))

    def dun(self, r):
        x = (r - self.rsum) * self.ainv
        return self.v0 * self.ainv / (4.0 * math.cosh(x / 2.0) ** 2)

    def d2un(self, r):
        y = (r - self.rsum) * self.ainv / 2.0
        return -self.v0 * self.ainv ** 2 * math.sinh(y) / (4.0 * math.cosh(y) ** 3)

    def ueff(self, l, r):
        return self.un(r) + self.zz / r + self.c * l * l / (2.0 * r * r)

    def dueff(self, l, r):
        return self.dun(r) - self.zz / r ** 2 - self.c * l * l / r ** 3

    def l2_top(self, r):
        """l^2 whose barrier top lies at r."""
        return r ** 3 * (self.dun(r) - self.zz / r ** 2) / self.c

    def l_at_rsum(self):
        t = self.e - self.ueff(0.0, self.rsum)
        return self.rsum * math.sqrt(2.0 * t / self.c)


def bisect(f, a, b, tol=1e-13):
    fa = f(a)
    if fa * f(b) > 0:
        raise ValueError("no sign change in [%g, %g]" % (a, b))
    while b - a > tol:
        m = 0.5 * (a + b)
        fm = f(m)
        if (fm < 0) == (fa < 0):
            a, fa = m, fm
        else:
            b = m
    return 0.5 * (a + b)


def barrier(s):
    """(height, radius) of the s-wave barrier, None when there is none."""
    r = s.rsum
    while s.dueff(0.0, r) <= 0.0:
        r += 0.1
        if r > s.rsum + 5.0:
            return None
    top = bisect(lambda x: s.dueff(0.0, x), r, s.rsum + 20.0)
    return s.ueff(0.0, top), top


def critical(s):
    """(energy, l, radius) of the critical point, l None when l^2 < 0."""
    rc = bisect(lambda r: s.d2un(r) + 3.0 / r * s.dun(r) - 2.0 * s.zz / r ** 3, s.rsum, s.rsum + 10.0)
    l2 = s.l2_top(rc)
    if l2 < 0:
        return None, None, rc
    return s.ueff(math.sqrt(l2), rc), math.sqrt(l2), rc


def grazing(s, rcrit, rbar):
    """(l_gr, r_gr) of the normal regime."""
    r = bisect(lambda x: s.ueff(math.sqrt(max(s.l2_top(x), 0.0)), x) - s.e, rcrit, rbar)
    return math.sqrt(max(s.l2_top(r), 0.0)), r


def main():
    print("16O+208Pb at the reduction factor 1 (test_turning.cpp)")
    s = System(8, 16, 82, 208, 5.0 * 16 * 208 / 224)
    eb, rb = barrier(s)
    ec, lc, rc = critical(s)
    print("  barrier %.4f MeV at %.4f fm; critical point %.4f fm, l = %.3f, E = %.3f MeV" % (eb, rb, rc, lc, ec))

    print("16O+208Pb at 100 MeV")
    s = System(8, 16, 82, 208, 100.0)
    eb, rb = barrier(s)
    ec, lc, rc = critical(s)
    lg, rg = grazing(s, rc, rb)
    print("  barrier %.4f MeV; critical %.4f MeV, l = %.4f; r_gr = %.5f fm, l_gr = %.4f" % (eb, ec, lc, rg, lg))
    print("  barrier at 100 MeV with the constants of 100 MeV (test_turning.cpp): %.4f MeV" % eb)

    print("16O+208Pb at 160 MeV")
    s = System(8, 16, 82, 208, 160.0)
    ec, lc, rc = critical(s)
    print("  critical %.4f MeV; r_gr = rcrit = %.5f fm; R = %.4f fm, l_gr = %.4f" % (ec, rc, s.rsum, s.l_at_rsum()))

    print("208Pb+208Pb at 700 MeV")
    s = System(82, 208, 82, 208, 700.0)
    assert barrier(s) is None
    print("  R = %.5f fm, U_eff(0, R) = %.4f MeV, l = %.3f" % (s.rsum, s.ueff(0.0, s.rsum), s.l_at_rsum()))

    print("115Sn+208Pb at the reduction factor 1")
    s = System(50, 115, 82, 208, 5.0 * 115 * 208 / 323)
    eb, rb = barrier(s)
    # B(r): height of the barrier whose top lies at r, with l^2 of that top
    # kept even where it is negative (no real partial wave has its top there).
    r = s.rsum
    b_r = s.un(r) + s.zz / r + s.c * s.l2_top(r) / (2.0 * r * r)
    print("  barrier %.3f MeV; B(R) - ebar = %.2f MeV" % (eb, b_r - eb))


if __name__ == "__main__":
    main()
