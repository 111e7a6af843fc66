// The one instance of the shared records.
#include "model/records.hpp"

#include <memory>

namespace model {

constinit Records rec;

// Rebuild the instance in place: every member's default initialiser gives
// zero (texts blank), and no large temporary is made on the stack.
void reset_records()
{
    std::destroy_at(&rec);
    std::construct_at(&rec);
}

} // namespace model
