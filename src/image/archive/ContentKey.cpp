/*
 * Names an object by the MD5 digest of the bytes it saves, or by a new GUID when it cannot be
 * saved. ComputeContentKey hands the object a write-only stream; each write goes straight into the
 * hash, and the digest is taken once the save has succeeded. The hash comes from the Windows
 * CryptoAPI, and a failure to set it up or to read it raises E_FAIL.
 */
#include "image/archive/ContentKey.h"

#include "foundation/Exception.h"
#include "framework/Handles.h"
#include "framework/SimpleObject.h"

#include <wincrypt.h>

namespace qel {

namespace {

void CheckCrypt(BOOL succeeded, Where where = Where::current())
{
    if (!succeeded)
        throw CQelOleException(E_FAIL, where);
}

class CQelMD5 : Immovable
{
public:
    // If the hash cannot be created, the destructor does not run, but m_provider is already
    // complete and releases its context itself.
    CQelMD5()
    {
        CheckCrypt(
            CryptAcquireContextW(&m_provider.handle, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
        CheckCrypt(CryptCreateHash(m_provider.handle, CALG_MD5, 0, 0, &m_hash));
    }
    // The body runs before the members are destroyed, so the hash goes while its provider is still
    // held.
    ~CQelMD5() { CryptDestroyHash(m_hash); }

    bool Update(const void* bytes, ULONG count)
    {
        return count == 0 || CryptHashData(m_hash, static_cast<const BYTE*>(bytes), count, 0);
    }

    // Ends the hash: CryptoAPI takes no more data once the value has been read. An MD5 value has
    // 16 bytes, just the size of a GUID.
    GUID Final()
    {
        GUID digest;
        DWORD size = sizeof(digest);
        CheckCrypt(CryptGetHashParam(m_hash, HP_HASHVAL, reinterpret_cast<BYTE*>(&digest), &size, 0));
        return digest;
    }

private:
    struct Provider
    {
        ~Provider()
        {
            if (handle)
                CryptReleaseContext(handle, 0);
        }

        HCRYPTPROV handle = 0;
    };

    Provider m_provider;
    HCRYPTHASH m_hash = 0;
};

/// A stream that keeps nothing of what is written to it but the digest.
class CQelCacheHashStream final : public SimpleObject<IStream>
{
public:
    GUID GetDigest() { return m_digest.Final(); }

private:
    STDMETHODIMP Write(const void* bytes, ULONG count, ULONG* written) override
    {
        if (!m_digest.Update(bytes, count))
            return E_FAIL;
        if (written)
            *written = count;
        return S_OK;
    }

    // There is no position to move. A seek succeeds, reports zero and leaves the digest alone, so
    // bytes count in the order they are written.
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER* position) override
    {
        if (position)
            *position = {};
        return S_OK;
    }

    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return S_OK; }

    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

    CQelMD5 m_digest;
};

} // namespace

GUID ComputeContentKey(IUnknown& object)
{
    if (const auto persistent = Query<IPersistStream>(&object)) {
        const auto stream = MakeObject<CQelCacheHashStream>();
        // FALSE leaves the object's dirty state alone, since this save stores nothing. What a
        // failed save has hashed is dropped with the stream.
        if (SUCCEEDED(persistent->Save(stream.Get(), FALSE)))
            return stream->GetDigest();
    }
    GUID fresh = {};
    CoCreateGuid(&fresh);
    return fresh;
}

} // namespace qel
