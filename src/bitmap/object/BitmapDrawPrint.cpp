/*
 * Puts the picture on a device context, for the screen and for the printer, through one shared
 * path. Drawing shows the draft when there is one, while printing takes the final image, whose
 * waiting tasks then run first. The mask parameters decide whether the image is keyed while it is
 * painted, painted through its built mask, or painted plain.
 */
#include "bitmap/Bitmap.h"

#include "bitmap/object/BitmapData.h"

namespace qel {

namespace {

// Meant for the choice of the mask here, so it is taken out of the options before they reach
// Paint.
constexpr auto kStoredMask = static_cast<DWORD>(QelDrawStoredMask);

void DrawImageAndMask(HDC target, MaskedImage& shown, const MaskParameters& mask, const RECT& destination,
                      const RECT& source, float rotation, bool print, DWORD options)
{
    if (!shown.image.IsValid())
        throw CQelOleException(E_INVALIDARG);

    const bool keyedLive = mask.type == QelMaskPrimatte && (options & kStoredMask) == 0;
    // An enabled mask that has not been built falls through to the plain call, and the picture
    // appears whole.
    if (mask.enabled && keyedLive)
        shown.image.PaintKeyed(target, destination, source, rotation, mask.adjustments, mask.samples, print);
    else if (mask.enabled && shown.mask.IsValid())
        shown.image.PaintMasked(target, destination, source, rotation, shown.mask, print);
    else
        shown.image.Paint(target, destination, source, rotation, print, options & ~kStoredMask);
}

} // namespace

void CQelBitmap::Draw(HDC target, const RECT& destination, const RECT& source, float rotation,
                      DWORD options) const
{
    DrawOrPrint(false, target, destination, source, rotation, options);
}

void CQelBitmap::Print(HDC target, const RECT& destination, const RECT& source, float rotation,
                       DWORD options) const
{
    DrawOrPrint(true, target, destination, source, rotation, options);
}

void CQelBitmap::DrawOrPrint(bool print, HDC target, const RECT& destination, const RECT& source,
                             float rotation, DWORD options) const
{
    const Access data = Read();
    const bool showDraft = !print && data->GetDraft().IsValid();
    if (options & kStoredMask) {
        data->EnsureMask();
        // The first call may have gone to the final mask, and the draft would be shown with its backdrop.
        if (showDraft)
            data->EnsureMask();
    }
    // The source comes in pixels of the final image and has to be converted when the smaller draft
    // stands in for it.
    const RECT shownSource = showDraft ? FinalToDraftRect(source) : source;
    DrawImageAndMask(target, showDraft ? data->Draft() : data->Final(), data->mask, destination, shownSource,
                     rotation, print, options);
}

} // namespace qel
