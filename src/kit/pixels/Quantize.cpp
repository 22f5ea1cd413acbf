#include "kit/pixels/Quantize.h"

#include "framework/Numbers.h"
#include "kit/Palette.h"
#include "kit/Rows.h"
#include "kit/pixels/ColorTable.h"

#include <algorithm>

// The pixels are gathered into cells of similar colours. The cells are cut into groups, always where a cut
// removes the most squared error, and the groups' mean colours are then refined by Lloyd's iteration.

namespace kit {
namespace {

constexpr int kChannels = 3;
constexpr int kCellBits = 6;
constexpr int kRefinements = 2;
/// More pixels than these tell nothing new about the colours of a picture.
constexpr int kEnoughPixels = 1 << 21;

/// Some pixels, as their number and the sums of their blue, green and red.
struct Cluster
{
    double count = 0;
    std::array<double, kChannels> sums{};

    void Add(const Cluster& other, int sign = 1)
    {
        count += sign * other.count;
        for (int c = 0; c < kChannels; ++c)
            sums[c] += sign * other.sums[c];
    }

    BYTE Mean(int channel) const { return qel::Round<BYTE>(sums[channel] / count); }
    RGBQUAD Color() const { return {Mean(0), Mean(1), Mean(2), 0}; }

    /// The squared error about the mean is the sum of all squares less this, so of two ways to group the same
    /// pixels the one with more merit has less error.
    double Merit() const { return (sums[0] * sums[0] + sums[1] * sums[1] + sums[2] * sums[2]) / count; }
};

/// Cells that share a palette entry, and the best cut through them.
struct Group
{
    explicit Group(std::span<Cluster> members);

    std::span<Cluster> cells;
    Cluster total;
    double gain = 0;
    int channel = 0;
    int lastLevel = 0; ///< Of the lower side of the cut.
};

Group::Group(std::span<Cluster> members) : cells(members)
{
    for (const Cluster& cell : cells)
        total.Add(cell);
    for (int c = 0; c < kChannels; ++c) {
        std::array<Cluster, 256> levels{};
        for (const Cluster& cell : cells)
            levels[cell.Mean(c)].Add(cell);
        Cluster lower;
        Cluster upper = total;
        for (int level = 0; level < std::ssize(levels); ++level) {
            lower.Add(levels[level]);
            upper.Add(levels[level], -1);
            if (levels[level].count == 0 || upper.count == 0)
                continue;
            if (const double cut = lower.Merit() + upper.Merit() - total.Merit(); cut > gain) {
                gain = cut;
                channel = c;
                lastLevel = level;
            }
        }
    }
}

std::vector<Cluster> GatherCells(const Bitmap& bitmap)
{
    std::vector<Cluster> cells;
    std::vector<int> numbers(1 << kChannels * kCellBits, -1);
    std::vector<BYTE> row(RowBytes(bitmap.Width(), 24));
    // An odd step does not fall in with a pattern of alternating rows.
    const int step = static_cast<int>(std::int64_t{bitmap.Width()} * bitmap.Height() / kEnoughPixels) | 1;
    for (int y = 0; y < bitmap.Height(); y += step) {
        ReadRow(bitmap, y, row.data(), 24);
        for (const BYTE* pixel = row.data(); pixel != row.data() + row.size(); pixel += kChannels) {
            int& number = numbers[CellOf<kCellBits>(PackColor(pixel))];
            if (number < 0) {
                number = std::ssize(cells);
                cells.emplace_back();
            }
            cells[number].Add({1, {1.0 * pixel[0], 1.0 * pixel[1], 1.0 * pixel[2]}});
        }
    }
    return cells;
}

std::vector<RGBQUAD> CutIntoGroups(std::span<Cluster> cells, std::size_t count)
{
    std::vector<Group> groups{Group(cells)};
    while (groups.size() < count) {
        Group& best = *std::ranges::max_element(groups, {}, &Group::gain);
        if (best.gain == 0)
            break;
        const std::span<Cluster> upper = std::ranges::partition(
            best.cells, [&](const Cluster& cell) { return cell.Mean(best.channel) <= best.lastLevel; });
        best = Group(best.cells.first(best.cells.size() - upper.size()));
        groups.emplace_back(upper);
    }
    std::vector<RGBQUAD> colors;
    for (const Group& group : groups)
        colors.push_back(group.total.Color());
    return colors;
}

/// Moves each colour to the mean of the cells that are closest to it.
void Refine(std::span<RGBQUAD> colors, std::span<const Cluster> cells)
{
    std::vector<Cluster> served(colors.size());
    for (const Cluster& cell : cells)
        served[NearestEntry(colors, cell.Color())].Add(cell);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        if (served[i].count > 0)
            colors[i] = served[i].Color();
    }
}

} // namespace

std::vector<RGBQUAD> UsedColors(const Bitmap& bitmap, std::size_t most)
{
    std::vector<RGBQUAD> colors;
    ColorTable seen;
    std::vector<BYTE> row(RowBytes(bitmap.Width(), 24));
    for (int y = 0; y < bitmap.Height(); ++y) {
        ReadRow(bitmap, y, row.data(), 24);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const PackedColor color = PackColor(&row[kChannels * x]);
            if (seen.Find(color))
                continue;
            if (colors.size() == most)
                return {};
            seen.Set(color, 0);
            colors.push_back(UnpackColor(color));
        }
    }
    std::ranges::sort(colors, {}, [](RGBQUAD color) { return PackColor(color); });
    return colors;
}

std::vector<RGBQUAD> ChooseColors(const Bitmap& bitmap, std::size_t count)
{
    std::vector<Cluster> cells = GatherCells(bitmap);
    std::vector<RGBQUAD> colors = CutIntoGroups(cells, count);
    for (int round = 0; round < kRefinements; ++round)
        Refine(colors, cells);
    return colors;
}

} // namespace kit
