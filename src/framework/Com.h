#pragma once

// Holding, making and querying COM objects.

#include "framework/ComPtr.h"

#include <objbase.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace qel {

/// A new object of the module, held by the one reference that it is born with.
template <class Object, class... Arguments>
ComPtr<Object> MakeObject(Arguments&&... arguments)
{
    return ComPtr<Object>::Adopt(new Object(std::forward<Arguments>(arguments)...));
}

/// Another interface of an object; null when the object is null or does not have it.
template <class Interface>
ComPtr<Interface> Query(IUnknown* object, REFIID iid = __uuidof(Interface))
{
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &found)))
        return nullptr;
    return ComPtr<Interface>::Adopt(static_cast<Interface*>(found));
}

/// Orders identifiers byte by byte as they lie in memory, which is how stored indexes list them. Sets of
/// identifiers compare often: each half is read as a big-endian number in place of calling `memcmp`.
struct GuidOrder
{
    bool operator()(REFGUID a, REFGUID b) const
    {
        const std::uint64_t aHigh = Half(a, 0);
        const std::uint64_t bHigh = Half(b, 0);
        return aHigh != bHigh ? aHigh < bHigh : Half(a, 1) < Half(b, 1);
    }

private:
    static_assert(std::endian::native == std::endian::little);

    static std::uint64_t Half(REFGUID guid, int which)
    {
        std::uint64_t half;
        std::memcpy(&half, reinterpret_cast<const unsigned char*>(&guid) + which * sizeof(half),
                    sizeof(half));
        return __builtin_bswap64(half);
    }
};

/// The end of every QueryInterface: hands out `found`, which may be null, with a reference.
inline HRESULT AnswerQuery(IUnknown* found, void** out)
{
    if (!out)
        return E_POINTER;
    *out = found;
    if (!found)
        return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
}

} // namespace qel
