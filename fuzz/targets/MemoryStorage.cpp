// As much of a stream and a storage as the module uses.

#include "framework/SimpleObject.h"
#include "targets/Elements.h"

#include <algorithm>
#include <cstring>

namespace fuzz {
namespace {

constexpr std::uint64_t kLongestStream = 16 << 20;

template <class Object, class... Arguments>
HRESULT HandOutNew(auto** out, Arguments&&... arguments)
{
    *out = qel::MakeObject<Object>(std::forward<Arguments>(arguments)...).Detach();
    return S_OK;
}

class Stream final : public qel::SimpleObject<IStream>
{
public:
    explicit Stream(std::shared_ptr<Bytes> bytes) : m_bytes(std::move(bytes)) {}

    STDMETHODIMP Read(void* buffer, ULONG wanted, ULONG* read) override
    {
        const std::size_t start = std::min<std::uint64_t>(m_position, m_bytes->size());
        const ULONG count = std::min<std::size_t>(wanted, m_bytes->size() - start);
        std::copy_n(m_bytes->begin() + start, count, static_cast<BYTE*>(buffer));
        return Advance(count, read);
    }

    STDMETHODIMP Write(const void* buffer, ULONG count, ULONG* written) override
    {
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

/// Delivers one name at a time.
class StreamNames final : public qel::SimpleObject<IEnumSTATSTG>
{
public:
    explicit StreamNames(std::vector<std::wstring> names) : m_names(std::move(names)) {}

    STDMETHODIMP Next(ULONG, STATSTG* status, ULONG* fetched) override
    {
        if (fetched)
            *fetched = !m_names.empty();
        if (m_names.empty())
            return S_FALSE;
        const std::size_t size = (m_names.back().size() + 1) * sizeof(wchar_t);
        *status = {static_cast<wchar_t*>(std::memcpy(CoTaskMemAlloc(size), m_names.back().c_str(), size)),
                   STGTY_STREAM};
        m_names.pop_back();
        return S_OK;
    }

    STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IEnumSTATSTG**) override { return E_NOTIMPL; }

private:
    std::vector<std::wstring> m_names;
};

class Storage final : public qel::SimpleObject<IStorage>
{
public:
    Storage(Elements& elements, std::wstring path) : m_elements(elements), m_path(std::move(path))
    {
        m_elements.try_emplace(m_path, std::make_shared<Bytes>());
    }

    STDMETHODIMP CreateStream(LPCOLESTR name, DWORD, DWORD, DWORD, IStream** out) override
    {
        DestroyElement(name);
        return HandOutNew<Stream>(out, m_elements[m_path + name] = std::make_shared<Bytes>());
    }

    STDMETHODIMP OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** out) override
    {
        const auto found = m_elements.find(m_path + name);
        *out = nullptr;
        return found != m_elements.end() ? HandOutNew<Stream>(out, found->second) : STG_E_FILENOTFOUND;
    }

    STDMETHODIMP CreateStorage(LPCOLESTR name, DWORD, DWORD, DWORD, IStorage** out) override
    {
        DestroyElement(name);
        return HandOutNew<Storage>(out, m_elements, m_path + name + L'/');
    }

    STDMETHODIMP OpenStorage(LPCOLESTR name, IStorage*, DWORD, SNB, DWORD, IStorage** out) override
    {
        const std::wstring path = m_path + name + L'/';
        *out = nullptr;
        return m_elements.contains(path) ? HandOutNew<Storage>(out, m_elements, path) : STG_E_FILENOTFOUND;
    }

    STDMETHODIMP DestroyElement(LPCOLESTR name) override
    {
        const std::wstring stream = m_path + name;
        const std::wstring storage = stream + L'/';
        const std::size_t count = m_elements.size();
        m_elements.erase(stream);
        for (auto part = m_elements.lower_bound(storage);
             part != m_elements.end() && part->first.starts_with(storage);)
            part = m_elements.erase(part);
        return m_elements.size() < count ? S_OK : STG_E_FILENOTFOUND;
    }

    STDMETHODIMP EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override
    {
        std::vector<std::wstring> names;
        // What lies inside this storage is one run of the sorted paths, so a large tree costs no more.
        for (auto element = m_elements.lower_bound(m_path);
             element != m_elements.end() && element->first.starts_with(m_path); ++element) {
            const std::wstring& path = element->first;
            if (path != m_path && path.find(L'/', m_path.size()) == path.npos)
                names.push_back(path.substr(m_path.size()));
        }
        return HandOutNew<StreamNames>(out, std::move(names));
    }

    STDMETHODIMP SetClass(REFCLSID classId) override
    {
        const auto* const first = reinterpret_cast<const BYTE*>(&classId);
        m_elements[m_path] = std::make_shared<Bytes>(first, first + sizeof(classId));
        return S_OK;
    }

    STDMETHODIMP Stat(STATSTG* status, DWORD) override
    {
        *status = {.type = STGTY_STORAGE, .grfMode = STGM_READWRITE};
        if (const auto self = m_elements.find(m_path);
            self != m_elements.end() && self->second->size() >= sizeof(CLSID))
            std::memcpy(&status->clsid, self->second->data(), sizeof(CLSID));
        return S_OK;
    }

    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
    STDMETHODIMP MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP RenameElement(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*, const FILETIME*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }

private:
    Elements& m_elements;
    std::wstring m_path;
};

} // namespace

test::ComPtr<IStorage> StorageOver(Elements& elements)
{
    return qel::MakeObject<Storage>(elements, L"/").Get();
}

test::ComPtr<IStream> StreamOver(std::shared_ptr<Bytes> bytes)
{
    return qel::MakeObject<Stream>(std::move(bytes)).Get();
}

} // namespace fuzz
