/*
 * Saves the handle's image to a file, with a mask as alpha channel where format and depth allow
 * one. An image still held as an undecoded source is copied byte for byte if the request changes
 * nothing about it. Everything else is encoded by the kit from the decoded picture.
 */
#include "bitmap/handle/ArchiveTransfer.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/Callbacks.h"
#include "foundation/ArchiveFile.h"
#include "kit/SafeFile.h"

namespace qel {

namespace {

bool HoldsAlpha(kit::Format format, int bitsPerPixel)
{
    using enum kit::Format;
    return (bitsPerPixel == kTrueColorBits || bitsPerPixel == kAlphaBits) &&
           (format == Tiff || format == Tga || format == Bmp || format == Png);
}

/// Makes `combined` the image with the inverted mask as its alpha channel.
/// The first failure of the steps.
kit::Result CombineWithMask(const kit::Bitmap& image, const kit::Bitmap& mask, kit::Bitmap& combined)
{
    kit::Bitmap alpha;
    // The steps work on copies, so neither the caller's mask nor the image is changed.
    kit::Result result = alpha.CopyFrom(mask);
    if (!kit::Failed(result))
        result = kit::Invert(alpha);
    if (!kit::Failed(result))
        result = combined.CopyFrom(image);
    if (!kit::Failed(result))
        result = kit::SetAlpha(combined, alpha);
    return result;
}

} // namespace

void CQelBitmapHandle::SaveFile(CQelBitmapCallbacks* callbacks, const std::string& path, int format,
                                int bitsPerPixel, int quality, CQelBitmapHandle* mask)
{
    kit::SaveOptions options{kit::Format{format}, bitsPerPixel ? bitsPerPixel : GetBitsPerPixel(), quality};
    // A mask that the format or depth cannot take is ignored, not reported as a failure.
    const bool masked = mask && mask->IsValid() && HoldsAlpha(options.format, options.bitsPerPixel);
    // This way neither the quality nor the progress callback is used. An Unknown format counts as
    // the source's own.
    if (m_source && !path.empty() && !masked && options.bitsPerPixel == m_source->info.bitsPerPixel &&
        (options.format == kit::Format::Unknown || options.format == m_source->info.format)) {
        SaveHeldBytes(path);
        return;
    }

    const Picture picture = View();
    kit::Bitmap combined;
    if (masked) {
        // A true-colour request is raised too, since the alpha needs its channel.
        options.bitsPerPixel = kAlphaBits;
        const kit::Result result = CombineWithMask(*picture, *mask->View(), combined);
        CheckKitMemory(result);
        if (kit::Failed(result))
            Check(kit::Result::WriteFailed);
    }

    BandRelay relay;
    options.onRows = relay.SaveProgressCallback(callbacks, picture->Height());
    const kit::Result result = kit::SaveFile(path, masked ? combined : *picture, options);
    relay.RaiseKeptFailure();
    CheckKitMemory(result);
    // Failures other than those of memory reach the host as WriteFailed; a result that is no
    // failure passes unchanged.
    Check(kit::Failed(result) ? kit::Result::WriteFailed : result);
}

FileHandle CQelBitmapHandle::OpenHeldFile(DWORD share)
{
    FileHandle file(CreateFileA(m_source->path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        Check(kit::Result::ReadFailed);
    return file;
}

void CQelBitmapHandle::SaveHeldBytes(const std::string& path)
{
    kit::SafeFile target;
    if (m_source->bytes) {
        if (kit::Failed(target.Open(path)))
            Check(kit::Result::ReadFailed);
        // Nothing counts as saved until the Commit at the end, which a failed write never reaches.
        Check(target.Write(*m_source->bytes));
    } else if (_stricmp(path.c_str(), m_source->path.c_str()) == 0) {
        // The file already holds these bytes, and the comparison ignores case as Windows paths do.
        return;
    } else {
        // The target may still be the source under another name, so it is opened before the source is locked
        // and replaced after that is closed.
        const kit::Result opened = target.Open(path);
        const FileHandle file = OpenHeldFile();
        // Checked only now, so that a source that cannot be opened is reported before a target
        // that cannot.
        Check(opened);
        CQelArchiveFile source(file);
        CQelArchiveFile destination(target.Handle());
        CopyArchive(destination, source);
    }
    Check(target.Commit());
}

} // namespace qel
