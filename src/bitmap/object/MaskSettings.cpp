/*
 * Moves a bitmap's mask settings between objects and archives. The type chooses which parameter
 * set is copied, written or read; the other sets stay as they are, except that the source bitmap
 * is emptied whenever Start runs. Write and Read must handle the same fields in the same order, as
 * must WriteAdjustments and ReadAdjustments.
 */
#include "bitmap/object/MaskSettings.h"

namespace qel {

namespace {

constexpr Schema kChromaKeySchema{2};

} // namespace

void CQelBitmapMaskSettings::Start(QelMaskType newType, bool enable)
{
    type = newType;
    enabled = enable;
    source.Reset();
}

void CQelBitmapMaskSettings::CopyFrom(const CQelBitmapMaskSettings& other)
{
    Start(other.type, true);
    switch (other.type) {
    case QelMaskChromaKey:
        chromaKey = other.chromaKey;
        break;
    case QelMaskColor:
        color = other.color;
        break;
    case QelMaskBitmap:
        source = other.source;
        break;
    case QelMaskPrimatte:
        adjustments = other.adjustments;
        break;
    default:
        // Start has just set enabled to true, so a type without parameters, QelMaskNone among
        // them, has to be turned off again here.
        Reset();
    }
    // Copied whatever the type is, even after the reset above, which leaves the samples alone.
    samples = other.samples;
}

void CQelBitmapMaskSettings::Write(CQelArchive& archive, bool compress)
{
    archive << enabled << type;
    switch (type) {
    case QelMaskChromaKey:
        archive << kChromaKeySchema;
        archive.Write(&chromaKey, sizeof(chromaKey));
        break;
    case QelMaskColor:
        archive << color;
        break;
    case QelMaskBitmap:
        source.Write(nullptr, archive, compress, 0);
        break;
    case QelMaskPrimatte:
        WriteAdjustments(archive, adjustments);
        break;
    default:
        break;
    }
}

void CQelBitmapMaskSettings::Read(CQelArchive& archive)
{
    archive >> enabled >> type;
    switch (type) {
    case QelMaskChromaKey:
        ReadFrameworkSchema(archive, kChromaKeySchema, kChromaKeySchema.version);
        chromaKey = archive.ReadValue<CQelChromaKeyParameters>();
        break;
    case QelMaskColor:
        archive >> color;
        break;
    case QelMaskBitmap:
        source.Read(nullptr, archive);
        break;
    case QelMaskPrimatte:
        ReadAdjustments(archive, adjustments);
        break;
    default:
        break;
    }
}

void WriteAdjustments(CQelArchive& archive, const CQelBitmapAdjustments& adjustments)
{
    // The flag tells the reader whether four tables follow or the brightness comes next.
    archive << adjustments.settings << (adjustments.tables != nullptr);
    if (const CQelToneTables* tables = adjustments.tables.get()) {
        for (const auto* table : {&tables->red, &tables->green, &tables->blue, &tables->all})
            archive.WriteBlock(table->Levels());
    }
    archive << adjustments.brightness << adjustments.contrast << adjustments.saturation;
}

void ReadAdjustments(CQelArchive& archive, CQelBitmapAdjustments& adjustments)
{
    // Old tables must go first: when the flag reads false, nothing below would replace them.
    adjustments = {};
    bool tablesPresent = false;
    archive >> adjustments.settings >> tablesPresent;
    if (tablesPresent) {
        auto tables = std::make_shared<CQelToneTables>();
        for (auto* table : {&tables->red, &tables->green, &tables->blue, &tables->all})
            ReadTable(archive, *table);
        // Attached only once all four are filled, so a read that throws leaves no half-filled
        // tables behind.
        adjustments.tables = std::move(tables);
    }
    archive >> adjustments.brightness >> adjustments.contrast >> adjustments.saturation;
}

} // namespace qel
