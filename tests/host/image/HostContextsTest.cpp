// Every class that draws, drawn as a host draws it into the device contexts that hosts hand over: held
// against the same picture drawn into a plain 24-bit canvas at the device rectangle that the host's mapping
// gives, and turned into the target's form by the system itself.

#include "support/Images.h"
#include "support/Usage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace test {
namespace {

constexpr COLORREF kPaper = RGB(250, 240, 200);
constexpr int kWidth = 200;
constexpr int kHeight = 150;
/// Where the page lands on the device: 1.6 × 1.2 inches at 100 pixels to the inch.
constexpr RECT kDevice = {24, 18, 184, 138};
constexpr double kPageWidth = 1.6;
constexpr double kPageHeight = 1.2;

/// The page on a rectangle of some context's logical coordinates, measured in inches from its top-left
/// corner, which is the rectangle's first corner whatever way the axes point.
CQelDeviceMapping PageOnto(const RECT& logical)
{
    CQelDeviceMapping mapping = QelDeviceRectMapping(logical);
    mapping.parentFrame = {QelUnit::Inches, kPageWidth / 2, kPageHeight / 2, kPageWidth, kPageHeight, 0};
    mapping.unit = QelUnit::Inches;
    mapping.scaleX = kPageWidth / (logical.right - logical.left);
    mapping.scaleY = kPageHeight / (logical.bottom - logical.top);
    mapping.offsetX = logical.left;
    mapping.offsetY = logical.top;
    return mapping;
}

/// A rectangle of the page in inches, in the mapping's logical coordinates.
RECT LogicalOf(const CQelDeviceMapping& mapping, double left, double top, double right, double bottom)
{
    const auto x = [&](double inches) { return std::lround(inches / mapping.scaleX + mapping.offsetX); };
    const auto y = [&](double inches) { return std::lround(inches / mapping.scaleY + mapping.offsetY); };
    return {x(left), y(top), x(right), y(bottom)};
}

CQelFrame Inches(double left, double top, double right, double bottom, double rotation = 0)
{
    return {QelUnit::Inches, (left + right) / 2, (top + bottom) / 2, right - left, bottom - top, rotation};
}

ComPtr<IQelBitmap> Gradient()
{
    Canvas picture(48, 36);
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 48; ++x)
            picture.Fill({x, y, x + 1, y + 1}, RGB(x * 5, 40 + y * 6, 255 - x * y / 8));
    }
    picture.Fill({4, 4, 20, 12}, kBlue);
    return BitmapOf(picture);
}

Image Photograph()
{
    const Image image = ImageOf(Gradient());
    Must(image->PutLayoutMode(QelModeFit));
    return image;
}

Image WithMask(Image image)
{
    Canvas mask(8, 8, kBlack);
    mask.Fill({0, 0, 8, 2}, RGB(128, 128, 128));
    mask.Fill({6, 0, 8, 8}, kWhite);
    Must(As<IQelImageMask>(image)->PutMask(BitmapOf(mask).Get()));
    return image;
}

Image WithEffect(Image image, REFCLSID effectClass, const wchar_t* parameters)
{
    const auto effect = Create<IQelEffect>(effectClass);
    Must(effect->SetParameters(_bstr_t(parameters)));
    Must(As<IQelEffectList>(image)->Append(effect.Get()));
    return image;
}

Image TextOf(REFCLSID classId, const wchar_t* text)
{
    const auto content = Create<IQelTextContent>(classId);
    const QELCHARFORMAT format{.mask = QelCharMask::Face | QelCharMask::Color,
                               .color = RGB(160, 20, 40),
                               .face = L"Liberation Serif"};
    Must(content->SetCurrentFormat(&format));
    Must(content->InsertText(text, static_cast<long>(std::wcslen(text))));
    return As<IQelImage>(content);
}

Image PageUnder(REFCLSID filterClass)
{
    const Image page = Create<IQelImage>(CLSID_QelCompositeImage);
    const CQelSize size = {QelUnit::Inches, kPageWidth, kPageHeight};
    Must(page->PutSize(&size));
    const auto place = [&](const Image& child, const CQelFrame& frame) { Place(page, child, frame); };
    place(Photograph(), Inches(0.1, 0.1, 1.1, 0.85));
    place(TextOf(CLSID_QelTextImage, L"Ann"), Inches(0.9, 0.6, 1.5, 1.1));
    place(Create<IQelImage>(filterClass), Inches(0.5, 0.3, 1.3, 1.0));
    return page;
}

