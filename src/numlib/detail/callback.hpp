// Calling the program's callables from C code (GSL), and adapting the
// argument lists of callables to one calling convention.
//
// An exception (above all rt::ProgramStop, thrown when a function value,
// integrand or right-hand side stops the program) must never unwind through
// GSL's C frames.  `CallbackGuard` catches it at the callback boundary and
// keeps it; the callback then returns NaN, every later callback of the same
// GSL call returns NaN at once without calling the user's function, so the
// GSL routine runs out quickly, and the entry point rethrows the exception
// after the GSL call has returned.
#pragma once

#include <gsl/gsl_math.h>

#include <exception>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

namespace nag::detail {

// Holds the first exception thrown by a callback until it can be rethrown
// outside the C frames.
class CallbackGuard {
public:
    CallbackGuard() = default;
    CallbackGuard(const CallbackGuard&) = delete;
    CallbackGuard& operator=(const CallbackGuard&) = delete;

    // True once a callback has thrown; the C routine is then being wound up.
    bool pending() const noexcept { return static_cast<bool>(error_); }

    // Called inside a catch block: keeps the exception being handled.
    void capture() noexcept
    {
        if (!error_) error_ = std::current_exception();
    }

    // Rethrows the kept exception (and forgets it); does nothing otherwise.
    void rethrow_if_pending()
    {
        if (error_) {
            std::exception_ptr e = std::exchange(error_, nullptr);
            std::rethrow_exception(e);
        }
    }

private:
    std::exception_ptr error_;
};

inline constexpr double callback_abandoned = std::numeric_limits<double>::quiet_NaN();

// Evaluates f(x) for a function of one real argument; the callable may take
// its argument by value, by const reference or by (Fortran-style) reference.
template <class F>
double call_real(F& f, double x)
{
    double arg = x;
    return static_cast<double>(f(arg));
}

// A gsl_function whose evaluations go to the callable `f` through `guard`.
// The object must outlive the GSL call that uses `get()`.
template <class F>
class GslFunction {
public:
    GslFunction(F& f, CallbackGuard& guard) : f_(f), guard_(guard)
    {
        fn_.function = &GslFunction::eval;
        fn_.params = this;
    }
    GslFunction(const GslFunction&) = delete;
    GslFunction& operator=(const GslFunction&) = delete;

    gsl_function* get() { return &fn_; }
    CallbackGuard& guard() { return guard_; }

private:
    static double eval(double x, void* params) noexcept
    {
        auto* self = static_cast<GslFunction*>(params);
        if (self->guard_.pending()) return callback_abandoned;
        try {
            return call_real(self->f_, x);
        } catch (...) {
            self->guard_.capture();
            return callback_abandoned;
        }
    }

    gsl_function fn_ {};
    F& f_;
    CallbackGuard& guard_;
};

// Right-hand side of a system of first-order equations: fcn(x, y, f) with y
// and f either as pointers (const double* or, Fortran style, double*;
// double*) or as spans.  y is the integrator's own stage vector or the
// caller's solution: a right-hand side must not change it.
template <class Fcn>
void call_rhs(Fcn& fcn, double x, const double* y, double* f, int n)
{
    double arg = x;
    if constexpr (std::is_invocable_v<Fcn&, double&, const double*, double*>) {
        fcn(arg, y, f);
    } else if constexpr (std::is_invocable_v<Fcn&, double&, double*, double*>) {
        fcn(arg, const_cast<double*>(y), f);
    } else {
        const auto un = static_cast<std::size_t>(n);
        fcn(arg, std::span<const double>(y, un), std::span<double>(f, un));
    }
}

// Output hook: output(xsol, y) (y const double* or double*), output(xsol,
// span y) or output(xsol).
template <class Out>
void call_output(Out& output, double& xsol, const double* y, int n)
{
    if constexpr (std::is_invocable_v<Out&, double&, const double*>) {
        output(xsol, y);
    } else if constexpr (std::is_invocable_v<Out&, double&, double*>) {
        output(xsol, const_cast<double*>(y));
    } else if constexpr (std::is_invocable_v<Out&, double&, std::span<const double>>) {
        output(xsol, std::span<const double>(y, static_cast<std::size_t>(n)));
    } else {
        output(xsol);
    }
}

} // namespace nag::detail
