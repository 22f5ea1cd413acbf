#include "kit/Vector.h"

#include "framework/Numbers.h"
#include "kit/Turn.h"

#include <cmath>
#include <cstring>

namespace kit {

namespace {

/// The header of the first enhanced metafiles, which later ones extend.
constexpr std::size_t kShortestEnhancedHeader = offsetof(ENHMETAHEADER, cbPixelFormat);
/// A record of a Windows metafile opens with its length in words and its function.
constexpr std::size_t kRecordHead = offsetof(METARECORD, rdParm);

template <class Value>
Value At(std::span<const BYTE> bits, std::size_t offset)
{
    Value value;
    std::memcpy(&value, &bits[offset], sizeof(value));
    return value;
}

bool IsWholeEnhancedMetafile(std::span<const BYTE> bits)
{
    if (bits.size() < kShortestEnhancedHeader || At<EMR>(bits, 0).iType != EMR_HEADER ||
        At<EMR>(bits, 0).nSize < kShortestEnhancedHeader)
        return false;
    const DWORD length = At<DWORD>(bits, offsetof(ENHMETAHEADER, nBytes));
    if (length < kShortestEnhancedHeader || length > bits.size())
        return false;

    for (auto left = bits.first(length); !left.empty();) {
        if (left.size() < sizeof(EMR))
            return false;
        const EMR record = At<EMR>(left, 0);
        if (record.nSize < sizeof(EMR) || record.nSize > left.size())
            return false;
        left = left.subspan(record.nSize);
    }
    return true;
}

bool IsWholeMetafile(std::span<const BYTE> bits)
{
    if (bits.size() < sizeof(METAHEADER))
        return false;
    const auto header = At<METAHEADER>(bits, 0);
    if (header.mtHeaderSize != sizeof(METAHEADER) / 2 || header.mtSize < header.mtHeaderSize ||
        header.mtSize > bits.size() / 2)
        return false;

    for (auto left = bits.first(header.mtSize * 2).subspan(sizeof(header)); !left.empty();) {
        if (left.size() < kRecordHead)
            return false;
        if (At<WORD>(left, offsetof(METARECORD, rdFunction)) == 0)
            break;
        const DWORD words = At<DWORD>(left, 0);
        if (words < kRecordHead / 2 || words > left.size() / 2)
            return false;
        left = left.subspan(words * 2);
    }
    return true;
}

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
    return qel::EnhancedMetafile(IsWholeEnhancedMetafile(bits) ? SetEnhMetaFileBits(bits.size(), bits.data())
                                                               : nullptr);
}

qel::EnhancedMetafile ConvertMetafile(std::span<const BYTE> bits, LONG mapMode, LONG extent)
{
    const METAFILEPICT picture = {mapMode, extent, extent, nullptr};
    return qel::EnhancedMetafile(
        IsWholeMetafile(bits) ? SetWinMetaFileBits(bits.size(), bits.data(), nullptr, &picture) : nullptr);
}

Result PaintVector(HDC dc, HENHMETAFILE drawing, const RECT& destination, double turns)
{
    if (!drawing || !std::isfinite(turns))
        return Result::BadParameter;

    const qel::SavedDC saved(dc);
    // A drawing that selects a clip region of its own then stays inside the caller's.
    SetMetaRgn(dc);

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
    // This also fails for a single record that the device cannot play, with all the others drawn.
    PlayEnhMetaFile(dc, drawing, &upright);
    return Result::Success;
}

} // namespace kit