Image Page()
{
    const Image page = PageUnder(CLSID_QelSepiaFilter);
    const auto place = [&](const Image& child, const CQelFrame& frame) { Place(page, child, frame); };
    place(WithEffect(WithMask(Photograph()), CLSID_QelDropShadowEffect,
                     L"angle=-0.125,distance=0.04,size=0.1,spread=0"),
          Inches(0.15, 0.7, 0.6, 1.0, 0.1));
    place(As<IQelImage>([] {
              const auto barcode = Create<IQelBarcode2DImage>(CLSID_QelBarcode2DImage);
              Must(barcode->PutText(_bstr_t(L"host")));
              return barcode;
          }()),
          Inches(1.2, 0.1, 1.5, 0.4));
    return page;
}

/// What a host hands over, in the logical coordinates of its context.
using Drawing = std::function<HRESULT(HDC, const CQelDeviceMapping&)>;

Drawing OfImage(Image image, CQelFrame frame, DWORD flags = 0)
{
    return [image, frame, flags](HDC dc, const CQelDeviceMapping& mapping) {
        const CQelClip clip;
        return image->Draw(dc, &mapping, &frame, &clip, flags);
    };
}

Drawing OfPage(Image page)
{
    return [page](HDC dc, const CQelDeviceMapping& mapping) {
        const CQelClip clip;
        return page->Draw(dc, &mapping, &mapping.parentFrame, &clip, 0);
    };
}

Drawing OfBitmap(bool print)
{
    const ComPtr<IQelBitmap> bitmap = Gradient();
    return [bitmap, print](HDC dc, const CQelDeviceMapping& mapping) {
        const RECT destination = LogicalOf(mapping, 0.2, 0.15, 1.4, 1.05), source = {0, 0, 48, 36};
        return print ? bitmap->Print(dc, &destination, &source, SRCCOPY)
                     : bitmap->Draw(dc, &destination, &source, SRCCOPY);
    };
}

Drawing OfVector()
{
    const HDC recording = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    SelectObject(recording, GetStockObject(GRAY_BRUSH));
    const POINT triangle[] = {{0, 0}, {900, 300}, {200, 900}};
    Polygon(recording, triangle, 3);
    SelectObject(recording, GetStockObject(NULL_BRUSH));
    Ellipse(recording, 300, 300, 900, 700);
    const auto vector = Create<IQelVector>(CLSID_QelVector);
    Must(vector->AttachHandles(nullptr, CloseEnhMetaFile(recording)));
    return [vector](HDC dc, const CQelDeviceMapping& mapping) {
        const RECT destination = LogicalOf(mapping, 0.2, 0.15, 1.4, 1.05);
        return vector->Draw(dc, &destination);
    };
}

struct Scene
{
    const char* name;
    Drawing draw;
    /// Whether it reads what lies beneath it, and so reaches a metafile on white.
    bool readsBackground = false;
    /// Whether it recolours what the target holds, which on a target of few colours are few already.
    bool recolours = false;
    /// Whether GDI fills it with brushes of colours that a target may lack, which it dithers there instead of
    /// taking the nearest colour as a copy does.
    bool brushes = false;
};

