#pragma once

// What one colour tells about opacity.
//
// A photographed colour is C = a F + (1 - a) k B: the subject F at the opacity a over the backdrop B, which
// is lit k times as brightly as its average. The colours that can hold some backdrop form a wedge between two
// planes through the grey axis, one on each side of B's hue. Each plane is the zero of a linear form that is
// 1 at B, and the smaller of the two forms is the colour's *share* of backdrop. For a grey subject it is
// exactly (1 - a) k, and outside the wedge it is negative.
//
// With k unknown, a colour gives two lower bounds on a. The share falls from `clear`, that of the dimmest
// backdrop, to `solid`; and the *grey* that is left when the share of B is taken out is a F, at most a times
// white. The first finds dark hair, the second a veil, however brightly the backdrop behind it is lit.

#include "keyer/Settings.h"

namespace keyer {

/// The share of the average backdrop, in fixed point.
constexpr int kShareBits = 10;
constexpr int kWholeShare = 1 << kShareBits;

constexpr int ToShare(int level)
{
    return (level * kWholeShare + kFull / 2) / kFull;
}

constexpr int ToLevel(int share)
{
    return (share * kFull + kWholeShare / 2) / kWholeShare;
}

/// A level as a channel's value, and back.
constexpr int ToChannel(int level)
{
    return (level * 255 + kFull / 2) / kFull;
}

constexpr int ChannelToLevel(int channel)
{
    return (channel * kFull + 255 / 2) / 255;
}

/// In radians from red towards green.
double HueOf(Color color);

/// One backdrop. Its arithmetic stays within 16 bits, so that a row is keyed eight pixels at a time.
class Screen
{
public:
    /// The settings must have a backdrop. Opaque colours keep the level `ownTint` of its colour as their own.
    explicit Screen(const Settings& settings, int ownTint = 0);

    Color Backdrop() const { return m_backdrop; }
    int Solid() const { return m_solid; }
    /// The share of the dimmest backdrop.
    int Clear() const { return m_clear; }

    std::int16_t Share(Color color) const { return std::min(m_forms[0].Of(color), m_forms[1].Of(color)); }
    /// The larger form, which is the share of colours on the wedge's middle plane only.
    std::int16_t OuterShare(Color color) const
    {
        return std::max(m_forms[0].Of(color), m_forms[1].Of(color));
    }
    /// In a channel's units.
    std::int16_t Grey(Color color) const;
    /// The opacity for which the grey alone vouches.
    std::int16_t GreyAlpha(Color color) const { return GreyAlphaOf(Grey(color)); }
    std::int16_t GreyAlphaOf(std::int16_t grey) const;
    std::uint8_t Alpha(Color color) const;

    /// Whether a colour holds some of the backdrop and more grey than `least`, for which the grey vouches for
    /// no more opacity than `most`: so it may be a thin veil before the backdrop.
    bool IsThin(Color color, int least, int most) const;
    /// Sets each element of `thin` to whether its pixel's colour `IsThin`.
    void MarkThin(const Pixel* pixels, std::uint8_t* thin, int width, int least, int most) const;

    /// Lowers each element of `alpha` to its pixel's `Alpha`.
    void KeyRow(const Pixel* pixels, std::uint8_t* alpha, int width) const;

    /// The share of spill in a subject's colour, when the wedge is widened by the level `width`.
    int Spill(Color color, int width) const;
    /// Takes the spill out of a subject's colour that is multiplied by `alpha`.
    Color Despill(Color color, int alpha) const;

private:
    void KeyRowPlain(const Pixel* pixels, std::uint8_t* alpha, int width) const;
    void KeyRowAvx2(const Pixel* pixels, std::uint8_t* alpha, int width) const;
    void MarkThinPlain(const Pixel* pixels, std::uint8_t* thin, int width, int least, int most) const;
    void MarkThinAvx2(const Pixel* pixels, std::uint8_t* thin, int width, int least, int most) const;

    struct Form
    {
        Form(Color backdrop, double turn);
        std::int16_t Of(Color color) const;

        /// Green's weight is minus the sum of these two, which makes every grey 0.
        std::int16_t red;
        std::int16_t blue;
    };

    Color m_backdrop;
    Form m_forms[2];
    std::int16_t m_clear;
    std::int16_t m_solid;
    std::int16_t m_rampGain;
    std::int16_t m_backdropGrey;
    std::int16_t m_haze;
    int m_spill;
    int m_spillWidth;
    int m_ownTint;
};

/// The backdrop of the settings, or without one an ordinary green and an ordinary blue screen.
std::vector<Screen> ScreensOf(const Settings& settings);

/// The screen of which a colour holds the largest share.
inline const Screen& ScreenFor(std::span<const Screen> screens, Color color)
{
    return screens.size() > 1 && screens[1].Share(color) > screens[0].Share(color) ? screens[1] : screens[0];
}

/// How much of a colour is exempt from keying: `kOpaque` at a protected colour, fading to 0 away from it.
int Protection(std::span<const Color> protectedColors, Color color);

/// a * b / 65536, rounded down.
constexpr std::int16_t MultiplyHigh(std::int16_t a, std::int16_t b)
{
    return static_cast<std::int16_t>(a * b >> 16);
}

inline std::int16_t Screen::Form::Of(Color color) const
{
    const auto scaled = [](int difference) { return static_cast<std::int16_t>(difference * 128); };
    return static_cast<std::int16_t>(MultiplyHigh(scaled(color.red - color.green), red) +
                                     MultiplyHigh(scaled(color.blue - color.green), blue));
}

} // namespace keyer
