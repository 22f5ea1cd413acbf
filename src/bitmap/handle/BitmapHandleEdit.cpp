/*
 * Turns, inverts, greys and mirrors the handle's image through the kit, passing each result to
 * Check.
 */
#include "bitmap/handle/BitmapHandle.h"
#include "framework/Numbers.h"

#include <cmath>

namespace qel {

void CQelBitmapHandle::Rotate(float turns, bool growCanvas, COLORREF fill)
{
    // The kit turns the other way round.
    const double reversed = kit::kFullTurn - std::trunc(double{turns} * kit::kFullTurn);
    // A turn of 0.25 becomes three quarters of kFullTurn and 0 becomes 0; 1.25 leaves minus a
    // quarter, which the quarter-turn test below still accepts.
    const int angle = Truncate(std::fmod(reversed, kit::kFullTurn));
    const bool grow = growCanvas || angle % kit::kQuarterTurn == 0;
    Check(RotateKit(GetBitmap(), m_bitmap, {.angle = angle, .grow = grow, .resample = true, .fill = fill}));
}

void CQelBitmapHandle::Invert()
{
    Check(kit::Invert(GetBitmap()));
}

void CQelBitmapHandle::GreyScale()
{
    Check(kit::GreyScale(GetBitmap()));
}

void CQelBitmapHandle::FlipVertical()
{
    Check(kit::FlipVertical(GetBitmap()));
}

void CQelBitmapHandle::FlipHorizontal()
{
    Check(kit::FlipHorizontal(GetBitmap()));
}

} // namespace qel
