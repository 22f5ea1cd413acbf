#pragma once

// A bitmap holds pixels, and a bitmap image shows them on a page.

#include "Com.h"

Bitmap LoadPhotograph(const wchar_t* path);

/// An image that covers its frame with the bitmap.
Image Show(const Bitmap& bitmap);

/// An image that fills its frame with one colour.
Image Card(COLORREF color);

/// Makes the green or blue screen behind a subject transparent.
void RemoveScreen(const Bitmap& photograph);

/// Lets a bitmap image or a container show only within the ellipse that fits its frame.
void MaskToOval(const Image& image);
