#pragma once

#include "support/Host.h"
#include "support/TempFolder.h"

#include <string_view>

namespace test {

/// The bytes written as "00 01 FF"; anything but hexadecimal digits only separates.
Bytes Hex(std::string_view text);

/// Lays out a record by hand, independently of the module's own writers.
class Record
{
public:
    template <class... Values>
    Record& Put(const Values&... values)
    {
        (Append(values), ...);
        return *this;
    }

    operator const Bytes&() const { return m_bytes; }

private:
    void Append(const Bytes& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    void Append(const Record& record) { Append(record.m_bytes); }

    template <class Value>
    void Append(const Value& value)
    {
        static_assert(std::is_trivially_copyable_v<Value>);
        const auto* first = reinterpret_cast<const std::uint8_t*>(&value);
        Append(Bytes(first, first + sizeof(value)));
    }

    Bytes m_bytes;
};

/// A stream in memory, positioned at its start.
ComPtr<IStream> MemoryStream(const Bytes& bytes = {});
void Rewind(IStream* stream);
/// All of a stream, wherever it is positioned.
Bytes StreamBytes(IStream* stream);

/// An empty compound file in memory.
ComPtr<IStorage> MemoryStorage();
Bytes ReadElement(IStorage* storage, const wchar_t* name);
void WriteElement(IStorage* storage, const wchar_t* name, const Bytes& bytes);

} // namespace test