std::vector<Scene> Scenes()
{
    const CQelFrame middle = Inches(0.2, 0.15, 1.4, 1.05);
    const Image vector = Create<IQelImage>(CLSID_QelVectorImage);
    ComPtr<IQelVector> drawing;
    Must(As<IQelVectorImage>(vector)->GetVector(&drawing));
    const HDC recording = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    SelectObject(recording, GetStockObject(DKGRAY_BRUSH));
    const POINT triangle[] = {{0, 0}, {900, 300}, {200, 900}};
    Polygon(recording, triangle, 3);
    Must(drawing->AttachHandles(nullptr, CloseEnhMetaFile(recording)));

    const auto linear = Create<IQelBarcodeImage>(CLSID_QelBarcodeImage);
    Must(linear->PutText(_bstr_t(L"QEL12")));
    const auto square = Create<IQelBarcode2DImage>(CLSID_QelBarcode2DImage);
    Must(square->PutText(_bstr_t(L"qelImage")));
    const Image labeled = Create<IQelImage>(CLSID_QelImageContainerLabeled);
    Must(As<IQelImageContainerLabeled>(labeled)->PutLabel(_bstr_t(L"Logo")));

    return {
        {"a bitmap object's Draw", OfBitmap(false)},
        {"a bitmap object's Print", OfBitmap(true)},
        {"a vector object's Draw", OfVector(), false, false, true},
        {"a bitmap image", OfImage(Photograph(), middle)},
        {"a bitmap image turned by 0.1", OfImage(Photograph(), Inches(0.3, 0.25, 1.3, 0.95, 0.1))},
        {"a masked bitmap image turned by a quarter",
         OfImage(WithMask(Photograph()), Inches(0.3, 0.2, 1.3, 1.0, 0.25)), true},
        {"a container", OfImage(ContainerOf(Photograph()), middle)},
        {"a labeled container's marks", OfImage(labeled, middle, QelDrawMarks), false, false, true},
        {"a text image", OfImage(TextOf(CLSID_QelTextImage, L"Ann Page"), middle)},
        {"a text on a path", OfImage(TextOf(CLSID_QelTextPathImage, L"Ann Page"), middle)},
        {"a vector image", OfImage(vector, middle)},
        {"a linear barcode", OfImage(As<IQelImage>(linear), Inches(0.2, 0.3, 1.4, 0.9))},
        {"a QR Code", OfImage(As<IQelImage>(square), middle)},
        {"a drop shadow",
         OfImage(WithEffect(Photograph(), CLSID_QelDropShadowEffect,
                            L"angle=-0.125,distance=0.05,size=0.1,spread=0"),
                 Inches(0.3, 0.25, 1.2, 0.9)),
         true},
        {"an outer glow",
         OfImage(
             WithEffect(TextOf(CLSID_QelTextImage, L"Ann"), CLSID_QelOuterGlowEffect, L"size=0.1,spread=0.2"),
             middle),
         true},
        {"an inner glow and an outline",
         OfImage(WithEffect(WithEffect(Photograph(), CLSID_QelInnerGlowEffect, L"size=0.15"),
                            CLSID_QelOutlineEffect, L"size=0.05"),
                 Inches(0.3, 0.25, 1.2, 0.9)),
         true, true},
        {"a black-and-white filter", OfPage(PageUnder(CLSID_QelBlackAndWhiteFilter)), true, true},
        {"an E6XP filter", OfPage(PageUnder(CLSID_QelE6XPFilter)), true, true},
        {"a composite page", OfPage(Page()), true, true},
    };
}

/// How the pixels of a target are stored.
struct Format
{
    const char* name;
    WORD bits;
    std::vector<RGBQUAD> colors;
    std::array<DWORD, 3> masks = {};
};

std::vector<RGBQUAD> Quads(const std::vector<COLORREF>& colors)
{
    std::vector<RGBQUAD> quads;
    for (const COLORREF color : colors)
        quads.push_back({GetBValue(color), GetGValue(color), GetRValue(color), 0});
    return quads;
}

std::vector<RGBQUAD> Halftone()
{
    const HDC screen = GetDC(nullptr);
    const HPALETTE palette = CreateHalftonePalette(screen);
    ReleaseDC(nullptr, screen);
    PALETTEENTRY entries[256] = {};
    const UINT count = GetPaletteEntries(palette, 0, 256, entries);
    DeleteObject(palette);
    std::vector<RGBQUAD> quads;
    for (UINT i = 0; i < count; ++i)
        quads.push_back({entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0});
    return quads;
}

std::vector<RGBQUAD> Greys()
{
    std::vector<RGBQUAD> quads;
    for (int level = 0; level < 256; ++level)
        quads.push_back({BYTE(level), BYTE(level), BYTE(level), 0});
    return quads;
}

/// The sixteen colours of the first colour displays.
std::vector<RGBQUAD> Sixteen()
{
    std::vector<COLORREF> colors;
    for (int i = 0; i < 16; ++i) {
        const BYTE level = i == 7 ? 192 : i & 8 ? 255 : 128;
        colors.push_back(i == 8 ? RGB(128, 128, 128)
                                : RGB(i & 1 ? level : 0, i & 2 ? level : 0, i & 4 ? level : 0));
    }
    return Quads(colors);
}

