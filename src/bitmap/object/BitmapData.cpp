#include "bitmap/object/BitmapData.h"

#include "bitmap/tasks/Tasks.h"

#include <algorithm>

namespace qel {

std::shared_ptr<CQelBitmapData> CQelBitmapData::CopyWithImages() const
{
    auto copy = std::make_shared<CQelBitmapData>(*this);
    copy->m_suspended = false;
    copy->m_runningTask = false;
    return copy;
}

std::shared_ptr<CQelBitmapData> CQelBitmapData::CopyWithoutImages() const
{
    auto copy = std::make_shared<CQelBitmapData>();
    static_cast<BitmapSettings&>(*copy) = *this;
    static_cast<MaskParameters&>(copy->mask) = mask;
    return copy;
}

MaskedImage& CQelBitmapData::Final(bool update)
{
    if (update)
        ResumeTasks();
    return m_final;
}

bool CQelBitmapData::IsValid() const
{
    return (!keepFinal || m_final.image.IsValid()) && (!draftEnabled || m_draft.image.IsValid());
}

bool CQelBitmapData::IsFinalMissing() const
{
    return !m_final.image.IsValid() && !finalGivenUp && (!keepFinal || rememberedFinalSize.cx != 0);
}

SIZE CQelBitmapData::GetSize(bool ofFinal)
{
    if (keepFinal && !m_suspended)
        return ofFinal ? GetFinal().GetSize() : rememberedDraftSize;
    return ofFinal ? rememberedFinalSize : m_draft.image.GetSize();
}

void CQelBitmapData::Changed(bool keepMask)
{
    ResumeTasks();
    EmptyMasks();
    // A bitmap mask goes with its source, which the load of a file without an alpha channel empties.
    if (!keepMask || (mask.type == QelMaskBitmap && !mask.source.IsValid()))
        mask.Reset();
    RegenerateDraft();
    rememberedDraftSize = m_draft.image.GetSize();
    rememberedFinalSize = m_final.image.GetSize();
    RebuildDraftMask();
    RecordFinalMaskTask();
}

void CQelBitmapData::Clear()
{
    Final() = {};
    m_draft = {};
    rememberedDraftSize = {};
    rememberedFinalSize = {};
}

void CQelBitmapData::RegenerateDraft()
{
    if (!draftEnabled)
        return;
    CQelBitmapHandle& image = GetFinal();
    // A bitmap that has given up its final image keeps its draft.
    if (!image.IsValid()) {
        rememberedDraftSize = {};
        return;
    }
    // Unedited, the final image stays its file's bytes, and the host may delete the file.
    image.HoldFile();
    if (image.GetMemorySize() > draftMemoryBudget)
        m_draft.image.DraftFrom(image, draftMemoryBudget, draftBitsPerPixel);
    else
        m_draft.image = image;
    // Decoded, a draft is shown without pushing out the pictures that are kept for the final images.
    m_draft.image.DecodeSource();
    rememberedDraftSize = m_draft.image.GetSize();
}

SharedTask CQelBitmapData::MakeMaskTask() const
{
    switch (mask.type) {
    case QelMaskChromaKey:
        return std::make_shared<CQelBitmapSetChromaKeyMaskTask>(mask.chromaKey);
    case QelMaskColor:
        return std::make_shared<CQelBitmapSetColorMaskTask>(mask.color);
    case QelMaskBitmap:
        return std::make_shared<CQelBitmapSetBitmapMaskTask>(mask.source);
    case QelMaskPrimatte:
        return std::make_shared<CQelBitmapSetPrimatteMaskTask>(mask.adjustments.settings);
    default:
        return nullptr;
    }
}

void CQelBitmapData::RebuildDraftMask()
{
    if (!draftEnabled)
        return;
    m_draft.mask.Reset();
    if (!m_draft.image.IsValid())
        return;
    if (const SharedTask task = MakeMaskTask())
        task->Apply(m_draft, *this);
}

void CQelBitmapData::RecordFinalMaskTask()
{
    if (!keepFinal)
        return;
    if (SharedTask task = MakeMaskTask())
        AddTask(std::move(task));
}

void CQelBitmapData::EmptyMasks()
{
    m_final.mask.Reset();
    m_draft.mask.Reset();
}

void CQelBitmapData::EnsureMask()
{
    ResumeTasks();
    if (mask.type != QelMaskPrimatte)
        return;
    // Keying is slow, so one call builds one mask, the final one first.
    for (MaskedImage* target : {&m_final, &m_draft}) {
        if (target->image.IsValid() && !target->mask.IsValid()) {
            MakeMaskTask()->Apply(*target, *this);
            return;
        }
    }
}

void CQelBitmapData::Record(SharedTask task)
{
    if (m_draft.image.IsValid())
        task->Apply(m_draft, *this);
    AddTask(std::move(task));
}

void CQelBitmapData::AddTask(SharedTask task)
{
    if (!m_final.image.IsValid())
        return;
    // Queued before anything runs, so that the failure of an earlier task does not cost this one its place.
    m_tasks.push_back(std::move(task));
    FlushTasks();
}

void CQelBitmapData::FlushTasks()
{
    // A processor may ask the bitmap something in the middle of its task; the later tasks must still wait.
    if (std::exchange(m_runningTask, true))
        return;
    const ScopeExit done([this] { m_runningTask = false; });

    while (!m_suspended && !m_tasks.empty()) {
        // A task leaves the queue before it runs. Were a failed one to stay, every later call would fail too.
        const SharedTask task = std::move(m_tasks.front());
        m_tasks.pop_front();
        if (m_final.image.IsValid())
            task->Execute(*this);
    }
}

void CQelBitmapData::ResumeTasks()
{
    m_suspended = false;
    FlushTasks();
}

void CQelBitmapData::SaveTasks(CQelArchive& archive) const
{
    archive << static_cast<std::uint32_t>(std::ranges::count_if(m_tasks, &CQelBitmapTask::IsStored));
    for (const SharedTask& task : m_tasks)
        WriteTaskRecord(archive, *task);
}

void CQelBitmapData::LoadTasks(CQelArchive& archive)
{
    for (std::uint32_t count = archive.ReadDword(); count != 0; --count) {
        SharedTask task = ReadTaskRecord(archive);
        // A record does not say how long it is, so nothing behind an unknown one can be found.
        if (!task)
            return;
        m_tasks.push_back(std::move(task));
    }
}

} // namespace qel
