#pragma once

#include "foundation/Archive.h"

#include <qel/Vectors.h>

namespace qel {

/// One drawing and its bounds. Loading gives an enhanced metafile; only a host attaches the older kind.
class CQelVectorData
{
public:
    CQelVectorData() = default;
    explicit CQelVectorData(const CQelMetafileHandles& adopted);
    CQelVectorData(const CQelVectorData& other);

    bool HasPicture() const { return m_metafile || m_enhanced; }
    SIZE GetSize() const;

    /// Of two handles only the Windows metafile is copied, and only that is saved.
    CQelMetafileHandles CopyHandles() const;
    CQelMetafileHandles DetachHandles();
    /// Leaves the bounds.
    void Clear();

    /// Both fill data that has no picture.
    bool LoadFile(const std::string& path);
    void Load(CQelArchive& archive);
    /// Both fail for a handle whose bits cannot be read, rather than store an empty drawing.
    bool SaveFile(const std::string& path) const;
    void Save(CQelArchive& archive) const;

    bool Draw(HDC dc, const RECT& destination, float rotation) const;

private:
    bool LoadEnhanced(std::span<const BYTE> file);
    bool LoadPlaceable(std::span<const BYTE> file);
    Bytes GetBits() const;

    Metafile m_metafile;
    EnhancedMetafile m_enhanced;
    RECT m_bounds = {};
    /// `m_metafile` as the kit paints it, made for the first drawing.
    mutable EnhancedMetafile m_kitCopy;
};

} // namespace qel
