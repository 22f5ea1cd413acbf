#pragma once

#include <string_view>

namespace fuzz {

/// Commits a fault on purpose, to show that it would be found: "overrun", "pixels", "runaway" or "hang".
void Plant(std::string_view fault);

} // namespace fuzz
