// velmora_9: semiclassical calculator for collisions of two heavy nuclei
// near the Coulomb barrier.
#include <cstdio>
#include <exception>

#include "program/velmora.hpp"
#include "runtime/io.hpp"
#include "runtime/stop.hpp"

int main()
{
    int status = rt::exit_chosen;
    try {
        status = program::velmora_9();
    } catch (const rt::ProgramStop& s) {
        status = s.status;
        rt::flush_all();
        rt::close_range(0, 999);
        if (!s.message.empty()) std::fprintf(stderr, "%s\n", s.message.c_str());
    } catch (const std::exception& e) {
        rt::flush_all();
        rt::close_range(0, 999);
        std::fprintf(stderr, "velmora_9: internal error: %s\n", e.what());
        status = rt::exit_failed;
    }
    std::fflush(stdout);
    return status;
}
