/*
 * Adds an identifier, a label and a value to the container, over COM, in the drawing and in the
 * record. The drawing and record methods override the container's virtual ones and call them first
 * or in between, so the base class still decides when they run. The label is drawn while there is
 * no child, and the record is the container's own record between a leading schema and the three
 * fields.
 */
#include "image/container/ImageContainerLabeled.h"

#include "foundation/ArchiveStream.h"
#include "foundation/Geometry.h"
#include "framework/Strings.h"
#include "image/container/Marks.h"
#include "image/render/Drawing.h"

namespace qel {

namespace {

constexpr Schema kSchema{1};

class LabeledPart final : public Part<CQelImageContainerLabeled, IQelImageContainerLabeled>
{
    STDMETHODIMP GetIdentifier(VARIANT* identifier) override
    {
        return Guard([&] { HandOut(identifier, [&] { return Object().GetIdentifier(); }); });
    }

    STDMETHODIMP PutIdentifier(VARIANT identifier) override
    {
        // The caller still owns the VARIANT it passed, so the container keeps a copy.
        return Guard([&] { Object().SetIdentifier(CopyOfValue(identifier)); });
    }

    STDMETHODIMP GetLabel(BSTR* label) override
    {
        return Guard([&] { HandOut(label, [&] { return MakeBstr(Object().GetLabel()); }); });
    }

    STDMETHODIMP PutLabel(BSTR label) override
    {
        return Guard([&] { Object().SetLabel(ToAnsi(TextOf(label))); });
    }

    STDMETHODIMP GetValue(long* value) override
    {
        return Guard([&] { Out(value) = Object().GetValue(); });
    }

    STDMETHODIMP PutValue(long value) override
    {
        return Guard([&] { Object().SetValue(value); });
    }
};

} // namespace

CQelImageContainerLabeled::CQelImageContainerLabeled()
{
    // The base constructor has exposed the container's interfaces by now; this adds one more.
    Expose<LabeledPart>();
}

CQelImageContainerLabeled::CQelImageContainerLabeled(const CQelImageContainerLabeled& other)
    : ImageClass(other), m_identifier(other.m_identifier), m_label(other.m_label), m_value(other.m_value)
{
    Expose<LabeledPart>();
}

void CQelImageContainerLabeled::SetIdentifier(Variant identifier)
{
    m_identifier = std::move(identifier);
    SetModified(true);
}

void CQelImageContainerLabeled::SetLabel(std::string label)
{
    m_label = std::move(label);
    SetModified(true);
}

void CQelImageContainerLabeled::SetValue(long value)
{
    m_value = value;
    SetModified(true);
}

// The label goes on top of the container's own drawing, so no mask dims it.
void CQelImageContainerLabeled::DrawContents(HDC dc, const Drawing& drawing)
{
    CQelImageContainer::DrawContents(dc, drawing);
    // With both mark flags set, the hatching appears but the label does not.
    if (GetChild() || !drawing.ShowsLabels())
        return;
    // The container's drawing has ended its own clip selection, so the clip is set again for the
    // label.
    const ClipSelection clipped(dc, drawing.mapping, drawing.clip);
    const RECT bounds = DeviceBounds(drawing.mapping, drawing.ownFrame);
    DrawLabelBox(dc, m_label, bounds, Width(bounds));
}

void CQelImageContainerLabeled::WriteRecord(CQelArchive& archive, IUnknown& cache)
{
    // The schema must stand before the container's record, because ReadRecord checks it before
    // handing the stream to the base class.
    archive << kSchema;
    CQelImageContainer::WriteRecord(archive, cache);
    WriteVariant(archive, m_identifier);
    WriteWideString(archive, ToWide(m_label));
    archive << m_value;
}

void CQelImageContainerLabeled::ReadRecord(IStream& stream, IUnknown& cache, BOOL loadNow)
{
    // This archive and the one in the base class take turns on the same stream. That works only
    // while neither reads ahead of what it returns.
    CQelArchiveStream archive(&stream);
    ReadFrameworkSchema(archive, kSchema);
    CQelImageContainer::ReadRecord(stream, cache, loadNow);
    m_identifier = ReadVariant(archive);
    // The order must match WriteRecord: identifier, label, value.
    archive >> m_label >> m_value;
}

} // namespace qel
