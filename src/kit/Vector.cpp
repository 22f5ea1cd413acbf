#include "kit/Vector.h"

#include "framework/Numbers.h"
#include "kit/Turn.h"
#include "kit/metafile/EnhancedRules.h"
#include "kit/metafile/Player.h"
#include "kit/metafile/WindowsRules.h"

#include <cmath>

namespace kit {

namespace {

/// The transform that carries a rectangle at the origin, of the given size, onto `destination`.
XFORM Placement(const RECT& upright, const RECT& destination, double turns)
{
    XFORM transform = TurnAboutCentre(turns, upright);
    transform.eDx += static_cast<FLOAT>((double(destination.left) + destination.right - upright.right) / 2);
    transform.eDy += static_cast<FLOAT>((double(destination.top) + destination.bottom - upright.bottom) / 2);
    return transform;
}

} // namespace

qel::EnhancedMetafile MakeEnhancedMetafile(std::span<const BYTE> bits)
{
    const std::vector<BYTE> widened = metafile::WithTableForItsObjects(bits);
    const std::span<const BYTE> sound = widened.empty() ? bits : widened;
    return qel::EnhancedMetafile(
        metafile::IsWholeEnhancedMetafile(sound) ? SetEnhMetaFileBits(sound.size(), sound.data()) : nullptr);
}

qel::EnhancedMetafile ConvertMetafile(std::span<const BYTE> bits, LONG mapMode, LONG extent)
{
    const METAFILEPICT picture = {mapMode, extent, extent, nullptr};
    const std::vector<BYTE> sound = metafile::SoundWindowsMetafile(bits);
    return qel::EnhancedMetafile(
        sound.empty() ? nullptr : SetWinMetaFileBits(sound.size(), sound.data(), nullptr, &picture));
}

Result PaintVector(HDC dc, HENHMETAFILE drawing, const RECT& destination, double turns)
{
    if (!drawing || !std::isfinite(turns))
        return Result::BadParameter;

    const qel::SavedDC saved(dc);
    // A drawing that selects a clip region of its own then stays inside the caller's.
    SetMetaRgn(dc);
    // It was recorded from a new context, and draws with that one's objects until it selects its own.
    qel::UseDefaultAttributes(dc);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));

    RECT upright = destination;
    if (turns != 0) {
        upright = {0, 0, qel::Truncate<LONG>(double(destination.right) - destination.left),
                   qel::Truncate<LONG>(double(destination.bottom) - destination.top)};
        if (qel::Truncate(turns * 4) % 2 != 0)
            std::swap(upright.right, upright.bottom);
        const XFORM placement = Placement(upright, destination, turns);
        if (!SetGraphicsMode(dc, GM_ADVANCED) || !ModifyWorldTransform(dc, &placement, MWT_LEFTMULTIPLY))
            return Result::Failure;
    }
    return metafile::PlayChecked(dc, drawing, upright) ? Result::Success : Result::BadFormat;
}

} // namespace kit
