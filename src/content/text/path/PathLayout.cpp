#include "content/text/path/PathLayout.h"

#include "content/text/layout/DeviceUnits.h"
#include "content/text/layout/TextFonts.h"

#include <numeric>

namespace qel {

namespace {

/// The characters to place, in text units.
struct CQelPathMeasure
{
    std::vector<double> advances;
    std::vector<double> gaps; ///< after each
    double width = 0;
};

/// The length of the text without the white space at the end of its last run.
TextIndex PlacedLength(const CQelTextDocument& document)
{
    const TextIndex lastRun = document.Formats().Start(document.Formats().Count() - 1);
    TextIndex length = document.Length();
    while (length > lastRun && document.Text()[length - 1] <= L' ')
        --length;
    return length;
}

CQelPathMeasure Measure(const CQelTextDocument& document, CQelTextFontTable& fonts, double spacing)
{
    CQelPathMeasure measure;
    document.Formats().ForEach({0, PlacedLength(document)}, [&](std::size_t run, CQelTextRange part) {
        const CQelTextFontEntry& font = fonts.GetEntry(document.Formats().Slot(run));
        fonts.AppendAdvances(font, document.GetText(part), false, measure.advances);
        measure.gaps.resize(EndOf(part), spacing * font.averageWidth);
    });

    std::vector<double>& gaps = measure.gaps;
    for (std::size_t i = 0; i < gaps.size(); ++i)
        gaps[i] = i + 1 < gaps.size() ? (gaps[i] + gaps[i + 1]) * 0.5 : 0;
    measure.width = std::accumulate(measure.advances.begin(), measure.advances.end(), 0.0) +
                    std::accumulate(gaps.begin(), gaps.end(), 0.0);
    return measure;
}

double Fit(CQelTextLayoutRequest request, double length, double width)
{
    if (!request.MayShrink() || request.scale * width <= length)
        return request.scale;

    double scale = request.scale;
    for (int step = 0; step < kMostShrinkSteps && request.fitFactor < 1; ++step) {
        const double previous = std::trunc(scale * width);
        scale *= request.fitFactor;
        // A step that gains no whole device unit is the last.
        if (scale * width <= length || std::trunc(scale * width) >= previous)
            return scale;
    }
    return length / width;
}

/// The direction of a chord, taken from left to right so that no glyph stands on its head.
int AngleOf(double dx, double dy)
{
    if (!std::isfinite(dy / dx))
        return dy > 0 ? 3 * kRightAngle : dy < 0 ? kRightAngle : 0;
    return NormalAngle(Round(-std::atan(dy / dx) / kRadiansPerTurn * kFullAngle));
}

/// The baseline is the chord under the glyph, moved so that its middle lies on the path.
CQelGlyphPlacement PlaceGlyph(CQelTextPathWalker& walker, double advance)
{
    const auto half = static_cast<float>(std::min<double>(advance * 0.5, kCoordinateLimit));
    const PathPoint start = walker.GetPoint();
    walker.Advance(half);
    const PathPoint middle = walker.GetPoint();
    walker.Advance(half);
    const PathPoint end = walker.GetPoint();

    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    return {{Round(middle.x - dx * 0.5), Round(middle.y - dy * 0.5)}, AngleOf(dx, dy)};
}

std::vector<CQelGlyphPlacement> Place(CQelTextPathWalker& walker, const CQelPathMeasure& measure,
                                      double scale, QelTextAlignment alignment)
{
    walker.Reset();
    const double room = walker.GetLength() - scale * measure.width;
    if (alignment == QelTextAlignment::Centre)
        walker.Advance(room * 0.5);
    else if (alignment == QelTextAlignment::Right)
        walker.Advance(room);

    std::vector<CQelGlyphPlacement> glyphs;
    for (std::size_t i = 0; i < measure.advances.size(); ++i) {
        glyphs.push_back(PlaceGlyph(walker, scale * measure.advances[i]));
        walker.Advance(scale * measure.gaps[i]);
    }
    return glyphs;
}

/// On a path the size is the height of the cell, and the glyphs are widened to the advances of the em.
std::vector<LOGFONTA> BuildPathFonts(const CQelTextDocument& document, const CQelTextFontTable& table,
                                     double scale)
{
    std::vector<LOGFONTA> fonts = BuildDrawingFonts(document, scale);
    for (std::size_t slot = 0; slot < fonts.size(); ++slot) {
        if (document.Formats().Table().Uses(slot) > 0) {
            fonts[slot].lfHeight = -fonts[slot].lfHeight;
            fonts[slot].lfWidth = std::max(ToDevice(scale * table.GetEntry(slot).averageWidth), LONG{1});
        }
    }
    return fonts;
}

} // namespace

PathLayout LayOutOnPath(HDC dc, const CQelTextDocument& document, double spacing,
                        CQelTextLayoutRequest request, CQelTextPathWalker& walker)
{
    CQelTextFontTable fonts(document, dc);
    const CQelPathMeasure measure = Measure(document, fonts, spacing);
    const double scale = Drawable(Fit(request, walker.GetLength(), measure.width));
    return {scale, Place(walker, measure, scale, document.Paragraphs()[0]),
            BuildPathFonts(document, fonts, scale)};
}

} // namespace qel
