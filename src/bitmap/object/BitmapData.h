#pragma once

#include "bitmap/object/MaskSettings.h"
#include "bitmap/tasks/BitmapTask.h"

#include <list>
#include <optional>

namespace qel {

/// What a bitmap keeps when its images are replaced, apart from the mask parameters.
struct BitmapSettings
{
    /// Has no meaning here, but travels through both stored forms.
    std::uint16_t reservedWord = 0;
    bool keepFinal = true;
    /// The host itself has let the final image go, so a save may drop the stored one too.
    bool finalGivenUp = false;
    bool draftEnabled = true;
    std::uint32_t draftMemoryBudget = 512 * 1024;
    std::int32_t draftBitsPerPixel = 24;
    /// How images are stored; see `CQelBitmapHandle::Write`.
    bool compress = true;
    std::int32_t quality = 0;
    GUID colorSpace = {};
};

/// What a storage held when a bitmap was loaded from it without its final image.
struct StoredImages
{
    std::uint32_t presentFlags = 0;
    bool hasTasks = false;
    /// Tells those streams from the streams of another picture.
    std::vector<std::size_t> fingerprint;
};

/// The whole state of a bitmap. Several bitmaps may hold it; each makes its own copy before a change, and
/// guards it with its own lock.
class CQelBitmapData : public BitmapSettings
{
public:
    CQelBitmapMaskSettings mask;
    /// The sizes as they will be once the waiting tasks have run, and as they were when the final image went.
    SIZE rememberedDraftSize = {};
    SIZE rememberedFinalSize = {};
    /// Forgotten with the first edit, after which they no longer show this picture.
    std::optional<StoredImages> storedImages;

    /// A copy is never suspended.
    std::shared_ptr<CQelBitmapData> CopyWithImages() const;
    std::shared_ptr<CQelBitmapData> CopyWithoutImages() const;

    /// With `update` the suspension ends and the waiting tasks run first.
    MaskedImage& Final(bool update = true);
    MaskedImage& Draft() { return m_draft; }
    CQelBitmapHandle& GetFinal(bool update = true) { return Final(update).image; }
    CQelBitmapHandle& GetFinalMask(bool update = true) { return Final(update).mask; }
    CQelBitmapHandle& GetDraft() { return m_draft.image; }
    CQelBitmapHandle& GetDraftMask() { return m_draft.mask; }

    bool IsValid() const;
    /// Whether the picture has a final image that is not here: it was not loaded, or its load failed.
    bool IsFinalMissing() const;
    SIZE GetSize(bool ofFinal);

    /// Makes everything else follow a final image that was replaced or reshaped.
    void Changed(bool keepMask);
    void Clear();
    void RegenerateDraft();
    void RebuildDraftMask();
    /// Runs no task.
    void EmptyMasks();
    void EnsureMask();

    // The tasks.

    /// Makes a task's change to the draft, if there is one, and adds the task.
    void Record(SharedTask task);
    /// A task for a bitmap without a final image is dropped.
    void AddTask(SharedTask task);
    /// Runs the waiting tasks unless they are suspended.
    void FlushTasks();
    void ResumeTasks();
    bool IsSuspended() const { return m_suspended; }
    void SetSuspended(bool suspended) { m_suspended = suspended; }
    void SaveTasks(CQelArchive& archive) const;
    void LoadTasks(CQelArchive& archive);

private:
    /// The task that builds the mask of the present settings; null when they ask for none.
    SharedTask MakeMaskTask() const;
    void RecordFinalMaskTask();

    MaskedImage m_final;
    MaskedImage m_draft;
    /// A list, since most bitmaps never have a task, and an empty list takes no memory of its own.
    std::list<SharedTask> m_tasks;
    bool m_suspended = false;
    bool m_runningTask = false;
};

} // namespace qel
