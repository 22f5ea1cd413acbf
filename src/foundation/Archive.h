#pragma once

// The byte stream under all persistence, and the encodings that records are made of. A record reads as its
// layout:
//
//     archive << kSchema << text << symbology << density;
//
// Values are little-endian without padding. Every reader raises "EndOfFile" when its bytes are not there.

#include "foundation/Exception.h"
#include "framework/Automation.h"

#include <qel/Geometry.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace qel {

using Bytes = std::vector<std::uint8_t>;

/// The values coincide with those of IStream and of SetFilePointer.
enum class SeekOrigin
{
    Start,
    Current,
    End,
};

class CQelArchive : Immovable
{
public:
    virtual ~CQelArchive() = default;

    /// Answers the count read, which is smaller than asked at the end of the data.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    /// Writes every byte or raises.
    virtual void Write(const void* buffer, std::uint32_t count) = 0;

    virtual bool CanSeek() const { return false; }
    /// Answers the new position; -1 from an archive that cannot seek.
    virtual std::int32_t Seek(std::int32_t /*offset*/, SeekOrigin) { return -1; }

    virtual bool CanClone() const { return false; }
    /// Another archive over the same data, with a position of its own; null when there can be none.
    virtual std::unique_ptr<CQelArchive> Clone() const { return nullptr; }

    void ReadExactly(void* buffer, std::uint32_t count);

    /// Reads bytes whose count came from the data itself. The block grows as they arrive, so a false count
    /// costs no more memory than the bytes that are really there.
    Bytes ReadBlock(std::uint32_t count);
    void WriteBlock(std::span<const std::uint8_t> bytes) { Write(bytes.data(), bytes.size()); }

    bool ReadBool() { return ReadByte() != 0; }
    std::uint8_t ReadByte() { return ReadValue<std::uint8_t>(); }
    std::int16_t ReadShort() { return ReadValue<std::int16_t>(); }
    std::uint16_t ReadWord() { return ReadValue<std::uint16_t>(); }
    std::int32_t ReadLong() { return ReadValue<std::int32_t>(); }
    std::uint32_t ReadDword() { return ReadValue<std::uint32_t>(); }
    double ReadDouble() { return ReadValue<double>(); }
    GUID ReadGuid() { return ReadValue<GUID>(); }

    template <class Value>
    Value ReadValue()
    {
        Value value;
        ReadExactly(&value, sizeof(value));
        return value;
    }
};

/// What is stored as it lies in memory. A bool takes one byte, an enumeration the size of its type.
template <class Value>
concept FixedSize = std::is_arithmetic_v<Value> || std::is_enum_v<Value> || std::is_same_v<Value, GUID>;

template <FixedSize Value>
CQelArchive& operator<<(CQelArchive& archive, const Value& value)
{
    archive.Write(&value, sizeof(value));
    return archive;
}

template <FixedSize Value>
CQelArchive& operator>>(CQelArchive& archive, Value& value)
{
    if constexpr (std::is_same_v<Value, bool>)
        value = archive.ReadBool();
    else
        value = archive.ReadValue<Value>();
    return archive;
}

/// The word that opens a record. Its high byte is the version; the low byte is written 0 and ignored.
struct Schema
{
    int version;
};

CQelArchive& operator<<(CQelArchive& archive, Schema schema);

/// The version of a schema word, whatever it is.
int ReadVersion(CQelArchive& archive);
/// A version from `oldest` to `newest`; any other raises the module's own "BadSchema".
int ReadSchema(CQelArchive& archive, Schema newest, int oldest = 1, Where where = Where::current());
/// The same for the records that raise the framework's archive exception instead.
int ReadFrameworkSchema(CQelArchive& archive, Schema newest, int oldest = 1);
/// The same for the records whose schema word must have a low byte of 0.
int ReadExactSchema(CQelArchive& archive, Schema newest);

/// The compact length: one, three or seven bytes.
void WriteStringLength(CQelArchive& archive, std::uint32_t length);
void WriteWideString(CQelArchive& archive, std::wstring_view text);
/// Reads an 8-bit or a marked wide string, up to its first NUL.
std::string ReadString(CQelArchive& archive);

CQelArchive& operator<<(CQelArchive& archive, std::string_view text);
CQelArchive& operator>>(CQelArchive& archive, std::string& text);

void WriteVersionedDouble(CQelArchive& archive, double value);
double ReadVersionedDouble(CQelArchive& archive);

CQelSize ReadSize(CQelArchive& archive);
CQelPosition ReadPosition(CQelArchive& archive);
CQelArchive& operator<<(CQelArchive& archive, const CQelSize& size);
CQelArchive& operator<<(CQelArchive& archive, const CQelPosition& position);

/// Objects, arrays, references and the newer numeric types store their type alone and read back as empty.
void WriteVariant(CQelArchive& archive, const VARIANT& value);
Variant ReadVariant(CQelArchive& archive);

} // namespace qel
