/*
 * Checks a COM module as a host sees it: the interfaces its classes answer, the entry points it
 * exports, the moment it may be unloaded, and what registration leaves in the registry. One table
 * pairs interface names with their IIDs, another lists the names expected of each class, and the
 * two meet as sets, so that order does not matter. The tests run against one loaded module whose
 * count of locks outlives a test, so a test that takes a lock must give it back.
 */
#include "support/Host.h"
#include "support/Registry.h"

#include <olectl.h>

#include <iterator>
#include <set>
#include <sstream>

namespace test {
namespace {

using Module = HostTest;
using Names = std::set<std::string>;

/// Every interface that a class might answer, by its name without "IQel" or "I".
#define QEL(name)                                                                                            \
    {                                                                                                        \
#name, IID_IQel##name                                                                                \
    }
// One token gives both the name and the IID, so the two cannot drift apart: COM(Dispatch) becomes
// {"Dispatch", IID_IDispatch}. IQelPersistStorage is written out in the table, because
// QEL(PersistStorage) would yield the same name as COM(PersistStorage) and a set could not tell
// them apart.
#define COM(name)                                                                                            \
    {                                                                                                        \
#name, IID_I##name                                                                                   \
    }
// clang-format off
const std::pair<const char*, IID> kInterfaces[] = {
    COM(Dispatch), COM(SupportErrorInfo), COM(ConnectionPointContainer), COM(PersistStream), COM(PersistStorage),
    QEL(Bitmap), QEL(BitmapResolution), QEL(BitmapPrimatte), QEL(BitmapPrimatteSamples), QEL(BitmapLUT),
    QEL(BitmapMark), QEL(BitmapText), QEL(BitmapInformation), QEL(BitmapInformationTags), QEL(ColorSpace),
    QEL(ColorSpaceTable), QEL(ColorSpaceHolder), QEL(Primatte),
    QEL(Image), QEL(ImageSecond), QEL(ImageOlder), QEL(ImageEvents), QEL(ImageRenderInfo), QEL(ImageMask),
    QEL(ImageAuxBitmap), QEL(ImagePlaceholder), QEL(BitmapDisplay), QEL(BitmapDisplayOlder), QEL(ImageBlitRects),
    QEL(ImagePdfPath), QEL(EffectList), QEL(PersistArchive), {"QelPersistStorage", IID_IQelPersistStorage},
    QEL(ImageCache), QEL(ObjectCache),
    QEL(ImageArchive), QEL(ImageArchiveOlder), QEL(ImageCollection), QEL(ImageParseItem), QEL(BitmapImage),
    QEL(CompositeImage), QEL(CompositeImageOlder), QEL(ImageContainer), QEL(ImageContainerLabeled),
    QEL(TextImage), QEL(TextImageOlder1), QEL(TextImageOlder2), QEL(TextImageOlder3), QEL(TextPathImage),
    QEL(TextContent), QEL(TextParagraph), QEL(TextLabels), QEL(TextLayout),
    QEL(BarcodeImage), QEL(BarcodeImageOlder), QEL(Barcode2DImage), QEL(Vector), QEL(VectorOlder), QEL(VectorImage),
    QEL(Effect), QEL(DropShadowEffect), QEL(OuterGlowEffect), QEL(InnerGlowEffect), QEL(OutlineEffect),
    QEL(BevelEmbossEffect), QEL(BlackAndWhiteFilter), QEL(BlackAndWhiteFilterOlder), QEL(E6XPFilter),
    QEL(SepiaFilter), QEL(SepiaFilterOlder),
};
// clang-format on

const std::string kUsual = "Dispatch SupportErrorInfo ";
// The space at the end matters: these strings are joined by +, and without it "ImageRenderInfo"
// and "PersistArchive" would fuse into a word that matches no interface. Each string builds on
// earlier ones, so their order in the file is also the order in which they must be initialized.
const std::string kImage =
    kUsual + "ConnectionPointContainer Image ImageSecond ImageOlder ImageEvents ImageRenderInfo ";
const std::string kLeaf = kImage + "PersistArchive ";
const std::string kContainer = kLeaf + "ImageContainer ImageMask ImagePlaceholder EffectList ";
const std::string kText = kLeaf + "PersistStream EffectList TextContent TextLabels TextLayout ";
const std::string kEffect = kUsual + "Effect ";

// Fills the first two members of a row: CLASS(Vector) gives the ProgID ending in "Vector" and
// CLSID_QelVector. The narrow literal made from the role joins the wide one before it and becomes
// wide too.
#define CLASS(role) L"Larkspire." #role, CLSID_Qel##role
const struct Class
{
    const wchar_t* progId;
    CLSID classId;
    // Names from kInterfaces, separated by blanks. A name missing from that table can never be
    // found on an object, so the row would fail.
    std::string interfaces;
} kClasses[] = {
    {CLASS(Bitmap), kUsual +
                        "Bitmap BitmapResolution BitmapPrimatte BitmapPrimatteSamples BitmapLUT BitmapMark "
                        "BitmapText ColorSpaceHolder PersistStream ConnectionPointContainer"},
    {CLASS(BitmapInformation), kUsual + "BitmapInformation BitmapInformationTags"},
    {CLASS(ColorSpace), "Dispatch ColorSpace"},
    {CLASS(ColorSpaceTable), kUsual + "ColorSpaceTable"},
    {CLASS(Primatte), kUsual + "Primatte"},
    {CLASS(ImageArchive), "SupportErrorInfo ImageArchive ImageArchiveOlder"},
    {CLASS(BitmapImage), kLeaf +
                             "BitmapImage QelPersistStorage BitmapLUT ImageMask ImageAuxBitmap BitmapDisplay "
                             "BitmapDisplayOlder ColorSpaceHolder ImageBlitRects EffectList"},
    {CLASS(ImageCollection), kUsual + "ImageCollection"},
    {CLASS(CompositeImage), kImage + "CompositeImage CompositeImageOlder QelPersistStorage"},
    {CLASS(ImageContainer), kContainer},
    {CLASS(ImageContainerLabeled), kContainer + "ImageContainerLabeled"},
    {CLASS(ImageParseItem), kUsual + "ImageParseItem"},
    {CLASS(BarcodeImage), kLeaf + "BarcodeImage BarcodeImageOlder"},
    {CLASS(Barcode2DImage), kLeaf + "Barcode2DImage"},
    {CLASS(TextImage),
     kText + "TextImage TextImageOlder1 TextImageOlder2 TextImageOlder3 TextParagraph ImagePdfPath"},
    {CLASS(TextPathImage), kText + "TextPathImage"},
    {CLASS(VectorImage), kLeaf + "VectorImage EffectList"},
    {CLASS(Vector), kUsual + "Vector VectorOlder PersistStream"},
    {CLASS(BevelEmbossEffect), kEffect + "BevelEmbossEffect"},
    {CLASS(DropShadowEffect), kEffect + "DropShadowEffect"},
    {CLASS(InnerGlowEffect), kEffect + "InnerGlowEffect"},
    {CLASS(OuterGlowEffect), kEffect + "OuterGlowEffect"},
    {CLASS(OutlineEffect), kEffect + "OutlineEffect"},
    {CLASS(BlackAndWhiteFilter), kLeaf + "BlackAndWhiteFilter BlackAndWhiteFilterOlder"},
    {CLASS(E6XPFilter), kLeaf + "E6XPFilter"},
    {CLASS(SepiaFilter), kLeaf + "SepiaFilter SepiaFilterOlder"},
};

// Splits at white space; the empty braces stand for the end-of-stream iterator. Repeated words
// collapse into one, and an empty text gives an empty set.
Names Words(const std::string& text)
{
    std::istringstream words(text);
    return {std::istream_iterator<std::string>(words), {}};
}

// Asks the object for every entry of kInterfaces and collects the names it answers to. An
// interface that is not in the table goes unnoticed, so a new one must be added there first. The
// object must be passed as its own IUnknown, since it is compared by pointer.
Names InterfacesOf(const ComPtr<IUnknown>& object)
{
    Names names;
    for (const auto& [name, iid] : kInterfaces) {
        ComPtr<IUnknown> part;
        if (SUCCEEDED(object->QueryInterface(iid, &part))) {
            // COM's rule of identity: whichever interface one starts from, asking for IUnknown
            // must lead back to the same pointer.
            EXPECT_EQ(As<IUnknown>(part), object) << name;
            names.insert(name);
        }
    }
    return names;
}

// Function must match the export's signature and calling convention, as nothing checks the cast.
// The reference that LoadLibraryA takes is kept, so the pointer outlives this call.
template <class Function>
Function Export(const char* name)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("qelImage.dll"), name)));
}

