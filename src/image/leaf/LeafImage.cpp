/*
 * Reads and writes the single record of an image without children, and offers it through two COM
 * persistence interfaces. Both interface parts forward to the same Load and Save, so their bytes
 * are the same. The record is a head, whose form RecordHead describes, followed by the fields of
 * the derived class; Load and Save must keep to one order.
 */
#include "image/leaf/LeafImage.h"

#include "foundation/ArchiveDummy.h"
#include "foundation/ArchiveStream.h"
#include "image/base/PersistPart.h"

namespace qel {

namespace {

template <class Interface>
class LeafPersistPart : public PersistPart<CQelLeafImage, Interface, ErrorForm::WithoutInformation>
{
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) final
    {
        return this->Guard([&]() -> HRESULT {
            ULARGE_INTEGER& length = Out(size);
            if (this->Object().TellsSavedSize())
                length.QuadPart = this->Object().GetSavedSize();
            return E_NOTIMPL;
        });
    }

protected:
    HRESULT LoadFrom(IStream* stream) const
    {
        return this->Guard([&] {
            CQelArchiveStream archive(&Out(stream));
            this->Object().Load(archive);
        });
    }

    HRESULT SaveTo(IStream* stream, BOOL clearDirty) const
    {
        return this->Guard([&] {
            CQelArchiveStream archive(&Out(stream));
            this->Object().Save(archive);
            // Reached only when Save has not thrown, so an image whose writing failed still counts
            // as modified.
            if (clearDirty)
                this->Object().SetModified(false);
        });
    }
};

class RecordPart final : public LeafPersistPart<IQelPersistArchive>
{
    STDMETHODIMP Load(IStream* stream, IUnknown*, BOOL) override { return LoadFrom(stream); }
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty, IUnknown*) override
    {
        return SaveTo(stream, clearDirty);
    }
};

class PersistStreamPart final : public LeafPersistPart<IPersistStream>
{
    STDMETHODIMP Load(IStream* stream) override { return LoadFrom(stream); }
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override { return SaveTo(stream, clearDirty); }
};

} // namespace

CQelLeafImage::CQelLeafImage(const RecordHead& head) : m_head(head)
{
    Expose<RecordPart>();
}

CQelLeafImage::CQelLeafImage(const CQelLeafImage& other) : CQelImageBase(other), m_head(other.m_head)
{
    Expose<RecordPart>();
}

// The copy constructor above exposes RecordPart alone, so a derived class that wants this part
// calls this in its copy constructor too.
void CQelLeafImage::ExposePersistStream()
{
    Expose<PersistStreamPart>();
}

void CQelLeafImage::Save(CQelArchive& archive)
{
    const Schema schema = SchemaToWrite();
    // The identity is written whatever the version, while Load skips it below identitySince.
    // SchemaToWrite must therefore not answer a version older than that.
    archive << schema << GetObjectID();
    if (m_head.word != RecordHead::Word::Absent)
        archive << (m_head.word == RecordHead::Word::LayoutMode ? m_layoutMode : 0L);
    WriteTagsAndPlacement(archive, m_head.tags);
    SaveFields(archive, schema.version);
}

void CQelLeafImage::Load(CQelArchive& archive)
{
    const int version = ReadFrameworkSchema(archive, m_head.newest);
    if (version >= m_head.identitySince)
        SetObjectID(archive.ReadGuid());
    // A reserved word is read and dropped, because the tags start right behind it.
    const long word = m_head.word != RecordHead::Word::Absent ? archive.ReadLong() : 0;
    ReadTagsAndPlacement(archive, m_head.tags);
    LoadFields(archive, version);

    CentrePixelPosition();
    // Set this late, the mode read above is not yet visible to LoadFields, and a failure there
    // leaves the old one.
    if (m_head.word == RecordHead::Word::LayoutMode)
        m_layoutMode = word;
    FireLoaded();
}

std::int32_t CQelLeafImage::GetSavedSize()
{
    // Measures by a full Save into a counting archive, so SaveFields also runs when nothing is
    // stored and must not change the image.
    CQelArchiveDummy counter;
    Save(counter);
    return counter.Size();
}

} // namespace qel
