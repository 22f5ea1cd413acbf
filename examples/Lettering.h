#pragma once

// Text, in a line and on an arc.

#include "Com.h"

#include <string_view>

struct TextStyle
{
    std::wstring_view face;
    double points;
    COLORREF color;
    std::uint32_t effects = 0; ///< QelCharEffect
};

/// Text in the middle of its frame.
Image Line(std::wstring_view text, const TextStyle& style);

/// Text along the lower half of an ellipse, which hangs from the top corners of its frame.
Image Arch(std::wstring_view text, const TextStyle& style);
