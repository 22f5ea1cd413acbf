#pragma once

#include "content/vector/VectorData.h"

namespace qel {

/// A drawing as a value. Copies share their data until one of them changes.
class CQelVector
{
public:
    bool HasPicture() const { return m_data->HasPicture(); }
    SIZE GetSize() const { return m_data->GetSize(); }

    /// Takes the handles over; the drawing then has no size.
    void AttachHandles(const CQelMetafileHandles& handles);
    CQelMetafileHandles DetachHandles() { return MakeUnique(true).DetachHandles(); }
    CQelMetafileHandles CopyHandles() const { return m_data->CopyHandles(); }
    void Clear() { AttachHandles({}); }

    /// A load that fails leaves no picture.
    bool LoadFile(const std::string& path) { return MakeUnique(false).LoadFile(path); }
    bool SaveFile(const std::string& path) const { return m_data->SaveFile(path); }
    void Load(CQelArchive& archive);
    void Save(CQelArchive& archive) const;

    /// For a quarter turn `destination` is where the turned drawing lies. False when there is no picture.
    bool Draw(HDC dc, const RECT& destination, float rotation) const
    {
        return m_data->Draw(dc, destination, rotation);
    }

private:
    /// Data that no one else holds: with `copy` it keeps the picture, and otherwise it has none.
    CQelVectorData& MakeUnique(bool copy);

    std::shared_ptr<CQelVectorData> m_data = std::make_shared<CQelVectorData>();
};

} // namespace qel
