// As much of a stream and a storage as the module uses.

#include "framework/SimpleObject.h"
#include "targets/Elements.h"

#include <algorithm>
#include <cstring>

namespace fuzz {
namespace {

// SetSize refuses a size above this, 16 * 1,048,576 = 16,777,216 bytes, and Write grows only
// through SetSize.
constexpr std::uint64_t kLongestStream = 16 << 20;

// Makes an object and gives its reference to the caller, who must release it: Detach lets go of
// the pointer without releasing. A shared_ptr passed from a map stays in the map as well.
template <class Object, class... Arguments>
HRESULT HandOutNew(auto** out, Arguments&&... arguments)
{
    *out = qel::MakeObject<Object>(std::forward<Arguments>(arguments)...).Detach();
    return S_OK;
}

// A position of its own over bytes that it shares with the element. Streams opened on one element
// see each other's writes at once, and the bytes outlive the element's removal while a stream
// holds them.
class Stream final : public qel::SimpleObject<IStream>
{
public:
    explicit Stream(std::shared_ptr<Bytes> bytes) : m_bytes(std::move(bytes)) {}

    STDMETHODIMP Read(void* buffer, ULONG wanted, ULONG* read) override
    {
        // The position may lie past the end, after a Seek or a shrinking SetSize, so it is clamped
        // first; the subtraction below would wrap otherwise. With 10 bytes, position 8 and 4
        // wanted, count is 2, and S_OK is returned for the short read too.
        const std::size_t start = std::min<std::uint64_t>(m_position, m_bytes->size());
        const ULONG count = std::min<std::size_t>(wanted, m_bytes->size() - start);
        std::copy_n(m_bytes->begin() + start, count, static_cast<BYTE*>(buffer));
        return Advance(count, read);
    }

    STDMETHODIMP Write(const void* buffer, ULONG count, ULONG* written) override
    {
        // Grows the bytes but never shrinks them: 10 bytes, position 8 and count 4 ask for max(10,
        // 12) = 12. The copy below needs that room, and on failure the position has not moved.
        if (FAILED(SetSize({.QuadPart = std::max<std::uint64_t>(m_bytes->size(), m_position + count)})))
            return STG_E_MEDIUMFULL;
        std::copy_n(static_cast<const BYTE*>(buffer), count, m_bytes->begin() + m_position);
        return Advance(count, written);
    }

    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        const std::uint64_t from = origin == STREAM_SEEK_SET   ? 0
                                   : origin == STREAM_SEEK_CUR ? m_position
                                                               : m_bytes->size();
        // The sum is unsigned, so a move to before the start wraps to a huge value and fails the
        // same test: position 10 moved by -12 gives 2^64 - 2. A move past the end is accepted.
        if (from + move.QuadPart > ULONG_MAX)
            return STG_E_INVALIDFUNCTION;
        m_position = from + move.QuadPart;
        if (position)
            position->QuadPart = m_position;
        return S_OK;
    }

    STDMETHODIMP SetSize(ULARGE_INTEGER size) override
    {
        if (size.QuadPart > kLongestStream)
            return STG_E_MEDIUMFULL;
        m_bytes->resize(size.QuadPart);
        return S_OK;
    }

    STDMETHODIMP Stat(STATSTG* status, DWORD) override
    {
        *status = {.type = STGTY_STREAM, .cbSize = {.QuadPart = m_bytes->size()}, .grfMode = STGM_READWRITE};
        return S_OK;
    }

    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

private:
    HRESULT Advance(ULONG count, ULONG* done)
    {
        m_position += count;
        if (done)
            *done = count;
        return S_OK;
    }

    std::shared_ptr<Bytes> m_bytes;
    std::uint64_t m_position = 0;
};

/// Delivers one element at a time.
class ElementNames final : public qel::SimpleObject<IEnumSTATSTG>
{
public:
    explicit ElementNames(std::vector<std::pair<std::wstring, DWORD>> names) : m_names(std::move(names)) {}

    // Hands out one element a call, whatever count is asked for, and takes it from the back: a
    // list of a, b, c is delivered as c, b, a. After the last, it returns S_FALSE.
    STDMETHODIMP Next(ULONG, STATSTG* status, ULONG* fetched) override
    {
        if (fetched)
            *fetched = !m_names.empty();
        if (m_names.empty())
            return S_FALSE;
        const auto& [name, type] = m_names.back();
        // Counts the terminator: 3 characters take (3 + 1) * 2 = 8 bytes on Windows. The caller
        // frees the copy with CoTaskMemFree.
        const std::size_t size = (name.size() + 1) * sizeof(wchar_t);
        *status = {static_cast<wchar_t*>(std::memcpy(CoTaskMemAlloc(size), name.c_str(), size)), type};
        // name and type refer into this entry, so it goes only after they were copied.
        m_names.pop_back();
        return S_OK;
    }

    STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IEnumSTATSTG**) override { return E_NOTIMPL; }

private:
    std::vector<std::pair<std::wstring, DWORD>> m_names;
};

