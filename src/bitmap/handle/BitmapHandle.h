#pragma once

#include "bitmap/handle/KitServices.h"
#include "bitmap/handle/info/KitFileInfo.h"
#include "bitmap/handle/pixels/Pixel16.h"
#include "bitmap/handle/pixels/ToneTable.h"
#include "foundation/Archive.h"

#include <qel/BitmapRecords.h>

#include <optional>

namespace kit {
class BitmapDC;
}

namespace qel {

struct CQelBitmapAdjustments;
struct CQelBitmapCallbacks;
struct CQelBitmapInformation;
struct CQelSampleRegions;

/// The colours of a rectangle, row by row from the top.
struct CQelPixelBlock
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<COLORREF> values;
};

/// One image: decoded, or still pending as the bytes or the path of an image file. Whatever changes the
/// pixels decodes a pending source first; what only reads them sees the picture of held bytes and leaves them
/// held. An operation takes even the handle that it only reads as changeable. Rows count from the top of the
/// picture.
///
/// A failure raises the kit's exception with its result and leaves that as the last result. A handle
/// has no lock: its owner guards it.
class CQelBitmapHandle
{
public:
    CQelBitmapHandle() = default;
    /// A pending source stays pending in the copy, and the pixels are shared until either changes them.
    CQelBitmapHandle(const CQelBitmapHandle& other);
    CQelBitmapHandle(CQelBitmapHandle&& other) noexcept;
    CQelBitmapHandle& operator=(const CQelBitmapHandle& other);
    CQelBitmapHandle& operator=(CQelBitmapHandle&& other) noexcept;

    void Reset();
    /// A black image. At 8 bits and without a palette it is grey.
    void Create(int width, int height, int bitsPerPixel, kit::Colors palette = {});
    /// Takes a bitmap of the kit as the image.
    void Adopt(kit::Bitmap bitmap);

    // Queries. None of them decodes.

    bool IsValid() const { return IsSourcePending() || m_bitmap.IsAllocated(); }
    bool IsSourcePending() const { return m_source.has_value(); }
    SIZE GetSize() const;
    int GetBitsPerPixel() const;
    /// The bytes of the pixels, without padding.
    std::uint64_t GetMemorySize() const;
    /// Describes the file that is pending; raises when there is none.
    void GetInformation(CQelBitmapInformation& information) const;
    static void GetFileInformation(const std::string& path, CQelBitmapInformation& information);

    kit::Result GetResult() const { return m_result; }
    bool Failed() const { return kit::Failed(m_result); }
    kit::Result SetResult(kit::Result result) { return m_result = result; }
    /// Keeps a result as the last one and raises unless it is a success.
    void Check(kit::Result result, Where where = Where::current()) { CheckKit(SetResult(result), where); }

    // The pixels.

    using Picture = std::shared_ptr<const kit::Bitmap>;

    /// For a change: the source is decoded and given up.
    kit::Bitmap& GetBitmap();
    /// For reading. A file held as bytes stays so, and its picture is kept with the last few decoded; the
    /// answer keeps it alive.
    Picture View();
    /// A source that turns out to be unreadable is given up.
    void DecodeSource();
    /// Reads a pending file into memory, after which the file itself is no longer needed.
    void HoldFile();
    /// Does not decode, so it is lost on a pending source.
    void SetResolution(int x, int y) { m_bitmap.SetResolution({x, y}); }
    /// A context that draws into the image until it is closed or destroyed; not open when there can be none.
    kit::BitmapDC CreateDC();

    // Loading (BitmapHandleLoad.cpp). A depth of 0 is the file's own, and `callbacks` may be null.

    /// Leaves the file pending unless something needs its pixels now. `mask` receives the inverted alpha
    /// channel, or is emptied.
    void LoadFile(CQelBitmapCallbacks* callbacks, const std::string& path, int bitsPerPixel = 0,
                  CQelBitmapHandle* mask = nullptr);
    void LoadFileResolution(CQelBitmapCallbacks* callbacks, const std::string& path, SIZE size,
                            int bitsPerPixel);
    void LoadFileStamp(const std::string& path);
    /// Type and name are texts or integer identifiers.
    void LoadResource(HMODULE module, const char* type, const char* name, int bitsPerPixel);

    // Saving (BitmapHandleSave.cpp).

    /// Writes a pending file's own bytes when they are what is asked for. `mask` becomes the alpha channel
    /// where the format has one. A failure leaves an existing file as it was.
    void SaveFile(CQelBitmapCallbacks* callbacks, const std::string& path, int format, int bitsPerPixel,
                  int quality, CQelBitmapHandle* mask = nullptr);

