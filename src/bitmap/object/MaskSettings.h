#pragma once

#include "bitmap/handle/Adjustments.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/SampleRegions.h"

#include <qel/Bitmap.h>

namespace qel {

/// The mask settings that are cheap to copy. Those of another type than the present one are merely kept.
struct MaskParameters
{
    bool enabled = false;
    QelMaskType type = QelMaskNone;
    CQelChromaKeyParameters chromaKey;
    COLORREF color = 0;
    CQelBitmapAdjustments adjustments;
    CQelSampleRegions samples;
};

/// How the masks of a bitmap are made.
struct CQelBitmapMaskSettings : MaskParameters
{
    /// What a bitmap mask is stretched from.
    CQelBitmapHandle source;

    void Reset() { Start(QelMaskNone, false); }
    /// Turns to another type, whose parameters the caller sets next.
    void Start(QelMaskType newType, bool enable);
    /// Takes over another bitmap's mask, which is enabled here even if it was not there.
    void CopyFrom(const CQelBitmapMaskSettings& other);

    /// The switch, the type and that type's parameters; the sample regions are stored apart.
    void Write(CQelArchive& archive, bool compress);
    void Read(CQelArchive& archive);
};

void WriteAdjustments(CQelArchive& archive, const CQelBitmapAdjustments& adjustments);
void ReadAdjustments(CQelArchive& archive, CQelBitmapAdjustments& adjustments);

inline void ReadTable(CQelArchive& archive, CQelToneTable& table)
{
    archive.ReadExactly(table.Levels().data(), CQelToneTable::kLevels);
}

} // namespace qel
