#pragma once

// The design of the page.

#include "Com.h"

#include <array>

struct PagePictures
{
    Bitmap large;
    std::array<Bitmap, 3> prints;
    Bitmap subject;  ///< before a green or a blue screen
    Bitmap backdrop; ///< takes the place of that screen
};

/// A page of 8 by 10 inches.
Image ComposePage(const PagePictures& pictures);
