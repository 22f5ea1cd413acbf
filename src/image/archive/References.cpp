/*
 * Finds which images refer to which, in two ways. ChildrenOf asks a live image through its
 * interfaces, while Unreferenced searches stored bytes for keys without loading the images. The
 * byte search can mistake chance data for a key, but that only keeps an image that could have
 * gone.
 */
#include "image/archive/References.h"

#include "foundation/ArchiveStream.h"
#include "framework/ComError.h"
#include "image/base/Work.h"

#include <qel/Classes.h>
#include <qel/Composition.h>

#include <algorithm>

namespace qel {

namespace {

/// The classes whose records can be large, and are known to hold no key of an image.
bool IsPicture(REFCLSID classId)
{
    return classId == CLSID_QelBitmapImage || classId == CLSID_QelVectorImage;
}

/// Offers every run of 16 bytes in the rest of a stream.
void SearchStream(IStream& stream, BorrowedWork<const GUID&> found)
{
    CQelArchiveStream archive(&stream);
    BYTE window[4096];
    std::size_t kept = 0;
    while (const std::size_t read = archive.Read(window + kept, sizeof(window) - kept)) {
        std::span<const BYTE> left(window, kept + read);
        // Each offset is tried, as a key may lie at any. A full first read of 4096 bytes offers
        // 4081 runs and keeps the last 15 bytes, so a key that crosses into the next read is found
        // there.
        for (GUID key; left.size() >= sizeof(key); left = left.subspan(1)) {
            std::memcpy(&key, left.data(), sizeof(key));
            found(key);
        }
        kept = left.size();
        // After a short read the two ranges can overlap, which memcpy does not allow.
        std::memmove(window, left.data(), kept);
    }
}

void SearchStorage(IStorage& storage, BorrowedWork<const GUID&> found)
{
    const Folder folder(storage, Folder::Failures::Bare);
    ComPtr<IEnumSTATSTG> elements;
    DescribeFailure(storage.EnumElements(0, nullptr, 0, elements.Put()));
    for (STATSTG element;;) {
        const HRESULT result = elements->Next(1, &element, nullptr);
        DescribeFailure(result);
        // The end of the list is S_FALSE, which is no failure, so it is told apart here.
        if (result != S_OK)
            return;
        const Owned<wchar_t*, CoTaskMemFree> name(element.pwcsName);
        if (const ComPtr<IStream> stream =
                element.type == STGTY_STREAM ? folder.FindStream(name.Get()) : nullptr)
            SearchStream(*stream, found);
    }
}

void SearchImage(const Folder& cache, const GUID& image, BorrowedWork<const GUID&> found)
{
    const std::wstring name = ImageElementName(image);
    if (const ComPtr<IStorage> storage = cache.FindStorage(name)) {
        if (!IsPicture(cache.StatusOf(*storage).clsid))
            SearchStorage(*storage, found);
    } else if (const ComPtr<IStream> stream = cache.FindStream(name)) {
        // Reading the class moves the stream past it, so the search starts with what follows.
        if (!IsPicture(CQelArchiveStream(stream.Get()).ReadGuid()))
            SearchStream(*stream, found);
    }
}

} // namespace

std::vector<ComPtr<IQelImage>> ChildrenOf(IQelImage& image)
{
    std::vector<ComPtr<IQelImage>> children;
    // Each call adds a null entry and lends its address, which is used before the next entry can
    // move the vector's block. Entries may stay null.
    const auto next = [&] { return children.emplace_back().Put(); };

    if (const auto container = Query<IQelImageContainer>(&image))
        PassOnFailure(container->GetChild(next()), container);
    if (const auto holder = Query<IQelImagePlaceholder>(&image))
        PassOnFailure(holder->GetPlaceholder(next()), holder);
    if (const auto composite = Query<IQelCompositeImage>(&image)) {
        long items = 0;
        long lookups = 0;
        PassOnFailure(composite->GetItemCount(&items), composite);
        PassOnFailure(composite->GetLookupCount(&lookups), composite);
        for (long index = 0; index < items; ++index)
            PassOnFailure(composite->GetItemChild(Variant(index), next()), composite);
        for (long index = 0; index < lookups; ++index)
            PassOnFailure(composite->GetLookupObject(Variant(index), next()), composite);
    }
    return children;
}

KeySet Unreferenced(const Folder& cache, const KeyHashSet& images, KeySet suspects)
{
    if (suspects.empty())
        return suspects;
    std::vector<GUID> toSearch;
    images.ForEach([&](const GUID& image, NoValue) {
        if (!suspects.contains(image))
            toSearch.push_back(image);
    });
    // A suspect that turns up is cleared and searched in its turn, once. With suspects B, C and D,
    // if A holds B's key and B holds C's, only D remains; suspects that name only each other
    // remain too.
    while (!toSearch.empty() && !suspects.empty()) {
        const GUID image = toSearch.back();
        toSearch.pop_back();
        SearchImage(cache, image, [&](const GUID& key) {
            if (suspects.erase(key))
                toSearch.push_back(key);
        });
    }
    return suspects;
}

} // namespace qel