/// A DIB section of some format in a memory context of its own, as a host sets one up.
class Surface
{
public:
    explicit Surface(const Format& format) : m_info(Info(format))
    {
        m_section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(m_info.data()), DIB_RGB_COLORS,
                                     nullptr, nullptr, 0);
        m_previous = SelectObject(m_dc, m_section);
    }
    Surface(const Surface&) = delete;
    ~Surface()
    {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_section);
    }

    operator HDC() const { return m_dc; }

    /// Every pixel, read by the system, row by row from the top.
    std::vector<COLORREF> Pixels() const
    {
        // The system reads no bitmap that a context holds.
        SelectObject(m_dc, m_previous);
        BITMAPINFOHEADER header = {sizeof(header), kWidth, -kHeight, 1, 32, BI_RGB};
        std::vector<DWORD> bits(kWidth * kHeight);
        const HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDIBits(screen, m_section, 0, kHeight, bits.data(),
                            reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS),
                  kHeight);
        ReleaseDC(nullptr, screen);
        SelectObject(m_dc, m_section);
        std::vector<COLORREF> pixels;
        for (const DWORD bgr : bits)
            pixels.push_back(RGB(GetBValue(bgr), GetGValue(bgr), GetRValue(bgr)));
        return pixels;
    }

private:
    static std::vector<BYTE> Info(const Format& format)
    {
        std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto& header = *reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        header = {sizeof(header), kWidth, kHeight, 1, format.bits, BI_RGB};
        header.biClrUsed = static_cast<DWORD>(format.colors.size());
        std::ranges::copy(format.colors, reinterpret_cast<RGBQUAD*>(info.data() + sizeof(header)));
        if (format.masks[0]) {
            header.biCompression = BI_BITFIELDS;
            std::memcpy(info.data() + sizeof(header), format.masks.data(), sizeof(format.masks));
        }
        return info;
    }

    std::vector<BYTE> m_info;
    HDC m_dc = CreateCompatibleDC(nullptr);
    HBITMAP m_section = nullptr;
    HGDIOBJ m_previous = nullptr;
};

/// All of a context's own state that a host may have set.
struct State
{
    int mapMode, graphicsMode, rop2, backgroundMode, stretchMode, fillMode, arcDirection, characterExtra;
    UINT textAlign;
    DWORD layout;
    COLORREF background, text;
    POINT windowOrigin, viewportOrigin, brushOrigin, position;
    SIZE windowExtent, viewportExtent;
    XFORM world;
    HGDIOBJ pen, brush, font, palette, bitmap;
    std::vector<BYTE> clip;
    int depth;

    static State Of(HDC dc)
    {
        State state{
            GetMapMode(dc),        GetGraphicsMode(dc), GetROP2(dc),         GetBkMode(dc),
            GetStretchBltMode(dc), GetPolyFillMode(dc), GetArcDirection(dc), GetTextCharacterExtra(dc),
            GetTextAlign(dc),      GetLayout(dc),       GetBkColor(dc),      GetTextColor(dc)};
        GetWindowOrgEx(dc, &state.windowOrigin);
        GetViewportOrgEx(dc, &state.viewportOrigin);
        GetBrushOrgEx(dc, &state.brushOrigin);
        GetCurrentPositionEx(dc, &state.position);
        GetWindowExtEx(dc, &state.windowExtent);
        GetViewportExtEx(dc, &state.viewportExtent);
        GetWorldTransform(dc, &state.world);
        state.pen = GetCurrentObject(dc, OBJ_PEN);
        state.brush = GetCurrentObject(dc, OBJ_BRUSH);
        state.font = GetCurrentObject(dc, OBJ_FONT);
        state.palette = GetCurrentObject(dc, OBJ_PAL);
        state.bitmap = GetCurrentObject(dc, OBJ_BITMAP);
        const HRGN clip = CreateRectRgn(0, 0, 0, 0);
        if (GetClipRgn(dc, clip) == 1) {
            state.clip.resize(GetRegionData(clip, 0, nullptr));
            GetRegionData(clip, static_cast<DWORD>(state.clip.size()),
                          reinterpret_cast<RGNDATA*>(state.clip.data()));
        }
        DeleteObject(clip);
        state.depth = SaveDC(dc);
        RestoreDC(dc, -1);
        return state;
    }

