/*
 * Stores strings, sizes, positions and variants in a binary archive and reads them back. Readers
 * and writers come in pairs that must agree on the order and width of what they move, and geometry
 * carries a version word in front. Reads go through `ReadExactly` or the archive's typed reads;
 * data that ends early or has an unknown version raises an exception.
 */
#include "foundation/Archive.h"

#include "framework/Strings.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace qel {

namespace {

constexpr Schema kGeometrySchema{1};
constexpr std::uint16_t kDoubleVersion = 0;

// A length grows in steps: a byte, then after 0xFF a word, then after 0xFFFF a double word. The
// values 0xFFFE and 0xFFFFFFFF in the two wider steps are no lengths but announce a wide string.
constexpr std::uint8_t kWordFollows = 0xFF;
constexpr std::uint16_t kWideMarker = 0xFFFE;
constexpr std::uint16_t kDwordFollows = 0xFFFF;
constexpr std::uint32_t kLongWideMarker = 0xFFFFFFFF;

/// A compact length; none when it is the marker of a wide string instead.
std::optional<std::uint32_t> ReadStringLength(CQelArchive& archive)
{
    const std::uint8_t byte = archive.ReadByte();
    if (byte != kWordFollows)
        return byte;
    const std::uint16_t word = archive.ReadWord();
    if (word != kDwordFollows)
        return word == kWideMarker ? std::nullopt : std::optional<std::uint32_t>(word);
    const std::uint32_t dword = archive.ReadDword();
    return dword == kLongWideMarker ? std::nullopt : std::optional(dword);
}

// Returns the text up to its first zero character, since it goes through `c_str()`; the stored
// characters behind that are still consumed, so the archive stands at the next item.
template <class Character>
std::basic_string<Character> ReadCharacters(CQelArchive& archive, std::uint32_t count)
{
    // No stream holds that many bytes, and their number must not wrap around.
    if (count > UINT32_MAX / sizeof(Character))
        throw CQelArchiveException(ArchiveCause::EndOfFile);
    const Bytes bytes = archive.ReadBlock(count * sizeof(Character));
    std::basic_string<Character> text(count, Character{});
    std::ranges::copy(bytes, reinterpret_cast<std::uint8_t*>(text.data()));
    return text.c_str();
}

/// How many bytes of a VARIANT's value are stored; 0 for strings and for the types that store none.
std::uint32_t StoredSize(VARTYPE type)
{
    switch (type) {
    case VT_UI1:
        return sizeof(BYTE);
    case VT_I2:
    case VT_BOOL:
        return sizeof(SHORT);
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
        return sizeof(LONG);
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return sizeof(LONGLONG);
    default:
        return 0;
    }
}

// The stored length counts bytes and not characters, so zeros inside the text and an odd byte at
// its end survive.
Bstr ReadBstr(CQelArchive& archive)
{
    const Bytes bytes = archive.ReadBlock(archive.ReadDword());
    if (bytes.empty())
        return {};
    Bstr text(SysAllocStringByteLen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!text)
        throw std::bad_alloc();
    return text;
}

} // namespace

// Turns a short read into an exception, so that callers never go on with a buffer that is filled
// in part.
void CQelArchive::ReadExactly(void* buffer, std::uint32_t count)
{
    if (Read(buffer, count) != count)
        throw CQelArchiveException(ArchiveCause::EndOfFile);
}

// Grows with the data that really arrives, because the count comes from the stream and may be far
// too large. The steps start at 64 KB and then double the block: 200000 bytes are read as 65536,
// 65536 and 68928. A wrong count thus fails at the end of the data, before memory for all of it is
// requested.
Bytes CQelArchive::ReadBlock(std::uint32_t count)
{
    constexpr std::uint32_t kFirstStep = 64 * 1024;
    Bytes block;
    while (block.size() < count) {
        const std::uint32_t arrived = block.size();
        const std::uint32_t step = std::min(count - arrived, std::max(arrived, kFirstStep));
        block.reserve(arrived + step);
        block.resize(arrived + step);
        ReadExactly(block.data() + arrived, step);
    }
    return block;
}

// The version goes into the high byte and the low byte is 0: version 1 is the word 0x0100.
CQelArchive& operator<<(CQelArchive& archive, Schema schema)
{
    return archive << MAKEWORD(0, schema.version);
}

// Ignores the low byte, unlike `ReadExactSchema`: 0x0105 counts as version 1 here and is refused
// there.
int ReadVersion(CQelArchive& archive)
{
    return HIBYTE(archive.ReadWord());
}

// Both limits are included. The version is returned so that a caller can tell older layouts apart.
int ReadSchema(CQelArchive& archive, Schema newest, int oldest, Where where)
{
    const int version = ReadVersion(archive);
    if (version < oldest || version > newest.version)
        throw CQelArchiveException(ArchiveCause::BadSchema, where);
    return version;
}

// Checks the same range as `ReadSchema`, but raises the framework's kind of exception, which
// carries no `where`.
int ReadFrameworkSchema(CQelArchive& archive, Schema newest, int oldest)
{
    const int version = ReadVersion(archive);
    if (version < oldest || version > newest.version)
        throw FrameworkArchiveException(ArchiveCause::BadSchema);
    return version;
}

