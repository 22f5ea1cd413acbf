#include "content/text/layout/TextPen.h"

#include "content/text/layout/DeviceUnits.h"
#include "kit/Glyphs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace qel {

TextPen::TextPen(HDC dc, UINT alignment)
    : m_dc(dc),
      m_previousAlignment(SetTextAlign(dc, alignment)),
      m_previousBackground(SetBkMode(dc, TRANSPARENT)),
      m_previousColor(GetTextColor(dc))
{
}

TextPen::~TextPen()
{
    if (m_previousFont)
        SelectObject(m_dc, m_previousFont);
    SetTextColor(m_dc, m_previousColor);
    SetBkMode(m_dc, m_previousBackground);
    SetTextAlign(m_dc, m_previousAlignment);
}

namespace {

/// The system scales a font with a width of its own by the height that the font realises without it, and
/// divides by that height: a font whose cell is several ems tall, at a cell of a pixel or two, realises none.
/// Huge fonts are dealt with where they are painted.
bool RealisesNoHeight(HDC dc, LOGFONTA font)
{
    if (font.lfWidth == 0 || std::abs(font.lfHeight) > kit::kLargestRasteredGlyph)
        return false;
    font.lfWidth = 0;
    const Font natural(CreateFontIndirectA(&font));
    if (!natural)
        return false;
    const Selection selected(dc, natural);
    TEXTMETRICA metrics;
    return GetTextMetricsA(dc, &metrics) && metrics.tmHeight == 0;
}

/// What can be drawn on, in device units: all of a bitmap within the clip regions, or nothing known of other
/// devices, whose drawing (a metafile's) may be played where this one cannot see.
std::optional<RECT> DrawableArea(HDC dc)
{
    constexpr int kClipAndMetaRegions = 3;
    BITMAP bitmap;
    if (GetObjectType(dc) != OBJ_MEMDC ||
        GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof(bitmap), &bitmap) != sizeof(bitmap))
        return {};
    RECT area = {0, 0, bitmap.bmWidth, bitmap.bmHeight};
    const Region clip(CreateRectRgn(0, 0, 0, 0));
    RECT box;
    if (clip && GetRandomRgn(dc, clip, kClipAndMetaRegions) == 1 && GetRgnBox(clip, &box) != ERROR)
        IntersectRect(&area, &area, &box);
    return area;
}

/// Whether the closed path may reach the area. Its points are control points too, and a curve lies within
/// theirs; they come back in logical units, rounded, so the box is widened.
bool PathMayReach(HDC dc, const RECT& area)
{
    constexpr LONG kRounding = 2;
    const int count = GetPath(dc, nullptr, nullptr, 0);
    if (count <= 0)
        return false;
    std::vector<POINT> points(count);
    std::vector<BYTE> kinds(count);
    if (GetPath(dc, points.data(), kinds.data(), count) != count)
        return true;
    const auto [left, right] = std::ranges::minmax(points, {}, &POINT::x);
    const auto [top, bottom] = std::ranges::minmax(points, {}, &POINT::y);
    // A transform is affine, so the corners of the logical box hold the points' device box.
    POINT corners[] = {{left.x, top.y}, {right.x, top.y}, {left.x, bottom.y}, {right.x, bottom.y}};
    if (!LPtoDP(dc, corners, std::size(corners)))
        return true;
    const auto [leftmost, rightmost] = std::ranges::minmax(corners, {}, &POINT::x);
    const auto [topmost, lowest] = std::ranges::minmax(corners, {}, &POINT::y);
    return leftmost.x - kRounding < area.right && rightmost.x + kRounding >= area.left &&
           topmost.y - kRounding < area.bottom && lowest.y + kRounding >= area.top;
}