    // Archives (BitmapHandleArchive.cpp).

    /// Writes the image record: as BMP unless `compress`, then as PNG, or as JPEG when there is a `quality`.
    void Write(CQelBitmapCallbacks* callbacks, CQelArchive& archive, bool compress, int quality);
    /// An image that cannot be decoded leaves the handle empty.
    void Read(CQelBitmapCallbacks* callbacks, CQelArchive& archive);
    /// Leaves the image pending.
    void ReadDeferred(CQelArchive& archive);
    static void SkipStream(CQelArchive& archive);
    /// A bare image file at the archive's position. Both answer the bytes that it spans.
    std::uint32_t LoadFromArchive(CQelBitmapCallbacks* callbacks, CQelArchive& archive, int bitsPerPixel,
                                  CQelBitmapHandle* mask = nullptr);
    std::uint32_t SaveToArchive(CQelBitmapCallbacks* callbacks, CQelArchive& archive, int format,
                                int bitsPerPixel, int quality, CQelBitmapHandle* mask = nullptr);

    // The bitmaps of Windows (BitmapHandleWindows.cpp). An export that fails answers an empty owner.

    /// Takes an HBITMAP, a packed DIB or null. It consumes the DIB, and a 24-bit DIB section as `SetDDB`.
    void SetWindowsBitmap(HANDLE bitmap);
    /// Copies a packed DIB, which stays the caller's.
    CQelBitmapHandle& operator=(HGLOBAL dib);
    /// A 24-bit DIB section that comes without a palette is deleted once it has been read.
    void SetDDB(HDC dc, HBITMAP bitmap, HPALETTE palette);
    /// These two give the image up.
    GlobalMemory ChangeToDIB();
    GdiBitmap ChangeToDDB(HDC dc);
    /// These two leave even a pending source as it is.
    GlobalMemory GetDIB() const;
    GdiBitmap GetDDB(HDC dc) const;

    // Size and regions (BitmapHandleSize.cpp). The source may be this handle, which a failure leaves as it
    // was.

    /// Takes the nearest pixels. A depth of 0 keeps the source's.
    void Resize(CQelBitmapHandle& source, int width, int height, int bitsPerPixel);
    /// Interpolates, and always keeps the source's depth.
    void Resample(CQelBitmapHandle& source, int width, int height);
    /// Scales so that the pixels take about `bytes` at the source's depth; 0 empties the handle.
    void ResizeToMemorySize(CQelBitmapHandle& source, std::uint32_t bytes, int bitsPerPixel);
    void ResampleToMemorySize(CQelBitmapHandle& source, std::uint32_t bytes);
    /// `ResizeToMemorySize` for a draft, which needs no more pixels than it shows: a pending source stays
    /// pending, and a JPEG file is decoded at the smallest of its sizes that is large enough.
    void DraftFrom(CQelBitmapHandle& source, std::uint32_t bytes, int bitsPerPixel);
    /// The rectangle must lie inside the source.
    void CropFrom(CQelBitmapHandle& source, int x, int y, int width, int height);
    /// The rectangle must lie inside this image and have the source's size; the depths must be equal.
    void Paste(CQelBitmapHandle& source, int x, int y, int width, int height);
    /// What the rectangle holds beyond the source is filled.
    void CopyRectFrom(CQelBitmapHandle& source, int x, int y, int width, int height, COLORREF fill);

    // Editing in place (BitmapHandleEdit.cpp, BitmapHandleMark.cpp, BitmapHandleAdjust.cpp).

    /// Counter-clockwise. Quarter turns always grow the canvas.
    void Rotate(float turns, bool growCanvas, COLORREF fill);
    void Invert();
    void GreyScale();
    void FlipVertical();
    void FlipHorizontal();
    /// Changes the colours of three bands across the image.
    void Mark(std::uint32_t flags);
    /// Each from -1 to 1.
    void BrightnessContrast(float brightness, float contrast);
    void Saturation(float saturation);
    void ApplyAdjustments(const CQelBitmapAdjustments& adjustments);
    // These four leave the image at 24 bits.
    void MonoTone(const CQelMonoToneParameters& parameters);
    void Balance(const CQelBalanceParameters& parameters);
    /// `all` follows the table of each channel.
    void ApplyLUT(const CQelToneTable& red, const CQelToneTable& green, const CQelToneTable& blue,
                  const CQelToneTable* all = nullptr);
    /// A size other than 3, 5 or 7 filters nothing. The amount is a percentage; a negative one softens.
    void UnsharpMask(int size, int amount);

