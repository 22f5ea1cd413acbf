#include "bitmap/handle/SampleRegions.h"

#include "foundation/Archive.h"

#include <charconv>

namespace qel {

namespace {

constexpr Schema kSchema{1};
constexpr std::uint32_t kReserved = 0;
constexpr double kThousandth = 0.001;

/// Takes the next integer off a text; false when something else, or nothing, comes next.
bool TakeNumber(std::string_view& text, int& number)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    if (text.starts_with('+'))
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    text.remove_prefix(end - text.data());
    return error == std::errc();
}

} // namespace

std::vector<CQelSampleRegion> CQelSampleRegions::Parse(std::string_view text)
{
    std::vector<CQelSampleRegion> regions;
    int kind, left, top, right, bottom;
    while (TakeNumber(text, kind) && (kind == 0 || kind == 1) && TakeNumber(text, left) &&
           TakeNumber(text, top) && TakeNumber(text, right) && TakeNumber(text, bottom)) {
        regions.push_back({RegionKind{kind}, left * kThousandth, right * kThousandth, top * kThousandth,
                           bottom * kThousandth});
    }
    return regions;
}

void CQelSampleRegions::Rescale(SIZE oldSize, POINT offset, SIZE newSize)
{
    if (oldSize.cx == 0 || oldSize.cy == 0)
        return;
    for (auto* list : {&keep, &remove}) {
        for (CQelSampleRegion& region : *list) {
            for (double* x : {&region.left, &region.right})
                *x = (oldSize.cx * *x - offset.x) / newSize.cx;
            for (double* y : {&region.top, &region.bottom})
                *y = (oldSize.cy * *y - offset.y) / newSize.cy;
        }
    }
}

void CQelSampleRegions::Write(CQelArchive& archive) const
{
    archive << kSchema << rotation;
    for (const auto* list : {&keep, &remove}) {
        archive << static_cast<std::uint32_t>(list->size());
        for (const CQelSampleRegion& region : *list)
            archive << region.kind << kReserved << region.left << region.right << region.top << region.bottom;
    }
}

void CQelSampleRegions::Read(CQelArchive& archive)
{
    ReadFrameworkSchema(archive, kSchema);
    archive >> rotation;
    for (auto* list : {&keep, &remove}) {
        list->clear();
        for (std::uint32_t count = archive.ReadDword(); count != 0; --count) {
            CQelSampleRegion region;
            std::uint32_t reserved;
            archive >> region.kind >> reserved >> region.left >> region.right >> region.top >> region.bottom;
            list->push_back(region);
        }
    }
}

} // namespace qel
