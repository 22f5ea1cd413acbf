/*
 * Publishes one CQelVector through the module's own interface and through IPersistStream. Both
 * derive from a common part that loads and saves the same record, and each forwards to the
 * CQelVector in the COM object. CopyFrom is the one operation with logic of its own, as its source
 * may be a foreign implementation.
 */
#include "content/vector/VectorCOM.h"

#include "foundation/ArchiveDummy.h"
#include "foundation/ArchiveStream.h"
#include "framework/ComError.h"
#include "framework/Strings.h"

namespace qel {

namespace {

// For operations that report failure as false; the caller learns no reason beyond E_FAIL.
HRESULT OkOrFail(bool succeeded)
{
    return succeeded ? S_OK : E_FAIL;
}

/// Both interfaces read and write the same record.
template <class Interface>
class RecordPart : public Part<CQelVectorCOM, Interface>
{
    STDMETHODIMP Load(IStream* stream) final
    {
        return this->Guard([&] {
            CQelArchiveStream archive(&Out(stream));
            Vector().Load(archive);
        });
    }

protected:
    CQelVector& Vector() const { return this->Object().Vector(); }

    // Shared by two Save methods whose signatures differ, which is why they cannot be one override
    // as Load is.
    HRESULT SaveTo(IStream* stream) const
    {
        return this->Guard([&] {
            CQelArchiveStream archive(&Out(stream));
            Vector().Save(archive);
        });
    }
};

class VectorPart final : public RecordPart<IQelVector>
{
    STDMETHODIMP HasPicture(short* has) override
    {
        return Guard([&] { Out(has) = Vector().HasPicture(); });
    }

    STDMETHODIMP GetWidth(long* width) override
    {
        // Comes from the stored bounds and not from the metafile, so it is 0 for handles that were
        // attached.
        return Guard([&] { Out(width) = Vector().GetSize().cx; });
    }

    STDMETHODIMP GetHeight(long* height) override
    {
        return Guard([&] { Out(height) = Vector().GetSize().cy; });
    }

    STDMETHODIMP GetNative(void** native) override
    {
        // Lends a pointer to the drawing inside this object. The caller must not free it or use it
        // after releasing the object.
        return Guard([&] { Out(native) = &Vector(); });
    }

    STDMETHODIMP AttachHandles(HMETAFILE metafile, HENHMETAFILE enhancedMetafile) override
    {
        return Guard([&] { Vector().AttachHandles({metafile, enhancedMetafile}); });
    }

    STDMETHODIMP DetachHandles(CQelMetafileHandles* handles) override
    {
        return Guard([&] {
            // Resolved before detaching: if Out raises, the drawing still owns its handles. In the
            // other order they would belong to no one.
            CQelMetafileHandles& answer = Out(handles);
            answer = Vector().DetachHandles();
        });
    }

    STDMETHODIMP CopyHandles(CQelMetafileHandles* handles) override
    {
        return Guard([&] {
            // Resolved first for the same reason, since copies made before a failure would have no
            // owner.
            CQelMetafileHandles& answer = Out(handles);
            answer = Vector().CopyHandles();
        });
    }

    STDMETHODIMP CopyFrom(IQelVector* source) override
    {
        return Guard([&] { Object().CopyFrom(Out(source)); });
    }

    STDMETHODIMP Clear() override
    {
        return Guard([&] { Vector().Clear(); });
    }

    STDMETHODIMP LoadFile(BSTR path) override
    {
        // The path is converted because the file is opened by an ANSI function.
        return Guard([&] { return OkOrFail(Vector().LoadFile(ToAnsi(TextOf(path)))); });
    }

    STDMETHODIMP Draw(HDC dc, const RECT* destination) override
    {
        // The interface has no rotation, so it draws upright. Without a picture the answer is
        // E_FAIL.
        return Guard([&] { return OkOrFail(Vector().Draw(dc, In(destination), 0)); });
    }

    STDMETHODIMP Reserved(void*) override { return E_NOTIMPL; }

    STDMETHODIMP SaveFile(BSTR path) override
    {
        return Guard([&] { return OkOrFail(Vector().SaveFile(ToAnsi(TextOf(path)))); });
    }

    STDMETHODIMP Save(IStream* stream) override { return SaveTo(stream); }
};

class PersistStreamPart final : public RecordPart<IPersistStream>
{
    STDMETHODIMP GetClassID(CLSID* classId) override
    {
        return Guard([&] { Out(classId) = CQelVectorCOM::kClassID; });
    }

    // Changes are not tracked, so the answer is the same for any state. Save can ignore its flag
    // for the same reason.
    STDMETHODIMP IsDirty() override { return S_FALSE; }

    STDMETHODIMP Save(IStream* stream, BOOL) override { return SaveTo(stream); }

    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override
    {
        // Runs a real save into an archive that only counts, so the size follows the record format
        // without a formula to maintain. It costs as much as fetching all the bits.
        return Guard([&] {
            CQelArchiveDummy counter;
            Vector().Save(counter);
            Out(size).QuadPart = counter.Size();
        });
    }
};

} // namespace

CQelVectorCOM::CQelVectorCOM()
{
    // Clients that ask for the older interface identifier get the same part.
    Expose<VectorPart>({IID_IQelVectorOlder});
    Expose<PersistStreamPart>();
}

void CQelVectorCOM::CopyFrom(IQelVector& source)
{
    void* native = nullptr;
    if (SUCCEEDED(source.GetNative(&native)) && native) {
        // Shares the source's data until one of the two changes, and keeps its size.
        m_vector = *static_cast<CQelVector*>(native);
        return;
    }
    CQelMetafileHandles handles = {};
    // A source without a native drawing must supply duplicates, because the next step takes
    // ownership of them. The size is not carried over on this path.
    PassOnFailure(source.CopyHandles(&handles), source);
    m_vector.AttachHandles(handles);
}

} // namespace qel
