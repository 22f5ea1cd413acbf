/*
 * Draws content into the target through a mask by composing in memory bitmaps and copying the
 * finished pixels out at the end. An exception before that copy leaves the target as it was.
 */
#include "image/render/MaskBlend.h"

#include "bitmap/handle/MemoryDC.h"
#include "bitmap/handle/pixels/Blend.h"
#include "foundation/Geometry.h"

#include <qel/Image.h>

namespace qel {

BlendMask::BlendMask(ComPtr<IQelBitmap> bitmap) : m_bitmap(std::move(bitmap))
{
    // If either size cannot be had, both are zeroed, so the object tests false as it does for
    // null. Blend uses the bitmap unchecked, so callers test first.
    if (m_bitmap &&
        (FAILED(m_bitmap->GetWidth(&m_source.right)) || FAILED(m_bitmap->GetHeight(&m_source.bottom))))
        m_source = {};
}

void BlendMask::Blend(HDC target, const CQelDeviceMapping& mapping, const RECT& area, const RECT& maskRect,
                      DWORD drawFlags, BorrowedWork<HDC> drawContent) const
{
    RECT visible;
    const RECT normal = Normalized(area), drawn = Normalized(mapping.target);
    if (!IntersectRect(&visible, &normal, &drawn))
        return;
    const int width = Width(visible);
    const int height = Height(visible);

    const CQelMemoryDC background(target, width, height);
    const CQelMemoryDC content(target, width, height);
    const CQelMemoryDC mask(target, width, height);
    background.CopyFrom(target, visible);
    content.CopyFrom(target, visible);
    // White keeps the background, so pixels that the mask bitmap does not reach stay unchanged.
    CheckGdi(PatBlt(mask, 0, 0, width, height, WHITENESS), "PatBlt");
    {
        // The copies hold just the visible part: if it starts at x = 100, what is drawn at 100
        // lands in column 0.
        const WindowOrigin contentOrigin(content, visible);
        const WindowOrigin maskOrigin(mask, visible);
        drawContent(content);
        if (drawFlags & QelDrawPrint)
            m_bitmap->Print(mask, &maskRect, &m_source, SRCCOPY);
        else
            m_bitmap->Draw(mask, &maskRect, &m_source, SRCCOPY);
    }
    BlendThroughMask(background, content, mask);
    background.CopyTo(target, visible);
}

} // namespace qel
