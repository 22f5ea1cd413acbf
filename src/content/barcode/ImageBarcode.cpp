/*
 * Offers the two barcode values as images with COM interfaces and draws them into a frame. The
 * interface parts write through one helper straight into the image's value and mark the image when
 * that value changes. Drawing works out the target and the pitch once for both kinds, then either
 * paints the placeholder or leaves the symbol to the derived class.
 */
#include "content/barcode/ImageBarcode.h"

#include "content/barcode/Placeholder.h"
#include "framework/Strings.h"
#include "image/render/Drawing.h"

namespace qel {

namespace {

constexpr RecordHead kRecordHead{.newest = {2}, .identitySince = 2};

/// The text and the colour, which both kinds of barcode have.
template <class Owner, class Interface>
class BarcodePart : public Part<Owner, Interface>
{
    STDMETHODIMP PutText(BSTR text) final
    {
        // The text is converted before it is compared, so setting the text that is already there
        // does not mark the image.
        return this->Guard([&] { return Put(Barcode().text, ToAnsi(TextOf(text))); });
    }

    STDMETHODIMP GetText(BSTR* text) final
    {
        return this->Guard([&] { HandOut(text, [&] { return MakeBstr(Barcode().text); }); });
    }

    STDMETHODIMP PutColor(COLORREF color) final { return Put(Barcode().color, color); }
    STDMETHODIMP GetColor(COLORREF* color) final { return this->GuardAnswer(color, Barcode().color); }

protected:
    // A reference into the owning image, so what Put assigns is the image's own field.
    auto& Barcode() const { return this->Object().Barcode(); }

    /// An archive rewrites only the images that are modified.
    template <class Value>
    HRESULT Put(Value& field, Value value) const
    {
        // The comparison has to come before the assignment, after which the old value is gone.
        if (field != value)
            this->Object().SetModified(true);
        field = std::move(value);
        return S_OK;
    }
};

// The setters take a value as it comes. An unknown symbology or a density of zero is stored, and
// rendering then draws no symbol.
class LinearPart final : public BarcodePart<CQelBarcodeImage, IQelBarcodeImage>
{
    STDMETHODIMP PutSymbology(long symbology) override { return Put(Barcode().symbology, symbology); }
    STDMETHODIMP GetSymbology(long* symbology) override
    {
        return GuardAnswer(symbology, Barcode().symbology);
    }
    STDMETHODIMP PutDensity(short density) override { return Put(Barcode().density, density); }
    STDMETHODIMP GetDensity(short* density) override { return GuardAnswer(density, Barcode().density); }
    STDMETHODIMP PutAlignment(long alignment) override
    {
        return Put(Barcode().alignment, static_cast<short>(alignment));
    }
    STDMETHODIMP GetAlignment(long* alignment) override
    {
        return GuardAnswer(alignment, Barcode().alignment);
    }
};

// An unknown type is likewise stored and draws no symbol.
class MatrixPart final : public BarcodePart<CQelBarcode2DImage, IQelBarcode2DImage>
{
    STDMETHODIMP PutType(long type) override { return Put(Barcode().type, type); }
    STDMETHODIMP GetType(long* type) override { return GuardAnswer(type, Barcode().type); }
};

} // namespace

BarcodeImageBase::BarcodeImageBase() : CQelLeafImage(kRecordHead) {}

void BarcodeImageBase::Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                            const CQelClip& clip, DWORD flags)
{
    // A density means nothing in a frame that has no physical size.
    if (frame.unit == QelUnit::Pixels || frame.unit == QelUnit::Fraction || frame.width == 0 ||
        !MeetsTarget(mapping, frame))
        return;
    // The pitch is the device width of the frame divided by its width in inches: 2 inches that map
    // to 1200 units give 600. The return on a zero width above keeps the division from having a
    // zero divisor.
    const CQelFrame inches = frame.ConvertUnits(QelUnit::Inches);
    const double pitch = mapping.MapFrame(inches).width / inches.width;
    const RECT target = DeviceBounds(mapping, frame);
    const auto rotation = static_cast<float>(frame.rotation);

    // Selected ahead of both branches, so the clip holds for the placeholder as well as for the
    // symbol.
    const ClipSelection clipped(band, mapping, clip);
    if (flags & QelDrawMarks)
        DrawPlaceholder(band, GetText(), target, rotation);
    else
        Render(band, target, pitch, flags & QelDrawThinBars, rotation);
}

CQelBarcodeImage::CQelBarcodeImage()
{
    // The copying constructor repeats this call with the same identifiers. Keep the two in step,
    // so that a copy offers the same interfaces as its source.
    Expose<LinearPart>({IID_IQelBarcodeImageOlder});
}

CQelBarcodeImage::CQelBarcodeImage(const CQelBarcodeImage& other)
    : ImageClass(other), m_barcode(other.m_barcode)
{
    Expose<LinearPart>({IID_IQelBarcodeImageOlder});
}

CQelBarcode2DImage::CQelBarcode2DImage()
{
    Expose<MatrixPart>();
}

CQelBarcode2DImage::CQelBarcode2DImage(const CQelBarcode2DImage& other)
    : ImageClass(other), m_barcode(other.m_barcode)
{
    Expose<MatrixPart>();
}

} // namespace qel
