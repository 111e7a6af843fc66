// velmora_9: semiclassical calculator for collisions of two heavy nuclei
// near the Coulomb barrier.
#include <cstdio>
#include <exception>
#include <string>

#include "program/arguments.hpp"
#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

int main(int argc, char** argv)
{
    // An argument gets the usage before any file is touched.
    if (const auto status = program::answer_arguments(argc, argv)) return *status;

    int status = rt::exit_chosen;
    std::string message; // the one line on standard error
    try {
        status = program::velmora_9();
    } catch (const rt::ProgramStop& s) {
        status = s.status;
        message = s.message;
    } catch (const std::exception& e) {
        status = rt::exit_failed;
        message = std::string("velmora_9: internal error: ") + e.what();
    }
    // Whatever ended the job, every unit is flushed and closed; output that
    // cannot be stored makes a job that had succeeded a failed one.
    const std::string lost = rt::close_all_units();
    if (!lost.empty() && status == rt::exit_chosen) {
        status = rt::exit_platform;
        message = lost;
    }
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    return status;
}
