#pragma once

#include "foundation/ObjectFactory.h"

#include <span>

namespace qel {

/// Every class that a host can create.
std::span<const CQelObjectFactory> ClassTable();

} // namespace qel
