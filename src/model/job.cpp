#include "model/job.hpp"

#include <vector>

#include "model/records.hpp"
#include "runtime/io.hpp"

namespace model {

namespace {

// The reset functions of the registered state holders.
std::vector<void (*)()>& resets()
{
    static std::vector<void (*)()> list;
    return list;
}

} // namespace

void on_reset_job(void (*reset)()) { resets().push_back(reset); }

void reset_job()
{
    reset_records();
    rt::close_files();
    for (auto* reset : resets()) reset();
}

} // namespace model
