#include "physics/potential.hpp"

#include <cmath>

#include "numlib/complex_divide.hpp"
#include "numlib/complex_exp.hpp"
#include "runtime/io.hpp"

namespace physics {

namespace {

// Writes the one-line message of a refused argument and marks the refusal.
void refuse(const char* message, int& status)
{
    rt::write_free(rt::unit_stdout, {message});
    status = potential_refused;
}

// Entry of every routine here: brings the constants up to date (unless the
// entry status says they are current) and refuses a negative radius or
// angular momentum `arg` with `message`; false when refused.
bool accepted(double arg, const char* message, int& status)
{
    refresh_constants(status);
    if (arg < 0.0) {
        refuse(message, status);
        return false;
    }
    return true;
}

// x = (r - R)/a of the current potential.
inline double ws_x(double r)
{
    const auto& p = model::rec.parm;
    return (r - p.rsum) * p.ainv;
}

// Woods-Saxon value and slope at x (caller checks the cut-off).
inline double ws_value(double x) { return -model::rec.parm.vdepth / (1.0 + std::exp(x)); }
inline double ws_slope(double x)
{
    const auto& p = model::rec.parm;
    const double ch = std::cosh(0.5 * x);
    return p.vdepth * p.ainv / (4.0 * ch * ch);
}

// Coulomb plus centrifugal part of U_eff and of its first two derivatives.
inline double coul_cent(double l, double r)
{
    return coulomb_strength() / r + centrifugal_coefficient() * l * l / (2.0 * r * r);
}
inline double dcoul_cent(double l, double r)
{
    return -coulomb_strength() / (r * r) - centrifugal_coefficient() * l * l / (r * r * r);
}
inline double d2coul_cent(double l, double r)
{
    const double r2 = r * r;
    return 2.0 * coulomb_strength() / (r2 * r) + 3.0 * centrifugal_coefficient() * l * l / (r2 * r2);
}

} // namespace

double unuc(double r, int& status)
{
    if (!accepted(r, " Error  r.lt.0  in unuc ", status)) return 0.0;
    status = potential_ok;
    const double x = ws_x(r);
    return x > ws_cut_x ? 0.0 : ws_value(x);
}

double dunuc(double r, int& status)
{
    if (!accepted(r, " Error r.lt.0 in dunuc ", status)) return 0.0;
    status = potential_ok;
    const double x = ws_x(r);
    return x > ws_cut_x ? 0.0 : ws_slope(x);
}

double d2unuc(double r, int& status)
{
    if (!accepted(r, "Error r.lt.0 in d2unuc ", status)) return 0.0;
    status = potential_ok;
    const double y = 0.5 * ws_x(r);
    if (y > ws_cut_y) return 0.0;
    const auto& p = model::rec.parm;
    const double ch = std::cosh(y);
    return -p.vdepth * p.ainv * p.ainv * std::sinh(y) / (4.0 * ch * ch * ch);
}

double d3unuc(double r, int& status)
{
    if (!accepted(r, "Error r.lt.0 in d3unuc ", status)) return 0.0;
    status = potential_ok;
    const double y = 0.5 * ws_x(r);
    if (y > ws_cut_y) return 0.0;
    const auto& p = model::rec.parm;
    const double sech2 = 1.0 / (std::cosh(y) * std::cosh(y));
    const double sh = std::sinh(y);
    return p.vdepth * p.ainv * p.ainv * p.ainv / 8.0 * (3.0 * sh * sh * sech2 * sech2 - sech2);
}

// U_eff or one of its derivatives: the nuclear part `nuclear` plus the
// Coulomb and centrifugal part `rest`; l < 0 is refused with `message`.
template <class Nuclear, class Rest>
double effective(double l, double r, int& status, const char* message, Nuclear nuclear, Rest rest)
{
    if (!accepted(l, message, status)) return 0.0;
    int nuc_status = constants_current;
    const double v = nuclear(r, nuc_status) + rest(l, r);
    status = nuc_status == potential_ok ? potential_ok : potential_refused;
    return v;
}

double ueff(double l, double r, int& status)
{
    return effective(l, r, status, "error l.lt.0 in ueff", unuc, coul_cent);
}

double dueff(double l, double r, int& status)
{
    return effective(l, r, status, "error l.lt.0 in ueff", dunuc, dcoul_cent);
}

double d2ueff(double l, double r, int& status)
{
    return effective(l, r, status, "error l.lt.0 in d2ueff", d2unuc, d2coul_cent);
}

namespace {

// |z| beyond the cut-off of the complex nuclear potential; the modulus is
// taken only where a part alone comes near it (both parts below 0.7 of the
// cut keep |z| below it).
inline bool beyond_cut_c(std::complex<double> z)
{
    constexpr double clear = 0.7 * ws_cut_z;
    if (std::abs(z.real()) < clear && std::abs(z.imag()) < clear) return false;
    return std::abs(z) > ws_cut_z;
}

// U_N and, when du is given, dU_N/dr at complex r (unuc_c); the effective
// potential needs the value alone and is spared the slope's divisions.
void nuclear_c(std::complex<double> r, std::complex<double>& u, std::complex<double>* du, int& status)
{
    if (!accepted(r.real(), "Error rx.lt.0 in unuc_c", status)) return;
    status = potential_ok;
    const auto& p = model::rec.parm;
    const std::complex<double> z = 0.5 * (r - p.rsum) * p.ainv;
    if (beyond_cut_c(z)) {
        u = 0.0;
        if (du) *du = 0.0;
        return;
    }
    const std::complex<double> ez = nag::exp(z);
    u = nag::divide(-p.vdepth, ez * ez + 1.0);
    if (du) {
        const std::complex<double> ch = 0.5 * (ez + nag::divide(1.0, ez));
        *du = nag::divide(p.vdepth * p.ainv, 4.0 * ch * ch);
    }
}

} // namespace

void unuc_c(std::complex<double> r, std::complex<double>& u, std::complex<double>& du, int& status)
{
    nuclear_c(r, u, &du, status);
}

void ueff_c(std::complex<double> l, std::complex<double> r, std::complex<double>& u, int& status)
{
    if (!accepted(l.real(), "error lx.lt.0 in ueff", status)) return;
    int nuc_status = constants_current;
    std::complex<double> un {};
    nuclear_c(r, un, nullptr, nuc_status);
    if (nuc_status != 0) {
        status = potential_refused;
        return;
    }
    u = nag::divide(coulomb_strength(), r) + un + nag::divide(centrifugal_coefficient() * l * l, 2.0 * r * r);
    status = potential_ok;
}

void unuc_s(double r, double& u, double& du, int& status)
{
    if (!accepted(r, "Error r.lt.0 in unuc", status)) return;
    status = potential_ok;
    const double x = ws_x(r);
    if (x > ws_cut_x) {
        u = 0.0;
        du = 0.0;
        return;
    }
    u = ws_value(x);
    du = ws_slope(x);
}

void ueff_s(double l, double r, double& u, int& status)
{
    if (!accepted(l, "error l.lt.0 in ueff", status)) return;
    int nuc_status = constants_current;
    double un = 0.0;
    double dun = 0.0;
    unuc_s(r, un, dun, nuc_status);
    if (nuc_status != 0) {
        status = potential_refused;
        return;
    }
    u = un + coul_cent(l, r);
    status = potential_ok;
}

} // namespace physics
