#pragma once

#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/Callbacks.h"
#include "bitmap/tasks/Tasks.h"
#include "foundation/LoadListener.h"
#include "foundation/Reentry.h"
#include "framework/CriticalSection.h"
#include "kit/BitmapDC.h"

#include <qel/Bitmap.h>

#include <mutex>
#include <string>
#include <vector>

namespace qel {

class CQelBitmapData;
class CQelBitmapTask;
class Replacement;
class ReplacedRecord;

/// A bitmap as a value: copies share their data until one of them changes.
///
/// Every operation holds the bitmap's lock from start to end, and none waits for a second bitmap's lock while
/// it does. Whatever needs the final image runs the waiting tasks first and so ends their suspension; that is
/// no change of the value, so queries and drawing are const.
class CQelBitmap
{
public:
    CQelBitmap();
    /// The callbacks and open device contexts stay with the bitmap that they were meant for.
    CQelBitmap(const CQelBitmap& other);
    CQelBitmap& operator=(const CQelBitmap& other);

    void MakeUnique();

    // Settings and queries (Bitmap.cpp).

    bool IsValid() const;
    bool HasFinal() const;
    bool HasDraft() const;
    bool IsDeferred() const;
    /// Of the final image or else of the draft. Nothing is decoded, and a suspension goes on.
    SIZE GetSize(bool ofFinal = true) const;
    RECT FinalToDraftRect(const RECT& rect) const;
    RECT DraftToFinalRect(const RECT& rect) const;
    void GetInformation(CQelBitmapInformation& information) const;
    static void GetFileInformation(const std::string& path, CQelBitmapInformation& information);
    std::string GetText() const;

    bool GetKeepFinal() const;
    /// A final image that has been given up cannot be had back.
    void SetKeepFinal(bool keep);
    bool IsDraftEnabled() const;
    void SetDraftEnabled(bool enabled);
    void SetDraftParameters(std::uint32_t memoryBudget, int bitsPerPixel);
    GUID GetColorSpaceGuid() const;
    void SetColorSpaceGuid(const GUID& identifier);

    // These reach every bitmap that shares the data.
    void SetResolution(int x, int y);
    void SetSaveOptions(bool compress, int quality);
    bool IsTaskQueueSuspended() const;
    void SetSuspendTasks(bool suspend);
    void FlushTasks() const;

    void SetInformationCallback(decltype(CQelBitmapCallbacks::information) callback, int count);
    void SetProgressCallback(decltype(CQelBitmapCallbacks::progress) callback, int count);

    // Replacing and exporting the final image (BitmapExchange.cpp). A depth of 0 is the source's own.

    void Create(int width, int height, int bitsPerPixel, kit::Colors palette = {});
    /// Consumes a packed DIB or a 24-bit DIB section.
    void SetWindowsBitmap(HANDLE bitmap);
    void SetDDB(HDC dc, HBITMAP bitmap, HPALETTE palette);
    void LoadFile(const std::string& path, int bitsPerPixel = 0);
    void LoadFileFromArchive(CQelArchive& archive, int bitsPerPixel = 0);
    void LoadFileResolution(const std::string& path, SIZE resolution, int bitsPerPixel);
    void LoadFileStamp(const std::string& path);
    void LoadResource(HMODULE module, const char* type, const char* name, int bitsPerPixel);
    static void TwainSelectSource(HWND window);
    void TwainAcquire(HWND window, int bitsPerPixel);

    // An export that fails answers an empty owner and leaves the bitmap as it was.
    GlobalMemory ChangeToDIB();
    GdiBitmap ChangeToDDB(HDC dc);
    GlobalMemory GetDIB() const;
    GdiBitmap GetDDB(HDC dc) const;
    CQelPixelBlock GetPixels(int x, int y, int width, int height) const;
    void ReadPixels16(Pixels16& pixels) const;
    void SaveFile(const std::string& path, int format, int bitsPerPixel, int quality);
    void SaveFileToArchive(CQelArchive& archive, int format, int bitsPerPixel, int quality);

    /// Draws into the final image until `ReleaseDC` or the end of the bitmap; null when there can be none.
    HDC CreateDC();
    void ReleaseDC(HDC dc);

    // Reshaping (BitmapReshape.cpp). The source may be this bitmap, which a failure leaves as it was.

    void Resize(int width, int height, int bitsPerPixel);
    void ResizeToMemorySize(std::uint32_t bytes, int bitsPerPixel);
    void Resample(int width, int height);
    void ResampleToMemorySize(std::uint32_t bytes);
    void CropFrom(const CQelBitmap& source, int x, int y, int width, int height);
    void PasteFrom(const CQelBitmap& source, int x, int y, int width, int height);
    void CopyRect(const CQelBitmap& source, int x, int y, int width, int height, COLORREF fill);

    // Recorded edits (BitmapOperations.cpp): the draft at once, the final image through a task.

    /// Records the edit that the handle's member `kMember` makes, one of `HandleEdits`.
    template <auto kMember, class... Parameters>
    void Record(const Parameters&... parameters)
    {
        using Task = EditOf<kMember>;
        if constexpr (sizeof...(Parameters) == 0)
            RecordTask(std::make_shared<Task>());
        else
            RecordTask(std::make_shared<Task>(typename Task::Values(parameters...)));
    }

