/*
 * Declares the linear and the two-dimensional barcode as image classes, each of which holds a
 * barcode value and passes drawing, saving and loading on to it. Draw is final in the common base
 * and asks the derived class, through two private virtual methods, for the placeholder's text or
 * for the symbol itself.
 */
#pragma once

#include "content/barcode/Barcode.h"
#include "content/barcode/Barcode2D.h"
#include "image/leaf/LeafImage.h"

namespace qel {

/// What the two barcode images share: where their symbol goes, and the placeholder in its stead.
class BarcodeImageBase : public CQelLeafImage
{
public:
    BarcodeImageBase();

    void Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
              const CQelClip& clip, DWORD flags) final;

private:
    // Draw needs this for the placeholder alone; Render takes the text from the value.
    virtual const std::string& GetText() const = 0;
    // Called with the clip already selected, and not at all when marks are drawn.
    virtual void Render(HDC dc, const RECT& target, double pitch, bool allowSubUnit,
                        float rotation) const = 0;
};

class CQelBarcodeImage final : public ImageClass<CQelBarcodeImage, BarcodeImageBase>
{
public:
    static constexpr CLSID kClassID = CLSID_QelBarcodeImage;
    static constexpr const char* kProgID = "Larkspire.BarcodeImage";

    CQelBarcodeImage();
    CQelBarcodeImage(const CQelBarcodeImage& other);

    // Writing through this reference does not mark the image as modified. The caller has to do
    // that, as the interface part does.
    CQelBarcode& Barcode() { return m_barcode; }

private:
    const std::string& GetText() const override { return m_barcode.text; }
    void Render(HDC dc, const RECT& target, double pitch, bool allowSubUnit, float rotation) const override
    {
        m_barcode.Render(dc, target, pitch, allowSubUnit, rotation);
    }
    // The number passed in is not used: the value's record begins with a schema of its own, which
    // tells the reader whether an alignment follows.
    void SaveFields(CQelArchive& archive, int) override { WriteBarcode(archive, m_barcode); }
    void LoadFields(CQelArchive& archive, int) override { ReadBarcode(archive, m_barcode); }

    CQelBarcode m_barcode;
};

class CQelBarcode2DImage final : public ImageClass<CQelBarcode2DImage, BarcodeImageBase>
{
public:
    static constexpr CLSID kClassID = CLSID_QelBarcode2DImage;
    static constexpr const char* kProgID = "Larkspire.Barcode2DImage";

    CQelBarcode2DImage();
    CQelBarcode2DImage(const CQelBarcode2DImage& other);

    CQelBarcode2D& Barcode() { return m_barcode; }

private:
    const std::string& GetText() const override { return m_barcode.text; }
    // Pitch, thin bars and rotation have no bearing here, because the symbol is fitted to the
    // target and stays upright.
    void Render(HDC dc, const RECT& target, double, bool, float) const override
    {
        m_barcode.Render(dc, target);
    }
    void SaveFields(CQelArchive& archive, int) override { WriteBarcode2D(archive, m_barcode); }
    void LoadFields(CQelArchive& archive, int) override { ReadBarcode2D(archive, m_barcode); }

    CQelBarcode2D m_barcode;
};

} // namespace qel