// Accepts versions from 1 to the newest, and only words with an empty low byte.
int ReadExactSchema(CQelArchive& archive, Schema newest)
{
    const std::uint16_t word = archive.ReadWord();
    if (LOBYTE(word) != 0 || word == 0 || HIBYTE(word) > newest.version)
        throw FrameworkArchiveException(ArchiveCause::BadSchema);
    return HIBYTE(word);
}

// The bounds keep lengths clear of the markers: 254 is a single byte, 255 takes 0xFF and a word,
// and 65534 already takes the double word, since as a word it would announce a wide string.
void WriteStringLength(CQelArchive& archive, std::uint32_t length)
{
    if (length < kWordFollows)
        archive << static_cast<std::uint8_t>(length);
    else if (length < kWideMarker)
        archive << kWordFollows << static_cast<std::uint16_t>(length);
    else
        archive << kWordFollows << kDwordFollows << length;
}

void WriteWideString(CQelArchive& archive, std::wstring_view text)
{
    archive << kWordFollows << kWideMarker;
    // The length counts characters, while the block after it is twice as many bytes.
    WriteStringLength(archive, text.size());
    archive.Write(text.data(), text.size() * sizeof(wchar_t));
}

std::string ReadString(CQelArchive& archive)
{
    if (const auto length = ReadStringLength(archive))
        return ReadCharacters<char>(archive, *length);
    // After the marker comes the real length. A second marker in its place becomes 0xFFFFFFFF,
    // which `ReadCharacters` refuses as more than any stream holds.
    return ToAnsi(ReadCharacters<wchar_t>(archive, ReadStringLength(archive).value_or(kLongWideMarker)));
}

CQelArchive& operator<<(CQelArchive& archive, std::string_view text)
{
    WriteStringLength(archive, text.size());
    archive.Write(text.data(), text.size());
    return archive;
}

CQelArchive& operator>>(CQelArchive& archive, std::string& text)
{
    text = ReadString(archive);
    return archive;
}

// Each double has a version word of its own in front, so it takes ten bytes.
void WriteVersionedDouble(CQelArchive& archive, double value)
{
    archive << kDoubleVersion << value;
}

double ReadVersionedDouble(CQelArchive& archive)
{
    if (archive.ReadWord() != kDoubleVersion)
        throw FrameworkArchiveException(ArchiveCause::BadSchema);
    return archive.ReadDouble();
}

CQelSize ReadSize(CQelArchive& archive)
{
    ReadSchema(archive, kGeometrySchema);
    // The braces matter: they evaluate the reads from left to right, which is the stored order. As
    // arguments in parentheses the reads could run in any order and swap the values.
    return {archive.ReadValue<QelUnit>(), ReadVersionedDouble(archive), ReadVersionedDouble(archive),
            ReadVersionedDouble(archive)};
}

CQelPosition ReadPosition(CQelArchive& archive)
{
    ReadSchema(archive, kGeometrySchema);
    return {archive.ReadValue<QelUnit>(), ReadVersionedDouble(archive), ReadVersionedDouble(archive)};
}

// Writes in the order in which `ReadSize` reads: schema, unit, width, height, rotation.
CQelArchive& operator<<(CQelArchive& archive, const CQelSize& size)
{
    archive << kGeometrySchema << size.unit;
    for (const double value : {size.width, size.height, size.rotation})
        WriteVersionedDouble(archive, value);
    return archive;
}

CQelArchive& operator<<(CQelArchive& archive, const CQelPosition& position)
{
    archive << kGeometrySchema << position.unit;
    for (const double value : {position.x, position.y})
        WriteVersionedDouble(archive, value);
    return archive;
}

// The type word comes first and decides what follows: a byte count and the bytes for a string, a
// fixed number of bytes for a plain value, nothing for the rest. A null string has the length 0
// and is stored as an empty one.
void WriteVariant(CQelArchive& archive, const VARIANT& value)
{
    archive << value.vt;
    if (value.vt == VT_BSTR) {
        const std::uint32_t size = SysStringByteLen(value.bstrVal);
        archive << size;
        archive.Write(value.bstrVal, size);
    } else {
        // The members of the union share one address, so `llVal` stands for whichever is in use,
        // and the size limits the write to its bytes.
        archive.Write(&value.llVal, StoredSize(value.vt));
    }
}

Variant ReadVariant(CQelArchive& archive)
{
    const VARTYPE type = archive.ReadWord();
    if (type == VT_BSTR)
        return Variant(ReadBstr(archive));

    Variant value;
    const std::uint32_t size = StoredSize(type);
    archive.ReadExactly(&value.llVal, size);
    // Set only after the bytes have arrived. A type such as VT_DISPATCH, of which no value is
    // stored, is not taken over, as the variant would then claim a pointer that it does not have.
    if (size > 0 || type == VT_NULL)
        value.vt = type;
    return value;
}

} // namespace qel
