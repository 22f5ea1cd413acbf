#pragma once

// A storage as a list of elements in memory, and that list as one input. A real compound file would cost many
// times more than the readers under test, and its own structure is the system's to read.

#include "driver/Target.h"
#include "support/Host.h"

#include <map>
#include <memory>

namespace fuzz {

/// By path. That of a storage ends with a slash, and its bytes are its class identifier.
using Elements = std::map<std::wstring, std::shared_ptr<Bytes>>;

/// A storage over the elements, which must outlive it.
test::ComPtr<IStorage> StorageOver(Elements& elements);

test::ComPtr<IStream> StreamOver(std::shared_ptr<Bytes> bytes);
inline test::ComPtr<IStream> StreamOver(Bytes bytes)
{
    return StreamOver(std::make_shared<Bytes>(std::move(bytes)));
}

/// What `write` puts into a stream.
Bytes Written(const std::function<HRESULT(IStream*)>& write);

/// One seed for each element that is chosen, in which that element is the body.
Seeds SeedsOf(const Elements& elements,
              const std::function<bool(std::wstring_view path, const Bytes&)>& chosen);
Elements ElementsOf(const Bytes& input);

} // namespace fuzz
