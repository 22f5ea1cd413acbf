#pragma once

#include "keyer/Chroma.h"
#include "keyer/Screen.h"

#include <array>
#include <optional>

namespace keyer {

/// The opacity of every pixel of an image. It depends on nothing farther away than the settings' reach, and
/// beyond the image's sides the outermost pixels repeat; so bands with that margin key as the whole does.
class Matte
{
public:
    /// Keys every pixel by its colour and finds the edges. The image must outlive the matte's use. A part of
    /// a picture is told whether the whole picture's colour was subsampled, so that all parts key alike.
    void Prepare(const Settings& settings, const Image& image, std::optional<bool> subsampled = {});

    /// One row's opacities, and if `subject` is given the subject's colours multiplied by them.
    void SolveRow(int y, std::uint8_t* alpha, Color* subject);
    /// The opacities of a row's pixels from `first` to before `end`.
    void SolveRow(int y, int first, int end, std::uint8_t* alpha);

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
    /// Keys the pixels from `first` on, counting in rows from the top.
    void KeyByColor(int first, int count);
    void FindEdges();
    /// Whether backdrop is seen within reach, plainly or through a veil.
    bool BackdropSeenWithinReach(int x, int y) const;
    bool PaleSubjectWithinReach(int x, int y) const;
    void PlaceProbes();
    /// Judges each pixel that its colour leaves more than faintly opaque and not wholly so: whether it is a
    /// pale shade. One that is nearly backdrop is left to be judged where it is refined.
    void FindPaleShades();
    /// Finds the pale shades that are subjects beyond doubt: no backdrop is seen within half the reach.
    void FindPaleSubjects();
    /// The opacity that a pale subject within half the reach gives a pixel on the line from the backdrop to
    /// it.
    int TowardsPaleSubjects(int x, int y, Color color, Color backdrop, const Surroundings& around) const;
    void SplitChannels();

    /// Probes a row's pixels from `first` to `last`, which must lie a reach from every side, all at once.
    void ProbeRow(int y, int first, int last);
    /// Probes the run of edge pixels from `x` on, as far as `ProbeRow` may.
    void ProbeRun(int y, int x, const std::uint8_t* nearby);
    /// What the probes find, from `ProbeRow` where it looked.
    Surroundings Around(int x, int y) const;
    Surroundings Probe(int x, int y) const;
    Estimate Refine(int x, int y) const;
    Estimate FromColor(Color color, int alpha) const;
    int AlphaAgainst(Color backdrop, Color color) const;
    int DarkerThan(Color backdrop, Color color) const;
    int PaleAlpha(Color color, int alpha) const;
    bool MixesWithSubject(Color color, const Surroundings& around) const;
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

    /// For each pixel, the opacity that it has as a pale shade of the backdrop's hue, or 0; and whether any
    /// has.
    std::vector<std::uint8_t> m_pale;
    bool m_anyPale = false;
    /// Whether each pixel is such a subject, in rows of `m_paleStride`.
    std::vector<std::uint8_t> m_paleSubjects;
    int m_paleStride = 0;

    /// The image's channels apart, which the probes of a row read side by side.
    std::vector<std::uint8_t> m_red;
    std::vector<std::uint8_t> m_green;
    std::vector<std::uint8_t> m_blue;
    /// What `ProbeRow` found for each pixel of the row: the backdrop's sum and count, and the probes that
    /// found a subject, one bit each.
    std::vector<std::int16_t> m_backdropRed;
    std::vector<std::int16_t> m_backdropGreen;
    std::vector<std::int16_t> m_backdropBlue;
    std::vector<std::uint8_t> m_backdropCount;
    std::vector<std::uint32_t> m_subjectProbes;
    int m_probedFirst = 0;
    int m_probedLast = -1;
};

} // namespace keyer
