/*
 * Describes the fonts that text is drawn with and measures characters independently of the drawing
 * scale. BuildDrawingFonts works at a given scale, one font to a format slot. CQelTextFontTable
 * instead measures each typeface at its own em height and converts the results to text units. It
 * keeps one font selected in its DC between calls, so its measuring methods go through Select
 * first.
 */
#include "content/text/layout/TextFonts.h"

#include "content/text/layout/DeviceUnits.h"
#include "content/text/layout/LayoutRequest.h"
#include "foundation/ImageFlags.h"

namespace qel {

namespace {

// TRUE is 1, outside the range tested below, so it needs its own case. The values 4 to 6 pass
// through, and others, such as 0 or 3, switch smoothing off.
BYTE QualityOfSwitch(DWORD value)
{
    if (value == TRUE)
        return ANTIALIASED_QUALITY;
    const bool smooth = value >= ANTIALIASED_QUALITY && value <= CLEARTYPE_NATURAL_QUALITY;
    return smooth ? value : NONANTIALIASED_QUALITY;
}

} // namespace

BYTE GetAntialiasedTextQuality()
{
    // Read once, on the first call; a later change of the flag has no effect on the running
    // process.
    static const BYTE quality = QualityOfSwitch(ReadImageFlag("AntialiasedTextQuality").value_or(0));
    return quality;
}

// GDI takes a negative height as that of the em square and a positive one as that of the whole
// cell. Callers here use both.
LOGFONTA LogicalFont(const CQelTextCharFormat& format, LONG height)
{
    LOGFONTA font{.lfHeight = height,
                  .lfWeight = format.Has(QelCharEffect::Bold) ? FW_BOLD : FW_NORMAL,
                  .lfItalic = format.Has(QelCharEffect::Italic),
                  .lfUnderline = format.Has(QelCharEffect::Underline),
                  .lfStrikeOut = format.Has(QelCharEffect::Strikeout),
                  .lfCharSet = format.charset,
                  .lfOutPrecision = OUT_TT_PRECIS,
                  .lfQuality = GetAntialiasedTextQuality(),
                  .lfPitchAndFamily = format.pitchAndFamily};
    std::ranges::copy(format.face, font.lfFaceName);
    return font;
}

std::vector<LOGFONTA> BuildDrawingFonts(const CQelTextDocument& document, double scale)
{
    const auto& formats = document.Formats().Table();
    // Indexed by slot, as PlacedText looks fonts up. Slots that no text uses stay zeroed.
    std::vector<LOGFONTA> fonts(formats.SlotCount());
    // A scale of 1.5 and a size of 12 give a height of -18. A size that is not drawable counts as
    // 0 and ends up as -1.
    for (std::size_t slot = 0; slot < fonts.size(); ++slot) {
        // A height of 0 would ask for the system's default size.
        if (formats.Uses(slot) > 0)
            fonts[slot] = LogicalFont(formats[slot],
                                      -std::max(ToDevice(scale * Drawable(formats[slot].size)), LONG{1}));
    }
    return fonts;
}

// A metafile DC only records and cannot be measured with, so the screen takes its place. `screen`
// must outlive the returned handle.
HDC MeasuringDC(HDC dc, const ScreenDC& screen)
{
    return GetObjectType(dc) == OBJ_METADC ? screen : dc;
}

// m_dc may come from m_screen, and m_saved is built from m_dc, so the members must be declared in
// that order.
CQelTextFontTable::CQelTextFontTable(const CQelTextDocument& document, HDC dc)
    : m_dc(MeasuringDC(dc, m_screen)), m_saved(m_dc)
{
    if (GetGraphicsMode(m_dc) == GM_ADVANCED) {
        // The transform must be reset first: GDI refuses to leave advanced mode while it is not
        // the identity.
        ModifyWorldTransform(m_dc, nullptr, MWT_IDENTITY);
        SetGraphicsMode(m_dc, GM_COMPATIBLE);
    }

    const auto& formats = document.Formats().Table();
    m_entries.resize(formats.SlotCount());
    for (std::size_t slot = 0; slot < formats.SlotCount(); ++slot) {
        if (formats.Uses(slot) == 0)
            continue;
        const DesignFont& design = DesignFontOf(formats[slot]);
        CQelTextFontEntry& entry = m_entries[slot];
        // Font, em height and size are filled in before the entry is asked to convert the metrics
        // below.
        entry = {design.font, design.emHeight, Drawable(formats[slot].size)};
        entry.ascent = entry.ToTextUnits(design.metrics.tmAscent);
        entry.descent = entry.ToTextUnits(design.metrics.tmDescent);
        entry.averageWidth = entry.ToTextUnits(design.metrics.tmAveCharWidth);
    }
}

const CQelTextFontTable::DesignFont& CQelTextFontTable::DesignFontOf(const CQelTextCharFormat& format)
{
    // Size, underline and strikeout are left out of the key, so 12 and 24 point text of one bold
    // face share a single font and its metrics.
    const CQelTextCharFormat shape{
        .effects = static_cast<std::uint16_t>(format.effects & (QelCharEffect::Bold | QelCharEffect::Italic)),
        .charset = format.charset,
        .pitchAndFamily = format.pitchAndFamily,
        .face = format.face};
    const auto [found, isNew] = m_fonts.try_emplace(shape);
    DesignFont& design = found->second;
    if (isNew) {
        design.emHeight = EmHeight(shape);
        // At the em height, one logical unit of the DC matches one design unit of an outline font,
        // which keeps rounding small.
        const LOGFONTA font = LogicalFont(shape, -design.emHeight);
        design.font = Font(CreateFontIndirectA(&font));
        Select(design.font);
        GetTextMetricsW(m_dc, &design.metrics);
    }
    return design;
}

int CQelTextFontTable::EmHeight(const CQelTextCharFormat& format) const
{
    constexpr LONG kProbeHeight = 128;
    const LOGFONTA description = LogicalFont(format, kProbeHeight);
    const Font probe(CreateFontIndirectA(&description));
    // Selected only for this call and not through Select, so that m_selected goes on naming the
    // font that is in the DC.
    const Selection selected(m_dc, probe);
    // Stays zeroed if the query fails, which leads to the fallback: 192 at 96 dots per inch.
    OUTLINETEXTMETRICW metrics = {};
    GetOutlineTextMetricsW(m_dc, sizeof(metrics), &metrics);
    // A bitmap font has no em square. Two inches are as good a resolution as any.
    return metrics.otmEMSquare > 0 ? metrics.otmEMSquare : std::max(2 * GetDeviceCaps(m_dc, LOGPIXELSY), 1);
}

void CQelTextFontTable::Select(HFONT font)
{
    // Skips the GDI call when the font is already in place. A font selected past this method and
    // left there would make m_selected wrong.
    if (std::exchange(m_selected, font) != font)
        SelectObject(m_dc, font);
}

bool CQelTextFontTable::Place(std::wstring_view units, DWORD flags)
{
    // Zeroed on each try, so a failed first placement leaves nothing behind for the second.
    m_placed.assign(units.size(), 0);
    GCP_RESULTSW results{.lStructSize = sizeof(results), .lpDx = m_placed.data(), .nGlyphs = units.size()};
    return GetCharacterPlacementW(m_dc, units.data(), units.size(), 0, &results, flags) != 0;
}

void CQelTextFontTable::AppendAdvances(const CQelTextFontEntry& entry, std::wstring_view units, bool kerned,
                                       std::vector<double>& advances)
{
    Select(entry.font);
    // Placing fails for a font that claims kerning and has no pairs. What cannot be placed at all has no
    // width.
    if (!kerned || !Place(units, GCP_USEKERNING))
        Place(units, 0);
    // Adds exactly one advance per code unit, even after a failure, so that the advances stay in
    // step with the text.
    for (const int advance : m_placed)
        advances.push_back(entry.ToTextUnits(advance));
}

double CQelTextFontTable::Overhang(const CQelTextFontEntry& entry, wchar_t unit)
{
    Select(entry.font);
    ABCFLOAT widths = {};
    // A negative C width means that the glyph reaches past its advance: -3 gives an overhang of 3
    // before conversion. A failed query counts as none.
    const bool overhangs = GetCharABCWidthsFloatW(m_dc, unit, unit, &widths) && widths.abcfC < 0;
    return overhangs ? entry.ToTextUnits(-widths.abcfC) : 0;
}

} // namespace qel
