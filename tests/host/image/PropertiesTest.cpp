/*
 * Checks the state an image carries, such as its tags, mask and identity, and the events it sends
 * when that state changes or the image is drawn. A Listener collects the notices as words, each
 * followed by a space, until Take returns and clears them. Notices and the dirty mark are checked
 * separately, since a put can be announced and still leave the image clean. The event tests then
 * cover what sinks may do during a notice: cancel the drawing, refuse the call or release the
 * image.
 */
#include "support/HostEffect.h"

#include <algorithm>
#include <set>

namespace test {
namespace {

using ImageProperties = HostTest;

GUID IdentityOf(const Image& image)
{
    GUID identity = {};
    Must(image->GetObjectID(&identity));
    return identity;
}

// An absent name is no error: GetTag succeeds and the value is VT_EMPTY, which callers compare
// with. The returned _variant_t frees whatever it holds, such as a string.
_variant_t TagOf(const Image& image, const wchar_t* name)
{
    _variant_t value;
    Must(image->GetTag(_bstr_t(name), &value));
    return value;
}

/// Takes up to `wanted` names, and frees them.
std::set<std::wstring> Take(IEnumString& names, ULONG wanted, HRESULT expected)
{
    // The slots start as null and CoTaskMemFree ignores null, so the whole vector can be freed
    // even when fewer names came than were wanted. The names must be copied into the set before
    // that.
    std::vector<LPOLESTR> taken(wanted);
    ULONG fetched = 0;
    EXPECT_EQ(names.Next(wanted, taken.data(), &fetched), expected);
    const std::set<std::wstring> result(taken.begin(), taken.begin() + fetched);
    std::ranges::for_each(taken, CoTaskMemFree);
    return result;
}

bool Answers(const Image& image, REFIID iid)
{
    ComPtr<IUnknown> face;
    return SUCCEEDED(image->QueryInterface(iid, &face));
}

TEST_F(ImageProperties, EachClassAnswersItsOwnCapabilities)
{
    const IID capabilities[] = {IID_IQelImageMask,      IID_IQelImageAuxBitmap,     IID_IQelImagePlaceholder,
                                IID_IQelBitmapDisplay,  IID_IQelBitmapDisplayOlder, IID_IQelColorSpaceHolder,
                                IID_IQelImageBlitRects, IID_IQelImagePdfPath,       IID_IQelEffectList};
    // Each letter stands for the capability at the same place in the list above. The container's
    // "x.x.....x" means the mask (first), the placeholder (third) and the effect list (ninth). A
    // clone must answer like the image it came from.
    const std::pair<CLSID, std::string> classes[] = {{CLSID_QelBitmapImage, "xx.xxxx.x"},
                                                     {CLSID_QelImageContainer, "x.x.....x"},
                                                     {CLSID_QelImageContainerLabeled, "x.x.....x"},
                                                     {CLSID_QelCompositeImage, "........."}};
    for (const auto& [classId, expected] : classes) {
        Image made = Create<IQelImage>(classId), clone;
        ASSERT_OK(made->Clone(&clone));
        for (const Image& image : {made, clone}) {
            std::string answered;
            for (const IID& iid : capabilities)
                answered += Answers(image, iid) ? 'x' : '.';
            EXPECT_EQ(answered, expected);
            // Both interfaces must come back at the same address as IQelImage, which is what lets
            // an Image receive them.
            for (const IID& iid : {IID_IQelImageSecond, IID_IQelImageOlder}) {
                Image same;
                EXPECT_OK(image->QueryInterface(iid, &same));
                EXPECT_EQ(same.Get(), image.Get());
            }
        }
    }
}

TEST_F(ImageProperties, EveryPutIsAnnouncedAndMakesTheImageDirty)
{
    const CQelSize size = {QelUnit::Inches, 4, 6, 0.25};
    const CQelPosition position = {QelUnit::Twips, 7, 9};
    // Each edit gets a new image, so the notice and the dirty mark can come from that edit alone.
    // Removing a tag that is absent, or all tags when there are none, counts as an edit too.
    const std::function<HRESULT(const Image&)> edits[] = {
        [&](const Image& image) { return image->PutSize(&size); },
        [&](const Image& image) { return image->PutPosition(&position); },
        [](const Image& image) { return image->PutLayoutMode(QelModeCover); },
        [](const Image& image) { return image->PutObjectID(&HostEffect::kClassID); },
        [](const Image& image) { return image->SetTag(_bstr_t(L"a"), {}); },
        [](const Image& image) { return image->RemoveTag(_bstr_t(L"absent")); },
        [](const Image& image) { return image->RemoveAllTags(); },
        [](const Image& image) { return As<IQelImageMask>(image)->PutMask(SolidBitmap(kBlack).Get()); },
        [](const Image& image) {
            return As<IQelImageAuxBitmap>(image)->PutAuxBitmap(SolidBitmap(kRed).Get());
        },
        [](const Image& image) { return As<IQelBitmapDisplay>(image)->PutPanY(0.5); },
        [](const Image& image) {
            return As<IQelColorSpaceHolder>(image)->PutColorSpace(
                Create<IUnknown>(CLSID_QelColorSpace).Get());
        },
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(&edit - edits);
        const Image image = Create<IQelImage>(CLSID_QelBitmapImage);
        Listener listener(image);
        ASSERT_FALSE(IsDirty(image));
        EXPECT_OK(edit(image));
        EXPECT_EQ(listener.heard, "Changed ");
        EXPECT_TRUE(IsDirty(image));
    }
}

TEST_F(ImageProperties, PuttingWhatIsThereLeavesTheImageClean)
{
    const Image image = Create<IQelImage>(CLSID_QelBitmapImage);
    Listener listener(image);
    const auto display = As<IQelBitmapDisplay>(image);
    // These three puts repeat what a new image already has, and are not even announced.
    EXPECT_OK(display->PutZoom(1));
    EXPECT_OK(display->PutAspectWidth(-1));
    EXPECT_OK(As<IQelColorSpaceHolder>(image)->PutColorSpace(nullptr));
    EXPECT_EQ(listener.Take(), "");

    // Identity and mask differ from the properties above: putting the same value again is
    // announced, but the image stays clean.
    const GUID identity = IdentityOf(image);
    EXPECT_OK(image->PutObjectID(&identity));
    EXPECT_OK(As<IQelImageMask>(image)->PutMask(nullptr));
    EXPECT_EQ(listener.Take(), "Changed Changed ");
    EXPECT_FALSE(IsDirty(image));

    VARIANT_BOOL lock = 0;
    // VARIANT_TRUE is -1, yet both it and 5 read back as 1. The second put therefore changes
    // nothing, and only one notice is sent.
    EXPECT_OK(display->PutAspectLock(VARIANT_TRUE));
    EXPECT_OK(display->PutAspectLock(5));
    EXPECT_OK(display->GetAspectLock(&lock));
    EXPECT_EQ(lock, 1);
    EXPECT_EQ(listener.Take(), "Changed ");
}

TEST_F(ImageProperties, NullArgumentsFailWithErrorInformation)
{
    const Image image = Create<IQelImage>(CLSID_QelImageContainer);
    Listener listener(image);
    const Canvas canvas(4, 4);
    const CQelDeviceMapping mapping;
    const CQelFrame frame = PixelFrame(canvas.Rect());
    const CQelClip clip;
    // A braced list is evaluated from left to right, so the error information read after the loop
    // is the one DrawWithCallback left. GetTag fails for want of a place for its result, since a
    // null name by itself is accepted.
    for (const HRESULT result :
         {image->GetObjectID(nullptr), image->PutObjectID(nullptr), image->GetSize(nullptr),
          image->PutSize(nullptr), image->GetPosition(nullptr), image->PutPosition(nullptr),
          image->GetLayoutMode(nullptr), image->Clone(nullptr), image->GetTag(nullptr, nullptr),
          image->EnumTags(nullptr), image->Layout(nullptr, nullptr, &mapping, nullptr, &clip, 0),
          image->Draw(canvas, nullptr, &frame, &clip, 0), image->Draw(canvas, &mapping, &frame, nullptr, 0),
          image->DrawWithCallback(canvas, &mapping, &frame, &clip, 0, nullptr)})
        EXPECT_EQ(result, E_POINTER);

    const ErrorInfo error = TakeErrorInfo();
    EXPECT_EQ(error.source, L"Larkspire.ImageContainer");
    EXPECT_EQ(error.guid, IID_IQelImageOlder);
    EXPECT_EQ(listener.heard, "");
}

TEST_F(ImageProperties, TagsAreKeptEnumeratedAndRemoved)
{
    const Image image = Composite(1, 1);
    long variable = 42;
    VARIANT reference = {};
    // The variant points at the variable instead of holding 42. SetTag has to fetch the value at
    // once: the variable is 0 by the time the tag is read, and the tag must still be a plain VT_I4
    // of 42.
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &variable;
    EXPECT_OK(image->SetTag(_bstr_t(L"caf\u00E9"), _variant_t(L"cr\u00E8me")));
    EXPECT_OK(image->SetTag(_bstr_t(L"number"), reference));
    EXPECT_OK(image->SetTag(_bstr_t(L"Number"), _variant_t(1.5)));
    // An empty value leaves no name behind, so the four puts give the enumeration only three
    // names. "number" and "Number" count as two, because case matters.
    EXPECT_OK(image->SetTag(_bstr_t(L"empty"), {}));
    variable = 0;

    EXPECT_STREQ(TagOf(image, L"caf\u00E9").bstrVal, L"cr\u00E8me");
    EXPECT_EQ(TagOf(image, L"number").vt, VT_I4);
    EXPECT_EQ(TagOf(image, L"number").lVal, 42);
    EXPECT_EQ(TagOf(image, L"absent").vt, VT_EMPTY);

    ComPtr<IEnumString> names, copy;
    ASSERT_OK(image->EnumTags(&names));
    // The enumerator was made before the removals and keeps its own list, so it still has all
    // three names afterwards.
    EXPECT_OK(image->RemoveTag(_bstr_t(L"number")));
    EXPECT_EQ(TagOf(image, L"number").vt, VT_EMPTY);
    EXPECT_EQ(TagOf(image, L"Number").dblVal, 1.5);
    EXPECT_OK(image->RemoveAllTags());
    EXPECT_EQ(TagOf(image, L"Number").vt, VT_EMPTY);

    EXPECT_OK(names->Skip(3));
    EXPECT_EQ(names->Skip(1), S_FALSE);
    // The original stands at its end by now, but the copy begins at the first name. Asking it for
    // five and getting three is S_FALSE.
    ASSERT_OK(names->Clone(&copy));
    EXPECT_EQ(Take(*copy.Get(), 5, S_FALSE), (std::set<std::wstring>{L"caf\u00E9", L"number", L"Number"}));
}

TEST_F(ImageProperties, ACloneHasANewIdentityAndSharesTheRest)
{
    // Declared before the images so that it is destroyed after them, as they hold pointers to it.
    HostEffect effect;
    const Image image = Create<IQelImage>(CLSID_QelImageContainer), placeholder = SolidImage(kRed);
    const auto mask = SolidBitmap(kBlack);
    const CQelPosition position = {QelUnit::Twips, 7, 9};
    Must(image->PutPosition(&position));
    Must(image->PutLayoutMode(QelModeFit));
    Must(image->SetTag(_bstr_t(L"a"), _variant_t(3L)));
    Must(As<IQelImageMask>(image)->PutMask(mask.Get()));
    Listener listener(image);

    Image clone;
    ASSERT_OK(image->Clone(&clone));
    // Position, layout mode, tag and mask leave a clone clean. The second clone is dirty, after
    // the image was also given a placeholder and an effect.
    EXPECT_FALSE(IsDirty(clone));
    Must(As<IQelImagePlaceholder>(image)->PutPlaceholder(placeholder.Get()));
    effect.AddTo(image);
    ASSERT_OK(image->Clone(&clone));
    EXPECT_TRUE(IsDirty(clone));
    // The image drops its mask only after the cloning, so finding it in the clone shows that the
    // clone has a reference of its own.
    Must(As<IQelImageMask>(image)->PutMask(nullptr));

    CQelPosition clonedPosition;
    long mode = 0;
    ComPtr<IQelBitmap> clonedMask;
    Image clonedPlaceholder;
    ComPtr<IQelEffect> clonedEffect;
    Must(clone->GetPosition(&clonedPosition));
    Must(clone->GetLayoutMode(&mode));
    Must(As<IQelImageMask>(clone)->GetMask(&clonedMask));
    Must(As<IQelImagePlaceholder>(clone)->GetPlaceholder(&clonedPlaceholder));
    Must(As<IQelEffectList>(clone)->Item(0, &clonedEffect));
    EXPECT_NE(IdentityOf(clone), IdentityOf(image));
    EXPECT_EQ(clonedPosition.y, 9);
    EXPECT_EQ(mode, QelModeFit);
    EXPECT_EQ(TagOf(clone, L"a").lVal, 3);
    // Equal pointers mean that mask, placeholder and effect are shared and not copied.
    EXPECT_EQ(clonedMask.Get(), mask.Get());
    EXPECT_EQ(clonedPlaceholder.Get(), placeholder.Get());
    EXPECT_EQ(clonedEffect.Get(), &effect);

    // Connections are not cloned, so a change to the clone must not reach the image's listener.
    // Take first clears what the image's own puts left there.
    listener.Take();
    Must(clone->RemoveAllTags());
    EXPECT_EQ(listener.heard, "");
}

using ImageEvents = HostTest;

TEST_F(ImageEvents, TheFirstSinkThatCancelsEndsTheDrawing)
{
    const Image image = SolidImage(kRed);
    Listener first(image), second(image);
    const Canvas canvas(4, 4);

    // An answer of 0 cancels: the second sink hears nothing, no EndRender follows and the canvas
    // stays white, but Draw still reports success.
    first.answer = 0;
    EXPECT_OK(Draw(image, canvas));
    EXPECT_EQ(first.Take(), "BeginRender ");
    EXPECT_EQ(second.Take(), "");
    EXPECT_EQ(canvas.At(2, 2), kWhite);

    first.answer = 1;
    second.react = [&](std::string_view, IQelImage* source) { EXPECT_EQ(source, image.Get()); };
    EXPECT_OK(Draw(image, canvas));
    EXPECT_EQ(second.Take(), "BeginRender EndRender ");
    EXPECT_EQ(canvas.At(2, 2), kRed);
}

TEST_F(ImageEvents, AnImagePassesOnOnlyWhatItIsConnectedTo)
{
    const Image child = SolidImage(kRed), parent = ContainerOf(child);
    Listener listener(parent);
    Must(child->RemoveAllTags());
    EXPECT_EQ(listener.Take(), "");

    const Connection up(child.Get(), IID_IQelImageEvents, parent.Get());
    // Together the two connections form a ring. The change must reach the parent's listener once
    // and not go round again.
    const Connection down(parent.Get(), IID_IQelImageEvents, child.Get());
    EXPECT_OK(child->RemoveAllTags());
    EXPECT_EQ(listener.Take(), "Changed ");
}

TEST_F(ImageEvents, AFailedFiringDoesNotSilenceTheImage)
{
    struct Fickle final : HostObject<IQelImageEvents>
    {
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override
        {
            // The test uses this to make the sink turn the image away when it asks for the event
            // interface. COM requires the out pointer to be null on failure. The refusal starts as
            // S_OK so that the connection can be made.
            return FAILED(refusal) ? (*out = nullptr, refusal) : HostObject::QueryInterface(iid, out);
        }
        STDMETHODIMP OnChanged(IQelImage*) override { return ++changes, E_FAIL; }
        STDMETHODIMP OnReserved(IQelImage*) override { return S_OK; }
        STDMETHODIMP OnLoaded(IQelImage*) override { return S_OK; }
        HRESULT refusal = S_OK;
        int changes = 0;
    } sink;
    const Image image = Composite(1, 1);
    // The image is a sink too and passes what it hears on to its own sinks, so calling OnChanged
    // here starts a firing without an edit.
    const auto relay = As<IQelImageEvents>(image);
    const Connection connection(image.Get(), IID_IQelImageEvents, &sink);

    sink.refusal = E_ACCESSDENIED;
    EXPECT_EQ(relay->OnChanged(nullptr), E_ACCESSDENIED);
    sink.refusal = E_NOINTERFACE;
    // The image returns a refusal as it is, except that E_NOINTERFACE comes out as E_POINTER.
    EXPECT_EQ(image->RemoveAllTags(), E_POINTER);
    sink.refusal = S_OK;
    EXPECT_OK(relay->OnChanged(nullptr));
    // Only the third firing got through to the sink. The E_FAIL its handler answers is not passed
    // back, as the call before this succeeded.
    EXPECT_EQ(sink.changes, 1);
}

TEST_F(ImageEvents, ASinkMayLeaveAndReleaseTheImageInsideANotice)
{
    Image image = SolidImage(kRed);
    Listener first(image), second(image);
    first.react = [&](std::string_view, IQelImage*) {
        first.Disconnect();
        second.Disconnect();
        // This drops the test's last reference in the middle of the drawing, which must therefore
        // keep the image alive itself until it returns. That the module cannot unload shows the
        // image is still there.
        image.Reset();
        EXPECT_FALSE(ModuleCanUnload());
    };
    const Canvas canvas(4, 4);
    const CQelDeviceMapping mapping = PixelMapping(canvas.Rect());
    const CQelFrame frame = PixelFrame(canvas.Rect());
    const CQelClip clip;
    EXPECT_OK(image->Draw(canvas, &mapping, &frame, &clip, QelDrawWithoutBackground));
    // The first sink disconnected the second before its turn, so only one notice is heard in all,
    // and no EndRender. The drawing is still completed.
    EXPECT_EQ(first.heard + second.heard, "BeginRender ");
    EXPECT_EQ(canvas.At(2, 2), kRed);
}

} // namespace
} // namespace test
