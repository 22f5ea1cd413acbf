#include "kit/metafile/Player.h"

#include "kit/Glyphs.h"
#include "kit/metafile/EnhancedRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace kit::metafile {

namespace {

/// How far from the device's origin a record may draw. The system fills shapes and builds regions line by
/// line over all of their extent, clipped or not. 2^18 device units are 20 metres at 300 dots to the inch.
constexpr double kFarthestReach = 1 << 18;
/// The system widens a geometric pen into polygons segment by segment, joins and ends included, and unites
/// them all: a curve in a pen of thousands of units takes it minutes. 512 units are 4 cm at 300 dots to the
/// inch.
constexpr double kWidestPen = 1 << 9;

/// From logical units to the device's, in floating point, where the system's own mapping of points would
/// overflow.
struct Mapping
{
    double m11, m12, m21, m22, dx, dy;

    bool IsNear(const LogicalBox& box) const
    {
        const double corners[][2] = {{double(box.left), double(box.top)},
                                     {double(box.right), double(box.top)},
                                     {double(box.left), double(box.bottom)},
                                     {double(box.right), double(box.bottom)}};
        return std::ranges::all_of(corners, [&](const auto& corner) {
            return std::abs(corner[0] * m11 + corner[1] * m21 + dx) <= kFarthestReach &&
                   std::abs(corner[0] * m12 + corner[1] * m22 + dy) <= kFarthestReach;
        });
    }

    /// In the direction where it grows most.
    bool IsShort(std::int64_t length, double most) const
    {
        const double scale = std::max(std::hypot(m11, m12), std::hypot(m21, m22));
        return std::abs(double(length)) * scale <= most;
    }
};

/// None for a device that maps nothing, such as an old-style metafile, which paints nothing either. The
/// system's mapping of points rounds to whole device units and can overflow, so a short step is mapped first,
/// and a long one where the short comes out too small to measure the scale by.
std::optional<Mapping> MappingOf(HDC dc)
{
    constexpr LONG kShortStep = 1 << 8;
    constexpr LONG kLongStep = 1 << 18;
    constexpr double kMeasurable = 1 << 12;
    std::optional<Mapping> mapping;
    for (const LONG step : {kShortStep, kLongStep}) {
        POINT points[] = {{0, 0}, {step, 0}, {0, step}};
        if (!LPtoDP(dc, points, std::size(points)))
            return {};
        const auto along = [&](LONG to, LONG from) { return (double(to) - from) / step; };
        mapping = Mapping{along(points[1].x, points[0].x),
                          along(points[1].y, points[0].y),
                          along(points[2].x, points[0].x),
                          along(points[2].y, points[0].y),
                          double(points[0].x),
                          double(points[0].y)};
        if (std::max({std::abs(mapping->m11), std::abs(mapping->m12), std::abs(mapping->m21),
                      std::abs(mapping->m22)}) *
                step >=
            kMeasurable)
            break;
    }
    return mapping;
}

std::int64_t PenWidth(HDC dc)
{
    const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    if (GetObjectType(pen) == OBJ_EXTPEN) {
        std::vector<BYTE> description(GetObjectW(pen, 0, nullptr));
        if (description.size() < offsetof(EXTLOGPEN, elpStyleEntry) ||
            !GetObjectW(pen, description.size(), description.data()))
            return 0;
        DWORD width;
        std::memcpy(&width, description.data() + offsetof(EXTLOGPEN, elpWidth), sizeof(width));
        return width;
    }
    LOGPEN description = {};
    return GetObjectW(pen, sizeof(description), &description) ? description.lopnWidth.x : 0;
}

bool IsSmallFont(HDC dc, const Mapping& mapping)
{
    LOGFONTW font = {};
    return !GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font) ||
           (mapping.IsShort(font.lfHeight, kLargestRasteredGlyph) &&
            mapping.IsShort(font.lfWidth, kLargestRasteredGlyph));
}

struct Playback
{
    /// From the drawing's device to this one, as it stands at the header.
    std::optional<Mapping> initial;
    /// The states that the drawing saved, which are all that it may restore: beyond them lie the host's.
    std::int64_t saves = 0;
    /// A path that the drawing began and never ended, which would gather whatever is drawn next.
    bool pathOpen = false;