    // Reading and writing rows (BitmapHandleRows.cpp). An image of fewer than 24 bits is widened to 24.

    static constexpr int kAllRows = -1;

    /// The part of the rectangle that lies inside the image; an empty block when there is none.
    CQelPixelBlock GetPixels(int x, int y, int width, int height);
    /// Rows outside the image keep their place in the buffer and are skipped. Alpha is left alone.
    void ReadPixels16(Pixels16& pixels, int firstRow = 0, int rowCount = kAllRows);
    void WritePixels16(const Pixels16& pixels, int firstRow = 0, int rowCount = kAllRows);

    // Masks (BitmapHandleMasks.cpp, BitmapHandleRegions.cpp, keying/). This handle becomes the mask.

    static constexpr int kMaskBits = 8;
    static constexpr BYTE kKeptLevel = 0;
    static constexpr BYTE kRemovedLevel = 255;
    static constexpr BYTE kUndecidedLevel = 0x80;

    void BuildChromaKeyMask(CQelBitmapHandle& image, const CQelChromaKeyParameters& parameters);
    void BuildColorMask(CQelBitmapHandle& image, COLORREF key);
    void BuildBitmapMask(const CQelBitmapHandle& image, CQelBitmapHandle& source);
    void BuildPrimatteMask(CQelBitmapHandle& image, const CQelBitmapAdjustments& adjustments,
                           const CQelSampleRegions& regions);
    /// A 24-bit picture of exactly `size`: white where the regions keep the image, black where they remove it
    /// and `kUndecidedLevel` elsewhere.
    void CreateRegionMask(const CQelSampleRegions& regions, SIZE size);

    // Painting (BitmapHandlePaint.cpp, keying/). `source` is in pixels; a quarter turn also turns
    // `destination`.

    void Paint(HDC target, const RECT& destination, const RECT& source, float rotation, bool print,
               DWORD rasterOperation = SRCCOPY);
    void PaintMasked(HDC target, const RECT& destination, const RECT& source, float rotation,
                     CQelBitmapHandle& mask, bool print);
    void PaintKeyed(HDC target, const RECT& destination, const RECT& source, float rotation,
                    const CQelBitmapAdjustments& adjustments, const CQelSampleRegions& regions, bool print);

    // Scanners and cameras (twain/). A depth of 0 keeps the one that is delivered.

    static void TwainSelectSource(HWND window);
    void TwainAcquire(HWND window, int bitsPerPixel);

private:
    /// An image file that has not been decoded. Its bytes never change, so copies share them.
    struct PendingSource
    {
        std::shared_ptr<const Bytes> bytes; ///< null for a file on disk
        std::string path;
        CQelKitFileInfo info;
    };

    void CheckNotCancelled(Where where = Where::current())
    {
        Check(KitNotCancelled() ? kit::Result::Success : kit::Result::Cancelled, where);
    }

    /// Converts the image to 24 bits.
    kit::Bitmap& GetTrueColor();
    /// An image at 24 bits, which is left as it is: its own picture, or else `converted`.
    Picture WorkingImage(CQelBitmapHandle& image, kit::Bitmap& converted);
    /// `valueOf` answers the mask value of a red, a green and a blue level.
    template <class MaskValue>
    void BuildMask(CQelBitmapHandle& image, MaskValue valueOf);

    CQelKitFileInfo ReadRasterInfo(const std::string& path);
    void DecodeFile(CQelBitmapCallbacks* callbacks, const std::string& path, const CQelKitFileInfo& info,
                    int bitsPerPixel, CQelBitmapHandle* alphaMask, SIZE storedSize = {});
    /// Copies of the file share it with nobody; a load lets others read it too.
    FileHandle OpenHeldFile(DWORD share = 0);
    void SaveHeldBytes(const std::string& path);
    void WriteHeldBytes(CQelArchive& archive);
    void WriteEncoded(CQelBitmapCallbacks* callbacks, CQelArchive& archive, kit::Format format, int quality);
    kit::Bitmap RotatedPart(const kit::Bitmap& bitmap, const RECT& source, float rotation, bool print);
    /// Decodes a pending source without giving it up, at the smallest size of the file that is at least
    /// `least` if the format has several.
    kit::Result DecodeInto(kit::Bitmap& bitmap, SIZE least = {}) const;
    /// A 24-bit picture or deeper; a shallower image is widened for good.
    Picture WideView(kit::Result& widened);

    kit::Bitmap m_bitmap;
    std::optional<PendingSource> m_source;
    kit::Result m_result = kit::Result::Success;
};

} // namespace qel