    /// The names of what differs.
    std::string Against(const State& before) const
    {
        std::ostringstream out;
        const auto check = [&](bool same, const char* name) {
            if (!same)
                out << name << " ";
        };
        const auto samePoint = [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; };
        const auto sameSize = [](SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; };
        check(mapMode == before.mapMode, "map-mode");
        check(graphicsMode == before.graphicsMode, "graphics-mode");
        check(rop2 == before.rop2, "ROP2");
        check(backgroundMode == before.backgroundMode, "background-mode");
        check(stretchMode == before.stretchMode, "stretch-mode");
        check(fillMode == before.fillMode, "fill-mode");
        check(arcDirection == before.arcDirection, "arc-direction");
        check(characterExtra == before.characterExtra, "character-extra");
        check(textAlign == before.textAlign, "text-align");
        check(layout == before.layout, "layout");
        check(background == before.background, "background-colour");
        check(text == before.text, "text-colour");
        check(samePoint(windowOrigin, before.windowOrigin), "window-origin");
        check(samePoint(viewportOrigin, before.viewportOrigin), "viewport-origin");
        check(samePoint(brushOrigin, before.brushOrigin), "brush-origin");
        check(samePoint(position, before.position), "current-position");
        check(sameSize(windowExtent, before.windowExtent), "window-extent");
        check(sameSize(viewportExtent, before.viewportExtent), "viewport-extent");
        check(std::memcmp(&world, &before.world, sizeof(world)) == 0, "world-transform");
        check(pen == before.pen, "pen");
        check(brush == before.brush, "brush");
        check(font == before.font, "font");
        check(palette == before.palette, "palette");
        check(bitmap == before.bitmap, "bitmap");
        check(clip == before.clip, "clip");
        check(depth == before.depth, "SaveDC-depth");
        return out.str();
    }
};

/// A host's context: how it is set up, and how far its pixels may lie from the system's own reading.
struct Context
{
    const char* name;
    Format format;
    /// Sets the context's state as its host does.
    std::function<void(HDC)> prepare;
    /// The largest difference in any channel, where GDI maps or mixes colours that the target cannot hold.
    int tolerance = 0;
    /// Whether a pixel may match its reference one pixel away, where the page is measured in other units than
    /// the device's and GDI rounds the edges in those. A hundredth of the pixels may then lie further off:
    /// the edges of a picture turned about a centre a fraction of a pixel away, or of a glyph of a slightly
    /// different size.
    bool slack = false;
    /// Whether the context is recorded as a metafile and played.
    bool metafile = false;
    /// Whether a pixel may also show the luma of the reference's colour (ITU-R BT.601), as the library paints
    /// pictures onto a palette of greys where GDI would take the nearest grey.
    bool luma = false;
    /// Whether a hundredth of the pixels may lie further off, where the target holds fewer colours than the
    /// picture: what reads the target back and recolours it (a filter's tone curve, a glow) starts from
    /// colours already rounded, and its results are rounded again.
    bool rounds = false;
    /// Whether it holds so few colours that what recolours it or is filled with brushes is held only to the
    /// clip, the frame and the context's state.
    bool fewColours = false;
    /// Whether its pixels are held against the reference at all, or only to the clip, the frame and its
    /// state.
    bool pixels = true;
};

/// A clip region that is not a rectangle, in device coordinates: an ellipse and a strip.
HRGN HostClip()
{
    const HRGN region = CreateEllipticRgn(30, 10, 150, 120);
    const HRGN strip = CreateRectRgn(100, 100, 190, 140);
    CombineRgn(region, region, strip, RGN_OR);
    DeleteObject(strip);
    return region;
}

const Format kTrueColor = {"24-bit", 24, {}};
/// Where the page is measured in logical units, its scale in pixels comes from a rectangle rounded in those,
/// and a stretched picture is sampled a fraction of a pixel away from the reference's.
constexpr int kPhase = 4;

/// What a host of unusual habits selects into its context.
struct HostObjects
{
    HostObjects() = default;
    HostObjects(const HostObjects&) = delete;
    ~HostObjects()
    {
        for (const HGDIOBJ object : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(palette)})
            DeleteObject(object);
    }

    HPEN pen = CreatePen(PS_DOT, 1, kRed);
    HBRUSH brush = CreateHatchBrush(HS_CROSS, kGreen);
    HFONT font = CreateFontW(-30, 0, 900, 900, FW_BOLD, TRUE, TRUE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             L"Liberation Mono");
    HPALETTE palette = [] {
        const HDC screen = GetDC(nullptr);
        const HPALETTE halftone = CreateHalftonePalette(screen);
        ReleaseDC(nullptr, screen);
        return halftone;
    }();
};

