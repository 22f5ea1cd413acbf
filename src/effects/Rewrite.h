#pragma once

// The pass that effects and filters share: read the target back, change its pixels, write them again.

#include "image/base/Work.h"

#include <windows.h>

#include <span>

namespace qel {

/// The part of an area that the target's clip region and its own edges leave.
RECT VisiblePart(HDC target, const RECT& area);

/// Gives `change` each row of an area, as 24-bit pixels, with its y. A target that cannot be read back
/// raises `CQelGdiException` and stays as it was.
void RewriteRows(HDC target, const RECT& area, BorrowedWork<std::span<BYTE>, LONG> change);

} // namespace qel
