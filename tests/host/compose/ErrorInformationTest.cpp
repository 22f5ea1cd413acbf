// A failure deep in a tree reaches the host's outermost call with the error information that the failing
// object of the host's left, however deep it lies.

#include "support/Archives.h"
#include "support/HostEffect.h"
#include "support/Streams.h"

#include <qel/ImagePersistence.h>

namespace test {
namespace {

// The high bit makes this a failure code. The tests compare for this exact value, so a general
// code such as E_FAIL put in its place on the way up would be noticed.
constexpr HRESULT kRefusal = static_cast<HRESULT>(0x8004A7E1u);
constexpr GUID kTellerGuid = QelGuid("5E11A7E1-0000-4000-8000-00000000E770");

/// What an object of the host's does as it fails: it leaves error information of its own on the thread.
HRESULT Tell(const wchar_t* description)
{
    // The builder is a local, but SetErrorInfo holds a reference of its own to the object, so the
    // information outlives this call and stays with the thread until it is taken or replaced.
    ComPtr<ICreateErrorInfo> builder;
    Must(CreateErrorInfo(&builder));
    Must(builder->SetDescription(const_cast<wchar_t*>(description)));
    Must(builder->SetGUID(kTellerGuid));
    Must(builder->SetSource(const_cast<wchar_t*>(L"Host.Teller")));
    Must(SetErrorInfo(0, As<IErrorInfo>(builder).Get()));
    // The refusal is returned from here so that a failing method can leave its information and
    // fail in one statement.
    return kRefusal;
}

/// A host's object that says, as COM asks, that its failures leave error information.
template <class Interface>
class Teller : public HostObject<Interface>, public ISupportErrorInfo
{
public:
    // Adds the one interface that the base is not asked for here, and hands every other request on
    // to it.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid != IID_ISupportErrorInfo)
            return HostObject<Interface>::QueryInterface(iid, out);
        *out = static_cast<ISupportErrorInfo*>(this);
        return AddRef(), S_OK;
    }
    // HostObject and ISupportErrorInfo each bring their own IUnknown methods. These overrides
    // serve both, so that a pointer to either interface counts on the one counter of the object.
    STDMETHODIMP_(ULONG) AddRef() override { return HostObject<Interface>::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return HostObject<Interface>::Release(); }
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // S_FALSE is a success code too, so whoever asks must compare with S_OK and not use
        // SUCCEEDED.
        return iid == __uuidof(Interface) ? S_OK : S_FALSE;
    }
};