std::vector<Context> Contexts(const HostObjects& objects)
{
    const auto none = [](HDC) {};
    const auto mapping = [](int mode) { return [mode](HDC dc) { SetMapMode(dc, mode); }; };
    return {
        {.name = "a 24-bit section", .format = kTrueColor, .prepare = none},
        {.name = "a 32-bit section", .format = {"32-bit", 32, {}}, .prepare = none},
        {.name = "a 16-bit section of 5-5-5",
         .format = {"5-5-5", 16, {}, {0x7C00, 0x03E0, 0x001F}},
         .prepare = none,
         .tolerance = 16,
         .rounds = true},
        {.name = "a 16-bit section of 5-6-5",
         .format = {"5-6-5", 16, {}, {0xF800, 0x07E0, 0x001F}},
         .prepare = none,
         .tolerance = 16,
         .rounds = true},
        {.name = "an 8-bit section of the halftone palette",
         .format = {"halftone", 8, Halftone()},
         .prepare = none,
         .tolerance = 96,
         .rounds = true},
        {.name = "an 8-bit section of greys",
         .format = {"grey", 8, Greys()},
         .prepare = none,
         .tolerance = 4,
         .luma = true,
         .rounds = true,
         .fewColours = true},
        {.name = "a 4-bit section",
         .format = {"16 colours", 4, Sixteen()},
         .prepare = none,
         .rounds = true,
         .fewColours = true},
        {.name = "a 1-bit section",
         .format = {"black and white", 1, Quads({kBlack, kWhite})},
         .prepare = none,
         .rounds = true,
         .fewColours = true},
        {"MM_LOMETRIC", kTrueColor, mapping(MM_LOMETRIC), kPhase, true},
        {"MM_TWIPS", kTrueColor, mapping(MM_TWIPS), kPhase, true},
        {"MM_ANISOTROPIC, y flipped, viewport moved", kTrueColor,
         [](HDC dc) {
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 300, 300, nullptr);
             SetViewportExtEx(dc, 100, -100, nullptr);
             SetViewportOrgEx(dc, 90, 140, nullptr);
             SetWindowOrgEx(dc, -30, 60, nullptr);
         },
         kPhase, true},
        {"a scaled world transform", kTrueColor,
         [](HDC dc) {
             SetGraphicsMode(dc, GM_ADVANCED);
             const XFORM half = {0.5f, 0, 0, 0.5f, 10, -4};
             SetWorldTransform(dc, &half);
         },
         kPhase, true},
        {.name = "a world transform turned by a quarter",
         .format = kTrueColor,
         .prepare =
             [](HDC dc) {
                 SetGraphicsMode(dc, GM_ADVANCED);
                 const XFORM quarter = {0, 1, -1, 0, 200, 0};
                 SetWorldTransform(dc, &quarter);
             },
         .slack = true,
         .pixels = false},
        {.name = "a mirrored layout",
         .format = kTrueColor,
         .prepare = [](HDC dc) { SetLayout(dc, LAYOUT_RTL); },
         .slack = true,
         .pixels = false},
        {"a clip region that is not a rectangle", kTrueColor,
         [](HDC dc) {
             const HRGN region = HostClip();
             SelectClipRgn(dc, region);
             DeleteObject(region);
         }},
        {"a metafile", kTrueColor, none, 0, false, true},
        {"a metafile in MM_LOMETRIC", kTrueColor, mapping(MM_LOMETRIC), kPhase, true, true},
        {"a context of unusual state", kTrueColor,
         [&objects](HDC dc) {
             SelectObject(dc, objects.pen);
             SelectObject(dc, objects.brush);
             SelectObject(dc, objects.font);
             SelectPalette(dc, objects.palette, FALSE);
             RealizePalette(dc);
             SetROP2(dc, R2_XORPEN);
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, RGB(0, 200, 200));
             SetTextColor(dc, RGB(255, 0, 255));
             SetTextAlign(dc, TA_UPDATECP | TA_RIGHT | TA_BOTTOM);
             SetStretchBltMode(dc, BLACKONWHITE);
             SetBrushOrgEx(dc, 3, 5, nullptr);
             SetMapperFlags(dc, ASPECT_FILTERING);
             SetPolyFillMode(dc, WINDING);
             SetArcDirection(dc, AD_CLOCKWISE);
             SetTextCharacterExtra(dc, 4);
             MoveToEx(dc, 7, 9, nullptr);
         }},
    };
}

