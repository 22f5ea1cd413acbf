#pragma once

// A storage as a list of elements in memory, and that list as one input. A real compound file would cost many
// times more than the readers under test, and its own structure is the system's to read.

#include "driver/Target.h"
#include "support/Host.h"

#include <map>
#include <memory>

namespace fuzz {

/// A storage in memory, as a tree: each storage has its own elements by name, each a stream or a storage.
struct Elements
{
    /// Empty until a class is set, then its identifier.
    std::shared_ptr<Bytes> classId = std::make_shared<Bytes>();
    std::map<std::wstring, std::shared_ptr<Bytes>> streams;
    std::map<std::wstring, std::shared_ptr<Elements>> storages;
};

/// Every element by its path from the root, which is "/". That of a storage ends with a slash, and its bytes
/// are its class identifier.
using Paths = std::map<std::wstring, std::shared_ptr<Bytes>>;
Paths PathsOf(const Elements& elements);
/// Elements whose storage is not listed are left out.
Elements ElementsAt(const Paths& paths);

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
