#pragma once

#include "image/container/ImageContainer.h"

namespace qel {

/// A container that carries an identifier, a label and a value for the host, and shows the label while it is
/// empty. Setting them marks the image modified and announces nothing.
class CQelImageContainerLabeled final : public ImageClass<CQelImageContainerLabeled, CQelImageContainer>
{
public:
    static constexpr CLSID kClassID = CLSID_QelImageContainerLabeled;
    static constexpr const char* kProgID = "Larkspire.ImageContainerLabeled";

    CQelImageContainerLabeled();
    CQelImageContainerLabeled(const CQelImageContainerLabeled& other);

    const Variant& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(Variant identifier);
    const std::string& GetLabel() const { return m_label; }
    void SetLabel(std::string label);
    long GetValue() const { return m_value; }
    void SetValue(long value);

private:
    void DrawContents(HDC dc, const Drawing& drawing) override;
    void WriteRecord(CQelArchive& archive, IUnknown& cache) override;
    void ReadRecord(IStream& stream, IUnknown& cache, BOOL loadNow) override;

    Variant m_identifier;
    std::string m_label;
    long m_value = 0;
};

} // namespace qel
