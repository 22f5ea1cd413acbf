#pragma once

#include <windows.h>

#include <string>

namespace qel {

/// What an editor sees in the place of a symbol: a grey box with the text, where that fits.
void DrawPlaceholder(HDC dc, const std::string& text, const RECT& target, float rotation);

} // namespace qel
