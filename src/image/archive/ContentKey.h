#pragma once

#include <objbase.h>

namespace qel {

/// The MD5 digest of what an object saves through IPersistStream, so that equal objects are stored once. One
/// that cannot be saved so gets a new GUID. The digest only names an element; it protects nothing.
GUID ComputeContentKey(IUnknown& object);

} // namespace qel
