#include "kit/codecs/formats/Formats.h"
#include "kit/codecs/formats/TiffPixels.h"

#include <algorithm>

namespace kit {
namespace {

// Halving the largest picture down to one pixel takes fewer.
constexpr std::size_t kMaxResolutions = 32;

struct Page
{
    toff_t offset;
    SIZE size;
};

Page CurrentPage(TIFF* tiff)
{
    const auto side = [&](ttag_t tag) -> LONG {
        return std::min<DWORD>(TiffTag<DWORD>(tiff, tag), LONG_MAX);
    };
    return {TIFFCurrentDirOffset(tiff), {side(TIFFTAG_IMAGEWIDTH), side(TIFFTAG_IMAGELENGTH)}};
}

bool IsReducedPage(TIFF* tiff)
{
    const DWORD type = TiffTag<DWORD>(tiff, TIFFTAG_SUBFILETYPE);
    return (type & FILETYPE_REDUCEDIMAGE) && !(type & FILETYPE_MASK);
}

/// The first page and its reduced copies, which follow it or hang below it, the largest first.
std::vector<Page> FindResolutions(TIFF* tiff)
{
    std::vector<Page> pages{CurrentPage(tiff)};
    WORD childCount = 0;
    const toff_t* childOffsets = nullptr;
    TIFFGetField(tiff, TIFFTAG_SUBIFD, &childCount, &childOffsets);
    const std::vector<toff_t> children(childOffsets,
                                       childOffsets + std::min<std::size_t>(childCount, kMaxResolutions));

    while (pages.size() < kMaxResolutions && TIFFReadDirectory(tiff) && IsReducedPage(tiff))
        pages.push_back(CurrentPage(tiff));
    for (const toff_t child : children) {
        if (child != 0 && TIFFSetSubDirectory(tiff, child) && IsReducedPage(tiff))
            pages.push_back(CurrentPage(tiff));
    }
    std::sort(pages.begin() + 1, pages.end(),
              [](const Page& a, const Page& b) { return a.size.cx > b.size.cx; });
    return pages;
}

const Page& ChoosePage(const std::vector<Page>& pages, SIZE wanted)
{
    if (wanted.cx <= 0 && wanted.cy <= 0)
        return pages.front();
    return *std::find_if(pages.rbegin(), pages.rend() - 1, [&](const Page& page) {
        return page.size.cx >= wanted.cx && page.size.cy >= wanted.cy;
    });
}

std::string_view CompressionName(TIFF* tiff)
{
    switch (TiffTag<WORD>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE)) {
    case COMPRESSION_NONE:
        return "None";
    case COMPRESSION_LZW:
        return "LZW";
    case COMPRESSION_JPEG:
        return "JPEG";
    case COMPRESSION_PACKBITS:
        return "Run Length";
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return "ZIPLIB";
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return "CCITT";
    default:
        return "Other";
    }
}

void DescribePage(TIFF* tiff, const TiffPixels& pixels, FileInfo& info)
{
    const SIZE size = CurrentPage(tiff).size;
    info.width = size.cx;
    info.height = size.cy;
    info.bitsPerPixel = pixels.Depth();
    info.compression = CompressionName(tiff);
    info.SetOrientationTag(TiffTag<WORD>(tiff, TIFFTAG_ORIENTATION));
    if (const WORD unit = TiffTag<WORD>(tiff, TIFFTAG_RESOLUTIONUNIT); unit != RESUNIT_NONE) {
        info.SetResolution(TiffTag<float>(tiff, TIFFTAG_XRESOLUTION),
                           TiffTag<float>(tiff, TIFFTAG_YRESOLUTION), unit == RESUNIT_CENTIMETER);
    }
    if (pixels.HasAlpha())
        info.flags |= FileInfo::kHasAlpha;
}

} // namespace

Result ReadTiff(Input& input, Decoding& decoding)
{
    TiffFile tiff = OpenTiff(input);
    if (!tiff)
        return input.Fault();
    const std::vector<Page> pages = FindResolutions(tiff);
    decoding.info.format = pages.size() > 1 ? Format::TiffPyramid : Format::Tiff;
    for (const Page& page : pages)
        decoding.storedSizes.push_back(page.size);

    // The search may have ended in a damaged page, after which libtiff is not to be trusted.
    const Page& page = ChoosePage(pages, decoding.WantedSize());
    const auto openPage = [&](SIZE pixels) {
        input.Seek(0);
        tiff = OpenTiff(input, pixels);
        return tiff && (&page == &pages.front() || TIFFSetSubDirectory(tiff, page.offset));
    };
    if (!openPage({}))
        return input.Fault();
    const TiffPixels described(tiff);
    DescribePage(tiff, described, decoding.info);
    if (decoding.info.bitsPerPixel == 0)
        return Result::BadFormat;
    if (!decoding.WantsPixels())
        return Result::Success;
    if (const Result result = described.Start(decoding); Failed(result))
        return result;

    // libtiff may have blocks as large as the page's pixels explain only once their bitmap is held: it would
    // believe a damaged directory's counts as far, and a few bytes that claim a huge page would take them.
    if (!openPage(page.size))
        return input.Fault();
    const Result result = TiffPixels(tiff).Read(decoding);
    // The parts of the file lie in any order.
    input.Seek(input.Furthest());
    return result == Result::Malformed ? input.Fault() : result;
}

} // namespace kit
