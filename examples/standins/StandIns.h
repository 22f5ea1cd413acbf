#pragma once

// Pictures for when the example is given no photographs. Nothing here is needed to use the library.

#include "../Com.h"

enum class Daylight
{
    Morning,
    Noon,
    Afternoon,
    Evening,
};

/// A mountain lake, from another shore in each light.
Bitmap PaintLake(Daylight light, int width, int height);

/// A hot-air balloon before a green screen.
Bitmap PaintBalloonOnGreen(int side);
