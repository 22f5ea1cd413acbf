#pragma once

#include "support/Images.h"
#include "support/Streams.h"

namespace test {

/// Of an image without tags: schema, identity, word, tag count, size and position.
inline constexpr std::size_t kHeadLength = 2 + 16 + 4 + 4 + 36 + 26;

inline Bytes SavedRecord(const Image& image)
{
    const auto stream = MemoryStream();
    Must(As<IQelPersistArchive>(image)->Save(stream.Get(), TRUE, nullptr));
    return StreamBytes(stream.Get());
}

inline Bytes Head(const Bytes& record)
{
    return {record.begin(), record.begin() + kHeadLength};
}

inline Bytes Tail(const Bytes& record)
{
    return {record.begin() + kHeadLength, record.end()};
}

inline HRESULT LoadRecord(const Image& image, const Bytes& record)
{
    return As<IQelPersistArchive>(image)->Load(MemoryStream(record).Get(), nullptr, FALSE);
}

} // namespace test
