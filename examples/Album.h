#pragma once

// Keeping pages in a file: an image archive on a compound file of the host's.

#include "Com.h"

/// Writes a new album of one page.
void StorePage(const wchar_t* path, const Image& page, const Bitmap& preview);

/// That page again: a tree of new objects, as editable as the first.
Image FetchPage(const wchar_t* path);
