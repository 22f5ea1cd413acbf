// Records that refer to other objects are read out of a small archive, of which one element is mutated.

#include "support/Streams.h"
#include "targets/Elements.h"
#include "targets/Samples.h"
#include "targets/Seeds.h"

#include <algorithm>

namespace fuzz {

using namespace test;

namespace {

/// Items after the first have a preview.
Elements ArchiveOf(std::initializer_list<Image> images)
{
    // One key for each possible item: a text, an empty variant and another text. The item number
    // indexes this array, so no more than kMostArchiveItems images may be passed.
    const _variant_t keys[kMostArchiveItems] = {_variant_t(L"one"), _variant_t(), _variant_t(L"three")};
    Elements elements;
    const auto archive = Create<IQelImageArchive>(CLSID_QelImageArchive);
    Must(archive->AttachStorage(StorageOver(elements).Get()));
    Must(archive->SetTag(_bstr_t(L"name"), _variant_t(L"value")));
    Must(archive->SetTag(_bstr_t(L"count"), _variant_t(2L)));
    for (int item = 0; const Image& image : images) {
        Must(archive->AddImage(keys[item], image.Get(), item > 0 ? SampleBitmap().Get() : nullptr));
        ++item;
    }

    Elements next;
    Must(archive->AttachStorage(StorageOver(next).Get()));
    // Copied only after the archive has moved to another storage, so that it includes what the
    // archive has written to the first one up to then.
    Elements written = elements;
    return written;
}

void Add(Seeds& seeds, const Seeds& more)
{
    seeds.insert(seeds.end(), more.begin(), more.end());
}

// Picks the elements whose last path component starts with one of the names. For "a/Bitmap@Tasks"
// the part compared is "Bitmap@Tasks", which "Bitmap@" matches. A path with no slash is compared
// whole, because npos + 1 wraps to 0.
Seeds StreamsNamed(const Elements& elements, std::initializer_list<std::wstring_view> names)
{
    return SeedsOf(elements, [&](std::wstring_view path, const Bytes&) {
        return std::ranges::any_of(names, [&](std::wstring_view name) {
            return path.substr(path.rfind(L'/') + 1).starts_with(name);
        });
    });
}

// A new object on each call. To have one image in several places, keep the result and pass it on,
// as Album does.
Image Leaf()
{
    return SampleImages(CLSID_QelBarcodeImage).front();
}

// Puts all children on the page under the same key, name and frame, so repeated keys are part of
// the seeds.
Image PageOf(std::initializer_list<Image> children)
{
    const Image page = Create<IQelImage>(CLSID_QelCompositeImage);
    const CQelSize size = {QelUnit::Inches, 1.5, 1};
    Must(page->PutSize(&size));
    const CQelFrame frame = {QelUnit::Inches, 0.7, 0.5, 1, 0.8, 0.1};
    CQelClip clip;
    for (const Image& child : children) {
        Must(As<IQelCompositeImage>(page)->AddItem(_variant_t(L"k"), _bstr_t(L"n"), &frame, &clip,
                                                   child.Get()));
        // Set after the first child has been added, so that one keeps the default clip and the
        // later ones get a clip of one frame.
        clip = {QelClipKind::OneFrame, {QelUnit::Fraction, 0.5, 0.5, 0.9, 0.9}};
    }
    return page;
}

/// Three items that share an image.
Elements Album()
{
    // The same object goes into a container, onto a page and into the archive as an item. Calling
    // Leaf three times would give three separate images and nothing shared.
    const Image shared = Leaf();
    return ArchiveOf({ContainerOf(shared), PageOf({shared, ContainerOf(nullptr)}), shared});
}

} // namespace

// The bitmap images contribute all their bitmap streams. The many edited bitmaps contribute just
// the attributes, the final mask and the tasks, which keeps the seed set small. Each archive has a
// single item, and a first item has no preview, so no stream of a preview bitmap gets in.
Seeds BitmapStorageSeeds()
{
    std::vector<Image> images = SampleImages(CLSID_QelBitmapImage);
    images.push_back(Decorated(ImageOf(SampleBitmap())));
    Seeds seeds;
    for (const Image& image : images)
        Add(seeds, StreamsNamed(ArchiveOf({image}), {L"Bitmap@"}));
    for (const auto& bitmap : SampleBitmaps())
        Add(seeds, StreamsNamed(ArchiveOf({ImageOf(bitmap)}),
                                {L"Bitmap@Attributes", L"Bitmap@FinalMask", L"Tasks"}));
    return seeds;
}

Seeds CompositeSeeds()
{
    // A page within a page, with an empty container at the bottom, covers nesting and a missing
    // child.
    const Image nested = Decorated(PageOf({PageOf({ContainerOf(nullptr)}), Leaf()}));
    // The key 70000 does not fit in 16 bits.
    Must(As<IQelCompositeImage>(nested)->AddLookup(_variant_t(70000L), _bstr_t(L"l"), Leaf().Get()));
    Seeds seeds = StreamsNamed(ArchiveOf({nested}), {L"Composite@"});
    const Image filter = Create<IQelImage>(CLSID_QelSepiaFilter);
    Add(seeds, StreamsNamed(ArchiveOf({PageOf({ImageOf(SampleBitmap()), filter})}), {L"Composite@"}));
    // Only the item streams are taken here, as these pages differ in the class of their one child.
    for (const CLSID& classId :
         {CLSID_QelTextImage, CLSID_QelTextPathImage, CLSID_QelBarcode2DImage, CLSID_QelBitmapImage})
        Add(seeds, StreamsNamed(ArchiveOf({PageOf({Decorated(SampleImages(classId).front())})}),
                                {L"Composite@Items"}));
    return seeds;
}

// Builds containers that are empty, nested, masked, waiting behind a placeholder and decorated,
// then keeps the archive elements that begin with the class identifier.
Seeds ContainerSeeds(REFCLSID classId)
{
    const auto make = [&](const Image& child) {
        const Image container = Create<IQelImage>(classId);
        Must(As<IQelImageContainer>(container)->PutChild(child.Get()));
        // Only the labeled class answers this query. Its identifier is a text with a child and a
        // number without one, so both types are stored.
        if (ComPtr<IQelImageContainerLabeled> labeled; SUCCEEDED(container.As(&labeled))) {
            Must(labeled->PutIdentifier(child ? _variant_t(L"id") : _variant_t(3L)));
            Must(labeled->PutLabel(_bstr_t(L"a b")));
        }
        return container;
    };
    const Image masked = make(Leaf());
    Must(As<IQelImageMask>(masked)->PutMask(SampleBitmap().Get()));
    const Image waiting = make(nullptr);
    Must(As<IQelImagePlaceholder>(waiting)->PutPlaceholder(Leaf().Get()));

    const Bytes start = Record().Put(classId);
    const auto isOfClass = [&](std::wstring_view, const Bytes& bytes) {
        // The size is compared first, so that std::equal does not read past a short element. An
        // element that holds the identifier and nothing more is left out.
        return bytes.size() > start.size() && std::equal(start.begin(), start.end(), bytes.begin());
    };
    Seeds seeds;
    for (const Image& image :
         {make(nullptr), make(make(ImageOf(SampleBitmap()))), masked, waiting, Decorated(make(Leaf()))})
        Add(seeds, SeedsOf(ArchiveOf({image}), isOfClass));
    return seeds;
}

Seeds CacheIndexSeeds()
{
    return StreamsNamed(Album(), {L"Cache@Index"});
}

Seeds ArchiveStreamSeeds()
{
    const Elements album = Album();
    Seeds seeds = SeedsOf(album, [](std::wstring_view, const Bytes&) { return true; });
    // These two are the archive's own, so they get half of the inputs.
    const Seeds own = StreamsNamed(album, {L"Archive@Items", L"Archive@Tags"});
    // The count is fixed before the first copy is added, although seeds grows in the loop. With 12
    // seeds, 2 of them the archive's own, 6 copies add 12 more, which makes 14 of 24. The album
    // must yield at least one such stream, as their number is the divisor.
    for (std::size_t copies = seeds.size() / own.size(); copies > 0; --copies)
        Add(seeds, own);
    return seeds;
}

} // namespace fuzz
