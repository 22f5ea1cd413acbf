#pragma once

#include <windows.h>

namespace kit {

/// A system may make a bitmap of every glyph, however little of it shows: gigabytes at the largest sizes.
/// Text taller or wider than this, in device units, is drawn as outlines or not at all.
inline constexpr LONG kLargestRasteredGlyph = 4096;

} // namespace kit
