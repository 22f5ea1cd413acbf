#pragma once

// A storage as a list of elements in memory, and that list as one input. A real compound file would cost many
// times more than the readers under test, and its own structure is the system's to read.

#include "driver/Target.h"
#include "support/Host.h"

#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace fuzz {

/// A storage in memory, as a tree: each storage has its own elements by name, each a stream or a storage.
/// They are found by a hash of the name, as a storage that holds many would find them, and put in order only
/// when they are listed.
struct Elements
{
    /// Looks a name up without a copy of it.
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view name) const { return std::hash<std::wstring_view>()(name); }
    };
    template <class Element>
    using ByName = std::unordered_map<std::wstring, std::shared_ptr<Element>, NameHash, std::equal_to<>>;

    /// Empty until a class is set, then its identifier.
    std::shared_ptr<Bytes> classId = std::make_shared<Bytes>();
    ByName<Bytes> streams;
    ByName<Elements> storages;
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
