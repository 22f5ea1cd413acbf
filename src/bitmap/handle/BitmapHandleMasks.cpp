/*
 * Makes this handle a mask for another image, by chroma key, by one exact colour or from a second
 * bitmap. The two colour methods share BuildMask, which asks a function for the mask level of each
 * pixel.
 */
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/pixels/ChromaKey.h"

namespace qel {

template <class MaskValue>
void CQelBitmapHandle::BuildMask(CQelBitmapHandle& image, MaskValue valueOf)
{
    kit::Bitmap converted;
    const Picture picture = WorkingImage(image, converted);
    const kit::Bitmap& working = *picture;
    Create(working.Width(), working.Height(), kMaskBits);
    for (int y = 0; y < working.Height(); ++y) {
        CheckNotCancelled();
        const BYTE* pixel = working.Row(y).data();
        for (BYTE& value : m_bitmap.Row(y).first(working.Width())) {
            // The bytes lie in the order blue, green, red, while valueOf takes red first.
            value = valueOf(pixel[2], pixel[1], pixel[0]);
            pixel += kTrueColorBytes;
        }
    }
}

void CQelBitmapHandle::BuildChromaKeyMask(CQelBitmapHandle& image, const CQelChromaKeyParameters& parameters)
{
    const std::optional<Screen> screen = ScreenOf(parameters);
    if (!screen)
        Check(kit::Result::BadParameter);
    const ChromaKeyTable table(parameters, *screen);
    // The table takes the screen's own colour first, so green and blue trade places between the
    // two cases.
    if (screen == Screen::Green)
        BuildMask(image, [&table](BYTE red, BYTE green, BYTE blue) { return table.At(green, red, blue); });
    else
        BuildMask(image, [&table](BYTE red, BYTE green, BYTE blue) { return table.At(blue, green, red); });
}

void CQelBitmapHandle::BuildColorMask(CQelBitmapHandle& image, COLORREF key)
{
    BuildMask(image, [key](BYTE red, BYTE green, BYTE blue) {
        // RGB leaves the high byte zero, so a key with anything in it matches no pixel.
        return RGB(red, green, blue) == key ? kRemovedLevel : kKeptLevel;
    });
}

void CQelBitmapHandle::BuildBitmapMask(const CQelBitmapHandle& image, CQelBitmapHandle& source)
{
    const SIZE size = image.GetSize();
    Resize(source, size.cx, size.cy, 0);
    if (!m_bitmap.IsGrey())
        GreyScale();
}

} // namespace qel
