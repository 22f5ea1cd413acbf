#include "keyer/Screen.h"

#include "keyer/Forms.h"

#include "framework/Numbers.h"

#include <cmath>
#include <numbers>

namespace keyer {
namespace {

using Short = std::int16_t;
using std::numbers::pi;
using std::numbers::sqrt3;

constexpr double kDegree = pi / 180;
/// `Form::Of` multiplies by 128 and divides by 65536.
constexpr double kWeightOne = kWholeShare * 512.0;
constexpr Short kThird = 65536 / 3 + 1;
/// The ramp's position is scaled up by this before it is multiplied by the gain.
constexpr int kRampScale = 16;

/// Distances in colour within which a protected colour protects fully, and at all.
constexpr int kProtectedWithin = 20;
constexpr int kProtectionEnds = 40;

/// The levels for a screen whose colour is only guessed. Blue is keyed more warily, for the sake of denim.
constexpr struct
{
    Color backdrop;
    int clear;
    int solid;
    int ownTint;
} kOrdinaryScreens[] = {{{40, 170, 60}, 480, 100, 0}, {{30, 70, 190}, 660, 420, 420}};

constexpr Short Clamp(Short value, Short least, Short most)
{
    return std::min(std::max(value, least), most);
}

/// `Screen::KeyRow`'s loop, for each of its forms.
[[gnu::always_inline]] inline void KeyPixels(const Screen& keyed, const Pixel* pixels, std::uint8_t* alpha,
                                             int width)
{
    // No store can change a copy, so its values stay in registers.
    const Screen screen = keyed;
    for (int x = 0; x < width; ++x)
        alpha[x] = std::min(alpha[x], screen.Alpha(ColorOf(pixels[x])));
}

/// `Screen::MarkThin`'s loop, for each of its forms.
[[gnu::always_inline]] inline void MarkThinPixels(const Screen& marking, const Pixel* pixels,
                                                  std::uint8_t* thin, int width, int least, int most)
{
    const Screen screen = marking;
    for (int x = 0; x < width; ++x)
        thin[x] = screen.IsThin(ColorOf(pixels[x]), least, most);
}

} // namespace

double HueOf(Color color)
{
    return std::atan2(sqrt3 * (color.green - color.blue), 2.0 * color.red - color.green - color.blue);
}

// Seen along the grey axis a colour is the point (2R - G - B, sqrt3 (G - B)). The form that is zero at the
// hue h is that point's distance from the line at the angle h: x sin h - y cos h.
Screen::Form::Form(Color backdrop, double turn)
{
    const double hue = HueOf(backdrop) + turn;
    const double redWeight = 2 * std::sin(hue);
    const double blueWeight = sqrt3 * std::cos(hue) - std::sin(hue);
    const double atBackdrop =
        redWeight * (backdrop.red - backdrop.green) + blueWeight * (backdrop.blue - backdrop.green);
    // A narrow wedge around a pale backdrop would want steeper forms than 16 bits hold.
    const double steepest = std::max(std::abs(redWeight), std::abs(blueWeight)) * kWeightOne / INT16_MAX;
    const double divisor = std::copysign(std::max(std::abs(atBackdrop), steepest), atBackdrop);
    red = qel::Round<Short>(redWeight * kWeightOne / divisor);
    blue = qel::Round<Short>(blueWeight * kWeightOne / divisor);
}

Screen::Screen(const Settings& settings, int ownTint)
    : m_backdrop(*settings.backdrop),
      m_forms{{m_backdrop, settings.spread * kDegree}, {m_backdrop, -settings.spread * kDegree}},
      m_clear(ToShare(settings.clear)),
      m_solid(ToShare(settings.solid)),
      m_rampGain(kOpaque * 65536 / kRampScale / (m_clear - m_solid) + 1),
      m_backdropGrey(m_backdrop.Sum() * (65536 / kWholeShare) / 3),
      m_haze(ToChannel(settings.haze)),
      m_spill(settings.spill),
      m_spillWidth(settings.spillWidth),
      m_ownTint(ToShare(ownTint))
{
}

Short Screen::Grey(Color color) const
{
    const Short share = std::max<Short>(Share(color), 0);
    return MultiplyHigh(static_cast<Short>(color.Sum()), kThird) - MultiplyHigh(share, m_backdropGrey);
}

// Grey up to the haze counts for nothing, and from twice the haze on in full.
Short Screen::GreyAlphaOf(Short grey) const
{
    return Clamp(std::min(grey, static_cast<Short>(2 * (grey - m_haze))), 0, kOpaque);
}

std::uint8_t Screen::Alpha(Color color) const
{
    const Short position = m_clear - Clamp(Share(color), m_solid, m_clear);
    const Short byShare = MultiplyHigh(static_cast<Short>(position * kRampScale), m_rampGain);
    return static_cast<std::uint8_t>(std::max(byShare, GreyAlpha(color)));
}

bool Screen::IsThin(Color color, int least, int most) const
{
    const Short grey = Grey(color);
    return (grey > least) & (GreyAlphaOf(grey) <= most) & (Share(color) > 0);
}

void Screen::MarkThin(const Pixel* pixels, std::uint8_t* thin, int width, int least, int most) const
{
    if (g_forms.avx2)
        MarkThinAvx2(pixels, thin, width, least, most);
    else
        MarkThinPlain(pixels, thin, width, least, most);
}

[[gnu::flatten]] void Screen::MarkThinPlain(const Pixel* pixels, std::uint8_t* thin, int width, int least,
                                            int most) const
{
    MarkThinPixels(*this, pixels, thin, width, least, most);
}

[[gnu::flatten, gnu::target("avx2")]] void Screen::MarkThinAvx2(const Pixel* pixels, std::uint8_t* thin,
                                                                int width, int least, int most) const
{
    MarkThinPixels(*this, pixels, thin, width, least, most);
}

void Screen::KeyRow(const Pixel* pixels, std::uint8_t* alpha, int width) const
{
    if (g_forms.avx2)
        KeyRowAvx2(pixels, alpha, width);
    else
        KeyRowPlain(pixels, alpha, width);
}

[[gnu::flatten]] void Screen::KeyRowPlain(const Pixel* pixels, std::uint8_t* alpha, int width) const
{
    KeyPixels(*this, pixels, alpha, width);
}

[[gnu::flatten, gnu::target("avx2")]] void Screen::KeyRowAvx2(const Pixel* pixels, std::uint8_t* alpha,
                                                              int width) const
{
    KeyPixels(*this, pixels, alpha, width);
}

int Screen::Spill(Color color, int width) const
{
    const int share = Share(color);
    return share + (OuterShare(color) - share) * width / (2 * kFull);
}

Color Screen::Despill(Color color, int alpha) const
{
    const int spill = Spill(color, m_spillWidth) - m_ownTint * alpha / kOpaque;
    if (spill <= 0)
        return color;
    // Only the backdrop's tint goes; the grey in it is light like any other.
    const int grey = m_backdrop.Weakest();
    return color - (m_backdrop - Color{grey, grey, grey}).Scaled(spill * m_spill / kFull, kWholeShare);
}

std::vector<Screen> ScreensOf(const Settings& settings)
{
    if (settings.backdrop)
        return {Screen(settings)};

    std::vector<Screen> screens;
    Settings guess = settings;
    // How pale the screen is cannot be guessed, so its grey says nothing.
    guess.haze = kFull;
    for (const auto& ordinary : kOrdinaryScreens) {
        guess.backdrop = ordinary.backdrop;
        guess.clear = ordinary.clear;
        guess.solid = ordinary.solid;
        screens.emplace_back(guess, ordinary.ownTint);
    }
    return screens;
}

int Protection(std::span<const Color> protectedColors, Color color)
{
    constexpr int kInner = kProtectedWithin * kProtectedWithin;
    constexpr int kOuter = kProtectionEnds * kProtectionEnds;
    int nearest = kOuter;
    for (const Color kept : protectedColors)
        nearest = std::min(nearest, (color - kept).Dot(color - kept));
    return (kOuter - std::max(nearest, kInner)) * kOpaque / (kOuter - kInner);
}

} // namespace keyer
