/*
 * Sets text along a path in a box and paints it one UTF-16 unit at a time. EnsureLayout has a
 * walker for the shape lead the layout and caches the result, from which Draw takes positions,
 * angles and fonts and Measure takes the scale. The RTF holds the document but neither shape nor
 * spacing, so LoadText resets both.
 */
#include "content/text/TextPathObject.h"

#include "content/text/layout/DeviceUnits.h"
#include "content/text/layout/TextPen.h"
#include "content/text/rtf/RtfReader.h"
#include "content/text/rtf/RtfWriter.h"

namespace qel {

CQelTextPathObject& CQelTextPathObject::operator=(const CQelTextPathObject& other)
{
    CQelTextEditor::operator=(other);
    m_shape = other.m_shape;
    m_spacing = other.m_spacing;
    return *this;
}

bool CQelTextPathObject::SetAlignment(QelTextAlignment alignment)
{
    // The range of the first unit reaches the first paragraph, which is the one that GetAlignment
    // reads.
    return alignment != GetAlignment() &&
           SetParagraphFormat({0, 1}, {.mask = QelParaMask::Alignment, .alignment = alignment});
}

std::unique_ptr<CQelTextPathWalker> CQelTextPathObject::CreateWalker(const RECT& box) const
{
    return m_shape == QelPathShape::Arc ? std::make_unique<CQelArcPathWalker>(box) : nullptr;
}

const PathLayout& CQelTextPathObject::EnsureLayout(HDC dc, CQelTextLayoutRequest request, const RECT& box)
{
    // The position of the box counts as well as its size, because the walker is built from the
    // whole rectangle.
    if (!m_cached || m_cached->request != request || !EqualRect(&m_cached->box, &box)) {
        const std::unique_ptr<CQelTextPathWalker> walker = CreateWalker(box);
        // Without a walker the layout stays empty, and the loop in Draw then paints nothing.
        m_cached = {request, box,
                    walker ? LayOutOnPath(dc, Document(), m_spacing, request, *walker) : PathLayout()};
    }
    return m_cached->layout;
}

void CQelTextPathObject::Draw(HDC dc, CQelTextLayoutRequest request, const RECT& box, int angle)
{
    const PathLayout& layout = EnsureLayout(dc, request, box);
    const auto& formats = Document().Formats();
    TextPen pen(dc, TA_BASELINE | TA_LEFT);
    for (TextIndex unit = 0; unit < layout.glyphs.size(); ++unit) {
        const CQelGlyphPlacement& glyph = layout.glyphs[unit];
        const std::size_t run = formats.Find(unit);
        // Fonts are looked up by the slot of the format, not by the run, so runs of equal format
        // share one. The turn of the whole text is added to the glyph's own angle, and its start
        // is turned to match.
        pen.Use(layout.fonts[formats.Slot(run)], glyph.angle + NormalAngle(angle), formats[run].ShownColor());
        const POINT start = TurnWithBox(glyph.start, box, angle);
        pen.Paint(start, {&Document().Text()[unit], 1}, nullptr);
    }
}

double CQelTextPathObject::Measure(HDC dc, CQelTextLayoutRequest request, const RECT& box)
{
    return EnsureLayout(dc, request, box).scale;
}

void CQelTextPathObject::SaveText(CQelArchive& archive) const
{
    WriteRtf(archive, Document(), TextFlow());
}

void CQelTextPathObject::LoadText(CQelArchive& archive)
{
    // The reader runs before Adopt, so if it throws, the text, shape and spacing are as they were.
    Adopt(ReadRtf(archive).document);
    m_shape = QelPathShape::Arc;
    m_spacing = kDefaultSpacing;
}

} // namespace qel