/// Fills the closed path as the system's path fill does, and drops it. That builds its region over all of the
/// outline's extent row by row and only then clips, a few milliseconds a glyph of thousands of pixels; a
/// polygon fill of the same points builds the same region in a sixth of that. Only the device's own units
/// give the points as the path holds them, unrounded.
void FillFlatPath(HDC dc)
{
    FlattenPath(dc);
    SaveDC(dc);
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    const int count = GetPath(dc, nullptr, nullptr, 0);
    std::vector<POINT> points(std::max(count, 0));
    std::vector<BYTE> kinds(points.size());
    std::vector<POINT> figures;
    std::vector<INT> counts;
    if (count > 0 && GetPath(dc, points.data(), kinds.data(), count) == count) {
        for (int i = 0; i < count; ++i) {
            if ((kinds[i] & ~PT_CLOSEFIGURE) == PT_MOVETO || counts.empty())
                counts.push_back(0);
            figures.push_back(points[i]);
            ++counts.back();
        }
    }
    // The system's polygon fill refuses a figure of fewer than two points, which fills nothing anyway.
    std::vector<POINT> kept;
    std::vector<INT> keptCounts;
    for (std::size_t figure = 0, first = 0; figure < counts.size(); first += counts[figure++]) {
        if (counts[figure] >= 2) {
            kept.insert(kept.end(), figures.begin() + first, figures.begin() + first + counts[figure]);
            keptCounts.push_back(counts[figure]);
        }
    }
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    if (!keptCounts.empty())
        PolyPolygon(dc, kept.data(), keptCounts.data(), keptCounts.size());
    SelectObject(dc, pen);
    RestoreDC(dc, -1);
    AbortPath(dc);
}

} // namespace

void TextPen::Use(LOGFONTA font, int angle, COLORREF color)
{
    SetTextColor(m_dc, color);
    font.lfEscapement = font.lfOrientation = NormalAngle(angle);
    if (std::memcmp(&font, &m_description, sizeof(font)) == 0)
        return;

    // Such a font has no height to draw at, so its width makes no difference. Fonts on a path differ mostly
    // in their angles, on which that does not depend.
    LOGFONTA upright = font;
    upright.lfEscapement = upright.lfOrientation = 0;
    if (std::memcmp(&upright, &m_upright, sizeof(upright)) != 0) {
        m_upright = upright;
        m_dropsWidth = RealisesNoHeight(m_dc, upright);
    }
    LOGFONTA shape = font;
    if (m_dropsWidth)
        shape.lfWidth = 0;
    Font made(CreateFontIndirectA(&shape));
    if (!made)
        return;
    const HGDIOBJ replaced = SelectObject(m_dc, made);
    if (!m_font)
        m_previousFont = replaced;
    m_font = std::move(made);
    m_description = font;
}

void TextPen::Paint(POINT start, std::wstring_view units, const int* advances) const
{
    // Heights count the em when negative and the cell when positive, as on a path; a width is its own.
    const LONG largest = std::max(std::abs(m_description.lfHeight), std::abs(m_description.lfWidth));
    // Beyond what a font can be scaled to, the outlines are nonsense and filling them may crash. A font with
    // a width of its own the system then even divides by the height it realised, which is 0, so its glyphs
    // are left out; the others are written into a path that is dropped, which moves the current position.
    constexpr LONG kLargestScaled = 0xFFFF;
    if (largest > kLargestScaled && m_description.lfWidth != 0)
        return;
    if (largest <= kit::kLargestRasteredGlyph || !BeginPath(m_dc))
        return Write(start, units, advances);

    Write(start, units, advances);
    if (largest > kLargestScaled) {
        AbortPath(m_dc);
        return;
    }
    EndPath(m_dc);
    // The system builds an outline row by row over all its extent before it clips, so one that lies wholly
    // outside what can be drawn on is dropped.
    if (const auto area = DrawableArea(m_dc); area && !PathMayReach(m_dc, *area)) {
        AbortPath(m_dc);
        return;
    }
    const Brush brush = SolidBrush(GetTextColor(m_dc));
    const Selection selected(m_dc, brush);
    const int fillMode = SetPolyFillMode(m_dc, WINDING);
    FillFlatPath(m_dc);
    SetPolyFillMode(m_dc, fillMode);
}

void TextPen::Write(POINT start, std::wstring_view units, const int* advances) const
{
    ExtTextOutW(m_dc, start.x, start.y, 0, nullptr, units.data(), units.size(), advances);
}

} // namespace qel
