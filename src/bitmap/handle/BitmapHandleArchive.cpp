// The image record holds a whole image file, or the path of one that lies on a network share:
//
//     kByValue      count (32 bits; 0 for no image), the file's bytes
//     kByReference  path

#include "bitmap/handle/ArchiveTransfer.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/Callbacks.h"
#include "bitmap/handle/RecentPictures.h"
#include "bitmap/handle/info/BitmapInformation.h"
#include "foundation/ArchiveFile.h"

namespace qel {

namespace {

// These numbers are stored in front of each record, so changing them would make existing archives
// unreadable.
constexpr Schema kByValue{1};
constexpr Schema kByReference{2};

bool ReadIsByReference(CQelArchive& archive, Where where = Where::current())
{
    return ReadSchema(archive, kByReference, kByValue.version, where) == kByReference.version;
}

bool IsUncPath(const std::string& path)
{
    return path.starts_with("\\\\");
}

// Decides whether a pending file is already compressed well enough to be stored as it is when
// compression is asked for. A file with another compression is encoded anew.
bool IsReusableCompression(std::string_view name)
{
    const QelCompression compression = CompressionNamed(name);
    return compression == QelCompressionJpeg || compression == QelCompressionZip;
}

} // namespace

void CQelBitmapHandle::Write(CQelBitmapCallbacks* callbacks, CQelArchive& archive, bool compress, int quality)
{
    // A reference ignores `compress` and `quality`. It is also chosen when the file's bytes are
    // already held, since holding them keeps the path.
    if (m_source && IsUncPath(m_source->path)) {
        archive << kByReference << m_source->path;
        return;
    }

    // An unedited file goes out as its own bytes where possible, so without `compress` a pending
    // JPEG stays a JPEG and does not become a BMP. With `compress`, a quality of 0 gives a PNG and
    // a quality of 80 a JPEG.
    archive << kByValue;
    if (!IsValid())
        archive << std::uint32_t{0};
    // How a sideways file decodes depends on a registry switch, which the reader may have set otherwise.
    else if (m_source && !IsSwappedOrientation(m_source->info.orientation) &&
             (!compress || IsReusableCompression(m_source->info.compression)))
        WriteHeldBytes(archive);
    else if (!compress)
        WriteEncoded(callbacks, archive, kit::Format::Bmp, 0);
    else
        WriteEncoded(callbacks, archive, quality == 0 ? kit::Format::Png : kit::Format::Jpeg, quality);
}

void CQelBitmapHandle::WriteHeldBytes(CQelArchive& archive)
{
    if (m_source->bytes) {
        archive << static_cast<std::uint32_t>(m_source->bytes->size());
        archive.WriteBlock(*m_source->bytes);
        return;
    }
    // Opened without sharing, so the file cannot change between the measuring of its size and the
    // copying of its bytes, which must agree with the count.
    const FileHandle file = OpenHeldFile();
    CQelArchiveFile source(file);
    archive << BytesLeft(source);
    CopyArchive(archive, source);
}

void CQelBitmapHandle::WriteEncoded(CQelBitmapCallbacks* callbacks, CQelArchive& archive, kit::Format format,
                                    int quality)
{
    // Viewing leaves a pending source pending, so writing does not alter the image. `picture` must
    // live until the save is done, as it may be what keeps the pixels alive.
    const Picture picture = View();
    const kit::Bitmap& bitmap = *picture;
    kit::SaveOptions options{.format = format, .qualityFactor = quality};
    const auto checkEncoded = [this](kit::Result result) {
        CheckKitMemory(SetResult(result));
        if (Failed())
            throw CQelArchiveException(ArchiveCause::Unknown);
    };

    // The count stands before the bytes but is known only after encoding. An archive that cannot
    // go back to fill it in gets the file from memory, and `callbacks` hear of no progress.
    if (!archive.CanSeek()) {
        Bytes file;
        checkEncoded(kit::SaveMemory(file, bitmap, options));
        archive << static_cast<std::uint32_t>(file.size());
        archive.WriteBlock(file);
        return;
    }

    const std::int32_t countPosition = archive.Seek(0, SeekOrigin::Current);
    // Holds the place of the count. It must be written before `redirect` is made, whose base is
    // the position at that moment.
    archive << std::uint32_t{0};
    BandRelay relay;
    options.onRows = relay.SaveProgressCallback(callbacks, bitmap.Height());
    const CQelRedirectState redirect(archive, 0);
    const kit::Result result = kit::SaveFile({}, bitmap, options);
    // A failure kept from a callback is raised before the kit's result is looked at, which would
    // otherwise hide it behind a general archive failure.
    relay.RaiseKeptFailure();
    checkEncoded(result);

    // With the count at 100 the file starts at 104. If it spans 5000 bytes, writing the count
    // leaves the archive at 104 again, and the last seek moves it to 5104, just behind the record.
    archive.Seek(countPosition, SeekOrigin::Start);
    archive << redirect.BytesSpanned();
    archive.Seek(redirect.BytesSpanned(), SeekOrigin::Current);
}

void CQelBitmapHandle::Read(CQelBitmapCallbacks* callbacks, CQelArchive& archive)
{
    Reset();
    // The whole record is taken from the archive before any decoding, so a picture that fails to
    // decode does not disturb what is read next. Only lack of memory is raised for held bytes;
    // another failure just stays as the last result.
    if (ReadIsByReference(archive))
        LoadFile(callbacks, ReadString(archive));
    else if (const Bytes file = archive.ReadBlock(archive.ReadDword()); !file.empty())
        CheckKitMemory(SetResult(kit::LoadMemory(file, m_bitmap)));
}

void CQelBitmapHandle::ReadDeferred(CQelArchive& archive)
{
    Reset();
    PendingSource source;
    if (ReadIsByReference(archive)) {
        archive >> source.path;
        CheckKitMemory(SetResult(GetFileInfoFast(source.path, source.info)));
        if (Failed() || source.path.empty() || !IsRasterFormat(source.info.format))
            return;
    } else {
        source.bytes = RecentPictures::Hold(archive.ReadBlock(archive.ReadDword()));
        if (source.bytes->empty())
            return;
        CheckKitMemory(SetResult(kit::GetMemoryInfo(*source.bytes, source.info)));
    }
    // Set last, so the early returns above leave the handle empty, with nothing pending.
    m_source = std::move(source);
}

void CQelBitmapHandle::SkipStream(CQelArchive& archive)
{
    if (ReadIsByReference(archive)) {
        ReadString(archive);
        return;
    }
    const std::uint32_t count = archive.ReadDword();
    // Without seeking, the bytes must be read and dropped. With it, the count is checked first:
    // 500 with only 300 bytes left raises instead of moving past the end.
    if (!archive.CanSeek())
        archive.ReadBlock(count);
    else if (count <= BytesLeft(archive))
        archive.Seek(count, SeekOrigin::Current);
    else
        throw CQelArchiveException(ArchiveCause::EndOfFile);
}

std::uint32_t CQelBitmapHandle::LoadFromArchive(CQelBitmapCallbacks* callbacks, CQelArchive& archive,
                                                int bitsPerPixel, CQelBitmapHandle* mask)
{
    // The bytes left are measured before the redirection starts and tell the kit where its file
    // ends. The empty path sends the load to the archive.
    const CQelRedirectState redirect(archive, BytesLeft(archive));
    LoadFile(callbacks, {}, bitsPerPixel, mask);
    return redirect.BytesPassed();
}

std::uint32_t CQelBitmapHandle::SaveToArchive(CQelBitmapCallbacks* callbacks, CQelArchive& archive,
                                              int format, int bitsPerPixel, int quality,
                                              CQelBitmapHandle* mask)
{
    // No file is there yet, so the size is 0 and the end grows with what is written. The span is
    // answered, not the position, because an encoder may finish on an earlier byte.
    const CQelRedirectState redirect(archive, 0);
    SaveFile(callbacks, {}, format, bitsPerPixel, quality, mask);
    return redirect.BytesSpanned();
}

} // namespace qel
