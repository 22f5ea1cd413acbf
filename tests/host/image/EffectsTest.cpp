/*
 * Tests the list of effects that an image carries: editing it, running its passes while the image
 * is drawn, and storing it in a record. Host-side effects record what they are asked to do, so
 * order, bounds, coverage and reference counts can be checked. For the record tests, a registered
 * class factory lets loading create such effects, and a small cache holds the mask. Saving and
 * loading must use the same cache, because the record refers to the mask by a key.
 */
#include "support/HostEffect.h"
#include "support/Streams.h"

#include <algorithm>
#include <list>

namespace test {
namespace {

using Pass = HostEffect::Pass;
using EffectList = HostTest;

TEST_F(EffectList, EditsReorderOrFailWithoutChange)
{
    HostEffect effects[5];
    using List = IQelEffectList*;
    constexpr char kRefused[] = "ABCD refused";
    // Each edit starts from the list ABCD, where a letter is the index of an effect in `effects`
    // and a dash a null entry. Appending accepts duplicates and null. Insert refuses the index 4
    // just past the end, and swapping an entry with itself succeeds without a change, but only if
    // the index exists.
    const std::pair<std::function<HRESULT(List)>, std::string> cases[] = {
        {[&](List list) { return list->Append(&effects[0]); }, "ABCDA dirty"},
        {[](List list) { return list->Append(nullptr); }, "ABCD- dirty"},
        {[&](List list) { return list->Insert(1, &effects[4]); }, "AEBCD dirty"},
        {[&](List list) { return list->Insert(4, &effects[4]); }, kRefused},
        {[](List list) { return list->Remove(3); }, "ABC dirty"},
        {[](List list) { return list->Remove(-1); }, kRefused},
        {[](List list) { return list->Swap(3, 1); }, "ADCB dirty"},
        {[](List list) { return list->Swap(1, 1); }, "ABCD"},
        {[](List list) { return list->Swap(7, 7); }, kRefused},
        {[](List list) { return list->Clear(); }, " dirty"},
        {[](List list) { return list->MoveUp(3); }, "ABDC dirty"},
        {[](List list) { return list->MoveUp(0); }, kRefused},
        {[](List list) { return list->MoveDown(0); }, "BACD dirty"},
        {[](List list) { return list->MoveDown(3); }, kRefused},
        {[](List list) { return list->MoveToFirst(2); }, "CABD dirty"},
        {[](List list) { return list->MoveToFirst(0); }, kRefused},
        {[](List list) { return list->MoveToLast(1); }, "ACDB dirty"},
        {[](List list) { return list->MoveToLast(3); }, kRefused},
    };
    for (const auto& [edit, expected] : cases) {
        const Image image = SolidImage(kRed);
        const auto list = As<IQelEffectList>(image);
        for (int i = 0; i < 4; ++i)
            effects[i].AddTo(image);
        // Building the list marks the image as changed. Saving with TRUE clears that mark, so
        // "dirty" below can only come from the edit.
        Must(As<IQelPersistArchive>(image)->Save(MemoryStream().Get(), TRUE, nullptr));
        Listener listener(image);

        const HRESULT result = edit(list.Get());
        // A refusal is told by the return value alone, without a COM error object.
        EXPECT_FALSE(TakeErrorInfo().present);
        std::string outcome;
        ComPtr<IQelEffect> effect;
        // The index runs until `Item` stops answering S_OK. The cast is valid because only host
        // effects or null enter the list, and the distance from the start of the array gives the
        // letter.
        for (long index = 0; list->Item(index, &effect) == S_OK; ++index)
            outcome +=
                effect ? static_cast<char>('A' + (static_cast<HostEffect*>(effect.Get()) - effects)) : '-';
        long count = 0;
        Must(list->Count(&count));
        EXPECT_EQ(count, std::ssize(outcome));
        outcome += std::string(IsDirty(image) ? " dirty" : "") + (result == E_INVALIDARG ? " refused" : "");
        EXPECT_EQ(outcome, expected);
        // Edits mark the image as changed but do not notify the listener.
        EXPECT_EQ(listener.heard, "");
    }
    // By now the images are gone, so a count above zero would be a reference that an edit or a
    // list failed to release.
    for (const HostEffect& effect : effects)
        EXPECT_EQ(effect.references, 0u);
}

class EffectPasses : public HostTest
{
protected:
    EffectPasses() { first.AddTo(image); }

