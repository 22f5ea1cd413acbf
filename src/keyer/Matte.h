#pragma once

#include "keyer/Chroma.h"
#include "keyer/Screen.h"

#include <array>
#include <functional>

namespace keyer {

/// The opacity of every pixel of an image. It depends on nothing farther away than the settings' reach, and
/// beyond the image's sides the outermost pixels repeat; so bands with that margin key as the whole does.
class Matte
{
public:
    /// Keys every pixel by its colour and finds the edges. The image must outlive the matte's use.
    void Prepare(const Settings& settings, const Image& image);
    /// As `Prepare`, for a part of a picture of `width` by `height` pixels whose rows `read` writes when
    /// asked, into the matte's own copy of them: one copy fewer than of an image given whole. Their low bytes
    /// must be their high bytes, as `WithOriginal` makes them. A part is told whether the whole picture's
    /// colour was subsampled, and the places of the part's first column and row in the pairs of pixels that
    /// it was halved over, so that all parts key alike.
    void Prepare(const Settings& settings, int width, int height, bool subsampled, int placeX, int placeY,
                 const std::function<void(int y, Pixel* row)>& read);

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

    /// An edge is where there are both kinds of pixel within reach.
    enum Kind : std::uint8_t
    {
        kSubject = 1,
        kBackdrop = 2,
        kEdge = kSubject | kBackdrop,
        /// Backdrop, plainly or through something translucent that is not judged a pale shade of its hue.
        kSeenBackdrop = 4,
        /// A pale shade of the backdrop's hue that is a subject.
        kPaleSubject = 8,
        /// Backdrop nearly bare: neither a pale shade nor a thin one.
        kBareBackdrop = 16,
    };

    static bool IsEdge(std::uint8_t kinds) { return (kinds & kEdge) == kEdge; }

    static constexpr int kProbes = 24;
    /// How far the step that evens out soft pixels looks: the windows of 3 by 3 that hold a pixel.
    static constexpr int kSmoothReach = 2;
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

    /// Takes the settings and decides whether colour is rebuilt and opacities are stepped.
    bool Settle(const Settings& settings, bool subsampled);
    /// Keys the image once it is in place.
    void KeyImage(const Image& image, bool rebuilt, int placeX, int placeY);
    /// The picture that `read` writes, with `kSmoothReach` more pixels on every side when they are stepped,
    /// copies of the outermost.
    Image Padded(int width, int height, const std::function<void(int y, Pixel* row)>& read);
    /// Row `y`'s opacities before density and levels from `first` to before `end`, and if `backdrops` is
    /// given what lies behind those pixels.
    void EstimateRow(int y, int first, int end, std::uint8_t* alphas, Color* backdrops);
    /// Makes sure that the estimates and colours of the rows within `kSmoothReach` of `y` are held over the
    /// columns from `first` to before `end` and as far again beyond them, within the image.
    void HoldEstimates(int y, int first, int end, bool withBackdrops);
    /// Makes sure that the colours and estimates of held row `y` are widened over the block of columns from
    /// `x` on, as far as they are held.
    void WidenHeld(int y, int x);
    /// Where column `x` of row `y` lies among the held rows.
    std::size_t Held(int y, int x) const;
    /// Makes sure that the windows centred on the rows next to `y` are fitted, and their columns of three
    /// summed, over the block of columns from `x` on.
    void SumWindows(int y, int x);
    /// Row `y` of the padded image, its opacities from `first` to before `end`, each soft one moved a step
    /// towards what its neighbours make likely, and if `subject` is given the subject's colours multiplied by
    /// them.
    void SmoothRow(int y, int first, int end, std::uint8_t* alpha, Color* subject);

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
    /// Marks the pixels that are backdrop or translucent by their colour whose colour may be a thin veil
    /// before a lit backdrop: a thin shade, and apart from the others one that is also a pale shade.
    void FindThinShades();
    /// Keeps the thin shades as wholly opaque subjects where no backdrop is seen near them, plainly or
    /// through a veil, and no opaque subject lies so near that they could be a soft edge of it: leaves only
    /// those marked, and gives those that were no pale shades that opacity as pale shades.
    void KeepThinShades();
    /// Finds the pale shades that are subjects beyond doubt: no backdrop is seen within half the reach.
    void FindPaleSubjects();
    /// The opacity that a pale subject within half the reach gives a pixel on the line from the backdrop to
    /// it.
    int TowardsPaleSubjects(int x, int y, Color color, Color backdrop, const Surroundings& around) const;
    /// The opacity of a pale subject within reach whose colour, lit otherwise, the colour is; or 0.
    int ShadeOfPaleSubject(int x, int y, Color color) const;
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
    /// Whether it is such a mixture seen through a white veil.
    bool MixesThroughVeil(Color color, const Surroundings& around) const;
    int Unmix(Color color, Estimate estimate, const Surroundings& around) const;
    Color Subject(Color color, Estimate estimate) const;

