#pragma once

// Drawing a page.

#include "Com.h"

enum class Quality
{
    Draft, ///< from the small copies that bitmaps keep for the screen
    Final,
};

/// The page, whose size must be in inches, as a bitmap.
Bitmap Render(const Image& page, int dotsPerInch, Quality quality);

void SavePng(const Bitmap& bitmap, const wchar_t* path);