/// An image of the host's that can neither be drawn nor stored.
class FailingImage final : public Teller<IQelImage>
{
    // Storing needs the identity, so an archive is refused here, with a description that differs
    // from the one for drawing.
    STDMETHODIMP GetObjectID(GUID*) override { return Tell(L"no identity"); }
    STDMETHODIMP GetSize(CQelSize* size) override { return *size = {}, S_OK; }
    STDMETHODIMP PutSize(const CQelSize*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPosition(CQelPosition* position) override { return *position = {}, S_OK; }
    STDMETHODIMP PutPosition(const CQelPosition*) override { return E_NOTIMPL; }
    STDMETHODIMP GetLayoutMode(long* mode) override { return *mode = QelModeFit, S_OK; }
    STDMETHODIMP PutLayoutMode(long) override { return E_NOTIMPL; }
    STDMETHODIMP Layout(IUnknown*, IUnknown*, const CQelDeviceMapping*, const CQelFrame*, const CQelClip*,
                        DWORD) override
    {
        // Layout succeeds, so that a drawing is not refused before it reaches Draw.
        return S_OK;
    }
    STDMETHODIMP Draw(HDC, const CQelDeviceMapping*, const CQelFrame*, const CQelClip*, DWORD) override
    {
        return Tell(L"no pixels");
    }
    STDMETHODIMP Clone(IQelImage**) override { return E_NOTIMPL; }
    STDMETHODIMP SetTag(BSTR, VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP GetTag(BSTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveTag(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveAllTags() override { return E_NOTIMPL; }
    STDMETHODIMP EnumTags(IEnumString**) override { return E_NOTIMPL; }
    STDMETHODIMP DrawWithCallback(HDC, const CQelDeviceMapping*, const CQelFrame*, const CQelClip*, DWORD,
                                  CQelDrawCallback*) override
    {
        // Fails without telling anything: a parent that drew its child this way would return
        // neither kRefusal nor the description that the test expects.
        return E_NOTIMPL;
    }
    STDMETHODIMP PutObjectID(const GUID*) override { return E_NOTIMPL; }
};

/// An effect of the host's whose parameters cannot be had, so that no image that holds it can be stored.
class FailingEffect final : public Teller<IQelEffect>
{
    // The type can be had, under the class identifier of another effect of the host's, so that the
    // failure comes from GetParameters alone.
    STDMETHODIMP GetEffectType(GUID* type) override { return *type = HostEffect::kClassID, S_OK; }
    STDMETHODIMP Clone(IQelEffect**) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameters(BSTR*) override { return Tell(L"no parameters"); }
    STDMETHODIMP SetParameters(BSTR) override { return S_OK; }
    STDMETHODIMP RenderBehind(HDC, const CQelDeviceMapping*, const RECT*, float, IUnknown*, IQelBitmap*,
                              long) override
    {
        return S_OK;
    }
    STDMETHODIMP RenderInFront(HDC, const CQelDeviceMapping*, const RECT*, float, IUnknown*, IQelBitmap*,
                               long) override
    {
        return S_OK;
    }
};

/// A host's cache that saves each image that it is given into a stream of its own, through itself, and
/// refuses to keep a bitmap image or a mask.
class FailingCache final : public Teller<IQelImageCache>, public IQelObjectCache
{
public:
    // The object has an IUnknown in several of its bases, so a plain conversion would be
    // ambiguous. The cast picks one, and QueryInterface leads from there to the others.
    IUnknown* Context() { return static_cast<IQelImageCache*>(this); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // Requests pass through three levels: the object cache is answered here, ISupportErrorInfo
        // by Teller, and the rest by HostObject.
        if (iid != IID_IQelObjectCache)
            return Teller::QueryInterface(iid, out);
        *out = static_cast<IQelObjectCache*>(this);
        return AddRef(), S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return Teller::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Teller::Release(); }
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // Teller would answer for IQelImageCache alone, but Store, which belongs to the other
        // interface, leaves error information as well.
        return iid == IID_IQelImageCache || iid == IID_IQelObjectCache ? S_OK : S_FALSE;
    }

private:
    // Saves with this cache as the context again, so an image within the given one can come back
    // here, one Save deeper, until a bitmap image or a mask is refused.
    STDMETHODIMP StoreImage(IQelImage* image, GUID* key) override
    {
        *key = {};
        if (ComPtr<IQelBitmapImage> bitmap; SUCCEEDED(image->QueryInterface(IID_PPV_ARGS(&bitmap))))
            return Tell(L"no room for pictures");
        ComPtr<IQelPersistArchive> persistent;
        Must(image->QueryInterface(IID_PPV_ARGS(&persistent)));
        // The temporary stream lives until the whole expression ends, thus for all of Save, and
        // its bytes are then dropped. The result is passed on as it is, without a call of Tell, so
        // that the information left deeper down is not replaced.
        return persistent->Save(MemoryStream().Get(), TRUE, Context());
    }
    STDMETHODIMP FetchImage(const GUID*, BOOL, IQelImage**) override { return E_NOTIMPL; }
    STDMETHODIMP Fetch(const GUID*, IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP Store(IUnknown*, GUID*) override { return Tell(L"no room for masks"); }
    STDMETHODIMP Remove(const GUID*) override { return E_NOTIMPL; }
    // Nothing is ever kept, so no key is known.
    STDMETHODIMP Exists(const GUID*) override { return S_FALSE; }
};

/// `image` wrapped `depth` times, in containers, or in containers and composites by turns.
Image Nested(Image image, int depth, bool composites = true)
{
    // Works from the inside out. With composites, a depth of 5 gives container, composite,
    // container, composite, container; a depth of 1 gives a container alone, and 0 returns the
    // image unwrapped.
    for (int level = 0; level < depth; ++level) {
        if (composites && level % 2) {
            const Image page = Composite(8, 8);
            Place(page, image, PixelFrame({0, 0, 8, 8}));
            image = page;
        } else {
            image = ContainerOf(image);
        }
    }
    return image;
}

// The default argument is evaluated where the function is called, so a failed expectation names
// the line of the test and not one in here.
void ExpectToldBy(const wchar_t* description, std::source_location where = std::source_location::current())
{
    const ErrorInfo information = TakeErrorInfo();
    SCOPED_TRACE(testing::Message() << where.file_name() << ":" << where.line());
    // The source and the GUID are compared besides the description, since an error object made
    // anew on the way up could carry the same words.
    EXPECT_EQ(information.source, L"Host.Teller");
    EXPECT_EQ(information.description, description);
    EXPECT_EQ(information.guid, kTellerGuid);
}

using ErrorInformation = HostTest;

// A direct child, one level between, and several. 0 is left out because the outermost call would
// then be made on the host's own object.
constexpr int kDepths[] = {1, 2, 5};

TEST_F(ErrorInformation, OfAChildThatCannotBeDrawnReachesTheHost)
{
    // Declared before the trees that refer to it, so that it outlives them.
    FailingImage child;
    const Canvas canvas(8, 8);
    for (const int depth : kDepths) {
        const Image tree = Nested(Image(&child), depth);
        EXPECT_EQ(Draw(tree, canvas), kRefusal) << depth;
        ExpectToldBy(L"no pixels");
    }
}

TEST_F(ErrorInformation, OfWhatAnArchiveCannotStoreReachesTheHost)
{
    FailingImage child;
    FailingEffect effect;
    // An image of the library's own that fails only through the effect it holds.
    const Image affected = SolidImage(kRed);
    Must(As<IQelEffectList>(affected)->Append(&effect));
    const Archive archive = ArchiveIn(MemoryStorage());
    // Here 0 has a meaning as well: the archive is the outermost object, and the failing image is
    // handed to it directly.
    for (const int depth : {0, 1, 2, 5}) {
        EXPECT_EQ(archive->AddImage(Named(L"a"), Nested(Image(&child), depth).Get(), nullptr), kRefusal)
            << depth;
        // Must follow the call that failed at once, because the next failure leaves other
        // information on the thread.
        ExpectToldBy(L"no identity");
        EXPECT_EQ(archive->AddImage(Named(L"b"), Nested(affected, depth).Get(), nullptr), kRefusal) << depth;
        ExpectToldBy(L"no parameters");
    }
}

// Only containers, which the stream form stores, so that the cache can save them.
TEST_F(ErrorInformation, OfTheHostsCacheReachesTheHost)
{
    FailingCache cache;
    // Holds no image, so that the mask is all that the cache can refuse.
    const Image masked = ContainerOf(nullptr);
    Must(As<IQelImageMask>(masked)->PutMask(SolidBitmap(kBlack).Get()));
    const auto save = [&](const Image& image) {
        return As<IQelPersistArchive>(image)->Save(MemoryStream().Get(), TRUE, cache.Context());
    };
    for (const int depth : kDepths) {
        EXPECT_EQ(save(Nested(SolidImage(kRed), depth, false)), kRefusal) << depth;
        ExpectToldBy(L"no room for pictures");
        // The masked image is itself a container, hence one wrapping fewer: a depth of 1 saves it
        // alone, and 5 puts four containers around it.
        EXPECT_EQ(save(Nested(masked, depth - 1, false)), kRefusal) << depth;
        ExpectToldBy(L"no room for masks");
    }
}

} // namespace
} // namespace test