    Settings m_settings;
    Image m_image = {};
    /// Gives the image its colour at full resolution when it came with less.
    ColorRebuilder m_colors;
    std::vector<Screen> m_screens;
    /// 0 when keying by colour alone.
    int m_reach = 0;
    /// The radius of the outermost ring of probes, which lie within `m_reach` each way.
    int m_probeRadius = 0;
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
    /// Whether soft pixels take a step towards what their neighbours make likely; this gives up
    /// `kSmoothReach` of the neighbourhood's reach.
    bool m_smoothed = false;
    /// The image padded, whose pixels keep the colours as they came, which the step reads, with
    /// `OriginalOf`.
    std::vector<Pixel> m_padded;
    /// The estimates and colours of the rows within `kSmoothReach` of the row being solved, a row of
    /// `m_heldStride` to each slot, over the columns from `m_heldFirst` to before `m_heldEnd`; and what lies
    /// behind them, if `m_withBackdrops`.
    std::vector<std::uint8_t> m_heldAlphas;
    std::vector<int> m_heldRed;
    std::vector<int> m_heldGreen;
    std::vector<int> m_heldBlue;
    std::vector<int> m_heldOpacities;
    /// Which blocks of columns of each held row have their colours and estimates widened into the planes
    /// above, which are filled as the step needs them.
    std::vector<std::uint8_t> m_heldWidened;
    std::vector<Color> m_heldBackdrops;
    std::array<int, 2 * kSmoothReach + 1> m_heldRows = {};
    std::size_t m_heldStride = 0;
    int m_heldFirst = 0;
    int m_heldEnd = 0;
    bool m_withBackdrops = false;
    /// What each window centred on the rows next to the row being solved gives, value after value, in
    /// blocks of columns fitted as they are needed; and for the row being solved, the sums of each column
    /// of three of them.
    std::vector<float> m_windows;
    std::vector<std::uint8_t> m_windowsFitted;
    std::array<int, 3> m_windowRows = {};
    std::vector<float> m_columns;
    std::vector<std::uint8_t> m_columnsSummed;
    /// For the row being solved: which pixels take the step, and their opacities after it.
    std::vector<std::uint8_t> m_stepping;
    std::vector<std::uint8_t> m_columnLeast;
    std::vector<std::uint8_t> m_columnMost;
    std::vector<int> m_stepped;
    std::vector<int> m_steppedBlocks;
    /// Density and levels, for each opacity.
    std::array<std::uint8_t, kOpaque + 1> m_levels = {};
    /// Whether density and levels keep every opacity as it is, as they mostly do.
    bool m_levelsAsIs = false;

    /// The opacity by colour.
    std::vector<std::uint8_t> m_alpha;
    /// The kinds of pixel within reach of each pixel, in rows of `m_nearbyStride`.
    std::vector<std::uint8_t> m_nearby;
    int m_nearbyStride = 0;

    /// For each pixel, the opacity that it has as a pale shade of the backdrop's hue, or 0; and whether any
    /// has.
    std::vector<std::uint8_t> m_pale;
    bool m_anyPale = false;
    /// Whether each pixel is a thin shade, and whether any is; after `KeepThinShades`, whether it is one kept
    /// as a subject.
    std::vector<std::uint8_t> m_thin;
    bool m_anyThin = false;
    /// For `KeepThinShades`: whether an opaque pixel lies near each pixel, and whether backdrop is seen
    /// through a veil within reach of it, in rows padded as `m_nearby`'s are.
    std::vector<std::uint8_t> m_thinOpaque;
    std::vector<std::uint8_t> m_thinSeen;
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