TEST_F(Module, EveryProgIdCreatesAClassWithExactlyItsInterfaces)
{
    for (const auto& [progId, classId, interfaces] : kClasses) {
        SCOPED_TRACE(testing::PrintToString(progId));
        CLSID registered = {};
        ASSERT_OK(CLSIDFromProgID(progId, &registered));
        EXPECT_EQ(registered, classId);
        const auto object = Create<IUnknown>(classId);
        // Equal sets fail in both directions: on an interface that is missing and on one that the
        // row does not mention.
        EXPECT_EQ(InterfacesOf(object), Words(interfaces));

        // A copy exposes its interfaces anew.
        if (ComPtr<IQelImage> image, clone; SUCCEEDED(object.As(&image))) {
            ASSERT_OK(image->Clone(&clone));
            EXPECT_EQ(InterfacesOf(As<IUnknown>(clone)), Words(interfaces));
        }
    }
}

TEST_F(Module, FactoriesRefuseAggregationAndKeepTheModuleLoaded)
{
    const auto getClassObject = Export<decltype(&DllGetClassObject)>("DllGetClassObject");
    // Starts as something other than null, so that the null check below proves that the failed
    // call cleared it.
    void* out = &out;
    EXPECT_EQ(getClassObject(IID_IUnknown, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);

    ComPtr<IClassFactory> factory;
    ASSERT_OK(getClassObject(CLSID_QelBitmap, IID_PPV_ARGS(&factory)));
    EXPECT_FALSE(ModuleCanUnload());
    // An outer object may only ask for IUnknown, so this request is otherwise well formed and
    // aggregation alone is the reason to refuse it.
    EXPECT_EQ(factory->CreateInstance(factory.Get(), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, &out), E_NOINTERFACE);

    // With the factory released next, the lock is all that still holds the module.
    ASSERT_OK(factory->LockServer(TRUE));
    factory.Reset();
    EXPECT_FALSE(ModuleCanUnload());
    // A factory of another class gives the lock back: locks belong to the module, not to a class.
    // Left in place, it would make the later expectations that the module can unload fail.
    ASSERT_OK(getClassObject(CLSID_QelVector, IID_PPV_ARGS(&factory)));
    ASSERT_OK(factory->LockServer(FALSE));
}

TEST_F(Module, ServerLocksAreCountedApartFromObjects)
{
    const auto getClassObject = Export<decltype(&DllGetClassObject)>("DllGetClassObject");
    ComPtr<IClassFactory> factory;
    ASSERT_OK(getClassObject(CLSID_QelBitmap, IID_PPV_ARGS(&factory)));
    ComPtr<IQelBitmap> bitmap;
    ASSERT_OK(factory->CreateInstance(nullptr, IID_PPV_ARGS(&bitmap)));

    // A host that gives back locks that it never took releases nothing of the living objects.
    for (int unlocks = 0; unlocks < 3; ++unlocks)
        EXPECT_OK(factory->LockServer(FALSE));
    // From here the bitmap alone must keep the module loaded, in spite of three unlocks too many.
    factory.Reset();
    EXPECT_FALSE(ModuleCanUnload());
    EXPECT_OK(bitmap->Create(2, 2, 24, nullptr));
    bitmap.Reset();
    EXPECT_TRUE(ModuleCanUnload());

    // Nor do those unlocks stand against a later lock.
    ASSERT_OK(getClassObject(CLSID_QelVector, IID_PPV_ARGS(&factory)));
    // Had the unlocks been counted down to -3, this lock would only reach -2 and hold nothing. The
    // count has to stop at 0, so that one lock makes it 1.
    ASSERT_OK(factory->LockServer(TRUE));
    factory.Reset();
    EXPECT_FALSE(ModuleCanUnload());
    ASSERT_OK(getClassObject(CLSID_QelVector, IID_PPV_ARGS(&factory)));
    ASSERT_OK(factory->LockServer(FALSE));
    factory.Reset();
    EXPECT_TRUE(ModuleCanUnload());
}

TEST_F(Module, RegistrationIsUndoneAndItsFailureReported)
{
    const auto registerServer = Export<HRESULT(WINAPI*)()>("DllRegisterServer");
    const auto unregisterServer = Export<HRESULT(WINAPI*)()>("DllUnregisterServer");
    // Counts the direct subkeys. A key that cannot be opened leaves the count at 0, so absent and
    // empty look alike; an empty name stands for HKEY_CLASSES_ROOT itself.
    const auto keysUnder = [](const char* name) {
        HKEY key = nullptr;
        DWORD count = 0;
        RegOpenKeyA(HKEY_CLASSES_ROOT, name, &key);
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
        return count;
    };

    // The exact counts below hold only while HKEY_CLASSES_ROOT shows none of the machine's own
    // classes.
    const RegistryOverride classes(HKEY_CLASSES_ROOT);
    // Nothing is registered yet: removing what is not there counts as success.
    EXPECT_OK(unregisterServer());
    EXPECT_OK(registerServer());
    // One key for each row of kClasses, so a class added to the module needs a row there as well.
    EXPECT_EQ(keysUnder("CLSID"), std::size(kClasses));
    EXPECT_OK(unregisterServer());
    EXPECT_EQ(keysUnder("CLSID"), 0u);
    // A single top-level key remains, so the ProgIDs, one for each class, are gone too.
    EXPECT_EQ(keysUnder(""), 1u);

    // Nothing can be written under a key that has been deleted.
    HKEY doomed = nullptr;
    RegCreateKeyA(HKEY_CLASSES_ROOT, "doomed", &doomed);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "doomed");
    // The handle was opened before the deletion and can still serve as the root, under which
    // creating a key now fails.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, doomed);
    EXPECT_EQ(registerServer(), SELFREG_E_CLASS);
    // Unlike the first call above, which found nothing to remove, this one meets a root that is
    // itself unusable and must say so.
    EXPECT_EQ(unregisterServer(), SELFREG_E_CLASS);
}

} // namespace
} // namespace test
