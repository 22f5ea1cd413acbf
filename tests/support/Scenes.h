#pragma once

// Photographs before green and blue screens whose true opacity is known, as keying_scenes.py writes them, and
// the error of a key in each of their regions.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace test {

/// In the order of keying_scenes.py's REGIONS.
enum class Region : std::uint8_t
{
    kBackdrop,
    kSolid,
    kEdge,
    kStrand,
    kVeil,
    kScreenHue,
};
inline constexpr int kRegions = 6;

struct Scene
{
    std::wstring photograph; ///< a JPEG file
    std::wstring truth;
    std::string name;
    std::string screen;      ///< "green" or "blue"
    std::string subsampling; ///< "420" or "444"
    bool tuned = false;      ///< false for the scenes kept out of tuning
};

/// The scenes that the index of a folder lists.
std::vector<Scene> ScenesIn(const std::wstring& folder);

/// Where the test programs find the scenes that CTest has made.
std::wstring TestScenes();

/// Sums of errors over any number of keyed scenes.
class SceneError
{
public:
    /// Keys the photograph as a host does: samples it, then builds its mask with the settings found.
    void Key(const Scene& scene);
    void Add(std::span<const std::uint8_t> truth, std::span<const std::uint8_t> regions,
             std::span<const std::uint8_t> opacities);

    /// Mean errors as fractions of full opacity.
    double Overall() const { return Mean(m_overall); }
    double Soft() const { return Mean(m_soft); }
    double Of(Region region) const { return Mean(m_regions[static_cast<int>(region)]); }
    /// Negative where the key is too transparent.
    double SignedOf(Region region) const;

private:
    struct Sum
    {
        double absolute = 0;
        double difference = 0;
        double count = 0;
    };
    static double Mean(const Sum& sum) { return sum.absolute / 255 / std::max(sum.count, 1.0); }

    Sum m_overall;
    Sum m_soft;
    std::array<Sum, kRegions> m_regions;
};

} // namespace test
