#pragma once

#include "keyer/Chroma.h"
#include "keyer/Screen.h"

#include <array>

namespace keyer {

/// The opacity of every pixel of an image. It depends on nothing farther away than the settings' reach, and
/// beyond the image's sides the outermost pixels repeat; so bands with that margin key as the whole does.
class Matte
{
public:
    /// Keys every pixel by its colour and finds the edges. The image must outlive the matte's use.
    void Prepare(const Settings& settings, const Image& image);

    /// One row's opacities, and if `subject` is given the subject's colours multiplied by them.
    void SolveRow(int y, std::uint8_t* alpha, Color* subject) const;

private:
    struct Estimate
    {
        int alpha;
        Color backdrop; ///< what lies behind the pixel
    };

    static constexpr int kProbes = 24;
    /// Noise seldom moves an opacity this far, so it does not turn a plain area into an edge.
    static constexpr int kNotNoise = 32;

    /// The probed pixels that their colours make wholly backdrop or wholly subject.
    struct Surroundings
    {
        Color backdropSum;
        int backdropCount = 0;
        const Pixel* subjects[kProbes];
        int subjectCount = 0;
    };

    void KeyByColor();
    void FindEdges();
    void PlaceProbes();

    Surroundings Probe(int x, int y) const;
    Estimate Refine(int x, int y) const;
    Estimate FromColor(Color color, int alpha) const;
    int AlphaAgainst(Color backdrop, Color color) const;
    int Unmix(Color color, Estimate estimate, const Surroundings& around) const;
    Color Subject(Color color, Estimate estimate) const;

    Settings m_settings;
    Image m_image = {};
    /// Gives the image its colour at full resolution when it came with less.
    ColorRebuilder m_colors;
    std::vector<Screen> m_screens;
    /// 0 when keying by colour alone.
    int m_reach = 0;
    int m_noise = 0;
    /// Where a probe lies from the pixel, also as an offset in the image, and half as far the other way.
    struct PlacedProbe
    {
        int right;
        int down;
        int offset;
        int halfBack;
    };
    std::array<PlacedProbe, kProbes> m_probes = {};
    /// Density and levels, for each opacity.
    std::array<std::uint8_t, kOpaque + 1> m_levels = {};

    /// The opacity by colour.
    std::vector<std::uint8_t> m_alpha;
    /// The kinds of pixel within reach of each pixel, in rows of `m_nearbyStride`.
    std::vector<std::uint8_t> m_nearby;
    int m_nearbyStride = 0;
};

} // namespace keyer
