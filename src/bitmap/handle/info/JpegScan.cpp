#include "bitmap/handle/info/JpegScan.h"

#include "bitmap/handle/info/Exif.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qel {

namespace {

using namespace std::string_view_literals;
using Payload = std::span<const BYTE>;

constexpr BYTE kFill = 0xFF;
constexpr BYTE kTemporary = 0x01;
constexpr BYTE kStartOfImage = 0xD8;
constexpr BYTE kJfifSegment = 0xE0;
constexpr BYTE kExifSegment = 0xE1;

/// Reads a file from front to back.
class CQelBufferedFile
{
public:
    explicit CQelBufferedFile(const std::string& path)
        : m_file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }

    bool IsOpen() const { return m_file != nullptr; }
    bool Failed() const { return m_failed; }

    /// The next bytes, which last until the next call; nothing when the file has fewer.
    std::optional<Payload> Take(std::size_t count)
    {
        if (m_available.size() < count)
            Fill(count);
        if (m_available.size() < count)
            return std::nullopt;
        return std::exchange(m_available, m_available.subspan(count)).first(count);
    }

    void Skip(std::size_t count)
    {
        const std::size_t buffered = std::min(count, m_available.size());
        m_available = m_available.subspan(buffered);
        if (count > buffered)
            SetFilePointer(m_file, count - buffered, nullptr, FILE_CURRENT);
    }

private:
    static constexpr std::size_t kUsualCapacity = 8192;

    void Fill(std::size_t count)
    {
        std::vector<BYTE> buffer(std::max(count, kUsualCapacity));
        const std::size_t kept = m_available.size();
        std::ranges::copy(m_available, buffer.begin());
        DWORD read = 0;
        m_failed |= !ReadFile(m_file, &buffer[kept], buffer.size() - kept, &read, nullptr);
        m_buffer = std::move(buffer);
        m_available = Payload(m_buffer).first(kept + read);
    }

    FileHandle m_file;
    std::vector<BYTE> m_buffer;
    Payload m_available;
    bool m_failed = false;
};

int BigEndianWord(Payload bytes, std::size_t at)
{
    return bytes[at] << 8 | bytes[at + 1];
}

bool StartsWith(Payload payload, std::string_view text)
{
    return payload.size() >= text.size() && std::ranges::equal(payload.first(text.size()), text);
}

bool IsFrameHeader(BYTE marker)
{
    // The three others of that range are tables and a reserved marker.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

/// Whether the marker opens a segment that may come before the frame's data.
bool HasSegment(BYTE marker)
{
    return (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDB && marker != 0xDE);
}

/// The byte after a run of fill bytes; nothing where no such run begins.
std::optional<BYTE> ReadMarker(CQelBufferedFile& file)
{
    bool filled = false;
    while (const auto next = file.Take(1)) {
        if (next->front() != kFill)
            return filled ? std::optional(next->front()) : std::nullopt;
        filled = true;
    }
    return std::nullopt;
}

/// The first of these segments names the format.
void SetFormatOnce(kit::FileInfo& info, kit::Format format)
{
    if (info.format == kit::Format::Unknown)
        info.format = format;
}

/// precision, height (2 bytes), width (2), components
bool ReadFrameHeader(BYTE marker, Payload payload, kit::FileInfo& info)
{
    if (payload.size() < 6)
        return false;
    info.height = BigEndianWord(payload, 1);
    info.width = BigEndianWord(payload, 3);
    info.bitsPerPixel = payload[0] * payload[5];
    info.compression = "JPEG";
    info.flags |= info.kJpegFrame | (marker == 0xC3 || marker == 0xCB ? info.kLosslessJpeg : 0);
    return true;
}

/// name (5 bytes), version (2), unit, x density (2), y density (2), thumbnail width, thumbnail height
void ReadJfifSegment(Payload payload, kit::FileInfo& info)
{
    constexpr BYTE kInches = 1;
    constexpr BYTE kCentimetres = 2;
    if (payload.size() < 14)
        return;
    if (StartsWith(payload, "JFXX\0"sv))
        info.flags |= info.kHasStamp;
    if (!StartsWith(payload, "JFIF\0"sv))
        return;

    if (const BYTE unit = payload[7]; unit == kInches || unit == kCentimetres)
        info.SetResolution(BigEndianWord(payload, 8), BigEndianWord(payload, 10), unit == kCentimetres);
    if (payload[12] != 0 && payload[13] != 0)
        info.flags |= info.kHasStamp;
    SetFormatOnce(info, kit::Format::Jpeg);
}

bool ReadExifSegment(Payload payload, CQelKitFileInfo& info)
{
    constexpr std::string_view kName = "Exif\0\0"sv;
    if (!StartsWith(payload, kName))
        return true;
    if (!ReadExifBlock(payload.subspan(kName.size()), info))
        return false;
    SetFormatOnce(info, kit::Format::Exif);
    return true;
}

/// False when the segment is damaged.
bool ReadSegment(BYTE marker, CQelBufferedFile& file, CQelKitFileInfo& info)
{
    constexpr int kLengthBytes = 2;
    const auto length = file.Take(kLengthBytes);
    const int size = length ? BigEndianWord(*length, 0) - kLengthBytes : -1;
    if (size < 0)
        return false;
    if (!IsFrameHeader(marker) && marker != kJfifSegment && marker != kExifSegment) {
        file.Skip(size);
        return true;
    }

    const auto payload = file.Take(size);
    if (!payload)
        return false;
    if (IsFrameHeader(marker))
        return ReadFrameHeader(marker, *payload, info);
    if (marker == kExifSegment)
        return ReadExifSegment(*payload, info);
    ReadJfifSegment(*payload, info);
    return true;
}

kit::Result ScanJpegMarkers(CQelBufferedFile& file, CQelKitFileInfo& info)
{
    if (ReadMarker(file) != kStartOfImage)
        return kit::Result::BadFormat;
    while (const std::optional<BYTE> marker = ReadMarker(file)) {
        if (marker == kTemporary)
            continue;
        if (!HasSegment(*marker) || !ReadSegment(*marker, file, info))
            break;
        if (IsFrameHeader(*marker))
            return kit::Result::Success;
    }
    return kit::Result::Malformed;
}

} // namespace

kit::Result ScanJpegFile(const std::string& path, CQelKitFileInfo& info)
{
    CQelBufferedFile file(path);
    if (!file.IsOpen())
        return kit::Result::FileNotFound;
    info = {};
    const kit::Result result = ScanJpegMarkers(file, info);
    return file.Failed() ? kit::Result::ReadFailed : result;
}

} // namespace qel