    /// The coverage that the effect gets, in its place on a blue canvas.
    void DrawCoverage(const CQelFrame& frame, DWORD flags = 0)
    {
        first.render = [&](const Pass& pass) { return HostEffect::PaintCoverage(pass, coverage); };
        EXPECT_OK(Draw(image, canvas, canvas.Rect(), frame, flags));
    }

    // The effects stand before the image so that they outlive it, since its list refers to them
    // without owning their memory.
    HostEffect first, second;
    const Image image = SolidImage(kRed);
    // Blue marks the places that no coverage has painted, because coverage itself runs from black
    // to white.
    const Canvas canvas{40, 40}, coverage{40, 40, kBlue};
};

TEST_F(EffectPasses, SurroundTheImageInListOrderWhateverTheyAnswer)
{
    // The null entry sits between the two effects and has to be skipped without stopping the
    // passes after it.
    Must(As<IQelEffectList>(image)->Append(nullptr));
    second.AddTo(image);
    Listener listener(image);
    const auto note = [&](const char* name, const Pass& pass) {
        // The frame is 20 by 10 around (20, 20). The effect gets the bounds after the quarter
        // turn, which are 10 wide and 20 high.
        EXPECT_EQ(pass.bounds, (RECT{15, 10, 25, 30}));
        EXPECT_EQ(pass.rotation, 0.25f);
        // The passes behind run before the image reaches the canvas and those in front after it,
        // so the centre is white first and red later.
        EXPECT_EQ(canvas.At(20, 20), pass.inFront ? kRed : kWhite);
        listener.heard += name;
        // Narrowing the clip and failing must stay without effect on what follows: otherwise the
        // image would not show red at the centre in the passes in front.
        IntersectClipRect(pass.dc, 0, 0, 1, 1);
        return E_FAIL;
    };
    first.render = [&](const Pass& pass) { return note("1 ", pass); };
    second.render = [&](const Pass& pass) { return note("2 ", pass); };

    const std::string drawing = "BeginRender EndRender ";
    const CQelFrame frame = PixelFrame({10, 15, 30, 25}, 0.25);
    EXPECT_OK(Draw(image, canvas, canvas.Rect(), frame));
    // The image announces itself twice before the passes behind and once more between them and the
    // passes in front.
    EXPECT_EQ(listener.Take(), drawing + drawing + "1 2 " + drawing + "1 2 ");
    EXPECT_OK(Draw(image, canvas, canvas.Rect(), frame, QelDrawNoEffects));
    EXPECT_EQ(listener.Take(), drawing + drawing + drawing);

    DWORD flags = 0;
    EXPECT_OK(As<IQelImageRenderInfo>(image)->GetRenderFlags(&flags));
    EXPECT_EQ(flags, 7u);
}

TEST_F(EffectPasses, AnEffectMayEmptyTheListInItsPass)
{
    second.AddTo(image);
    first.render = [&](const Pass&) { return As<IQelEffectList>(image)->Clear(); };
    second.render = [&](const Pass&) {
        // The first effect has already cleared the list, so a reference counted here can only
        // belong to the drawing itself.
        EXPECT_GT(second.references, 0u);
        return S_OK;
    };
    EXPECT_OK(Draw(image, canvas));
    EXPECT_EQ(second.references, 0u);
    EXPECT_EQ(canvas.At(20, 20), kRed);
}

TEST_F(EffectPasses, CoverageFollowsTheMaskAndTheMirror)
{
    Canvas mask(12, 4);
    // Three parts of four pixels each: black, grey and the white that the canvas starts with.
    mask.Fill({0, 0, 4, 4}, kBlack);
    mask.Fill({4, 0, 8, 4}, RGB(100, 100, 100));
    Must(As<IQelImageMask>(image)->PutMask(BitmapOf(mask).Get()));

    DrawCoverage(PixelFrame({2, 2, 14, 6}));
    DrawCoverage(PixelFrame({2, 12, 14, 16}), QelDrawMirrored);
    const COLORREF expected[] = {kBlack, RGB(100, 100, 100), kWhite, kBlue};
    // The samples fall into the three parts and then just outside the frame, at columns 3, 7, 11
    // and 15. In the mirrored drawing the frame lies at columns 26 to 38, so the same parts are
    // met from the right at 36, 32, 28 and 24.
    for (int part = 0; part < 4; ++part) {
        EXPECT_LE(Distance(coverage.At(3 + 4 * part, 3), expected[part]), 1);
        EXPECT_LE(Distance(coverage.At(36 - 4 * part, 13), expected[part]), 1);
    }
    EXPECT_EQ(canvas.At(36, 13), kRed);
}

TEST_F(EffectPasses, AShadowIsPrintedAsItIsDrawn)
{
    first.CastShadow(5);
    const CQelFrame frame = PixelFrame({5, 5, 20, 20});
    for (const DWORD flags : {DWORD{0}, DWORD{QelDrawMirrored}}) {
        const Canvas drawn(40, 40), printed(40, 40);
        Recording printer;
        EXPECT_OK(Draw(image, drawn, drawn.Rect(), frame, flags));
        EXPECT_OK(Draw(image, printer, drawn.Rect(), frame, flags));
        printer.PlayOnto(printed);
        // The shadow keeps falling to the right when the image is mirrored. The frame moves from
        // columns 5 to 20 to columns 20 to 35, and its shadow covers 25 to 40; a mirrored shadow
        // would miss column 37.
        EXPECT_EQ(drawn.At(flags ? 37 : 22, 22), kBlack);
        EXPECT_EQ(printed.Pixels(), drawn.Pixels());
    }
}

/// Makes the host's effect creatable, and keeps the objects made.
class EffectFactory final : public HostObject<IClassFactory>
{
public:
    EffectFactory()
    {
        // Loading a record finds effects by class id through COM, so the factory has to be
        // registered before the load and revoked before it is destroyed.
        Must(CoRegisterClassObject(HostEffect::kClassID, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                   &m_cookie));
    }
    ~EffectFactory() { CoRevokeClassObject(m_cookie); }

    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override
    {
        // The list owns the effects, and their addresses stay the same while it grows. A pointer
        // handed out here is therefore valid for as long as the factory exists.
        return m_made.emplace_back().QueryInterface(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    std::list<HostEffect> m_made;
    DWORD m_cookie = 0;
};

/// Enough of a cache for the record of a container without a child.
class MaskCache final : public HostObject<IQelObjectCache>
{
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // The two objects act as one for COM: this one passes the image interface to `m_images`,
        // which sends the other requests back here. Each request is answered after at most one
        // hand-over.
        return iid == IID_IQelImageCache ? m_images.QueryInterface(iid, out)
                                         : HostObject::QueryInterface(iid, out);
    }
    STDMETHODIMP Fetch(const GUID* key, IUnknown** object) override
    {
        // Keys count from 1, so key n belongs to `stored[n - 1]`.
        return Exists(key) == S_OK ? stored[key->Data1 - 1].CopyTo(object) : STG_E_FILENOTFOUND;
    }
    STDMETHODIMP Store(IUnknown* object, GUID* key) override
    {
        // The object is added before the key is made, which gives the first one key 1. Nothing
        // looks for duplicates, so the size of `stored` counts the calls of `Store` since it was
        // last cleared.
        stored.emplace_back(object);
        return *key = {stored.size()}, S_OK;
    }
    STDMETHODIMP Remove(const GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP Exists(const GUID* key) override { return key->Data1 <= stored.size() ? S_OK : S_FALSE; }

    std::vector<ComPtr<IUnknown>> stored;

private:
    struct NoImages final : HostObject<IQelImageCache>
    {
        explicit NoImages(MaskCache& cache) : owner(cache) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override
        {
            return iid == IID_IQelImageCache ? HostObject::QueryInterface(iid, out)
                                             : owner.QueryInterface(iid, out);
        }
        STDMETHODIMP StoreImage(IQelImage*, GUID*) override { return E_NOTIMPL; }
        STDMETHODIMP FetchImage(const GUID*, BOOL, IQelImage**) override { return E_NOTIMPL; }
        MaskCache& owner;
    } m_images{*this};
};

class ImageRecord : public HostTest
{
protected:
    Bytes Save(const Image& image)
    {
        const auto stream = MemoryStream();
        Must(As<IQelPersistArchive>(image)->Save(stream.Get(), TRUE, &cache));
        return StreamBytes(stream.Get());
    }

    Image Load(const Bytes& record)
    {
        // Loading starts from a container without a child, so the image cache, which implements
        // neither storing nor fetching, is not needed.
        const Image image = ContainerOf(nullptr);
        Must(As<IQelPersistArchive>(image)->Load(MemoryStream(record).Get(), &cache, FALSE));
        return image;
    }

    static std::wstring ParametersOf(const Image& image)
    {
        // Each effect gets its own brackets, so one with empty parameters shows as `[]` and
        // differs from a missing one.
        std::wstring all;
        ComPtr<IQelEffect> effect;
        for (long index = 0; As<IQelEffectList>(image)->Item(index, &effect) == S_OK; ++index)
            all += L"[" + static_cast<HostEffect*>(effect.Get())->parameters + L"]";
        return all;
    }

    static Bytes Wide(const std::wstring& text)
    {
        // The raw bytes of the characters without a terminator, so that the text can be found in
        // the middle of a record.
        return {reinterpret_cast<const BYTE*>(text.data()),
                reinterpret_cast<const BYTE*>(text.data() + text.size())};
    }

    // Leaves out the terminating null of the array, which would otherwise end up inside the joined
    // texts.
    const std::wstring type{std::begin(HostEffect::kType), std::end(HostEffect::kType) - 1};
    // The images in the tests are locals and are gone before this member is destroyed, so the
    // effects it owns outlive the lists that use them.
    EffectFactory factory;
    MaskCache cache;
};

TEST_F(ImageRecord, EffectsTravelAsTextInAReservedTag)
{
    HostEffect first, second;
    first.parameters = L"a=1,b=2";
    const Image image = ContainerOf(nullptr);
    first.AddTo(image);
    second.AddTo(image);

    const Bytes record = Save(image);
    EXPECT_FALSE(std::ranges::search(record, Wide(L"\t{effects}")).empty());
    // An entry is the type, a colon and the parameters, and a semicolon separates two entries. The
    // colon is written even when the parameters are empty.
    EXPECT_FALSE(std::ranges::search(record, Wide(type + L":a=1,b=2;" + type + L":")).empty());

    const Image loaded = Load(record);
    _variant_t tag;
    Must(loaded->GetTag(_bstr_t(L"\t{effects}"), &tag));
    // Loading turns the tag into effects and removes it, so the reserved name does not appear
    // among the image's tags.
    EXPECT_EQ(tag.vt, VT_EMPTY);
    EXPECT_EQ(ParametersOf(loaded), L"[a=1,b=2][]");

    Must(As<IQelEffectList>(image)->Append(nullptr));
    // A null entry has no type that could be written, so the save fails instead of dropping it.
    EXPECT_EQ(As<IQelPersistArchive>(image)->Save(MemoryStream().Get(), TRUE, &cache), E_POINTER);
}

TEST_F(ImageRecord, EntriesThatNameNoWillingEffectAreDropped)
{
    const std::wstring good = type + L":z";
    // A type runs up to the next colon, and a semicolon does not end it: in `type;type:a` the name
    // is not a valid id, and the entry is dropped as a whole. Further colons after the type are
    // skipped, later ones belong to the parameters, and empty entries are ignored. A dropped entry
    // does not stop the ones after it.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {type + L":::x:y;;;" + good + L";", L"[x:y][z]"},
        {type, L"[]"},
        {type + L":refused;" + good, L"[z]"},
        {L"11111111-2222-3333-4444-555555555555:a;" + good, L"[z]"},
        {L"305D0C96-B6B2-11D0-B5D8-A0332E90214F:a;" + good, L"[z]"},
        {type + L";" + type + L":a;" + good, L"[z]"},
        {L":" + type + L":a;" + good, L"[z]"},
    };
    for (const auto& [text, expected] : cases) {
        const Image image = ContainerOf(nullptr);
        // Setting the reserved tag by hand puts arbitrary text into the record, which loading then
        // reads as a list of effects.
        Must(image->SetTag(_bstr_t(L"\t{effects}"), _variant_t(text.c_str())));
        EXPECT_EQ(ParametersOf(Load(Save(image))), expected) << text;
    }
}

TEST_F(ImageRecord, ASharedMaskIsStoredOnceInEachCache)
{
    const Image image = ContainerOf(nullptr);
    const auto mask = SolidBitmap(kBlack);
    Must(As<IQelImageMask>(image)->PutMask(mask.Get()));
    Image clone;
    Must(image->Clone(&clone));

    // The mask is stored on this first save. The clone and the image loaded from its record must
    // reuse that key, which keeps the count at 1 after three saves.
    Save(image);
    const Image loaded = Load(Save(clone));
    Save(loaded);
    EXPECT_EQ(cache.stored.size(), 1u);
    ComPtr<IQelBitmap> loadedMask;
    Must(As<IQelImageMask>(loaded)->GetMask(&loadedMask));
    // The cache hands back the object that it was given, so loading has to end with the very same
    // bitmap and not with a copy.
    EXPECT_EQ(loadedMask.Get(), mask.Get());

    // After this the earlier key no longer exists in the cache, so the next save has to store the
    // mask again instead of relying on the key from before.
    cache.stored.clear();
    Save(image);
    EXPECT_EQ(cache.stored.size(), 1u);
}

} // namespace
} // namespace test
