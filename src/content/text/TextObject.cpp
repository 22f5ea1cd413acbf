/*
 * Lays text out in a box and either draws it on a device or turns its glyphs into path operators,
 * while the base class holds the document. Drawing goes through Place and EnsureLayout, which
 * keeps one layout for reuse. GetOutline goes past that cache, because it sets the text on a
 * memory DC at a scale of its own. RTF carries the document and the flow, so loading puts the
 * selection mode back to its default.
 */
#include "content/text/TextObject.h"

#include "content/text/layout/DeviceUnits.h"
#include "content/text/outline/PathRecorder.h"
#include "content/text/rtf/RtfReader.h"
#include "content/text/rtf/RtfWriter.h"

namespace qel {

namespace {

/// GDI hands out glyph outlines in 16.16 fixed point, and some glyphs are several ems wide.
constexpr double kLargestOutlineEm = 8192;

double LargestEm(const TextLayout& layout)
{
    // Heights are negative em sizes, so the lowest is the largest: -12 and -40 give 40. The layout
    // must hold at least one font.
    return -std::ranges::min(layout.fonts, {}, &LOGFONTA::lfHeight).lfHeight;
}

} // namespace

CQelTextObject& CQelTextObject::operator=(const CQelTextObject& other)
{
    CQelTextEditor::operator=(other);
    m_flow = other.m_flow;
    return *this;
}

TextIndex CQelTextObject::DeleteText(CQelTextRange range)
{
    range.length = CQelTextEditor::DeleteText(range);
    // The gap is closed by the count that the base class returned, not by the length that was
    // asked for.
    CloseGap(range);
    return range.length;
}

bool CQelTextObject::SetCharFormat(CQelTextRange range, const QELCHARFORMAT& record)
{
    const bool changed = CQelTextEditor::SetCharFormat(range, record);
    // With start 5 and length 3 this holds for 5, 6 and 7, but not for 8. The first test keeps the
    // unsigned subtraction from wrapping.
    if (GetInsertPosition() >= range.start && GetInsertPosition() - range.start < range.length)
        SetCurrentFormat(record);
    return changed;
}

const TextLayout& CQelTextObject::EnsureLayout(HDC dc, CQelTextLayoutRequest request, SIZE box)
{
    // Only the size of the box is compared, so a box that merely moves keeps its layout.
    if (!m_cached || m_cached->request != request || m_cached->box.cx != box.cx ||
        m_cached->box.cy != box.cy) {
        InvalidateLayout();
        m_cached = {request, box, LayOutText(dc, Document(), m_flow, request, box)};
    }
    return m_cached->layout;
}

PlacedText CQelTextObject::Place(HDC dc, CQelTextLayoutRequest request, const RECT& box)
{
    return {dc, Document(), EnsureLayout(dc, request, {Width(box), Height(box)}), box};
}

void CQelTextObject::Draw(HDC dc, CQelTextLayoutRequest request, const RECT& box, int angle)
{
    // The selection may run backwards: a start of 9 and an end of 4 become 4 and 9.
    const auto [first, last] = std::minmax({GetSelectionStart(), GetSelectionEnd()});
    Place(dc, request, box).Draw(angle, {first, last, m_selectionMode});
}

std::string CQelTextObject::GetOutline(const PathOperators& operators, double resolution,
                                       CQelTextLayoutRequest request, const PageBox& box, int angle)
{
    const OwnedDC dc(CheckGdi(CreateCompatibleDC(nullptr), "CreateCompatibleDC"));
    // Both lambdas hold `resolution` by reference, so once it is reduced below they work in the
    // new steps.
    const auto steps = [&](double length) { return ToDevice(resolution * length); };
    const auto layOut = [&] {
        return LayOutText(dc, Document(), m_flow, {request.scale * resolution, request.fitFactor},
                          {steps(box.width), steps(box.height)});
    };

    TextLayout layout = layOut();
    if (const double em = LargestEm(layout); em > kLargestOutlineEm) {
        // An em of 16384 halves the resolution. The text must then be laid out again, as the first
        // layout is in the old steps.
        resolution *= kLargestOutlineEm / em;
        layout = layOut();
    }

    const RECT deviceBox{0, 0, steps(box.width), steps(box.height)};
    CQelPathWriter writer(operators, {steps(box.left), steps(box.bottom)}, deviceBox.bottom, resolution);
    CQelTextPathRecorder recorder(dc, writer);
    PlacedText(dc, Document(), layout, deviceBox).Draw(angle, {}, &recorder);
    recorder.ClosePath();
    return writer.GetOutput();
}

void CQelTextObject::SaveRtf(CQelArchive& archive) const
{
    WriteRtf(archive, Document(), m_flow);
}

void CQelTextObject::LoadRtf(CQelArchive& archive)
{
    // Reading is finished before a member is touched, so an exception from it leaves the old text
    // in place.
    RtfContent content = ReadRtf(archive);
    Adopt(std::move(content.document));
    m_flow = content.flow;
    m_selectionMode = QelSelectionMode::Inverted;
}

} // namespace qel
