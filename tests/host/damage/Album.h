#pragma once

// An album with an image of every class, kept as the bytes of a compound file so that each test can damage a
// copy of it.

#include "support/Archives.h"
#include "support/Streams.h"

namespace test {

inline constexpr int kSide = 16;
inline constexpr long kItems = 9;

using Path = std::vector<std::wstring>;

/// A compound file in memory whose bytes can be copied.
class MemoryFile
{
public:
    MemoryFile();
    explicit MemoryFile(const Bytes& image);

    ComPtr<IStorage> Create() const;
    ComPtr<IStorage> Open() const;
    Bytes Image() const;

private:
    ComPtr<ILockBytes> m_memory;
};

inline constexpr std::int32_t kNoTags = 0;

/// The size and position blocks of an image that covers its whole frame, laid out by hand.
Record Placement();

/// Shows the left half of an image.
Image Masked(const Image& image);

/// The images of every class, one preview, and one tag, whose value is not empty.
Bytes Album();
/// Every stream of a storage, at any depth, opening the storages within it so.
std::vector<Path> StreamsIn(IStorage* storage, DWORD mode = kWritable);
/// Its parts joined by slashes.
std::string NameOf(const Path& path);

/// A stream deep in a storage, with the storages that lead to it, which must live as long as it does.
struct Opened
{
    std::vector<ComPtr<IStorage>> storages;
    ComPtr<IStream> stream;
};

Opened OpenPath(const ComPtr<IStorage>& root, const Path& path, DWORD mode = kWritable);

/// What a host meets when it reads every item of an album and draws it.
struct Reading
{
    /// The first call that failed, and the description that it left.
    HRESULT failure = S_OK;
    std::wstring description;
    /// An item that answered S_OK and no image.
    bool nothing = false;
    long items = 0;
    bool tagged = false;
    /// What a record read alone drew, where a test looks at it.
    std::vector<COLORREF> drawn;
};

Reading ReadAlbum(const ComPtr<IStorage>& storage);

} // namespace test
