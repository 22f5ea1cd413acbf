#pragma once

// The frame of the images that have no children and keep one record: filters, barcodes, texts and vectors.
// A class adds its properties, `Draw`, and the fields that follow the head of its record. Both its
// constructors expose its interface parts, since a copy does not inherit them; see ImageVector.h.

#include "image/base/ImageBase.h"

namespace qel {

/// How the head of a leaf's record differs from class to class.
struct RecordHead
{
    /// What stands between the identity and the tags.
    enum class Word
    {
        Reserved,
        LayoutMode,
        Absent,
    };

    /// Every version from 1 to this one is read.
    Schema newest;
    /// Older records have no identity, and the image keeps its own.
    int identitySince = 1;
    Word word = Word::Reserved;
    TagForm tags = TagForm::WithEffects;
};

class CQelLeafImage : public CQelImageBase
{
public:
    /// Exposes IQelPersistArchive.
    explicit CQelLeafImage(const RecordHead& head);

    /// Records the whole-parent clip, whatever the request's.
    void CalcFrame(const LayoutRequest& request) override { LayOutLeaf(request, {}); }

    void Save(CQelArchive& archive);
    /// Ends with the loaded notice. A failure leaves what has been read so far.
    void Load(CQelArchive& archive);

    /// Whether GetSizeMax writes the length of the record before it answers E_NOTIMPL.
    virtual bool TellsSavedSize() const { return false; }
    std::int32_t GetSavedSize();

protected:
    CQelLeafImage(const CQelLeafImage& other);

    /// IPersistStream over the same record.
    void ExposePersistStream();

    /// A class whose record has a shorter form may write an older version.
    virtual Schema SchemaToWrite() const { return m_head.newest; }
    virtual void SaveFields(CQelArchive& archive, int version) = 0;
    virtual void LoadFields(CQelArchive& archive, int version) = 0;

private:
    RecordHead m_head;
};

} // namespace qel
