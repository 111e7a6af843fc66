/*
 * Reports library failures: fail stores the error code in ifail, and the value ifail held on entry
 * picks silence, a printed soft return or a printed stop.
 */
#include "numlib/ifail.hpp"

#include <gsl/gsl_errno.h>

#include <cstdio>
#include <string>

#include "runtime/io.hpp"
#include "runtime/stop.hpp"

namespace nag {

void fail(int& ifail, int code, std::string_view routine, std::string_view detail)
{
    // Read before ifail is overwritten, since the one variable carries both mode and result.
    const int mode = ifail;
    ifail = code;
    if (mode == soft_silent) return;

    char head[96];
    std::snprintf(head, sizeof head, " ** ABNORMAL EXIT from NAG Library routine %.*s: IFAIL = %6d",
                  static_cast<int>(routine.size()), routine.data(), code);
    rt::write_record(rt::unit_stdout, head);
    if (!detail.empty()) rt::write_record(rt::unit_stdout, std::string(" ** ") + std::string(detail));
    if (mode == hard) {
        rt::write_record(rt::unit_stdout, " ** NAG hard failure - execution terminated");
        rt::stop(rt::exit_failed);
    }
    rt::write_record(rt::unit_stdout, " ** NAG soft failure - control returned");
}

void install_gsl_quiet_handler()
{
    // The static's initializer runs only on the first call, so GSL's handler is switched off once.
    static const bool done = [] {
        gsl_set_error_handler_off();
        return true;
    }();
    (void)done;
}

} // namespace nag
