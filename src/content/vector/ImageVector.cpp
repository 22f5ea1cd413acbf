/*
 * Draws a vector object inside an image's frame. The image holds the drawing only through a COM
 * object, made on first demand by GetVectorObject; GetNativeVector then asks that object for the
 * CQelVector behind it. Drawing, copying, saving and loading all take this path, so each of them
 * may create the object.
 */
#include "content/vector/ImageVector.h"

#include "content/vector/VectorCOM.h"
#include "framework/ComError.h"
#include "image/render/Drawing.h"

namespace qel {

namespace {

constexpr RecordHead kRecordHead{.newest = {2}, .identitySince = 2, .word = RecordHead::Word::LayoutMode};

class VectorImagePart final : public Part<CQelVectorImage, IQelVectorImage, ErrorForm::WithoutInformation>
{
    STDMETHODIMP GetVector(IQelVector** vector) override
    {
        return Guard([&] { HandOut(vector, [&] { return Object().GetVectorObject(); }); });
    }

    STDMETHODIMP PutVector(IQelVector* vector) override
    {
        return Guard([&] { Object().SetVectorObject(vector); });
    }
};

} // namespace

CQelVectorImage::CQelVectorImage() : ImageClass(kRecordHead)
{
    ExposeInterfaces();
}

CQelVectorImage::CQelVectorImage(const CQelVectorImage& other) : ImageClass(other)
{
    ExposeInterfaces();
    // Assigns the drawing and not the pointer: the left side makes a new object for this image, so
    // a later change to one image does not show in the other.
    GetNativeVector() = other.GetNativeVector();
}

void CQelVectorImage::ExposeInterfaces()
{
    Expose<VectorImagePart>();
    ExposeEffectList();
}

ComPtr<IQelVector> CQelVectorImage::GetVectorObject() const
{
    // This also covers a null object that was set: the next use replaces it with an empty drawing.
    if (!m_vector)
        m_vector = MakeObject<CQelVectorCOM>()->As<IQelVector>();
    return m_vector;
}

void CQelVectorImage::SetVectorObject(IQelVector* object)
{
    m_vector = ComPtr<IQelVector>(object);
    SetModified(true);
}

CQelVector& CQelVectorImage::GetNativeVector() const
{
    void* native = nullptr;
    // The pointer leads into the vector object, so it is good only while m_vector holds that
    // object.
    PassOnFailure(GetVectorObject()->GetNative(&native), GetVectorObject());
    return Out(static_cast<CQelVector*>(native));
}

CQelFrame CQelVectorImage::ContentFrame(const CQelFrame& frame, SIZE drawing) const
{
    // A drawing without a width or height has no proportions to keep, so it takes the whole frame.
    if (drawing.cx == 0 || drawing.cy == 0)
        return frame;
    const CQelSize size{QelUnit::Pixels, double(drawing.cx), double(drawing.cy)};
    switch (m_layoutMode) {
    case QelModeFit:
        return frame.FitSize(size);
    case QelModeCover:
        return frame.CoverSize(size);
    default:
        return frame;
    }
}

void CQelVectorImage::Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                           const CQelClip& clip, DWORD)
{
    if (!MeetsTarget(mapping, frame))
        return;
    const CQelVector& vector = GetNativeVector();
    const CQelFrame content = ContentFrame(frame, vector.GetSize());

    // Needs a name: a temporary would be gone before the drawing starts.
    const ClipSelection clipped(band, mapping, clip);
    // Only quarter turns come here, and for those the bounds are the frame. The pipeline turns by the others.
    vector.Draw(band, DeviceBounds(mapping, content), static_cast<float>(content.rotation));
}

} // namespace qel
