/*
 * Sets, clears and reads the mask parameters and keeps the built masks of both images in step with
 * them. Color and chroma key masks are built by a recorded task, and a bitmap mask is built on the
 * spot for the draft and the final image. A keyed Primatte mask is only emptied here, to be built
 * when EnsureMask asks for it.
 */
#include "bitmap/Bitmap.h"

#include "bitmap/object/BitmapData.h"
#include "bitmap/tasks/Tasks.h"

namespace qel {

QelMaskType CQelBitmap::GetMaskType() const
{
    return Read()->mask.type;
}

bool CQelBitmap::IsMaskEnabled() const
{
    return Read()->mask.enabled;
}

void CQelBitmap::SetMaskEnabled(bool enabled)
{
    Read()->mask.enabled = enabled;
}

void CQelBitmap::ClearMask()
{
    const Access data = Edit();
    data->mask.Reset();
    // A waiting task would otherwise build its mask afterwards.
    data->ResumeTasks();
    data->EmptyMasks();
}

CQelChromaKeyParameters CQelBitmap::GetChromaKeyMask() const
{
    return Read()->mask.chromaKey;
}

void CQelBitmap::SetChromaKeyMask(const CQelChromaKeyParameters& parameters, bool enabled)
{
    const Access data = Edit();
    data->mask.Start(QelMaskChromaKey, enabled);
    data->mask.chromaKey = parameters;
    data->Record(std::make_shared<CQelBitmapSetChromaKeyMaskTask>(parameters));
}

COLORREF CQelBitmap::GetMaskColor() const
{
    return Read()->mask.color;
}

void CQelBitmap::SetColorMask(COLORREF color, bool enabled)
{
    const Access data = Edit();
    data->mask.Start(QelMaskColor, enabled);
    data->mask.color = color;
    data->Record(std::make_shared<CQelBitmapSetColorMaskTask>(color));
}

void CQelBitmap::SetBitmapMask(const CQelBitmap& source, bool enabled)
{
    // Held until the end, since sourceImage refers into this data, even when the source is this
    // very bitmap.
    const SharedData from = source.Share();
    const Access data = Edit();
    CQelBitmapHandle& sourceImage = from->GetFinal();
    // First, since a waiting flip or rotation would move the new mask source too.
    MaskedImage& full = data->Final();

    data->mask.Start(QelMaskBitmap, enabled);
    data->mask.source = sourceImage;
    // No task is needed, as the final image is up to date by now. A side without an image gets no
    // mask.
    for (MaskedImage* target : {&data->Draft(), &full}) {
        if (target->image.IsValid())
            target->mask.BuildBitmapMask(target->image, sourceImage);
    }
}

std::string CQelBitmap::GetPrimatteSettings() const
{
    return Read()->mask.adjustments.settings;
}

void CQelBitmap::SetPrimatteMask(std::string settings, bool enabled)
{
    const Access data = Edit();
    data->mask.Start(QelMaskPrimatte, enabled);
    // The whole value is replaced, so brightness, contrast, saturation and tables from earlier
    // settings go too.
    data->mask.adjustments = {std::move(settings)};
    data->EmptyMasks();
}

void CQelBitmap::SetPrimatteSamples(std::string_view keep, std::string_view remove, float rotation)
{
    const Access data = Edit();
    data->mask.samples = {CQelSampleRegions::Parse(keep), CQelSampleRegions::Parse(remove), rotation};
    data->EmptyMasks();
}

void CQelBitmap::EnsureMask() const
{
    Read()->EnsureMask();
}

CQelBitmap CQelBitmap::GetMask() const
{
    const Access data = Read();
    data->EnsureMask();
    // The mask of a bitmap without a final image can only come from the draft.
    return WithoutDraft(data->GetFinalMask().IsValid() ? data->GetFinalMask() : data->GetDraftMask());
}

CQelBitmap CQelBitmap::GetMaskSource() const
{
    return WithoutDraft(Read()->mask.source);
}

CQelBitmap CQelBitmap::WithoutDraft(const CQelBitmapHandle& image)
{
    CQelBitmap bitmap;
    // Must precede Changed, which makes the draft follow the final image.
    bitmap.m_data->draftEnabled = false;
    bitmap.m_data->GetFinal() = image;
    bitmap.m_data->Changed(false);
    return bitmap;
}

} // namespace qel
