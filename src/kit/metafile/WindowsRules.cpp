#include "kit/metafile/WindowsRules.h"

#include "kit/metafile/ObjectRules.h"
#include "kit/metafile/RecordView.h"

#include <algorithm>

namespace kit::metafile {

namespace {

/// A record opens with its length in words and its function; its parameters follow.
constexpr std::size_t kRecordHead = offsetof(METARECORD, rdParm);
constexpr DWORD kShortestRecordWords = kRecordHead / sizeof(WORD);
constexpr WORD kMemoryMetafile = 1;
constexpr WORD kDiskMetafile = 2;
/// Placed where a creation is left out: {length, function, style, width, colour}.
constexpr WORD kPlaceholder[] = {8, 0, META_CREATEPENINDIRECT, PS_NULL, 0, 0, 0, 0};
constexpr WORD kEndOfFile[] = {3, 0, 0};

// The parameters of some records, from their start.
constexpr std::size_t kFaceName = 18;
constexpr std::size_t kTextOutRect = 8;

using Sound = bool (*)(const RecordView& parameters, WORD function, WORD objects);

struct Rule
{
    WORD function;
    std::size_t fixed; ///< bytes of parameters
    Sound sound = nullptr;
    /// What the system reads whatever the length; a shorter record is padded with zeros.
    std::size_t read = 0;
    std::size_t dib = 0; ///< where a bitmap may begin
};

template <std::size_t... at>
bool Objects(const RecordView& parameters, WORD, WORD objects)
{
    return ((parameters.At<WORD>(at) < objects) && ...);
}

template <std::size_t... at>
bool NonZero(const RecordView& parameters, WORD, WORD)
{
    return ((parameters.At<SHORT>(at) != 0) && ...);
}

/// A count of words at `countAt`, each `each` bytes, from `itemsAt`.
template <std::size_t countAt, std::size_t itemsAt, std::size_t each>
bool Items(const RecordView& parameters, WORD, WORD)
{
    return parameters.Holds(itemsAt, parameters.At<WORD>(countAt), each);
}

/// The counts are signed, so none may be negative.
bool PolyPolygon(const RecordView& parameters, WORD, WORD)
{
    const auto polygons = parameters.At<WORD>(0);
    if (!parameters.Holds(sizeof(WORD), polygons, sizeof(WORD)))
        return false;
    std::uint64_t points = 0;
    for (WORD i = 0; i < polygons; ++i) {
        const auto count = parameters.At<SHORT>(sizeof(WORD) * (1 + i));
        if (count < 0)
            return false;
        points += count;
    }
    return parameters.Holds(sizeof(WORD) * (1 + polygons), points, sizeof(POINTS));
}

/// Scans of a region: each a count of x coordinates, its top and bottom, the coordinates, and the count
/// again.
bool Region(const RecordView& parameters, WORD, WORD)
{
    constexpr std::size_t kScanCount = 10;
    constexpr std::size_t kFirstScan = 22;
    std::uint64_t at = kFirstScan;
    for (WORD scan = 0, scans = parameters.At<WORD>(kScanCount); scan < scans; ++scan) {
        const auto count = parameters.At<WORD>(at);
        const std::uint64_t end = at + (std::uint64_t{count} + 3) * sizeof(WORD);
        if (count % 2 != 0 || !parameters.Holds(at, std::uint64_t{count} + 4, sizeof(WORD)) ||
            parameters.At<WORD>(end) != count)
            return false;
        at = end + sizeof(WORD);
    }
    return true;
}

/// The string is padded to whole words; the position follows it.
bool TextOut(const RecordView& parameters, WORD, WORD)
{
    const WORD count = parameters.At<WORD>(0);
    return parameters.Holds(sizeof(WORD), (count + 1) / 2 * 2 + 2 * sizeof(WORD));
}

bool ExtendedTextOut(const RecordView& parameters, WORD, WORD)
{
    const WORD count = parameters.At<WORD>(4);
    const bool rectangle = parameters.At<WORD>(6) & (ETO_OPAQUE | ETO_CLIPPED);
    return parameters.Holds(kTextOutRect + (rectangle ? 4 * sizeof(WORD) : 0), count);
}

bool BrushOf(const RecordView& parameters, WORD, WORD)
{
    return IsPlainBrush(parameters.At<WORD>(0), parameters.At<WORD>(6));
}

bool IsDibFrom(const RecordView& parameters, std::size_t at, DWORD usage)
{
    return IsSoundPackedDib(parameters.Part(at, parameters.Size() - at), usage);
}

template <std::size_t usageAt, std::size_t dibAt>
bool Dib(const RecordView& parameters, WORD, WORD)
{
    return IsDibFrom(parameters, dibAt, parameters.At<WORD>(usageAt));
}

/// A blit carries no bitmap when its parameters are as many words as its function's high byte says.
bool IsBare(const RecordView& parameters, WORD function)
{
    return parameters.Size() == std::size_t(function >> 8) * sizeof(WORD);
}

/// A blit may fill without a bitmap, which the system then reads from other parameters.
template <std::size_t dibAt>
bool OptionalDib(const RecordView& parameters, WORD function, WORD)
{
    return IsBare(parameters, function) || IsDibFrom(parameters, dibAt, DIB_RGB_COLORS);
}

constexpr Rule kRules[] = {
    {META_SAVEDC, 0},
    {META_REALIZEPALETTE, 0},
    {META_SETPALENTRIES, 4, Items<2, 4, sizeof(PALETTEENTRY)>},
    {META_SETBKMODE, 2},
    {META_SETMAPMODE, 2},
    {META_SETROP2, 2},
    {META_SETPOLYFILLMODE, 2},
    {META_SETSTRETCHBLTMODE, 2},
    {META_SETTEXTCHAREXTRA, 2},
    {META_RESTOREDC, 2},
    {META_INVERTREGION, 2, Objects<0>},
    {META_PAINTREGION, 2, Objects<0>},
    {META_SELECTCLIPREGION, 2, Objects<0>},
    {META_SELECTOBJECT, 2, Objects<0>},
    {META_SETTEXTALIGN, 2},
    {META_RESIZEPALETTE, 2},
    {META_DIBCREATEPATTERNBRUSH, 4, Dib<2, 4>, 0, 4},
    {META_SETLAYOUT, 2},
    {META_DELETEOBJECT, 2, Objects<0>},
    {META_SETBKCOLOR, 4},
    {META_SETTEXTCOLOR, 4},
    {META_SETTEXTJUSTIFICATION, 4},
    {META_SETWINDOWORG, 4},
    {META_SETWINDOWEXT, 4},
    {META_SETVIEWPORTORG, 4},
    {META_SETVIEWPORTEXT, 4},
    {META_OFFSETWINDOWORG, 4},
    {META_OFFSETVIEWPORTORG, 4},
    {META_LINETO, 4},
    {META_MOVETO, 4},
    {META_OFFSETCLIPRGN, 4},
    {META_FILLREGION, 4, Objects<0, 2>},
    {META_SETMAPPERFLAGS, 4},
    // After whether the palette is for the background.
    {META_SELECTPALETTE, 4, Objects<2>},
    {META_CREATEPENINDIRECT, 10},
    // The system reads the whole face name, so a shorter one is padded.
    {META_CREATEFONTINDIRECT, kFaceName, nullptr, kFaceName + LF_FACESIZE},
    {META_CREATEBRUSHINDIRECT, 8, BrushOf},
    {META_POLYGON, 2, Items<0, 2, sizeof(POINTS)>},
    {META_POLYLINE, 2, Items<0, 2, sizeof(POINTS)>},
    // The denominators of y and of x come first.
    {META_SCALEWINDOWEXT, 8, NonZero<0, 4>},
    {META_SCALEVIEWPORTEXT, 8, NonZero<0, 4>},
    {META_EXCLUDECLIPRECT, 8},
    {META_INTERSECTCLIPRECT, 8},
    {META_ELLIPSE, 8},
    {META_FLOODFILL, 8},
    {META_RECTANGLE, 8},
    {META_SETPIXEL, 8},
    // The width and height come first.
    {META_FRAMEREGION, 8, Objects<4, 6>},
    {META_ANIMATEPALETTE, 4, Items<2, 4, sizeof(PALETTEENTRY)>},
    {META_TEXTOUT, 2, TextOut},
    {META_POLYPOLYGON, 2, PolyPolygon},
    {META_EXTFLOODFILL, 10},
    {META_ROUNDRECT, 12},
    {META_PATBLT, 12},
    {META_ARC, 16},
    {META_PIE, 16},
    {META_CHORD, 16},
    {META_EXTTEXTOUT, kTextOutRect, ExtendedTextOut},
    {META_SETDIBTODEV, 18, Dib<0, 18>, 0, 18},
    {META_DIBBITBLT, 16, OptionalDib<16>, 0, 16},
    // The system reads a bitmap here even when there is none.
    {META_DIBSTRETCHBLT, 20, Dib<0, 20>, 0, 20},
    {META_STRETCHDIB, 22, Dib<4, 22>, 0, 22},
    {META_CREATEPALETTE, 4, Items<2, 4, sizeof(PALETTEENTRY)>},
    {META_CREATEREGION, 22, Region},
};

bool MakesObject(WORD function)
{
    constexpr WORD kCreations[] = {
        META_CREATEPALETTE,       META_CREATEPATTERNBRUSH, META_CREATEPENINDIRECT,    META_CREATEFONTINDIRECT,
        META_CREATEBRUSHINDIRECT, META_CREATEREGION,       META_DIBCREATEPATTERNBRUSH};
    return std::ranges::find(kCreations, function) != std::end(kCreations);
}

const Rule* SoundRule(const RecordView& parameters, WORD function, WORD objects)
{
    const auto rule = std::ranges::find(kRules, function, &Rule::function);
    const bool sound = rule != std::end(kRules) && parameters.Size() >= rule->fixed &&
                       (!rule->sound || rule->sound(parameters, function, objects));
    return sound ? rule : nullptr;
}

void Append(std::vector<BYTE>& file, std::span<const BYTE> bytes)
{
    file.insert(file.end(), bytes.begin(), bytes.end());
}

template <std::size_t words>
void Append(std::vector<BYTE>& file, const WORD (&record)[words])
{
    Append(file, {reinterpret_cast<const BYTE*>(record), sizeof(record)});
}

} // namespace

std::vector<BYTE> SoundWindowsMetafile(std::span<const BYTE> bits)
{
    const RecordView view(bits);
    auto header = view.At<METAHEADER>(0);
    if (!view.Holds(0, sizeof(METAHEADER)) || header.mtHeaderSize != sizeof(METAHEADER) / sizeof(WORD) ||
        (header.mtType != kMemoryMetafile && header.mtType != kDiskMetafile) ||
        header.mtSize * sizeof(WORD) < sizeof(METAHEADER))
        return {};

    // Some writers count a placeable header into the length too; the end record then comes first.
    const auto length = std::min<std::uint64_t>(header.mtSize * sizeof(WORD), bits.size());
    std::vector<BYTE> sound(sizeof(METAHEADER));
    DWORD longest = std::size(kEndOfFile);
    bool ended = length == header.mtSize * sizeof(WORD);
    for (auto left = bits.first(length).subspan(sizeof(METAHEADER)); !left.empty();) {
        const RecordView record(left);
        const auto words = record.At<DWORD>(0);
        const auto function = record.At<WORD>(offsetof(METARECORD, rdFunction));
        if (!record.Holds(0, kRecordHead))
            return {};
        if (function == 0) {
            ended = true;
            break;
        }
        if (words < kShortestRecordWords || !record.Holds(0, words, sizeof(WORD)))
            return {};

        const auto bytes = left.first(words * sizeof(WORD));
        if (const Rule* rule =
                SoundRule(RecordView(bytes.subspan(kRecordHead)), function, header.mtNoObjects)) {
            const DWORD padded = std::max<DWORD>(words, (kRecordHead + rule->read + 1) / sizeof(WORD));
            const std::size_t start = sound.size();
            Append(sound, bytes);
            sound.resize(start + padded * sizeof(WORD));
            std::memcpy(&sound[start], &padded, sizeof(padded));
            if (rule->dib && !IsBare(RecordView(bytes.subspan(kRecordHead)), function))
                CompleteColourCount(std::span(sound).subspan(start + kRecordHead + rule->dib));
            longest = std::max(longest, padded);
        } else if (MakesObject(function)) {
            Append(sound, kPlaceholder);
            longest = std::max<DWORD>(longest, std::size(kPlaceholder));
        }
        left = left.subspan(bytes.size());
    }
    if (!ended)
        return {};
    Append(sound, kEndOfFile);

    header.mtSize = sound.size() / sizeof(WORD);
    header.mtMaxRecord = longest;
    std::memcpy(sound.data(), &header, sizeof(header));
    return sound;
}

} // namespace kit::metafile
