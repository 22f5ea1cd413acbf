#pragma once

#include <string_view>

namespace fuzz {

/// Commits a fault on purpose, to show that it would be found: "overrun", "pixels", "runaway" or "hang"; or
/// does what is no fault and must not be taken for one: "threads", allocating on several threads at once.
void Plant(std::string_view fault);

} // namespace fuzz
