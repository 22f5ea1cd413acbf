/*
 * Implements a bitmap whose copies share one CQelBitmapData until one of them needs its own. Read,
 * Own, Edit and Replace return an Access that holds the lock together with the data; the last
 * three first detach this bitmap from data that others share, and differ in which images they
 * keep. Some setters take the lock and then call these, so m_mutex has to be recursive.
 */
#include "bitmap/Bitmap.h"

#include "bitmap/object/BitmapData.h"

#include <algorithm>

namespace qel {

namespace {

LONG ScaleCoordinate(LONG coordinate, LONG from, LONG to)
{
    // The product needs 64 bits, and the clamp keeps a large ratio from wrapping the LONG. The
    // fraction is dropped: 333 of 1000 becomes 85 of 256, and 85 goes back to 332, so a round trip
    // can lose a pixel.
    return static_cast<LONG>(
        std::clamp<std::int64_t>(std::int64_t{coordinate} * to / from, LONG_MIN, LONG_MAX));
}

RECT ScaleRect(SIZE from, SIZE to, const RECT& rect)
{
    if (from.cx == 0 || from.cy == 0)
        return {};
    return {ScaleCoordinate(rect.left, from.cx, to.cx), ScaleCoordinate(rect.top, from.cy, to.cy),
            ScaleCoordinate(rect.right, from.cx, to.cx), ScaleCoordinate(rect.bottom, from.cy, to.cy)};
}

} // namespace

CQelBitmap::CQelBitmap() : m_data(std::make_shared<CQelBitmapData>()) {}

CQelBitmap::CQelBitmap(const CQelBitmap& other) : m_data(other.Share()) {}

CQelBitmap& CQelBitmap::operator=(const CQelBitmap& other)
{
    // The other bitmap is done with before this one's lock is taken, so two threads that assign in
    // opposite directions cannot block each other. The old data ends up in `data`, which outlives
    // `lock` and is thus released after the unlock.
    SharedData data = other.Share();
    const Lock lock(m_mutex);
    m_data.swap(data);
    return *this;
}

CQelBitmap::Access CQelBitmap::Read() const
{
    return {Lock(m_mutex), m_data};
}

CQelBitmap::Access CQelBitmap::Own()
{
    Lock lock(m_mutex);
    m_held.MustNotBeHeld();
    if (m_data.use_count() > 1)
        m_data = m_data->CopyWithImages();
    return {std::move(lock), m_data, HoldMark::Hold(m_held)};
}

CQelBitmap::Access CQelBitmap::Edit()
{
    Access data = Own();
    // Detached first, so only this bitmap loses its stored images; those it shared with keep
    // theirs.
    data->storedImages.reset();
    return data;
}

CQelBitmap::Access CQelBitmap::Replace()
{
    Lock lock(m_mutex);
    m_held.MustNotBeHeld();
    if (m_data.use_count() > 1)
        m_data = m_data->CopyWithoutImages();
    m_data->storedImages.reset();
    return {std::move(lock), m_data, HoldMark::Hold(m_held)};
}

void CQelBitmap::MakeUnique()
{
    Own();
}

bool CQelBitmap::IsValid() const
{
    return Read()->IsValid();
}

bool CQelBitmap::HasFinal() const
{
    const Access data = Read();
    return !data->IsSuspended() && data->GetFinal().IsValid();
}

bool CQelBitmap::HasDraft() const
{
    return Read()->GetDraft().IsValid();
}

bool CQelBitmap::IsDeferred() const
{
    return Read()->GetFinal().IsSourcePending();
}

SIZE CQelBitmap::GetSize(bool ofFinal) const
{
    return Read()->GetSize(ofFinal);
}

RECT CQelBitmap::FinalToDraftRect(const RECT& rect) const
{
    const Access data = Read();
    const SIZE finalSize = data->GetSize(true);
    return ScaleRect(finalSize, data->GetSize(false), rect);
}

RECT CQelBitmap::DraftToFinalRect(const RECT& rect) const
{
    const Access data = Read();
    const SIZE finalSize = data->GetSize(true);
    return ScaleRect(data->GetSize(false), finalSize, rect);
}

void CQelBitmap::GetInformation(CQelBitmapInformation& information) const
{
    const Access data = Read();
    const CQelBitmapHandle& image = data->GetFinal();
    if (!image.IsValid())
        throw CQelOleException(E_FAIL);
    image.GetInformation(information);
}

void CQelBitmap::GetFileInformation(const std::string& path, CQelBitmapInformation& information)
{
    CQelBitmapHandle::GetFileInformation(path, information);
}

std::string CQelBitmap::GetText() const
{
    FlushTasks();
    return {};
}

bool CQelBitmap::GetKeepFinal() const
{
    return Read()->keepFinal;
}

void CQelBitmap::SetKeepFinal(bool keep)
{
    const Lock lock(m_mutex);
    if (keep ? m_data->keepFinal : m_data->finalGivenUp)
        return;
    const Access data = Own();
    if (!keep) {
        // rememberedFinalSize stays, so GetSize(true) goes on reporting the size of the image
        // given up, and finalGivenUp keeps IsFinalMissing from calling it missing.
        data->Final() = {};
        data->keepFinal = false;
        data->finalGivenUp = true;
    }
}

bool CQelBitmap::IsDraftEnabled() const
{
    return Read()->draftEnabled;
}

void CQelBitmap::SetDraftEnabled(bool enabled)
{
    const Lock lock(m_mutex);
    if (enabled == IsDraftEnabled())
        return;
    const Access data = Edit();
    data->draftEnabled = enabled;
    if (enabled) {
        // The flag is set before this because both calls return at once while drafts are off, and
        // the draft comes before its mask, which is built from it.
        data->RegenerateDraft();
        data->RebuildDraftMask();
    } else {
        data->Draft() = {};
    }
}

void CQelBitmap::SetDraftParameters(std::uint32_t memoryBudget, int bitsPerPixel)
{
    const Access data = Edit();
    data->draftMemoryBudget = memoryBudget;
    data->draftBitsPerPixel = bitsPerPixel;
    data->RegenerateDraft();
    data->RebuildDraftMask();
}

GUID CQelBitmap::GetColorSpaceGuid() const
{
    return Read()->colorSpace;
}

void CQelBitmap::SetColorSpaceGuid(const GUID& identifier)
{
    // Every save through IPersistStream comes here, and must not copy shared pixels for nothing.
    const Lock lock(m_mutex);
    if (identifier != GetColorSpaceGuid())
        Own()->colorSpace = identifier;
}

void CQelBitmap::SetResolution(int x, int y)
{
    Read()->GetFinal().SetResolution(x, y);
}

void CQelBitmap::SetSaveOptions(bool compress, int quality)
{
    const Access data = Read();
    data->compress = compress;
    data->quality = quality;
}

bool CQelBitmap::IsTaskQueueSuspended() const
{
    return Read()->IsSuspended();
}

void CQelBitmap::SetSuspendTasks(bool suspend)
{
    Read()->SetSuspended(suspend);
}

void CQelBitmap::FlushTasks() const
{
    // ResumeTasks also ends a suspension before it runs the queue, so a host that wants to go on
    // gathering tasks has to suspend again.
    Read()->ResumeTasks();
}

void CQelBitmap::SetInformationCallback(decltype(CQelBitmapCallbacks::information) callback, int count)
{
    // Callbacks belong to this object and not to the shared data, so neither copying nor assigning
    // a bitmap carries them over.
    const Lock lock(m_mutex);
    m_callbacks.information = std::move(callback);
    m_callbacks.informationCount = count;
}

void CQelBitmap::SetProgressCallback(decltype(CQelBitmapCallbacks::progress) callback, int count)
{
    const Lock lock(m_mutex);
    m_callbacks.progress = std::move(callback);
    m_callbacks.progressCount = count;
}

} // namespace qel
