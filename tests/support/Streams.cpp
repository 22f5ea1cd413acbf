/*
 * Gives tests streams and compound files that live in memory, and moves whole byte arrays in and
 * out of them. Each failing COM call goes through Must.
 */
#include "support/Streams.h"

#include <algorithm>
#include <cctype>

namespace test {

namespace {

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

void WriteAll(IStream* stream, const Bytes& bytes)
{
    if (!bytes.empty())
        Must(stream->Write(bytes.data(), bytes.size(), nullptr));
}

} // namespace

Bytes Hex(std::string_view text)
{
    std::string digits;
    // Letters from a to f count as digits even within words. An odd digit at the end makes a byte
    // of its own: "123" gives 12 and 03.
    std::ranges::copy_if(text, std::back_inserter(digits), [](char c) { return std::isxdigit(c) != 0; });
    Bytes bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

ComPtr<IStream> MemoryStream(const Bytes& bytes)
{
    ComPtr<IStream> stream;
    // TRUE frees the memory with the stream's last reference.
    Must(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    WriteAll(stream.Get(), bytes);
    Rewind(stream.Get());
    return stream;
}

void Rewind(IStream* stream)
{
    Must(stream->Seek({}, STREAM_SEEK_SET, nullptr));
}

Bytes StreamBytes(IStream* stream)
{
    STATSTG status = {};
    // Without the name there is no string to free.
    Must(stream->Stat(&status, STATFLAG_NONAME));
    // Reading starts at the beginning, and leaves the stream at its end.
    Rewind(stream);
    Bytes bytes(status.cbSize.LowPart);
    if (!bytes.empty())
        Must(stream->Read(bytes.data(), bytes.size(), nullptr));
    return bytes;
}

ComPtr<IStorage> MemoryStorage()
{
    ComPtr<ILockBytes> memory;
    ComPtr<IStorage> storage;
    Must(CreateILockBytesOnHGlobal(nullptr, TRUE, &memory));
    // The storage keeps its own reference to the memory, which therefore outlives this function.
    Must(StgCreateDocfileOnILockBytes(memory.Get(), kCreate, 0, &storage));
    return storage;
}

Bytes ReadElement(IStorage* storage, const wchar_t* name)
{
    ComPtr<IStream> stream;
    Must(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream));
    return StreamBytes(stream.Get());
}

void WriteElement(IStorage* storage, const wchar_t* name, const Bytes& bytes)
{
    ComPtr<IStream> stream;
    // Replaces an element of the same name. The stream closes on return, so ReadElement can then
    // open it exclusively.
    Must(storage->CreateStream(name, kCreate, 0, 0, &stream));
    WriteAll(stream.Get(), bytes);
}

} // namespace test
