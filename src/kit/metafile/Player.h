#pragma once

// Plays an enhanced metafile record by record, each checked before the system sees it.

#include <windows.h>

namespace kit::metafile {

/// False, with nothing drawn, when the drawing's framing is broken. Records that break a rule, or would
/// reach too far on this device, are left out.
bool PlayChecked(HDC dc, HENHMETAFILE drawing, const RECT& destination);

} // namespace kit::metafile
