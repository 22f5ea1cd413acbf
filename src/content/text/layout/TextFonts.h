#pragma once

#include "content/text/document/TextDocument.h"
#include "framework/Handles.h"

namespace qel {

/// The quality of every font, from the registry switch "AntialiasedTextQuality".
BYTE GetAntialiasedTextQuality();

/// `height` counts as in GDI: negative for the em, positive for the cell.
LOGFONTA LogicalFont(const CQelTextCharFormat& format, LONG height);

/// The fonts to draw a document in at a scale, by format slot; all zero for a slot that is not in use.
std::vector<LOGFONTA> BuildDrawingFonts(const CQelTextDocument& document, double scale);

/// The metrics of a format in text units.
struct CQelTextFontEntry
{
    HFONT font = nullptr; ///< at the height of its em square, so that it measures in design units
    int emHeight = 1;
    double size = 0;
    double ascent = 0;
    double descent = 0;
    double averageWidth = 0;

    double ToTextUnits(double designUnits) const { return designUnits * size / emHeight; }
};

/// Measures the text of a document. Each font is made at its design resolution, where hinting distorts
/// nothing, so a text lays out alike at every size. The device context is borrowed for the table's life.
class CQelTextFontTable : Immovable
{
public:
    CQelTextFontTable(const CQelTextDocument& document, HDC dc);

    const CQelTextFontEntry& GetEntry(std::size_t slot) const { return m_entries[slot]; }

    /// Appends the advance of each unit, in text units.
    void AppendAdvances(const CQelTextFontEntry& entry, std::wstring_view units, bool kerned,
                        std::vector<double>& advances);
    /// How far a glyph reaches past its advance, in text units.
    double Overhang(const CQelTextFontEntry& entry, wchar_t unit);

private:
    /// Serves all formats that differ only in size, colour and the like.
    struct DesignFont
    {
        Font font;
        int emHeight = 1;
        TEXTMETRICW metrics = {};
    };

    const DesignFont& DesignFontOf(const CQelTextCharFormat& format);
    int EmHeight(const CQelTextCharFormat& format) const;
    void Select(HFONT font);
    bool Place(std::wstring_view units, DWORD flags);

    ScreenDC m_screen;
    HDC m_dc;
    std::map<CQelTextCharFormat, DesignFont> m_fonts;
    SavedDC m_saved; ///< after the fonts, so that none is still selected when it is deleted
    HFONT m_selected = nullptr;
    std::vector<CQelTextFontEntry> m_entries;
    std::vector<int> m_placed;
};

/// The device context to ask for metrics: the one given, unless it is an old-style metafile, which has none.
HDC MeasuringDC(HDC dc, const ScreenDC& screen);

} // namespace qel
