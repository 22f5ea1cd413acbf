#pragma once

#include "content/vector/Vector.h"
#include "image/leaf/LeafImage.h"

namespace qel {

/// Shows the drawing of a vector object in its frame.
class CQelVectorImage final : public ImageClass<CQelVectorImage, CQelLeafImage>
{
public:
    static constexpr CLSID kClassID = CLSID_QelVectorImage;
    static constexpr const char* kProgID = "Larkspire.VectorImage";

    CQelVectorImage();
    /// The copy has a vector object of its own, which shares the drawing.
    CQelVectorImage(const CQelVectorImage& other);

    /// Makes one when there is none.
    ComPtr<IQelVector> GetVectorObject() const;
    void SetVectorObject(IQelVector* object);

    void CalcFrame(const LayoutRequest& request) override { LayOutLeaf(request, request.clip); }
    void Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
              const CQelClip& clip, DWORD flags) override;

private:
    void ExposeInterfaces();
    /// Raises for a vector object that is not the module's own.
    CQelVector& GetNativeVector() const;
    CQelFrame ContentFrame(const CQelFrame& frame, SIZE drawing) const;

    void SaveFields(CQelArchive& archive, int) override { GetNativeVector().Save(archive); }
    void LoadFields(CQelArchive& archive, int) override { GetNativeVector().Load(archive); }

    mutable ComPtr<IQelVector> m_vector;
};

} // namespace qel