    void Mark(std::uint32_t flags);
    void Rotate(float turns);
    // Under a Primatte mask these are kept in the adjustments instead of a task.
    void BrightnessContrast(float brightness, float contrast);
    void Saturation(float saturation);
    /// Red, green and blue, or before them a table that all three pass through afterwards.
    void ApplyLUT(std::int64_t entries, std::span<const BYTE* const> tables);
    /// The same from a two-dimensional array of bytes; an array of another type is ignored.
    void ApplyLUT(const VARIANT& tables);

    /// Turns every image at once and records no task.
    void RotateNow(float turns, bool grow, COLORREF fill);
    /// Runs a processor of the host's (BitmapProcess.cpp).
    void Process(IUnknown* processor, bool now);

    // Masks (BitmapMasks.cpp).

    QelMaskType GetMaskType() const;
    bool IsMaskEnabled() const;
    /// Reaches every bitmap that shares the data.
    void SetMaskEnabled(bool enabled);
    void ClearMask();
    CQelChromaKeyParameters GetChromaKeyMask() const;
    void SetChromaKeyMask(const CQelChromaKeyParameters& parameters, bool enabled = true);
    COLORREF GetMaskColor() const;
    void SetColorMask(COLORREF color, bool enabled = true);
    void SetBitmapMask(const CQelBitmap& source, bool enabled = true);
    std::string GetPrimatteSettings() const;
    void SetPrimatteMask(std::string settings, bool enabled = true);
    void SetPrimatteSamples(std::string_view keep, std::string_view remove, float rotation);
    /// Runs the waiting tasks and builds a Primatte mask that is missing.
    void EnsureMask() const;
    /// These two answer a bitmap without a draft, which is not valid when there is nothing to copy.
    CQelBitmap GetMask() const;
    CQelBitmap GetMaskSource() const;

    // Drawing (BitmapDrawPrint.cpp). `source` is in pixels of the final image, and `options` a raster
    // operation, to which `QelDrawStoredMask` may be added.

    /// Draws the draft when there is one.
    void Draw(HDC target, const RECT& destination, const RECT& source, float rotation, DWORD options) const;
    void Print(HDC target, const RECT& destination, const RECT& source, float rotation, DWORD options) const;
    void DrawOrPrint(bool print, HDC target, const RECT& destination, const RECT& source, float rotation,
                     DWORD options) const;

    // The two stored forms (BitmapStorage.cpp). Without `loadNow` the bitmap lives on its draft.

    void Save(CQelArchive& archive);
    void Load(CQelArchive& archive, bool loadNow);
    /// A bitmap whose final image is missing leaves the one in the storage as it is, or raises before it has
    /// written anything.
    void SaveToStorage(IStorage* storage);
    /// Into a record of its owner's, which puts the streams in place with its own.
    void SaveToStorage(Replacement& replacement);
    void LoadFromStorage(IUnknown* storage, LoadListener& owningImage, bool loadNow);
    void LoadFromStorage(const ReplacedRecord& record, LoadListener& owningImage, bool loadNow);
    /// Of the streams of the storage form, the attributes first.
    static std::vector<std::wstring> StreamNames();
    /// The single-stream form behind a schema word of its own.
    friend CQelArchive& operator<<(CQelArchive& archive, CQelBitmap& bitmap);
    friend CQelArchive& operator>>(CQelArchive& archive, CQelBitmap& bitmap);

private:
    using SharedData = std::shared_ptr<CQelBitmapData>;
    using Lock = std::unique_lock<CriticalSection>;

    /// The data, under the lock. It counts as a holder: a sink or a processor that changes the bitmap in the
    /// middle of an operation gets a copy, and so cannot pull the pixels from under the operation.
    struct Access
    {
        CQelBitmapData* operator->() const { return data.get(); }
        CQelBitmapData& operator*() const { return *data; }

        Lock lock;
        SharedData data;
        /// Only `Own` and `Replace` mark the bitmap held, since the work of a reader is not lost.
        [[no_unique_address]] HoldMark::Hold hold;
    };

    /// The data as it is, shared or not.
    Access Read() const;
    /// Data of this bitmap's own, with copies of the images if it was shared. An operation that holds the
    /// data would lose its work to that copy, so the checked build traps this call from inside one.
    Access Own();
    /// The same, for an operation that changes the picture.
    Access Edit();
    /// Likewise, but without copying any image, for an operation that replaces them.
    Access Replace();
    /// Another hold on the data, which outlasts the lock.
    SharedData Share() const { return Read().data; }

    void RecordTask(std::shared_ptr<const CQelBitmapTask> task);
    /// Takes the image that `scale` makes of the final one.
    void Scale(const std::function<void(CQelBitmapHandle& result, CQelBitmapHandle& source)>& scale);
    static CQelBitmap WithoutDraft(const CQelBitmapHandle& image);

    mutable CriticalSection m_mutex;
    [[no_unique_address]] mutable HoldMark m_held;
    SharedData m_data;
    CQelBitmapCallbacks m_callbacks;
    std::vector<kit::BitmapDC> m_contexts;
};

} // namespace qel
