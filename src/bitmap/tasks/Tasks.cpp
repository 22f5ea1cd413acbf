/*
 * Carries out the tasks on an image and its mask, and stores those parameters that are not written
 * as one raw value. Apply works on the target it is given, while the Execute of a rotation or flip
 * also moves the mask source kept in the bitmap's settings. Mask tasks build from the image as it
 * is when they run, so their place among the other edits matters.
 */
#include "bitmap/tasks/Tasks.h"

#include "bitmap/object/BitmapData.h"
#include "foundation/Geometry.h"

#include <cstring>

namespace qel {

void CQelBitmapMarkTask::Apply(MaskedImage& target, CQelBitmapData&) const
{
    target.image.Mark(m_flags);
}

void CQelBitmapRotateTask::Apply(MaskedImage& target, CQelBitmapData&) const
{
    const float turns = m_parameters;
    target.image.Rotate(turns, false, kRotationFill);
    if (target.mask.IsValid()) {
        target.mask.Rotate(turns, false, kRotationFill);
    } else if (!IsSideways(turns) && turns != kHalfTurn) {
        // A new image is black, which as a mask is opaque.
        const SIZE size = target.image.GetSize();
        // The size is taken after the rotation, so the mask fits the image as it is now. Half and
        // sideways turns do not get here: an empty mask stays empty.
        target.mask.Create(size.cx, size.cy, CQelBitmapHandle::kMaskBits);
    }
}

void CQelBitmapRotateTask::Execute(CQelBitmapData& data) const
{
    CQelBitmapTask::Execute(data);
    // A mask rebuilt from this source later has to match the turned image. The base call comes
    // first, so if it throws, the source is still unturned.
    if (data.mask.source.IsValid())
        data.mask.source.Rotate(m_parameters, false, kRotationFill);
}

template <TaskName kStoredName, void (CQelBitmapHandle::*kFlip)()>
void FlipTask<kStoredName, kFlip>::Apply(MaskedImage& target, CQelBitmapData&) const
{
    (target.image.*kFlip)();
    if (target.mask.IsValid())
        (target.mask.*kFlip)();
}

template <TaskName kStoredName, void (CQelBitmapHandle::*kFlip)()>
void FlipTask<kStoredName, kFlip>::Execute(CQelBitmapData& data) const
{
    CQelBitmapTask::Execute(data);
    if (data.mask.source.IsValid())
        (data.mask.source.*kFlip)();
}

// The member bodies are defined in this file, so both types are instantiated here, with the same
// names and members as in HandleEdits.
template struct FlipTask<"FlipV", &CQelBitmapHandle::FlipVertical>;
template struct FlipTask<"FlipH", &CQelBitmapHandle::FlipHorizontal>;

void CQelBitmapApplyLUTTask::Apply(MaskedImage& target, CQelBitmapData&) const
{
    target.image.ApplyLUT(m_tables.red, m_tables.green, m_tables.blue,
                          m_tables.all ? &*m_tables.all : nullptr);
}

void CQelBitmapApplyLUTTask::SaveParameters(CQelArchive& archive) const
{
    // Written ahead of the tables, so that the reader knows whether three or four follow.
    archive << m_tables.all.has_value();
    for (const auto* table : {&m_tables.red, &m_tables.green, &m_tables.blue})
        archive.WriteBlock(table->Levels());
    if (m_tables.all)
        archive.WriteBlock(m_tables.all->Levels());
}

void CQelBitmapApplyLUTTask::LoadParameters(CQelArchive& archive)
{
    const bool hasAll = archive.ReadBool();
    for (auto* table : {&m_tables.red, &m_tables.green, &m_tables.blue})
        ReadTable(archive, *table);
    if (hasAll)
        ReadTable(archive, m_tables.all.emplace());
}

void CQelBitmapSetChromaKeyMaskTask::Apply(MaskedImage& target, CQelBitmapData& data) const
try {
    target.mask.BuildChromaKeyMask(target.image, m_parameters);
} catch (const CQelKitException& failure) {
    // Left in the settings, a key that is neither green nor blue would fail every later load and resize.
    const bool refused = failure.Error() == static_cast<int>(kit::Result::BadParameter);
    // The settings may hold another type or key by now; they are dropped only if they still are
    // the ones refused here.
    if (refused && data.mask.type == QelMaskChromaKey &&
        std::memcmp(&data.mask.chromaKey, &m_parameters, sizeof(m_parameters)) == 0) {
        data.mask.Reset();
        data.EmptyMasks();
    }
    throw;
}

void CQelBitmapSetColorMaskTask::Apply(MaskedImage& target, CQelBitmapData&) const
{
    target.mask.BuildColorMask(target.image, m_parameters);
}

void CQelBitmapSetBitmapMaskTask::Apply(MaskedImage& target, CQelBitmapData&) const
{
    target.mask.BuildBitmapMask(target.image, m_source);
}

void CQelBitmapSetPrimatteMaskTask::Apply(MaskedImage& target, CQelBitmapData& data) const
{
    // The samples come from the bitmap when the task runs and are not part of the task's stored
    // record.
    target.mask.BuildPrimatteMask(target.image, m_adjustments, data.mask.samples);
}

void CQelBitmapSetPrimatteMaskTask::SaveParameters(CQelArchive& archive) const
{
    WriteAdjustments(archive, m_adjustments);
}

void CQelBitmapSetPrimatteMaskTask::LoadParameters(CQelArchive& archive)
{
    ReadAdjustments(archive, m_adjustments);
}

} // namespace qel
