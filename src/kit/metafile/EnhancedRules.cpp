/*
 * Decides whether an enhanced metafile and its records are sound enough to play, repairs two kinds
 * of incomplete data in copies, and tells how far a record draws. IsWholeEnhancedMetafile checks
 * the header and the chain of record sizes. IsSoundEnhancedRecord then looks a record's type up in
 * one table of rules, tests the fixed size first and calls the rule's own check after it. ReachOf
 * uses the same table to find what the record touches; its functions trust the counts in the
 * record, so a record should pass the check before it is measured. The tables are constant and
 * nothing is kept between calls.
 */
#include "kit/metafile/EnhancedRules.h"

#include "kit/metafile/ObjectRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kit::metafile {

namespace {

/// The header of the first enhanced metafiles, which later ones extend.
constexpr std::size_t kShortestHeader = offsetof(ENHMETAHEADER, cbPixelFormat);
/// What the player allocates a table of, four bytes each.
constexpr DWORD kMostHandles = 0xFFFF;
// Set in an object's number when it names one of the system's stock objects instead of a place in
// the handle table.
constexpr DWORD kStockBit = 0x80000000;
// A pen that claims more dashes and gaps than this is refused, even where the record holds them
// all.
constexpr DWORD kMostStyleEntries = 16;
// Bounds a resize, whose record carries no entries that its size could be held against.
constexpr DWORD kMostPaletteEntries = 0xFFFF;
// The stride between the texts of a record that holds several, and the part of a single text that
// must be present before its string.
constexpr DWORD kTextSize = sizeof(EMRTEXT);
// Types that the headers of the system leave out.
constexpr DWORD kSmallTextOut = 108;
constexpr DWORD kSetTextJustification = 120;

using Sound = bool (*)(const RecordView&, DWORD handles);
using Reach = RecordReach (*)(const RecordView&);

/// A type's fixed part, checked first, and what is checked then.
struct Rule
{
    // The key that RuleOf searches by; the first match wins, so a type belongs in the table once.
    DWORD type;
    // The least size of the record in bytes. It must cover each field that `sound` and `reach`
    // read without a test of their own.
    std::size_t fixed;
    // Null where the fixed part is all there is to check, as for a colour, of which any value will
    // do.
    Sound sound = nullptr;
    // Null where the record draws nothing that is measured; ReachOf then answers with an empty
    // reach.
    Reach reach = nullptr;
};

// `handles` counts the places of the table, index 0 included. With 5 handles the numbers 1 to 4
// pass; with 0 or 1 none does.
bool IsHandle(DWORD index, DWORD handles)
{
    // Index 0 is the metafile itself.
    return index >= 1 && index < handles;
}

// For records that select or use an object, which may be a stock one. Records that make or delete
// an object go by IsHandle, so that they can't name a stock object.
bool IsObject(DWORD index, DWORD handles)
{
    // 0x80000007 has the bit set and leaves 7, which is compared with the last stock number,
    // whatever the size of the table. 7 alone is a place in the table and needs at least 8
    // handles.
    return index & kStockBit ? (index & ~kStockBit) <= STOCK_LAST : IsHandle(index, handles);
}

// Takes `floats` values that lie one after another from the offset `at`. NaN and both infinities
// fail. For `at` 8 and two floats it reads the offsets 8 and 12.
bool IsFinite(const RecordView& record, std::size_t at, int floats)
{
    for (int i = 0; i < floats; ++i) {
        if (!std::isfinite(record.At<FLOAT>(at + i * sizeof(FLOAT))))
            return false;
    }
    return true;
}

// The offset is a template argument, so that each use is a plain function of the type Sound and
// can stand in the constant table. The same holds for the other checks that take offsets this way.
template <std::size_t at>
bool Handle(const RecordView& record, DWORD handles)
{
    return IsHandle(record.At<DWORD>(at), handles);
}

// As Handle, but stock objects pass too.
template <std::size_t at>
bool Object(const RecordView& record, DWORD handles)
{
    return IsObject(record.At<DWORD>(at), handles);
}

// Both ends belong to the range. The value is read unsigned, so a negative number stored there
// becomes a huge one and fails the upper bound.
template <std::size_t at, DWORD first, DWORD last>
bool Among(const RecordView& record, DWORD)
{
    const auto value = record.At<DWORD>(at);
    return value >= first && value <= last;
}

// The form of IsFinite that fits the table, for transforms, angles and the mitre limit.
template <std::size_t at, int floats>
bool Finite(const RecordView& record, DWORD)
{
    return IsFinite(record, at, floats);
}

// With `at` 8, right after the record's head, the numerators lie at 8 and 16 and the divisors
// tested here at 12 and 20.
template <std::size_t at>
bool NoZeroDivisor(const RecordView& record, DWORD)
{
    // Numerator and denominator of x, then of y.
    return record.At<LONG>(at + 4) != 0 && record.At<LONG>(at + 12) != 0;
}

// The count is only the record's claim until Holds compares it with the record's size. Three
// points need 24 bytes after `pointsAt` as POINTL and 12 as POINTS.
template <class Point, std::size_t countAt, std::size_t pointsAt>
bool Points(const RecordView& record, DWORD)
{
    return record.Holds(pointsAt, record.At<DWORD>(countAt), sizeof(Point));
}

/// Every polygon's count, then all the points, which the counts must share out exactly.
template <class Point>
bool PolyPoints(const RecordView& record, DWORD)
{
    // The offsets come from the 32-bit record but serve the 16-bit ones as well, which differ only
    // in the size of a point.
    constexpr std::size_t kCounts = offsetof(EMRPOLYPOLYLINE, aPolyCounts);
    const auto polygons = record.At<DWORD>(offsetof(EMRPOLYPOLYLINE, nPolys));
    const auto points = record.At<DWORD>(offsetof(EMRPOLYPOLYLINE, cptl));
    // The counts must be known to be there before the points can be located behind them, and
    // before the loop below reads them. The offset is worked out in 64 bits, since a count near
    // 2^32 times four would wrap in 32.
    if (!record.Holds(kCounts, polygons, sizeof(DWORD)) ||
        !record.Holds(kCounts + std::uint64_t{polygons} * sizeof(DWORD), points, sizeof(Point)))
        return false;
    // Summed in 64 bits: two polygons of 0x80000000 points each would add up to 0 in 32 bits and
    // match a record that has no points.
    std::uint64_t shared = 0;
    for (DWORD i = 0; i < polygons; ++i)
        shared += record.At<DWORD>(kCounts + i * sizeof(DWORD));
    // Counts of 3 and 4 need exactly 7 points. With a larger sum a polygon would reach past the
    // points; a smaller one is refused as well.
    return shared == points;
}

/// The points, then a type byte for each.
template <class Point>
bool DrawnPoints(const RecordView& record, DWORD)
{
    // Points and type bytes are tested as one run, which works because their total is the count
    // times the size of a point and one byte: 5 points take 45 bytes as POINTL and 25 as POINTS.
    return record.Holds(offsetof(EMRPOLYDRAW, aptl), record.At<DWORD>(offsetof(EMRPOLYDRAW, cptl)),
                        sizeof(Point) + 1);
}

/// How far a bitmap's source may extend either way, in the units of the bitmap's pixels. The system steps
/// through a stretch by error terms of twice the source's extent less the destination's, in 32 bits; once
/// those overflow it writes past the rows of its buffer, into its heap. The destination lies within the
/// farthest reach of a record, 2^18 device units from the origin, so a source of 2^29 keeps them in range.
constexpr double kLongestSource = 1 << 29;
/// For a bitmap without source extents or transform: a brush's pattern, or a mask, which the system takes
/// as the source's extents in its own pixels.
constexpr std::size_t kNone = 0;

/// Where a record keeps a bitmap: the offsets of its header and pixels and their sizes, its colour use, the
/// extents that the system takes of it (for a blit that does not stretch, the destination's), and the
/// transform from those to its pixels.
struct DibPlace
{
    // A type may have several places, one for each bitmap that it carries.
    DWORD type;
    // Where the four numbers start that DibParts reads in one go.
    std::size_t offsets;
    // Where the record tells how its colour table is to be read, which IsSoundDib needs to judge
    // the table.
    std::size_t usage;
    // The offset of the width; the height is taken from the LONG right after it.
    std::size_t extents = kNone;
    // The offset of an XFORM, or kNone, which stands for the identity.
    std::size_t transform = kNone;
    /// Blits that only fill have no bitmap, which they tell by an offset of 0. The others are read
    /// whatever their sizes say.
    bool optional = false;
};

// For records whose bitmap comes with a transform. `extents` names the width field, which is the
// destination's for blits that do not stretch.
#define QEL_DIB(record, extents, optional)                                                                   \
    {                                                                                                        \
        EMR_##record, offsetof(EMR##record, offBmiSrc), offsetof(EMR##record, iUsageSrc),                    \
            offsetof(EMR##record, extents), offsetof(EMR##record, xformSrc), optional                        \
    }
// `part` completes the field names, Src for a source and Mask for a mask. The transform stays
// kNone and the bitmap is not optional.
#define QEL_UNTRANSFORMED_DIB(record, part, extents)                                                         \
    {                                                                                                        \
        EMR_##record, offsetof(EMR##record, offBmi##part), offsetof(EMR##record, iUsage##part),              \
            offsetof(EMR##record, extents)                                                                   \
    }
// A brush has neither extents nor a transform, so IsShortSource passes it at once.
#define QEL_BRUSH(record)                                                                                    \
    {                                                                                                        \
        EMR_##record, offsetof(EMR##record, offBmi), offsetof(EMR##record, iUsage)                           \
    }
// MASKBLT and PLGBLT stand here twice, for the source and for the mask, so a search must go
// through all places and not stop at the first match. A type that is missing here passes Bitmaps
// unexamined, so a new record with a bitmap needs a place here besides its rule.
constexpr DibPlace kDibPlaces[] = {
    QEL_DIB(BITBLT, cxDest, true),
    QEL_DIB(STRETCHBLT, cxSrc, true),
    QEL_DIB(ALPHABLEND, cxSrc, true),
    QEL_DIB(TRANSPARENTBLT, cxSrc, true),
    QEL_DIB(MASKBLT, cxDest, false),
    QEL_UNTRANSFORMED_DIB(MASKBLT, Mask, cxDest),
    QEL_DIB(PLGBLT, cxSrc, false),
    QEL_UNTRANSFORMED_DIB(PLGBLT, Mask, cxSrc),
    QEL_UNTRANSFORMED_DIB(SETDIBITSTODEVICE, Src, cxSrc),
    QEL_UNTRANSFORMED_DIB(STRETCHDIBITS, Src, cxSrc),
    QEL_BRUSH(CREATEMONOBRUSH),
    QEL_BRUSH(CREATEDIBPATTERNBRUSHPT),
};
#undef QEL_DIB
#undef QEL_UNTRANSFORMED_DIB
#undef QEL_BRUSH

// Mirrors four neighbouring fields of the records, so the order and the types must stay as they
// are. `info` and `pixels` are offsets from the start of the record, not addresses.
struct DibParts
{
    DWORD info, infoSize, pixels, pixelsSize;
};

/// The width and height as the transform maps them, each coordinate bounded by the sum of both extents'
/// shares.
bool IsShortSource(const RecordView& record, const DibPlace& place)
{
    // Without this, the offset 0 would be read as extents, which is where the record's own type
    // and size lie.
    if (place.extents == kNone)
        return true;
    constexpr XFORM kIdentity = {1, 0, 0, 1, 0, 0};
    const XFORM mapping = place.transform == kNone ? kIdentity : record.At<XFORM>(place.transform);
    // Turned into double before the sign is dropped, because the most negative LONG has no
    // positive counterpart in 32 bits. Negative extents mirror the picture and count by their
    // length.
    const double width = std::abs(double(record.At<LONG>(place.extents)));
    const double height = std::abs(double(record.At<LONG>(place.extents + sizeof(LONG))));
    // The check for finite values also covers the offsets eDx and eDy, which do not enter the
    // sums. A width of 100 and a height of 50 with eM11 = 2 and eM21 = 1 may reach 100 * 2 + 50 *
    // 1 = 250 pixels across. A width of 2^28 with eM11 = 2 and no share of the height gives 2^29,
    // which still passes.
    return (place.transform == kNone || IsFinite(record, place.transform, sizeof(XFORM) / sizeof(FLOAT))) &&
           width * std::abs(mapping.eM11) + height * std::abs(mapping.eM21) <= kLongestSource &&
           width * std::abs(mapping.eM12) + height * std::abs(mapping.eM22) <= kLongestSource;
}

// Used for one place of a record whose type has already been matched, since the offsets mean
// nothing in another type.
bool IsSoundBitmap(const RecordView& record, const DibPlace& place)
{
    const auto parts = record.At<DibParts>(place.offsets);
    // A bitmap's header can't lie at 0, where the record's head is, so 0 is free to mean that
    // there is none. Places that are not optional go on to the full check even then.
    if (parts.info == 0 && place.optional)
        return true;
    // The order matters: both parts must lie within the record before they are cut out and
    // examined, and the extents are weighed last, once the bitmap itself is known to be sound.
    return record.Holds(parts.info, parts.infoSize) && record.Holds(parts.pixels, parts.pixelsSize) &&
           IsSoundDib(record.Part(parts.info, parts.infoSize), record.Part(parts.pixels, parts.pixelsSize),
                      record.At<DWORD>(place.usage)) &&
           IsShortSource(record, place);
}

/// Every bitmap that the record's type may carry.
bool Bitmaps(const RecordView& record, DWORD)
{
    const auto type = record.At<EMR>(0).iType;
    // Places of other types count as passed. A type with two places needs both to be sound, and a
    // type with none gets true.
    return std::ranges::all_of(kDibPlaces, [&](const DibPlace& place) {
        return place.type != type || IsSoundBitmap(record, place);
    });
}

// The new brush's number must have a place in the table, and the pattern must be a sound bitmap.
// The type decides which place Bitmaps checks, so one function serves both brush records.
template <std::size_t handleAt>
bool BitmapBrush(const RecordView& record, DWORD handles)
{
    return IsHandle(record.At<DWORD>(handleAt), handles) && Bitmaps(record, handles);
}

// IsPlainBrush judges style and hatch together, since the style decides what the hatch means.
bool Brush(const RecordView& record, DWORD handles)
{
    const auto brush = record.At<LOGBRUSH32>(offsetof(EMRCREATEBRUSHINDIRECT, lb));
    return IsHandle(record.At<DWORD>(offsetof(EMRCREATEBRUSHINDIRECT, ihBrush)), handles) &&
           IsPlainBrush(brush.lbStyle, brush.lbHatch);
}

/// The system would take a patterned pen's hatch for the address of its bitmap, so only plain ones pass.
bool ExtendedPen(const RecordView& record, DWORD handles)
{
    // The offsets within EXTLOGPEN count from the pen, so each has to be added to the place of the
    // pen in the record.
    constexpr std::size_t kPen = offsetof(EMREXTCREATEPEN, elp);
    const auto entries = record.At<DWORD>(kPen + offsetof(EXTLOGPEN, elpNumEntries));
    // The entries are bounded by number first and then by the record's size: 16 of them need 64
    // bytes after the pen's fixed part. The entries' values are not looked at here.
    return IsHandle(record.At<DWORD>(offsetof(EMREXTCREATEPEN, ihPen)), handles) &&
           entries <= kMostStyleEntries &&
           record.Holds(kPen + offsetof(EXTLOGPEN, elpStyleEntry), entries, sizeof(DWORD)) &&
           IsPlainBrush(record.At<UINT>(kPen + offsetof(EXTLOGPEN, elpBrushStyle)),
                        record.At<ULONG_PTR>(kPen + offsetof(EXTLOGPEN, elpHatch)));
}

// The count is a WORD, so at most 65535 entries of four bytes, 262140 bytes, are asked of the
// record.
bool Palette(const RecordView& record, DWORD handles)
{
    constexpr std::size_t kPalette = offsetof(EMRCREATEPALETTE, lgpl);
    return IsHandle(record.At<DWORD>(offsetof(EMRCREATEPALETTE, ihPal)), handles) &&
           record.Holds(kPalette + offsetof(LOGPALETTE, palPalEntry),
                        record.At<WORD>(kPalette + offsetof(LOGPALETTE, palNumEntries)),
                        sizeof(PALETTEENTRY));
}

// Here the count is a whole DWORD, and the size of the record alone limits it.
bool PaletteEntries(const RecordView& record, DWORD handles)
{
    return IsHandle(record.At<DWORD>(offsetof(EMRSETPALETTEENTRIES, ihPal)), handles) &&
           record.Holds(offsetof(EMRSETPALETTEENTRIES, aPalEntries),
                        record.At<DWORD>(offsetof(EMRSETPALETTEENTRIES, cEntries)), sizeof(PALETTEENTRY));
}

// The record gives a number and no entries, so a small record could ask for billions; the fixed
// limit takes the place of a test against the size.
bool PaletteSize(const RecordView& record, DWORD handles)
{
    return IsHandle(record.At<DWORD>(offsetof(EMRRESIZEPALETTE, ihPal)), handles) &&
           record.At<DWORD>(offsetof(EMRRESIZEPALETTE, cEntries)) <= kMostPaletteEntries;
}

// The offset of the palette is looked at only when there are entries, so without them it may hold
// anything.
bool EndOfFile(const RecordView& record, DWORD)
{
    const auto entries = record.At<DWORD>(offsetof(EMREOF, nPalEntries));
    return entries == 0 ||
           record.Holds(record.At<DWORD>(offsetof(EMREOF, offPalEntries)), entries, sizeof(PALETTEENTRY));
}

// Only the length is tested. What the comment's bytes mean is left open.
bool Comment(const RecordView& record, DWORD)
{
    return record.Holds(offsetof(EMRGDICOMMENT, Data), record.At<DWORD>(offsetof(EMRGDICOMMENT, cbData)));
}

/// Region data: its header, then its rectangles, all within the size that the record gives it.
bool IsRegion(const RecordView& record, std::size_t sizeAt, std::size_t dataAt, bool mayBeEmpty)
{
    // A size of 0 stands for no region at all, and the caller says whether its record may do
    // without one.
    const auto size = record.At<DWORD>(sizeAt);
    if (size == 0)
        return mayBeEmpty;
    // Cutting the data out makes the tests below count from its start and end at its own size, so
    // that rectangles can't run on into whatever follows in the record.
    const RecordView data = record.Part(dataAt, size);
    const auto header = data.At<RGNDATAHEADER>(0);
    // The first comparison shows that the record really had `size` bytes there. The header takes
    // 32 bytes and a rectangle 16, so two rectangles need a size of at least 64.
    return data.Size() == size && header.dwSize == sizeof(RGNDATAHEADER) && header.iType == RDH_RECTANGLES &&
           data.Holds(sizeof(RGNDATAHEADER), header.nCount, sizeof(RECT));
}

// A `brushAt` of 0 means that the record names no brush; it can't be a real place, since every
// record starts with its type. The brush may be a stock one, and the region may not be missing.
template <std::size_t sizeAt, std::size_t brushAt, std::size_t dataAt>
bool Region(const RecordView& record, DWORD handles)
{
    return (brushAt == 0 || IsObject(record.At<DWORD>(brushAt), handles)) &&
           IsRegion(record, sizeAt, dataAt, false);
}

bool ClipRegion(const RecordView& record, DWORD)
{
    const auto mode = record.At<DWORD>(offsetof(EMREXTSELECTCLIPRGN, iMode));
    // Only a copy may take no region, which resets the clip.
    return mode >= RGN_AND && mode <= RGN_COPY &&
           IsRegion(record, offsetof(EMREXTSELECTCLIPRGN, cbRgnData), offsetof(EMREXTSELECTCLIPRGN, RgnData),
                    mode == RGN_COPY);
}

/// A string and its spacing, at offsets from the start of the record.
bool IsText(const RecordView& record, std::size_t at, std::size_t unitSize)
{
    // The offsets in the text count from the start of the record even when the text is one of
    // several, so they are used as they are, without adding `at`.
    const auto text = record.At<EMRTEXT>(at);
    // With ETO_PDY each character has a step in x and one in y. Ten characters then need 80 bytes
    // of spacing, otherwise 40.
    const std::uint64_t spacing = text.fOptions & ETO_PDY ? 2 * sizeof(INT) : sizeof(INT);
    // An `offDx` of 0 means that no spacing is given. The string's length is counted in
    // characters, so ten wide ones take 20 bytes.
    return record.Holds(at, 1, kTextSize) && record.Holds(text.offString, text.nChars, unitSize) &&
           (text.offDx == 0 || record.Holds(text.offDx, text.nChars, spacing));
}

// The byte and the wide record are laid out alike, so the wide one's offsets serve both and only
// the size of a character differs.
template <std::size_t unitSize>
bool TextOut(const RecordView& record, DWORD)
{
    return IsFinite(record, offsetof(EMREXTTEXTOUTW, exScale), 2) &&
           IsText(record, offsetof(EMREXTTEXTOUTW, emrtext), unitSize);
}

// Texts for one record, each with its own place, string and spacing.
template <std::size_t unitSize>
bool TextsOut(const RecordView& record, DWORD)
{
    constexpr std::size_t kTexts = offsetof(EMRPOLYTEXTOUTW, aemrtext);
    const auto texts = record.At<DWORD>(offsetof(EMRPOLYTEXTOUTW, cStrings));
    // Tests the room for the whole row of texts before the loop, so that a wrong count ends here
    // and not after a long walk.
    if (!IsFinite(record, offsetof(EMRPOLYTEXTOUTW, exScale), 2) || !record.Holds(kTexts, texts, kTextSize))
        return false;
    // One unsound text refuses the whole record. With no texts the loop does not run and the
    // record passes.
    for (DWORD i = 0; i < texts; ++i) {
        if (!IsText(record, kTexts + i * kTextSize, unitSize))
            return false;
    }
    return true;
}

// A small text: the record's head, x, y, the count, the options, the graphics mode and two scales; then the
// clipping rectangle unless the options leave it out; then bytes or wide characters.
constexpr std::size_t kSmallTextCount = 16;
// The bits here decide both where the string starts and how wide its characters are.
constexpr std::size_t kSmallTextOptions = 20;
constexpr std::size_t kSmallTextScales = 28;
// 8 bytes of head, 8 for x and y, three numbers of 4 and two scales of 4 make 36.
constexpr std::size_t kSmallTextFixed = 36;
constexpr DWORD kNoRectangle = 0x100;
constexpr DWORD kSmallCharacters = 0x200;

// The string starts at 36 without the rectangle and at 36 + 16 = 52 with it.
std::size_t SmallTextStart(const RecordView& record)
{
    return kSmallTextFixed + (record.At<DWORD>(kSmallTextOptions) & kNoRectangle ? 0 : sizeof(RECTL));
}

bool SmallTextOut(const RecordView& record, DWORD)
{
    // Five characters take 5 bytes when this is set and 10 when it is not. With the rectangle
    // present the wide ones then end at 52 + 10 = 62, which the record must hold.
    const bool bytes = record.At<DWORD>(kSmallTextOptions) & kSmallCharacters;
    return IsFinite(record, kSmallTextScales, 2) &&
           record.Holds(SmallTextStart(record), record.At<DWORD>(kSmallTextCount), bytes ? 1 : sizeof(WCHAR));
}

// The vertices come first, then the pieces, each of which names its corners by their numbers among
// the vertices.
bool GradientFill(const RecordView& record, DWORD)
{
    constexpr std::size_t kVertices = offsetof(EMRGRADIENTFILL, Ver);
    const auto vertices = record.At<DWORD>(offsetof(EMRGRADIENTFILL, nVer));
    const auto pieces = record.At<DWORD>(offsetof(EMRGRADIENTFILL, nTri));
    const auto mode = record.At<DWORD>(offsetof(EMRGRADIENTFILL, ulMode));
    // A rectangle is given by two opposite corners. Modes beyond the triangles' also get 2 here
    // but are refused below.
    const std::size_t corners = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    // The place of the first index, known only from the count of vertices: four vertices of 16
    // bytes put it 64 bytes after the first. The sum is made in 64 bits because the count has not
    // been checked yet.
    const std::uint64_t indices = kVertices + std::uint64_t{vertices} * sizeof(TRIVERTEX);
    if (mode > GRADIENT_FILL_TRIANGLE || !record.Holds(kVertices, vertices, sizeof(TRIVERTEX)) ||
        !record.Holds(indices, pieces, corners * sizeof(ULONG)))
        return false;
    // Runs only after Holds has bounded the pieces by the record's size. Two triangles among four
    // vertices have six indices, each of which must be 0 to 3; without vertices any index fails.
    for (std::uint64_t i = 0; i < pieces * corners; ++i) {
        if (record.At<ULONG>(indices + i * sizeof(ULONG)) >= vertices)
            return false;
    }
    return true;
}

// Joins two checks into one function for the table. The second is called only if the first passes.
template <Sound first, Sound second>
bool Both(const RecordView& record, DWORD handles)
{
    return first(record, handles) && second(record, handles);
}

// What the records reach.

LogicalBox Spanning(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    // Widths and heights may be negative, as in mirrored blits: x = 100 with a width of -30 gives
    // 70 to 100. In 64 bits the sums of 32-bit fields can't overflow.
    return {std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
}

// An absent box is different from one at the origin: the first point makes a box of its own, so
// that 0, 0 is not drawn in by accident.
void Extend(std::optional<LogicalBox>& box, std::int64_t x, std::int64_t y)
{
    box = box ? LogicalBox{std::min(box->left, x), std::min(box->top, y), std::max(box->right, x),
                           std::max(box->bottom, y)}
              : LogicalBox{x, y, x, y};
}

// Trusts `count`, which has to be checked against the record before. Without points the box stays
// absent. For Bezier curves the control points count as well, and a curve stays within their hull.
template <class Point>
RecordReach ReachOfPoints(const RecordView& record, std::uint64_t count, std::uint64_t at)
{
    RecordReach reach{.usesPen = true};
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto point = record.At<Point>(at + i * sizeof(Point));
        Extend(reach.box, point.x, point.y);
    }
    return reach;
}

// Measures the same points that Points has checked, given by the same two offsets.
template <class Point, std::size_t countAt, std::size_t pointsAt>
RecordReach PointsReach(const RecordView& record)
{
    return ReachOfPoints<Point>(record, record.At<DWORD>(countAt), pointsAt);
}

// The points start behind the counts, so three polygons move them on by 12 bytes. Which polygon a
// point belongs to makes no difference to the box.
template <class Point>
RecordReach PolyReach(const RecordView& record)
{
    const auto polygons = record.At<DWORD>(offsetof(EMRPOLYPOLYLINE, nPolys));
    return ReachOfPoints<Point>(record, record.At<DWORD>(offsetof(EMRPOLYPOLYLINE, cptl)),
                                offsetof(EMRPOLYPOLYLINE, aPolyCounts) +
                                    std::uint64_t{polygons} * sizeof(DWORD));
}

// For shapes whose record has its rectangle right after the head. The differences are taken in 64
// bits, and Spanning puts the edges in order, so a rectangle given from right to left is measured
// correctly.
RecordReach BoxReach(const RecordView& record)
{
    const auto box = record.At<RECTL>(sizeof(EMR));
    return {
        Spanning(box.left, box.top, std::int64_t{box.right} - box.left, std::int64_t{box.bottom} - box.top),
        false, true};
}

// For records whose point follows the head directly. The box has no extent of its own; the pen is
// reported along with it.
RecordReach PointReach(const RecordView& record)
{
    const auto point = record.At<POINTL>(sizeof(EMR));
    return {LogicalBox{point.x, point.y, point.x, point.y}, false, true};
}

// Takes the full circle whatever the angles are. The radius is an unsigned 32-bit number, so it
// goes into 64 bits before it is subtracted: a centre of 10 and a radius of 25 give -15 to 35.
RecordReach AngleArcReach(const RecordView& record)
{
    const auto centre = record.At<POINTL>(offsetof(EMRANGLEARC, ptlCenter));
    const std::int64_t radius = record.At<DWORD>(offsetof(EMRANGLEARC, nRadius));
    return {LogicalBox{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}, false,
            true};
}

// The offsets pick the destination's fields, since that is where the record draws.
// SETDIBITSTODEVICE has no destination extents and passes the source's.
template <std::size_t xAt, std::size_t yAt, std::size_t widthAt, std::size_t heightAt>
RecordReach BlitReach(const RecordView& record)
{
    return {Spanning(record.At<LONG>(xAt), record.At<LONG>(yAt), record.At<LONG>(widthAt),
                     record.At<LONG>(heightAt))};
}

// Only the box is taken over, because ReachOfPoints also reports a pen, which a blit does not use.
RecordReach ParallelBlitReach(const RecordView& record)
{
    constexpr int kCorners = 3;
    return {ReachOfPoints<POINTL>(record, kCorners, offsetof(EMRPLGBLT, aptlDest)).box};
}

// The box is just the reference point. How far the letters go depends on the font, so the flag for
// text leaves that to the caller.
RecordReach TextReach(const RecordView& record)
{
    const auto point = record.At<POINTL>(offsetof(EMREXTTEXTOUTW, emrtext.ptlReference));
    return {LogicalBox{point.x, point.y, point.x, point.y}, true};
}

// As TextReach for each text of the record; the box spans their reference points and is absent
// when there are none.
RecordReach TextsReach(const RecordView& record)
{
    RecordReach reach{.writesText = true};
    const auto texts = record.At<DWORD>(offsetof(EMRPOLYTEXTOUTW, cStrings));
    for (DWORD i = 0; i < texts; ++i) {
        const auto text = record.At<EMRTEXT>(offsetof(EMRPOLYTEXTOUTW, aemrtext) + i * kTextSize);
        Extend(reach.box, text.ptlReference.x, text.ptlReference.y);
    }
    return reach;
}

// The point of a small text follows the head directly and not at the place that the longer text
// records have it.
RecordReach SmallTextReach(const RecordView& record)
{
    const auto point = record.At<POINTL>(sizeof(EMR));
    return {LogicalBox{point.x, point.y, point.x, point.y}, true};
}

// The colours of TRIVERTEX are passed over, since only x and y are read. Again only the box is
// kept, without the pen.
RecordReach GradientReach(const RecordView& record)
{
    return {
        PointsReach<TRIVERTEX, offsetof(EMRGRADIENTFILL, nVer), offsetof(EMRGRADIENTFILL, Ver)>(record).box};
}

/// The bound and every rectangle, since the system takes the rectangles as they are: a damaged one can lie
/// far beyond the bound.
template <std::size_t dataAt>
RecordReach RegionReach(const RecordView& record)
{
    const auto header = record.At<RGNDATAHEADER>(dataAt);
    std::optional<LogicalBox> box = Spanning(header.rcBound.left, header.rcBound.top,
                                             std::int64_t{header.rcBound.right} - header.rcBound.left,
                                             std::int64_t{header.rcBound.bottom} - header.rcBound.top);
    // The count was held against the data's size by IsRegion, which is what bounds this loop.
    for (std::uint64_t i = 0; i < header.nCount; ++i) {
        const auto rectangle = record.At<RECT>(dataAt + sizeof(RGNDATAHEADER) + i * sizeof(RECT));
        Extend(box, rectangle.left, rectangle.top);
        // Both corners are added, in whatever order they are, so a rectangle that is turned round
        // widens the box as well.
        Extend(box, rectangle.right, rectangle.bottom);
    }
    return {box};
}

// Measured like the regions that are painted, but marked so that the caller does not put the box
// through the drawing's transform.
RecordReach ClipRegionReach(const RecordView& record)
{
    RecordReach reach = RegionReach<offsetof(EMREXTSELECTCLIPRGN, RgnData)>(record);
    reach.inDrawingDeviceUnits = true;
    return reach;
}

// Such a record works on the path that earlier records have built, so it has no box, and the flag
// tells the caller to use what it gathered of the path.
RecordReach PathReach(const RecordView&)
{
    return {.usesPen = true, .usesPath = true};
}

// The head: type and size, 8 bytes. It is both the size of records without data and the offset of
// the first field of the others.
constexpr std::size_t kEmr = sizeof(EMR);
// 12 bytes: the head and one DWORD, such as a mode, a colour or an object's number.
constexpr std::size_t kOneValue = sizeof(EMR) + sizeof(DWORD);
// 16 bytes: the head and two LONGs, which may be a point or extents.
constexpr std::size_t kPoint = sizeof(EMR) + sizeof(POINTL);
// 24 bytes: the head and a rectangle.
constexpr std::size_t kBox = sizeof(EMR) + sizeof(RECTL);

// The fixed part ends where the points begin, so a record with a count of 0 passes. The 16-bit
// records have the count and the points at the same offsets.
template <class Point>
constexpr Rule PolyRule(DWORD type)
{
    return {type, offsetof(EMRPOLYLINE, aptl),
            Points<Point, offsetof(EMRPOLYLINE, cptl), offsetof(EMRPOLYLINE, aptl)>,
            PointsReach<Point, offsetof(EMRPOLYLINE, cptl), offsetof(EMRPOLYLINE, aptl)>};
}

// The fixed part ends before the counts, which PolyPoints then tests together with the points.
template <class Point>
constexpr Rule PolyPolyRule(DWORD type)
{
    return {type, offsetof(EMRPOLYPOLYLINE, aPolyCounts), PolyPoints<Point>, PolyReach<Point>};
}

// The check includes the type bytes, while the reach needs the points alone.
template <class Point>
constexpr Rule PolyDrawRule(DWORD type)
{
    return {type, offsetof(EMRPOLYDRAW, aptl), DrawnPoints<Point>,
            PointsReach<Point, offsetof(EMRPOLYDRAW, cptl), offsetof(EMRPOLYDRAW, aptl)>};
}

// For records that set a single mode. They have no reach, as they change how later records draw
// and draw nothing themselves.
template <std::size_t at, DWORD first, DWORD last>
constexpr Rule ModeRule(DWORD type)
{
    return {type, kOneValue, Among<at, first, last>};
}

// The types that may be played: IsSoundEnhancedRecord refuses what is not listed, except the
// header. When adding one, let the fixed size cover all that its functions read unchecked, and
// give every count or offset in the record a check, since the reach functions rely on it.
constexpr Rule kRules[] = {
    PolyRule<POINTL>(EMR_POLYBEZIER),
    PolyRule<POINTL>(EMR_POLYGON),
    PolyRule<POINTL>(EMR_POLYLINE),
    PolyRule<POINTL>(EMR_POLYBEZIERTO),
    PolyRule<POINTL>(EMR_POLYLINETO),
    PolyPolyRule<POINTL>(EMR_POLYPOLYLINE),
    PolyPolyRule<POINTL>(EMR_POLYPOLYGON),
    {EMR_SETWINDOWEXTEX, kPoint},
    {EMR_SETWINDOWORGEX, kPoint},
    {EMR_SETVIEWPORTEXTEX, kPoint},
    {EMR_SETVIEWPORTORGEX, kPoint},
    {EMR_SETBRUSHORGEX, kPoint},
    {EMR_EOF, sizeof(EMREOF), EndOfFile},
    {EMR_SETPIXELV, sizeof(EMRSETPIXELV), nullptr, PointReach},
    {EMR_SETMAPPERFLAGS, kOneValue},
    ModeRule<kEmr, MM_TEXT, MM_ANISOTROPIC>(EMR_SETMAPMODE),
    ModeRule<kEmr, TRANSPARENT, OPAQUE>(EMR_SETBKMODE),
    ModeRule<kEmr, ALTERNATE, WINDING>(EMR_SETPOLYFILLMODE),
    ModeRule<kEmr, R2_BLACK, R2_WHITE>(EMR_SETROP2),
    ModeRule<kEmr, BLACKONWHITE, HALFTONE>(EMR_SETSTRETCHBLTMODE),
    {EMR_SETTEXTALIGN, kOneValue},
    {EMR_SETTEXTCOLOR, kOneValue},
    {EMR_SETBKCOLOR, kOneValue},
    {EMR_OFFSETCLIPRGN, kPoint},
    // Where the next line starts.
    {EMR_MOVETOEX, kPoint, nullptr, PointReach},
    {EMR_SETMETARGN, kEmr},
    {EMR_EXCLUDECLIPRECT, kBox},
    {EMR_INTERSECTCLIPRECT, kBox},
    {EMR_SCALEVIEWPORTEXTEX, sizeof(EMRSCALEVIEWPORTEXTEX), NoZeroDivisor<kEmr>},
    {EMR_SCALEWINDOWEXTEX, sizeof(EMRSCALEWINDOWEXTEX), NoZeroDivisor<kEmr>},
    {EMR_SAVEDC, kEmr},
    {EMR_RESTOREDC, kOneValue},
    {EMR_SETWORLDTRANSFORM, sizeof(EMRSETWORLDTRANSFORM), Finite<kEmr, 6>},
    {EMR_MODIFYWORLDTRANSFORM, sizeof(EMRMODIFYWORLDTRANSFORM),
     Both<Finite<kEmr, 6>, Among<offsetof(EMRMODIFYWORLDTRANSFORM, iMode), MWT_IDENTITY, kMwtSet>>},
    {EMR_SELECTOBJECT, kOneValue, Object<kEmr>},
    {EMR_CREATEPEN, sizeof(EMRCREATEPEN), Handle<offsetof(EMRCREATEPEN, ihPen)>},
    {EMR_CREATEBRUSHINDIRECT, sizeof(EMRCREATEBRUSHINDIRECT), Brush},
    {EMR_DELETEOBJECT, kOneValue, Handle<kEmr>},
    {EMR_ANGLEARC, sizeof(EMRANGLEARC), Finite<offsetof(EMRANGLEARC, eStartAngle), 2>, AngleArcReach},
    {EMR_ELLIPSE, kBox, nullptr, BoxReach},
    {EMR_RECTANGLE, kBox, nullptr, BoxReach},
    {EMR_ROUNDRECT, sizeof(EMRROUNDRECT), nullptr, BoxReach},
    {EMR_ARC, sizeof(EMRARC), nullptr, BoxReach},
    {EMR_CHORD, sizeof(EMRCHORD), nullptr, BoxReach},
    {EMR_PIE, sizeof(EMRPIE), nullptr, BoxReach},
    {EMR_SELECTPALETTE, kOneValue, Object<kEmr>},
    {EMR_CREATEPALETTE, offsetof(EMRCREATEPALETTE, lgpl.palPalEntry), Palette},
    {EMR_SETPALETTEENTRIES, offsetof(EMRSETPALETTEENTRIES, aPalEntries), PaletteEntries},
    {EMR_RESIZEPALETTE, sizeof(EMRRESIZEPALETTE), PaletteSize},
    {EMR_REALIZEPALETTE, kEmr},
    {EMR_EXTFLOODFILL, sizeof(EMREXTFLOODFILL),
     Among<offsetof(EMREXTFLOODFILL, iMode), FLOODFILLBORDER, FLOODFILLSURFACE>, PointReach},
    {EMR_LINETO, kPoint, nullptr, PointReach},
    {EMR_ARCTO, sizeof(EMRARCTO), nullptr, BoxReach},
    PolyDrawRule<POINTL>(EMR_POLYDRAW),
    ModeRule<kEmr, AD_COUNTERCLOCKWISE, AD_CLOCKWISE>(EMR_SETARCDIRECTION),
    {EMR_SETMITERLIMIT, kOneValue, Finite<kEmr, 1>},
    {EMR_BEGINPATH, kEmr},
    {EMR_ENDPATH, kEmr},
    {EMR_CLOSEFIGURE, kEmr},
    {EMR_FILLPATH, kBox, nullptr, PathReach},
    {EMR_STROKEANDFILLPATH, kBox, nullptr, PathReach},
    {EMR_STROKEPATH, kBox, nullptr, PathReach},
    {EMR_FLATTENPATH, kEmr, nullptr, PathReach},
    {EMR_WIDENPATH, kEmr, nullptr, PathReach},
    {EMR_SELECTCLIPPATH, kOneValue, Among<kEmr, RGN_AND, RGN_COPY>, PathReach},
    {EMR_ABORTPATH, kEmr},
    {EMR_GDICOMMENT, offsetof(EMRGDICOMMENT, Data), Comment},
    {EMR_FILLRGN, offsetof(EMRFILLRGN, RgnData),
     Region<offsetof(EMRFILLRGN, cbRgnData), offsetof(EMRFILLRGN, ihBrush), offsetof(EMRFILLRGN, RgnData)>,
     RegionReach<offsetof(EMRFILLRGN, RgnData)>},
    {EMR_FRAMERGN, offsetof(EMRFRAMERGN, RgnData),
     Region<offsetof(EMRFRAMERGN, cbRgnData), offsetof(EMRFRAMERGN, ihBrush), offsetof(EMRFRAMERGN, RgnData)>,
     RegionReach<offsetof(EMRFRAMERGN, RgnData)>},
    {EMR_INVERTRGN, offsetof(EMRINVERTRGN, RgnData),
     Region<offsetof(EMRINVERTRGN, cbRgnData), 0, offsetof(EMRINVERTRGN, RgnData)>,
     RegionReach<offsetof(EMRINVERTRGN, RgnData)>},
    {EMR_PAINTRGN, offsetof(EMRPAINTRGN, RgnData),
     Region<offsetof(EMRPAINTRGN, cbRgnData), 0, offsetof(EMRPAINTRGN, RgnData)>,
     RegionReach<offsetof(EMRPAINTRGN, RgnData)>},
    {EMR_EXTSELECTCLIPRGN, offsetof(EMREXTSELECTCLIPRGN, RgnData), ClipRegion, ClipRegionReach},
    {EMR_BITBLT, sizeof(EMRBITBLT), Bitmaps,
     BlitReach<offsetof(EMRBITBLT, xDest), offsetof(EMRBITBLT, yDest), offsetof(EMRBITBLT, cxDest),
               offsetof(EMRBITBLT, cyDest)>},
    {EMR_STRETCHBLT, sizeof(EMRSTRETCHBLT), Bitmaps,
     BlitReach<offsetof(EMRSTRETCHBLT, xDest), offsetof(EMRSTRETCHBLT, yDest),
               offsetof(EMRSTRETCHBLT, cxDest), offsetof(EMRSTRETCHBLT, cyDest)>},
    {EMR_MASKBLT, sizeof(EMRMASKBLT), Bitmaps,
     BlitReach<offsetof(EMRMASKBLT, xDest), offsetof(EMRMASKBLT, yDest), offsetof(EMRMASKBLT, cxDest),
               offsetof(EMRMASKBLT, cyDest)>},
    {EMR_PLGBLT, sizeof(EMRPLGBLT), Bitmaps, ParallelBlitReach},
    {EMR_SETDIBITSTODEVICE, sizeof(EMRSETDIBITSTODEVICE), Bitmaps,
     BlitReach<offsetof(EMRSETDIBITSTODEVICE, xDest), offsetof(EMRSETDIBITSTODEVICE, yDest),
               offsetof(EMRSETDIBITSTODEVICE, cxSrc), offsetof(EMRSETDIBITSTODEVICE, cySrc)>},
    {EMR_STRETCHDIBITS, sizeof(EMRSTRETCHDIBITS), Bitmaps,
     BlitReach<offsetof(EMRSTRETCHDIBITS, xDest), offsetof(EMRSTRETCHDIBITS, yDest),
               offsetof(EMRSTRETCHDIBITS, cxDest), offsetof(EMRSTRETCHDIBITS, cyDest)>},
    {EMR_EXTCREATEFONTINDIRECTW, offsetof(EMREXTCREATEFONTINDIRECTW, elfw) + sizeof(LOGFONTW),
     Handle<offsetof(EMREXTCREATEFONTINDIRECTW, ihFont)>},
    {EMR_EXTTEXTOUTA, offsetof(EMREXTTEXTOUTA, emrtext) + kTextSize, TextOut<sizeof(CHAR)>, TextReach},
    {EMR_EXTTEXTOUTW, offsetof(EMREXTTEXTOUTW, emrtext) + kTextSize, TextOut<sizeof(WCHAR)>, TextReach},
    PolyRule<POINTS>(EMR_POLYBEZIER16),
    PolyRule<POINTS>(EMR_POLYGON16),
    PolyRule<POINTS>(EMR_POLYLINE16),
    PolyRule<POINTS>(EMR_POLYBEZIERTO16),
    PolyRule<POINTS>(EMR_POLYLINETO16),
    PolyPolyRule<POINTS>(EMR_POLYPOLYLINE16),
    PolyPolyRule<POINTS>(EMR_POLYPOLYGON16),
    PolyDrawRule<POINTS>(EMR_POLYDRAW16),
    {EMR_CREATEMONOBRUSH, sizeof(EMRCREATEMONOBRUSH), BitmapBrush<offsetof(EMRCREATEMONOBRUSH, ihBrush)>},
    {EMR_CREATEDIBPATTERNBRUSHPT, sizeof(EMRCREATEDIBPATTERNBRUSHPT),
     BitmapBrush<offsetof(EMRCREATEDIBPATTERNBRUSHPT, ihBrush)>},
    {EMR_EXTCREATEPEN, offsetof(EMREXTCREATEPEN, elp.elpStyleEntry), ExtendedPen},
    {EMR_POLYTEXTOUTA, offsetof(EMRPOLYTEXTOUTA, aemrtext), TextsOut<sizeof(CHAR)>, TextsReach},
    {EMR_POLYTEXTOUTW, offsetof(EMRPOLYTEXTOUTW, aemrtext), TextsOut<sizeof(WCHAR)>, TextsReach},
    {kSmallTextOut, kSmallTextFixed, SmallTextOut, SmallTextReach},
    {EMR_ALPHABLEND, sizeof(EMRALPHABLEND), Bitmaps,
     BlitReach<offsetof(EMRALPHABLEND, xDest), offsetof(EMRALPHABLEND, yDest),
               offsetof(EMRALPHABLEND, cxDest), offsetof(EMRALPHABLEND, cyDest)>},
    {EMR_SETLAYOUT, kOneValue},
    {EMR_TRANSPARENTBLT, sizeof(EMRTRANSPARENTBLT), Bitmaps,
     BlitReach<offsetof(EMRTRANSPARENTBLT, xDest), offsetof(EMRTRANSPARENTBLT, yDest),
               offsetof(EMRTRANSPARENTBLT, cxDest), offsetof(EMRTRANSPARENTBLT, cyDest)>},
    {EMR_GRADIENTFILL, offsetof(EMRGRADIENTFILL, Ver), GradientFill, GradientReach},
    {kSetTextJustification, sizeof(EMR) + 2 * sizeof(INT)},
};

// Null for a type without a rule, which callers must test. The pointer goes into the constant
// table and so stays valid.
const Rule* RuleOf(DWORD type)
{
    const auto found = std::ranges::find(kRules, type, &Rule::type);
    return found == std::end(kRules) ? nullptr : found;
}

// Called on the whole file, before any other record is looked at.
bool IsSoundHeader(std::span<const BYTE> bits)
{
    const RecordView file(bits);
    const auto header = file.At<ENHMETAHEADER>(0);
    const RecordView record = file.Part(0, header.nSize);
    // The fields that later headers add are there only when the description does not stand in their place.
    const DWORD fixed =
        header.nDescription > 0 ? std::min(header.nSize, header.offDescription) : header.nSize;
    // If a description starts at 88, `fixed` is at most 88, below the 96 that bOpenGL's offset
    // asks for, so the bytes at cbPixelFormat are text and are not taken for a size. If it starts
    // at 108, the fields are real and are checked.
    const bool hasPixelFormat = fixed >= offsetof(ENHMETAHEADER, bOpenGL) && header.cbPixelFormat > 0;
    // Comparing the part's size with nSize shows that the bits hold the whole header. At least one
    // handle is needed because index 0 counts too. The description and the pixel format must lie
    // within the header record itself, not just within the file.
    return header.iType == EMR_HEADER && header.nSize >= kShortestHeader && record.Size() == header.nSize &&
           header.dSignature == ENHMETA_SIGNATURE && header.nHandles >= 1 &&
           header.nHandles <= kMostHandles && header.szlDevice.cx > 0 && header.szlDevice.cy > 0 &&
           header.szlMillimeters.cx > 0 && header.szlMillimeters.cy > 0 &&
           (header.nDescription == 0 ||
            record.Holds(header.offDescription, header.nDescription, sizeof(WCHAR))) &&
           (!hasPixelFormat || (header.cbPixelFormat == sizeof(PIXELFORMATDESCRIPTOR) &&
                                record.Holds(header.offPixelFormat, header.cbPixelFormat)));
}

} // namespace

// Tells only that the file divides into records without a gap or a rest. What the records contain
// is the matter of IsSoundEnhancedRecord.
bool IsWholeEnhancedMetafile(std::span<const BYTE> bits)
{
    if (!IsSoundHeader(bits))
        return false;
    // The header has to be checked first, as its own length field decides how far the walk goes.
    // Bytes after that length are let be.
    const DWORD length = RecordView(bits).At<ENHMETAHEADER>(0).nBytes;
    if (length > bits.size())
        return false;

    for (auto left = bits.first(length); !left.empty();) {
        // Records are whole DWORDs, so that the system reads each where it is aligned.
        const auto record = RecordView(left).At<EMR>(0);
        // A size below the head's 8 bytes is refused, as 0 would keep the loop in place for ever.
        // A size beyond what is left would make `subspan` reach outside the bits.
        if (record.nSize < sizeof(EMR) || record.nSize > left.size() || record.nSize % sizeof(DWORD) != 0)
            return false;
        // The loop can end only with nothing left, so the sizes must add up to the length exactly.
        left = left.subspan(record.nSize);
    }
    return true;
}

// Gives a copy whose header announces enough places for the objects that the records make. An
// empty result means that there is nothing to change, either because the table suffices or because
// the records can't be followed.
std::vector<BYTE> WithTableForItsObjects(std::span<const BYTE> bits)
{
    // Every record that makes an object names its place in the table first.
    constexpr DWORD kMakers[] = {
        EMR_CREATEPEN,       EMR_CREATEBRUSHINDIRECT,     EMR_CREATEPALETTE, EMR_EXTCREATEFONTINDIRECTW,
        EMR_CREATEMONOBRUSH, EMR_CREATEDIBPATTERNBRUSHPT, EMR_EXTCREATEPEN};
    // Lets the loop read the number at one offset for all makers. A maker that keeps it elsewhere
    // must not be added to the list.
    static_assert(
        offsetof(EMRCREATEPEN, ihPen) == kEmr && offsetof(EMRCREATEBRUSHINDIRECT, ihBrush) == kEmr &&
        offsetof(EMRCREATEPALETTE, ihPal) == kEmr && offsetof(EMREXTCREATEFONTINDIRECTW, ihFont) == kEmr &&
        offsetof(EMRCREATEMONOBRUSH, ihBrush) == kEmr &&
        offsetof(EMRCREATEDIBPATTERNBRUSHPT, ihBrush) == kEmr && offsetof(EMREXTCREATEPEN, ihPen) == kEmr);

    const RecordView file(bits);
    const auto header = file.At<ENHMETAHEADER>(0);
    if (header.iType != EMR_HEADER || header.nBytes > bits.size())
        return {};
    // Index 0 is the metafile itself, so the table holds one place more than the highest number.
    DWORD needed = 1;
    // Walks the records by their sizes with its own tests, so it does not depend on
    // IsWholeEnhancedMetafile having passed the file.
    for (auto left = bits.first(header.nBytes); !left.empty();) {
        const RecordView record(left);
        const auto head = record.At<EMR>(0);
        if (head.nSize < sizeof(EMR) || head.nSize > left.size())
            return {};
        const auto index = record.At<DWORD>(kEmr);
        // The limit keeps `index + 1` within 0xFFFF, so that it fits the header's WORD; a higher
        // number is ignored here and later fails IsHandle. If the highest number is 7, 8 places
        // are needed.
        if (std::ranges::find(kMakers, head.iType) != std::end(kMakers) && index < kMostHandles)
            needed = std::max(needed, index + 1);
        left = left.subspan(head.nSize);
    }
    if (needed <= header.nHandles)
        return {};
    // The copy keeps its length and differs in the one count, so all offsets and sizes in the file
    // stay right. The caller's bits are left alone.
    std::vector<BYTE> widened(bits.begin(), bits.end());
    const auto handles = static_cast<WORD>(needed);
    // Copied as bytes, because a vector of BYTE holds no object of the header's type to assign
    // through.
    std::memcpy(&widened[offsetof(ENHMETAHEADER, nHandles)], &handles, sizeof(handles));
    return widened;
}

// `handles` is the number of places in the table that the record will be played with.
bool IsSoundEnhancedRecord(const RecordView& record, DWORD handles)
{
    const auto head = record.At<EMR>(0);
    const Rule* rule = RuleOf(head.iType);
    // A header has no rule and passes by its type; IsSoundHeader checks the one that starts the
    // file. For the others the order counts: the view must be exactly the record, and the fixed
    // part must be there, before `sound` reads its fields.
    return head.iType == EMR_HEADER || (rule && record.Size() == head.nSize && record.Size() >= rule->fixed &&
                                        (!rule->sound || rule->sound(record, handles)));
}

// Gives a copy of the record in which the bitmaps that lack their count of colours have it, or an
// empty vector if none does, so that the caller can go on using the record itself.
std::vector<BYTE> WithColourCounts(const RecordView& record)
{
    std::vector<BYTE> copy;
    for (const DibPlace& place : kDibPlaces) {
        const auto parts = record.At<DibParts>(place.offsets);
        // The header's bounds are tested before it is cut out, so a bitmap that lies outside the
        // record is passed over and left for the check to refuse.
        if (place.type != record.At<EMR>(0).iType || !record.Holds(parts.info, parts.infoSize) ||
            !LacksColourCount(record.Part(parts.info, parts.infoSize)))
            continue;
        // Made once, at the first bitmap that needs it. A record with a source and a mask may need
        // both completed, and a second copy would undo the first change.
        if (copy.empty())
            copy.assign(record.Data(), record.Data() + record.Size());
        // The count is written in place and nothing moves, so the offsets read from the original
        // record hold for the copy too.
        CompleteColourCount(std::span(copy).subspan(parts.info, parts.infoSize));
    }
    return copy;
}

// Does not check the record: the functions behind it loop as far as its counts say, so
// IsSoundEnhancedRecord should have passed it. A type without a rule or without a reach gives an
// empty answer, not an error.
RecordReach ReachOf(const RecordView& record)
{
    const Rule* rule = RuleOf(record.At<EMR>(0).iType);
    return rule && rule->reach ? rule->reach(record) : RecordReach{};
}

} // namespace kit::metafile