/// Holds its own elements only, as a storage in memory would: what a call costs does not depend on how many
/// elements other storages hold.
class Storage final : public qel::SimpleObject<IStorage>
{
public:
    explicit Storage(std::shared_ptr<Elements> elements) : m_elements(std::move(elements)) {}

    STDMETHODIMP CreateStream(LPCOLESTR name, DWORD, DWORD, DWORD, IStream** out) override
    {
        // Removes a stream or storage of that name, so the new element cannot share its name with
        // one of the other kind. A stream still open on the old bytes keeps those.
        DestroyElement(name);
        return HandOutNew<Stream>(out, m_elements->streams[name] = std::make_shared<Bytes>());
    }

    STDMETHODIMP OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** out) override
    {
        const auto found = m_elements->streams.find(name);
        *out = nullptr;
        return found != m_elements->streams.end() ? HandOutNew<Stream>(out, found->second)
                                                  : STG_E_FILENOTFOUND;
    }

    STDMETHODIMP CreateStorage(LPCOLESTR name, DWORD, DWORD, DWORD, IStorage** out) override
    {
        DestroyElement(name);
        return HandOutNew<Storage>(out, m_elements->storages[name] = std::make_shared<Elements>());
    }

    STDMETHODIMP OpenStorage(LPCOLESTR name, IStorage*, DWORD, SNB, DWORD, IStorage** out) override
    {
        const auto found = m_elements->storages.find(name);
        *out = nullptr;
        return found != m_elements->storages.end() ? HandOutNew<Storage>(out, found->second)
                                                   : STG_E_FILENOTFOUND;
    }

    STDMETHODIMP DestroyElement(LPCOLESTR name) override
    {
        // Both maps are searched before the results are joined; a single || expression would skip
        // the storages after a hit.
        const bool stream = Erase(m_elements->streams, name);
        const bool storage = Erase(m_elements->storages, name);
        return stream || storage ? S_OK : STG_E_FILENOTFOUND;
    }

    STDMETHODIMP EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override
    {
        std::vector<std::pair<std::wstring, DWORD>> names;
        // Streams and then storages, each by name, as the storage listed them when it kept them in order:
        // the fuzz driver's findings were made so.
        AddNames(names, m_elements->streams, STGTY_STREAM);
        AddNames(names, m_elements->storages, STGTY_STORAGE);
        return HandOutNew<ElementNames>(out, std::move(names));
    }

    STDMETHODIMP SetClass(REFCLSID classId) override
    {
        const auto* const first = reinterpret_cast<const BYTE*>(&classId);
        m_elements->classId = std::make_shared<Bytes>(first, first + sizeof(classId));
        return S_OK;
    }

    STDMETHODIMP Stat(STATSTG* status, DWORD) override
    {
        *status = {.type = STGTY_STORAGE, .grfMode = STGM_READWRITE};
        // With fewer than 16 bytes the CLSID stays zero from the assignment above. The pointer to
        // the bytes must not be null.
        if (const Bytes& classId = *m_elements->classId; classId.size() >= sizeof(CLSID))
            std::memcpy(&status->clsid, classId.data(), sizeof(CLSID));
        return S_OK;
    }

    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
    STDMETHODIMP MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP RenameElement(LPCOLESTR name, LPCOLESTR newName) override
    {
        // Must come first: a node whose key is taken is not inserted, and the element would be
        // lost. Renaming an element to its own name is refused here too.
        if (m_elements->streams.contains(newName) || m_elements->storages.contains(newName))
            return STG_E_FILEALREADYEXISTS;
        return Rename(m_elements->streams, name, newName) | Rename(m_elements->storages, name, newName)
                   ? S_OK
                   : STG_E_FILENOTFOUND;
    }
    STDMETHODIMP SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*, const FILETIME*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }

private:
    static void AddNames(std::vector<std::pair<std::wstring, DWORD>>& names, const auto& elements, DWORD type)
    {
        // Sorts only what this call adds, so storages stay behind streams. The type is the same
        // throughout that part, so the name decides.
        const std::size_t first = names.size();
        for (const auto& element : elements)
            names.emplace_back(element.first, type);
        std::sort(names.begin() + first, names.end());
    }

    static bool Erase(auto& elements, LPCOLESTR name)
    {
        const auto found = elements.find(name);
        if (found == elements.end())
            return false;
        elements.erase(found);
        return true;
    }

    static bool Rename(auto& elements, LPCOLESTR name, LPCOLESTR newName)
    {
        auto element = elements.extract(name);
        if (element.empty())
            return false;
        element.key() = newName;
        elements.insert(std::move(element));
        return true;
    }

    std::shared_ptr<Elements> m_elements;
};

} // namespace

// The aliasing constructor with an empty owner gives a pointer that never deletes, so elements
// must outlive the storage made here. Nested storages share ownership of theirs.
test::ComPtr<IStorage> StorageOver(Elements& elements)
{
    // The root's elements belong to the caller.
    return qel::MakeObject<Storage>(std::shared_ptr<Elements>(std::shared_ptr<Elements>(), &elements)).Get();
}

test::ComPtr<IStream> StreamOver(std::shared_ptr<Bytes> bytes)
{
    return qel::MakeObject<Stream>(std::move(bytes)).Get();
}

} // namespace fuzz
