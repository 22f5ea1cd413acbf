#pragma once

#include "content/text/TextPathObject.h"
#include "content/text/image/TextImageBase.h"

namespace qel {

/// Rich text, set along an arc in its frame.
class CQelTextPathImage final : public ImageClass<CQelTextPathImage, CQelTextImageBase>
{
public:
    static constexpr CLSID kClassID = CLSID_QelTextPathImage;
    static constexpr const char* kProgID = "Larkspire.TextPathImage";

    CQelTextPathImage();
    CQelTextPathImage(const CQelTextPathImage& other);

    CQelTextPathObject& Text() { return m_text; }
    double GetLayoutScale(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame);

    CQelFrame AdjustFrame(const CQelFrame& frame) override;

private:
    void ExposeInterfaces();
    CQelTextLayoutRequest GetMappingScale(const CQelDeviceMapping& mapping, const CQelFrame& frame,
                                          DWORD drawFlags) const override;
    void DrawInBox(HDC dc, CQelTextLayoutRequest request, const RECT& box, int angle) override
    {
        m_text.Draw(dc, request, box, angle);
    }

    void SaveFields(CQelArchive& archive, int version) override;
    void LoadFields(CQelArchive& archive, int version) override;

    CQelTextPathObject m_text;
};

} // namespace qel
