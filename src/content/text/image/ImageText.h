#pragma once

#include "content/text/TextObject.h"
#include "content/text/image/TextImageBase.h"

namespace qel {

/// Rich text, set in lines in its frame.
class CQelTextImage final : public ImageClass<CQelTextImage, CQelTextImageBase>
{
public:
    static constexpr CLSID kClassID = CLSID_QelTextImage;
    static constexpr const char* kProgID = "Larkspire.TextImage";

    CQelTextImage();
    CQelTextImage(const CQelTextImage& other);

    CQelTextObject& Text() { return m_text; }

    /// 0 or 1, unless a record brought another value.
    VARIANT_BOOL GetAutoSize() const { return m_autoSize; }
    /// True when that changed the setting.
    bool SetAutoSize(bool on);

    /// The text as a drawing with these arguments lays it out.
    PlacedText Place(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame);
    double GetLayoutScale(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame);

    std::string GetPdfPath(const RECT& box, short pixelsPerInch) override;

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

    VARIANT_BOOL m_autoSize = TRUE;
    CQelTextObject m_text;
};

} // namespace qel
