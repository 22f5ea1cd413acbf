#include "content/text/image/ImageTextPath.h"

#include "content/text/image/TextMethods.h"

namespace qel {

namespace {

constexpr RecordHead kRecordHead{.newest = {1}, .word = RecordHead::Word::Absent};
constexpr QELTEXTMAPPING kDefaultMapping{.units = QelUnit::Fraction, .value = 0.25};
constexpr double kExactFit = 1;

template <class Interface>
using PartOf = TextPart<CQelTextPathImage, Interface>;

class LayoutPart final : public LayoutMethods<CQelTextPathImage>
{
    STDMETHODIMP CanAutoSize(VARIANT_BOOL* can) override { return GetAutoSize(can); }

    STDMETHODIMP GetAutoSize(VARIANT_BOOL* on) override
    {
        return Guard([&] {
            Required(on) = VARIANT_FALSE;
            return S_FALSE;
        });
    }

    STDMETHODIMP SetAutoSize(VARIANT_BOOL on) override { return on ? E_INVALIDARG : S_FALSE; }
};

class TextPathPart final : public SelectionMethods<SizingMethods<PartOf<IQelTextPathImage>>>
{
    STDMETHODIMP GetSpacing(double* spacing) override
    {
        return Answer(spacing, [&] { return Text().GetSpacing(); });
    }

    STDMETHODIMP SetSpacing(double spacing) override
    {
        return Edit(Notice::Never, [&] { return Text().SetSpacing(spacing); });
    }

    STDMETHODIMP GetMode(QelPathShape* shape) override
    {
        return Answer(shape, [&] { return Text().GetMode(); });
    }

    STDMETHODIMP SetMode(QelPathShape shape) override
    {
        return Guard([&] { Text().SetMode(shape); });
    }

    STDMETHODIMP GetAlignment(QelTextAlignment* alignment) override
    {
        return Answer(alignment, [&] { return Text().GetAlignment(); });
    }

    STDMETHODIMP SetAlignment(QelTextAlignment alignment) override
    {
        return Edit(Notice::Never, [&] { return Text().SetAlignment(alignment); });
    }
};

} // namespace

CQelTextPathImage::CQelTextPathImage() : ImageClass(kRecordHead, kDefaultMapping, kExactFit)
{
    ExposeInterfaces();
}

CQelTextPathImage::CQelTextPathImage(const CQelTextPathImage& other) : ImageClass(other)
{
    m_text = other.m_text;
    ExposeInterfaces();
}

void CQelTextPathImage::ExposeInterfaces()
{
    Expose<TextPathPart>();
    Expose<ContentMethods<PartOf<IQelTextContent>>>();
    Expose<LabelMethods<PartOf<IQelTextLabels>>>();
    Expose<LayoutPart>();
    ExposePersistStream();
    ExposeEffectList();
}

CQelTextLayoutRequest CQelTextPathImage::GetMappingScale(const CQelDeviceMapping& mapping,
                                                         const CQelFrame& frame, DWORD drawFlags) const
{
    return {GetMappedScale(mapping, frame, std::min(frame.width, frame.height)),
            drawFlags & QelDrawMarks ? kExactFit : m_shrinkStep};
}

double CQelTextPathImage::GetLayoutScale(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame)
{
    return m_text.Measure(dc, GetMappingScale(mapping, frame, 0), DeviceBox(mapping, frame));
}

CQelFrame CQelTextPathImage::AdjustFrame(const CQelFrame& frame)
{
    // The baseline touches the frame's edges, so descenders hang outside it.
    return {frame.unit, frame.x, frame.y, 2 * frame.width, 2 * frame.height, frame.rotation};
}

void CQelTextPathImage::SaveFields(CQelArchive& archive, int)
{
    archive << m_text.GetSpacing();
    WriteMapping(archive);
    archive << m_shrinkStep;
    m_text.SaveText(archive);
}

void CQelTextPathImage::LoadFields(CQelArchive& archive, int)
{
    const double spacing = archive.ReadDouble();
    ReadMapping(archive);
    m_shrinkStep = archive.ReadDouble();
    m_text.LoadText(archive);
    m_text.SetSpacing(spacing);
}

} // namespace qel
