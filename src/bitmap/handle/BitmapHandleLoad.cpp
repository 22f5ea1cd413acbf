/*
 * Fills a handle from a raster file, one stored resolution of it, its stamp or a module's
 * resource. Each load empties the handle first, so a failure leaves no earlier image behind. The
 * file's information is read before any pixels, and LoadFile may stop there, keeping path and
 * information in m_source for a later decode. Otherwise DecodeFile decodes into a bitmap of its
 * own and adopts that only on success.
 */
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/Callbacks.h"
#include "kit/Rows.h"

namespace qel {

namespace {

/// Its resolutions can be loaded but not listed.
constexpr kit::Format kScalableFormat{115};

/// Unless a depth is asked for, an alpha channel does not stay in the image.
int WantedDepth(const kit::FileInfo& info, int asked)
{
    // A 32-bit file with alpha gives 32 / 4 * 3 = 24 and a 64-bit one 48. A depth that was asked
    // for is returned as it is, and 0 means no conversion.
    const bool dropsAlpha = asked == 0 && info.HasAlpha() && kit::HasAlpha(info.bitsPerPixel);
    return dropsAlpha ? info.bitsPerPixel / 4 * 3 : asked;
}

/// The bytes of a module's resource; none when it cannot be had. They need no release.
std::span<const BYTE> ResourceData(HMODULE module, const char* type, const char* name)
{
    const HRSRC found = FindResourceA(module, name, type);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    return {bytes, bytes ? SizeofResource(module, found) : 0};
}

} // namespace

void CQelBitmapHandle::LoadFile(CQelBitmapCallbacks* callbacks, const std::string& path, int bitsPerPixel,
                                CQelBitmapHandle* mask)
{
    Reset();
    if (mask)
        mask->Reset();
    CQelKitFileInfo info = ReadRasterInfo(path);

    const int depth = WantedDepth(info, bitsPerPixel);
    const bool armed = callbacks && callbacks->information;
    // Without alpha in the file the mask just stays empty.
    CQelBitmapHandle* const alphaMask = info.HasAlpha() ? mask : nullptr;
    // Decoding waits only if nothing needs the pixels now: no information callback, no change of
    // depth, no mask to fill. A file whose alpha must be dropped has a nonzero depth here and is
    // decoded at once.
    if (!armed && depth == 0 && !alphaMask && !path.empty())
        m_source = PendingSource{nullptr, path, std::move(info)};
    else
        DecodeFile(callbacks, path, info, depth, alphaMask);
}

void CQelBitmapHandle::LoadFileResolution(CQelBitmapCallbacks* callbacks, const std::string& path, SIZE size,
                                          int bitsPerPixel)
{
    Reset();
    const CQelKitFileInfo info = ReadRasterInfo(path);
    if (!IsMultiResolutionFormat(info.format) && info.format != kScalableFormat)
        Check(kit::Result::BadFormat);
    DecodeFile(callbacks, path, info, WantedDepth(info, bitsPerPixel), nullptr, size);
}

void CQelBitmapHandle::LoadFileStamp(const std::string& path)
{
    Reset();
    Check(kit::LoadStamp(path, m_bitmap));
}

void CQelBitmapHandle::LoadResource(HMODULE module, const char* type, const char* name, int bitsPerPixel)
{
    Reset();
    const std::span<const BYTE> bytes = ResourceData(module, type, name);
    Check(bytes.data() ? kit::LoadMemory(bytes, m_bitmap, {.bitsPerPixel = bitsPerPixel})
                       : kit::Result::FileNotFound);
}

CQelKitFileInfo CQelBitmapHandle::ReadRasterInfo(const std::string& path)
{
    CQelKitFileInfo info;
    Check(GetFileInfoFast(path, info));
    if (!IsRasterFormat(info.format))
        Check(kit::Result::BadFormat);
    return info;
}

void CQelBitmapHandle::DecodeFile(CQelBitmapCallbacks* callbacks, const std::string& path,
                                  const CQelKitFileInfo& info, int bitsPerPixel, CQelBitmapHandle* alphaMask,
                                  SIZE storedSize)
{
    // The alpha has to survive the load to be split off below, even if the caller wants a depth
    // without it; the wanted depth follows at the end.
    const int loadDepth = alphaMask ? std::max(info.bitsPerPixel, kAlphaBits) : bitsPerPixel;
    BandRelay relay;
    // The callback runs the host's code, which must not meet a half-made image in this handle.
    kit::Bitmap loaded;
    SetResult(LoadFileWithRetry(path, loaded,
                                {loadDepth, AdjustOrientation(info.orientation), storedSize,
                                 relay.LoadInformationCallback(callbacks)}));
    // A failure kept by the relay goes before the kit's own result, which SetResult has only
    // stored so far.
    relay.RaiseKeptFailure();
    Check(m_result);
    Adopt(std::move(loaded));

    if (alphaMask) {
        kit::Bitmap alpha;
        Check(kit::GetAlpha(m_bitmap, alpha));
        // The mask is the inverse of the alpha. CombineWithMask inverts it again on saving, so
        // both must change together.
        Check(kit::Invert(alpha));
        alphaMask->Adopt(std::move(alpha));
    }
    if (bitsPerPixel != 0 && bitsPerPixel != loadDepth)
        Check(RunKitOperation(m_bitmap, m_bitmap, bitsPerPixel));
}

} // namespace qel
