#pragma once

// Barcodes and vector drawings, which are sharp at any resolution.

#include "Com.h"

/// Its bars are as high as its frame; its length follows from the text.
Image Code128(const wchar_t* text, COLORREF color);

Image QrCode(const wchar_t* text, COLORREF color);

/// Two sprigs of laurel, about fourteen times as wide as high.
Image Ornament(COLORREF color);
