// Widths and positions are single-precision and accumulate, and each edge is truncated on its own. Which
// bars get the odd pixel follows from that, so pages print as they always have only as long as it stays so.

#include "content/barcode/Barcode.h"

#include "content/barcode/Filler.h"
#include "content/barcode/Placement.h"
#include "content/barcode/Symbologies.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

constexpr Schema kShortSchema{1};
constexpr Schema kAlignedSchema{2};

/// A wide element, in narrow ones.
constexpr int kWideRatio = 3;
/// The line of a bearer box, in wide elements.
constexpr int kBearerRatio = 3;
/// The room between a symbol and the ends of its bearer box, in such lines.
constexpr int kQuietZoneRatio = 3;

/// A symbol with what its symbology says about drawing it.
struct Encoding
{
    std::optional<LinearSymbol> symbol;
    /// The share of a typical character that one narrow element takes.
    float narrowShare = 0;
    /// Whether a preview may draw elements narrower than a device unit.
    bool mayBeThin = false;
    /// Whether the length by which the symbol is placed is rounded instead of truncated.
    bool roundsLength = false;
};

Encoding Encode(long symbology, std::string_view text)
{
    switch (symbology) {
    case QelBarcodeCode39:
        return {
            .symbol = EncodeCode39(text), .narrowShare = 1.0f / 16, .mayBeThin = true, .roundsLength = true};
    case QelBarcodeCode39FullAscii:
        return {.symbol = EncodeCode39FullAscii(text),
                .narrowShare = 1.0f / 16,
                .mayBeThin = true,
                .roundsLength = true};
    case QelBarcodeCode128:
        return {.symbol = EncodeCode128(text), .narrowShare = 1.0f / 11, .mayBeThin = true};
    case QelBarcodeInterleaved2of5:
        return {.symbol = EncodeInterleaved2of5(text), .narrowShare = 1.0f / 9};
    case QelBarcodeCodabar:
        return {.symbol = EncodeCodabar(text), .narrowShare = 1.0f / 12, .roundsLength = true};
    default:
        return {};
    }
}

COLORREF HalfwayToWhite(COLORREF color)
{
    const auto lighten = [](BYTE channel) { return 255 - (255 - channel) / 2; };
    return RGB(lighten(GetRValue(color)), lighten(GetGValue(color)), lighten(GetBValue(color)));
}

void DrawBars(const Filler& fill, const CQelBarcodePlacement& placement, std::string_view elements,
              float narrow)
{
    const float step = placement.end >= placement.start ? narrow : -narrow;
    float position = static_cast<float>(placement.start);
    bool isBar = true;
    for (const char width : elements) {
        const float next = position + step * static_cast<float>(width - '0');
        if (isBar)
            fill(placement.Bar(Truncate<LONG>(position), Truncate<LONG>(next)));
        position = next;
        isBar = !isBar;
    }
}

/// Keeps a scan that leaves an Interleaved 2 of 5 symbol sideways from reading as a shorter number.
void DrawBearerBox(const Filler& fill, const CQelBarcodePlacement& placement, LONG thickness)
{
    const LONG quietZone = kQuietZoneRatio * thickness;
    const LONG from = std::min(placement.start, placement.end) - quietZone - thickness;
    const LONG to = std::max(placement.start, placement.end) + quietZone + thickness;
    fill(placement.Rect(from, to, placement.barFrom, placement.barFrom + thickness));
    fill(placement.Rect(from, to, placement.barTo - thickness, placement.barTo));
    fill(placement.Bar(from, from + thickness));
    fill(placement.Bar(to - thickness, to));
}

} // namespace

void CQelBarcode::Render(HDC dc, const RECT& target, double pitch, bool allowSubUnit, float rotation) const
{
    const auto [symbol, narrowShare, mayBeThin, roundsLength] = Encode(symbology, text);
    if (!symbol || density == 0 || !std::isfinite(pitch))
        return;
    float narrow = static_cast<float>(pitch / density) * narrowShare;
    if (!allowSubUnit || !mayBeThin)
        narrow = std::max(narrow, 1.0f);
    const float length = static_cast<float>(symbol->nominalLength) * narrow;
    if (!(std::abs(length) < kCoordinateLimit))
        return;

    const CQelBarcodePlacement placement =
        PlaceSymbol(target, roundsLength ? Round<LONG>(length) : Truncate<LONG>(length),
                    QuarterTurns(rotation), alignment);
    // Many of such thin bars vanish, and the symbol would look fainter than it prints.
    if (narrow < 1)
        Filler(dc, HalfwayToWhite(color))(placement.Bar(placement.start, placement.end));

    const Filler fill(dc, color);
    DrawBars(fill, placement, symbol->elements, narrow);
    if (symbology == QelBarcodeInterleaved2of5)
        DrawBearerBox(fill, placement, Truncate<LONG>(kBearerRatio * (kWideRatio * narrow)));
}

CQelArchive& WriteBarcode(CQelArchive& archive, const CQelBarcode& barcode)
{
    // Centred symbols keep the short record, which older readers accept.
    const bool aligned = barcode.alignment != QelBarcodeCentred;
    archive << (aligned ? kAlignedSchema : kShortSchema) << barcode.text << barcode.symbology
            << barcode.density << barcode.color;
    return aligned ? archive << barcode.alignment : archive;
}

CQelArchive& ReadBarcode(CQelArchive& archive, CQelBarcode& barcode)
{
    const bool aligned = ReadFrameworkSchema(archive, kAlignedSchema) == kAlignedSchema.version;
    archive >> barcode.text >> barcode.symbology >> barcode.density >> barcode.color;
    return aligned ? archive >> barcode.alignment : archive;
}

} // namespace qel