    bool Follows(const ENHMETARECORD& record)
    {
        if (record.iType == EMR_BEGINPATH || record.iType == EMR_ENDPATH || record.iType == EMR_ABORTPATH)
            pathOpen = record.iType == EMR_BEGINPATH;
        if (record.iType == EMR_SAVEDC)
            ++saves;
        if (record.iType != EMR_RESTOREDC)
            return true;
        const LONG relative = reinterpret_cast<const EMRRESTOREDC&>(record).iRelative;
        if (relative >= 0 || -std::int64_t{relative} > saves)
            return false;
        saves += relative;
        return true;
    }
};

/// The path as it stands, in logical units.
std::optional<LogicalBox> PathBox(HDC dc)
{
    const int count = GetPath(dc, nullptr, nullptr, 0);
    if (count <= 0)
        return {};
    std::vector<POINT> points(count);
    std::vector<BYTE> types(count);
    if (GetPath(dc, points.data(), types.data(), count) != count)
        return {};
    LogicalBox box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& point : points)
        box = {std::min<std::int64_t>(box.left, point.x), std::min<std::int64_t>(box.top, point.y),
               std::max<std::int64_t>(box.right, point.x), std::max<std::int64_t>(box.bottom, point.y)};
    return box;
}

/// Where the record would draw on this device, with the context's transforms as the drawing left them.
bool StaysNear(HDC dc, const RecordView& record, const Playback& playback)
{
    const RecordReach reach = ReachOf(record);
    const auto mapping = reach.inDrawingDeviceUnits ? playback.initial : MappingOf(dc);
    if (!mapping)
        return true;
    const auto path = reach.usesPath ? PathBox(dc) : std::nullopt;
    return (!reach.box || mapping->IsNear(*reach.box)) && (!path || mapping->IsNear(*path)) &&
           (!reach.usesPen || mapping->IsShort(PenWidth(dc), kWidestPen)) &&
           (!reach.writesText || IsSmallFont(dc, *mapping));
}

int CALLBACK PlayRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data)
{
    Playback& playback = *reinterpret_cast<Playback*>(data);
    if (record->iType == EMR_HEADER)
        playback.initial = MappingOf(dc);
    const RecordView view({reinterpret_cast<const BYTE*>(record), record->nSize});
    if (!IsSoundEnhancedRecord(view, handles) || !StaysNear(dc, view, playback) || !playback.Follows(*record))
        return TRUE;
    if (record->iType == EMR_MODIFYWORLDTRANSFORM) {
        const auto& modify = reinterpret_cast<const EMRMODIFYWORLDTRANSFORM&>(*record);
        if (modify.iMode == kMwtSet) {
            const EMRSETWORLDTRANSFORM set = {{EMR_SETWORLDTRANSFORM, sizeof(set)}, modify.xform};
            PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(&set), handles);
            return TRUE;
        }
    }
    const std::vector<BYTE> completed = WithColourCounts(view);
    PlayEnhMetaFileRecord(
        dc, table, completed.empty() ? record : reinterpret_cast<const ENHMETARECORD*>(completed.data()),
        handles);
    return TRUE;
}

} // namespace

bool PlayChecked(HDC dc, HENHMETAFILE drawing, const RECT& destination)
{
    std::vector<BYTE> bits(GetEnhMetaFileBits(drawing, 0, nullptr));
    if (bits.empty() || GetEnhMetaFileBits(drawing, bits.size(), bits.data()) != bits.size() ||
        !IsWholeEnhancedMetafile(bits))
        return false;
    // The system's saving of a state leaves the miter limit out, so that a drawing's would stay the caller's.
    FLOAT miterLimit = 0;
    const bool hasMiterLimit = GetMiterLimit(dc, &miterLimit);
    // The system's player leaves the states that the drawing saved and never restored, and with them its
    // transform, mode and objects: a caller's restoring of its own state by a relative level would get one of
    // those back instead. The caller's state is taken back by its level, which holds however many of the
    // drawing's saves the system made.
    const int level = SaveDC(dc);
    Playback playback;
    EnumEnhMetaFile(dc, drawing, PlayRecord, &playback, &destination);
    if (playback.pathOpen)
        AbortPath(dc);
    if (level > 0)
        RestoreDC(dc, level);
    if (hasMiterLimit)
        SetMiterLimit(dc, miterLimit, nullptr);
    return true;
}

} // namespace kit::metafile