/// Puts pixels, row by row from the top, onto a canvas.
void Paste(const Canvas& canvas, const std::vector<COLORREF>& pixels)
{
    std::vector<DWORD> bits;
    for (const COLORREF color : pixels)
        bits.push_back(RGB(GetBValue(color), GetGValue(color), GetRValue(color)));
    BITMAPINFOHEADER header = {sizeof(header), kWidth, -kHeight, 1, 32, BI_RGB};
    SetDIBitsToDevice(canvas, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, bits.data(),
                      reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
}

/// What a scene should look like: drawn into a plain canvas over the host's own background and turned into
/// the host's format by the system, and in the luma of that canvas.
struct Expected
{
    std::vector<COLORREF> converted;
    std::vector<COLORREF> grey;
};

Expected Reference(const Scene& scene, const Context& context, const RECT& device, HRGN clip,
                   const std::vector<COLORREF>& background)
{
    Canvas canvas(kWidth, kHeight, kPaper);
    if (!background.empty())
        Paste(canvas, background);
    if (context.metafile && scene.readsBackground)
        canvas.Fill(device, kWhite);
    if (clip)
        SelectClipRgn(canvas, clip);
    EXPECT_OK(scene.draw(canvas, PageOnto(device))) << scene.name << ", drawn plainly";
    SelectClipRgn(canvas, nullptr);
    Surface converted(context.format);
    BitBlt(converted, 0, 0, kWidth, kHeight, canvas, 0, 0, SRCCOPY);
    Expected expected{converted.Pixels()};
    for (const COLORREF color : canvas.Pixels()) {
        const auto luma = static_cast<BYTE>(
            std::lround(0.299 * GetRValue(color) + 0.587 * GetGValue(color) + 0.114 * GetBValue(color)));
        expected.grey.push_back(RGB(luma, luma, luma));
    }
    return expected;
}

/// The device rectangle of a logical one, and the logical rectangle whose corners lie on the device's.
RECT DeviceOf(HDC dc, const RECT& logical)
{
    POINT corners[] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
    LPtoDP(dc, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

RECT LogicalOf(HDC dc, const RECT& device)
{
    POINT corners[] = {{device.left, device.top}, {device.right, device.bottom}};
    DPtoLP(dc, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool Inside(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

/// Writes both pictures side by side when QEL_SHOW_CONTEXTS names a folder to put them in.
void Show(const std::string& name, const std::vector<COLORREF>& drawn, const std::vector<COLORREF>& expected)
{
    const char* folder = std::getenv("QEL_SHOW_CONTEXTS");
    if (!folder)
        return;
    Canvas both(kWidth * 2 + 4, kHeight, kBlack);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            both.Fill({x, y, x + 1, y + 1}, drawn[y * kWidth + x]);
            both.Fill({x + kWidth + 4, y, x + kWidth + 5, y + 1}, expected[y * kWidth + x]);
        }
    }
    std::string file = std::string(folder) + "/";
    for (const char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    const Bytes bmp = both.ToBmp();
    const HANDLE out =
        CreateFileA((file + ".bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, bmp.data(), static_cast<DWORD>(bmp.size()), &written, nullptr);
    CloseHandle(out);
}

/// What differs between the pixels drawn and the reference, or nothing.
std::string Compare(const Scene& scene, const Context& context, const std::vector<COLORREF>& drawn,
                    const Expected& reference, const std::vector<COLORREF>& background, const RECT& device,
                    HRGN clip)
{
    // A turned or mirrored context may give its corners in any order.
    RECT frame = {std::min(device.left, device.right), std::min(device.top, device.bottom),
                  std::max(device.left, device.right), std::max(device.top, device.bottom)};
    if (context.slack)
        InflateRect(&frame, 1, 1);
    int outside = 0, wrong = 0, inside = 0;
    POINT firstOutside = {-1, -1}, firstWrong = {-1, -1};
    const std::vector<COLORREF>& expected = reference.converted;
    const auto matchesAt = [&](COLORREF color, int x, int y) {
        const auto at = [&](const std::vector<COLORREF>& pixels) {
            return Distance(color, pixels[y * kWidth + x]) <= context.tolerance;
        };
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight &&
               (at(expected) || (context.luma && at(reference.grey)));
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF pixel = drawn[y * kWidth + x];
            const bool shown = Inside(frame, x, y) && (!clip || PtInRegion(clip, x, y) || context.slack);
            if (!shown) {
                if (pixel != background[y * kWidth + x] && outside++ == 0)
                    firstOutside = {x, y};
                continue;
            }
            ++inside;
            bool matches = matchesAt(pixel, x, y);
            for (int dy = -1; context.slack && !matches && dy <= 1; ++dy) {
                for (int dx = -1; !matches && dx <= 1; ++dx)
                    matches = matchesAt(pixel, x + dx, y + dy);
            }
            if (matches)
                continue;
            if (wrong++ == 0)
                firstWrong = {x, y};
        }
    }
    if ((context.slack || context.rounds) && wrong <= inside / 100)
        wrong = 0;
    if ((context.fewColours && (scene.recolours || scene.brushes)) || !context.pixels)
        wrong = 0;
    std::ostringstream out;
    if (outside)
        out << outside << " pixels outside the clip and frame, the first at (" << firstOutside.x << ", "
            << firstOutside.y << "); ";
    if (wrong)
        out << wrong << " of " << inside << " pixels inside differ, the first at (" << firstWrong.x << ", "
            << firstWrong.y << "): " << std::hex << drawn[firstWrong.y * kWidth + firstWrong.x] << " for "
            << expected[firstWrong.y * kWidth + firstWrong.x] << std::dec << "; ";
    return out.str();
}

/// Draws a scene into a context as its host set it up, and tells what went wrong.
std::string Sweep(const Scene& scene, const Context& context)
{
    std::ostringstream out;
    // A host of a palette device selects its own palette, which outlives the context.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto& colors = *reinterpret_cast<LOGPALETTE*>(block.data());
    colors.palVersion = 0x300;
    // The record's array is declared with one entry, and runs on into the block.
    auto* const entries = reinterpret_cast<PALETTEENTRY*>(block.data() + offsetof(LOGPALETTE, palPalEntry));
    for (const RGBQUAD quad : context.format.colors)
        entries[colors.palNumEntries++] = {quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0};
    const std::unique_ptr<std::remove_pointer_t<HPALETTE>, decltype(&DeleteObject)> palette(
        colors.palNumEntries ? CreatePalette(&colors) : nullptr, &DeleteObject);
    Surface surface(context.format);
    if (palette) {
        SelectPalette(surface, palette.get(), FALSE);
        RealizePalette(surface);
    }
    const HBRUSH paper = CreateSolidBrush(kPaper);
    const RECT all = {0, 0, kWidth, kHeight};
    FillRect(surface, &all, paper);
    DeleteObject(paper);

    const std::vector<COLORREF> background = surface.Pixels();
    std::optional<Recording> printer;
    if (context.metafile)
        printer.emplace();
    const HDC host = printer ? HDC(*printer) : HDC(surface);
    context.prepare(host);
    const HRGN clip = CreateRectRgn(0, 0, 0, 0);
    const bool clipped = GetClipRgn(host, clip) == 1;
    const RECT logical = LogicalOf(host, kDevice);
    const RECT device = DeviceOf(host, logical);

    const State before = State::Of(host);
    const HRESULT result = scene.draw(host, PageOnto(logical));
    const std::string changed = State::Of(host).Against(before);
    if (!changed.empty())
        out << "changed " << changed << "; ";
    std::vector<COLORREF> drawn;
    if (printer) {
        const Canvas canvas(kWidth, kHeight, kPaper);
        printer->PlayOnto(canvas);
        Surface converted(context.format);
        BitBlt(converted, 0, 0, kWidth, kHeight, canvas, 0, 0, SRCCOPY);
        drawn = converted.Pixels();
    } else {
        drawn = surface.Pixels();
    }
    if (result != S_OK)
        out << "answered 0x" << std::hex << result << std::dec << "; ";

    const Expected expected = Reference(scene, context, device, clipped ? clip : nullptr,
                                        context.metafile ? std::vector<COLORREF>() : background);
    out << Compare(scene, context, drawn, expected, context.metafile ? expected.converted : background,
                   device, clipped ? clip : nullptr);
    DeleteObject(clip);
    Show(std::string(context.name) + " - " + scene.name, drawn, expected.converted);
    return out.str();
}

using HostContexts = HostTest;

TEST_F(HostContexts, EveryClassDrawsIntoEveryKindOfContextAsTheSystemWouldShowItsPicture)
{
    const std::vector<Scene> scenes = Scenes();
    const HostObjects objects;
    const std::vector<Context> contexts = Contexts(objects);
    // Every class draws once first, so that what it keeps for the process counts as no leak.
    for (const Scene& scene : scenes) {
        const Canvas canvas(kWidth, kHeight);
        scene.draw(canvas, PageOnto(kDevice));
    }
    const std::ptrdiff_t held = Usage::Now().gdiObjects;
    for (const Context& context : contexts) {
        for (const Scene& scene : scenes) {
            const std::string found = Sweep(scene, context);
            EXPECT_EQ(found, "") << scene.name << " in " << context.name;
        }
    }
    EXPECT_EQ(Usage::Now().gdiObjects, held);
}

} // namespace
} // namespace test
