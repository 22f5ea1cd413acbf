// The engine's operations: each changes the settings as a whole or not at all, and none lets an exception
// out.

#include "framework/Numbers.h"
#include "keyer/Backdrop.h"
#include "keyer/Corrections.h"
#include "keyer/Tiles.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace keyer {
namespace {

// Each step is a whole copy of the settings, and Change drops the oldest when a 65th comes in.
// Travel only moves steps between the two lists and Change empties the redo list, so together they
// hold no more than this.
constexpr std::size_t kMostUndoSteps = 64;

/// A matte's buffers come to tens of megabytes, and fresh memory costs more than keying does; hosts make an
/// engine for each mask and drawing. So the last engine's matte waits here for the next one, whichever thread
/// it keys on.
class KeptMatte
{
public:
    // Moving the pointer out leaves none behind, so two engines cannot hold the same matte; the
    // second gets a fresh one. Allocating that may throw, which Process catches.
    std::unique_ptr<Matte> Take()
    {
        const std::scoped_lock lock(m_lock);
        return m_kept ? std::move(m_kept) : std::make_unique<Matte>();
    }
    // A matte that was already waiting is freed here, so at most one is kept.
    void Keep(std::unique_ptr<Matte> matte) noexcept
    {
        const std::scoped_lock lock(m_lock);
        m_kept = std::move(matte);
    }

private:
    std::mutex m_lock;
    std::unique_ptr<Matte> m_kept;
};

KeptMatte g_keptMatte;
// RGB leaves the top byte zero, so no colour can come out as -1.
constexpr int kNoBackdrop = -1;

// A null pointer or a negative count gives an empty list. The allocation may throw, so this is
// called from inside an edit, where Change catches it.
std::vector<Color> ColorsOf(const Pixel* pixels, int count)
{
    std::vector<Color> colors(pixels ? std::max(count, 0) : 0);
    std::transform(pixels, pixels + colors.size(), colors.begin(), ColorOf);
    return colors;
}

Pixel PixelOf(Color color, int alpha)
{
    Pixel pixel = qel::ToColor16(color.red, color.green, color.blue);
    // The factor spreads 0 to 255 over all 16 bits: 255 becomes 65535, and 128 becomes 32896,
    // whose high byte is 128 again.
    pixel.alpha = alpha * 257;
    return pixel;
}

void FillMatte(const std::uint8_t* alpha, Pixel* matte, int width)
{
    for (int x = 0; x < width; ++x) {
        const std::uint16_t level = alpha[x] * 257;
        matte[x] = {level, level, level, level};
    }
}

/// No background is a black one.
void Compose(const Color* subject, const std::uint8_t* alpha, const Pixel* background, Pixel* out, int width)
{
    for (int x = 0; x < width; ++x) {
        // The subject comes already multiplied by its opacity, so only the background is weighted
        // here: at alpha 64 a background level of 200 adds 150. Matte::Subject keeps each channel
        // within the opacity, so the sum stays within 255.
        const Color behind =
            background ? ColorOf(background[x]).Scaled(kOpaque - alpha[x], kOpaque) : Color();
        out[x] = PixelOf(subject[x] + behind, background ? kOpaque : alpha[x]);
    }
}

class Engine final : public qel::IQelPrimatteEngine
{
public:
    explicit Engine(int leastChroma) : m_leastChroma(leastChroma) {}
    ~Engine()
    {
        // An engine that never keyed has no matte, and handing on its null pointer would throw
        // away the one that is waiting.
        if (m_matte)
            g_keptMatte.Keep(std::move(m_matte));
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Reset() override { SetSettings(""); }

    bool SetSettings(const char* text) override
    {
        return Change([&](Settings& settings) {
            // Null or unreadable text leaves the copy as it was and answers false. Text that
            // parses must still pass the validity test in Change.
            const auto parsed = text ? ParseSettings(text) : std::nullopt;
            settings = parsed.value_or(settings);
            return parsed.has_value();
        });
    }

    int GetSettings(char* buffer, int size) override
    {
        try {
            const std::string text = FormatSettings(m_settings);
            // The size counts the terminator and is returned even when nothing was copied, so a
            // caller can ask with a null buffer first. A text of 10 characters needs 11: a size of
            // 10 leaves the buffer untouched, and 11 fills it.
            const int needed = text.empty() ? 0 : std::ssize(text) + 1;
            if (buffer && std::ssize(text) < size)
                std::memcpy(buffer, text.c_str(), text.size() + 1);
            return needed;
        } catch (const std::exception&) {
            return -1;
        }
    }

    bool SampleBitmap(const Pixel* pixels, int width, int height, Value screen, Value tolerance) override
    {
        const auto kind =
            screen == QelScreenGreen || screen == QelScreenBlue ? QelScreenKind{screen} : QelScreenAny;
        return pixels && width > 0 && height > 0 && Change([&](Settings& settings) {
                   if (!FindBackdrop({pixels, width, height}, kind, m_leastChroma, settings))
                       return false;
                   // The tolerance lowers the clear level, but never closer to the solid one than
                   // the least ramp, and half of the move goes to the haze. With 300 to spare, a
                   // tolerance of 500 lowers clear by 300 and raises haze by 150.
                   const int more = std::clamp(tolerance, 0, settings.clear - settings.solid - kLeastRamp);
                   settings.clear -= more;
                   settings.Set(&Settings::haze, settings.haze + more / 2);
                   return true;
               });
    }

    void SetColor4(Pixel color) override
    {
        // The comma makes the edit answer true whatever the colour, so only the validity test can
        // refuse it.
        Change([&](Settings& settings) { return settings.backdrop = ColorOf(color), true; });
    }

    bool SetSamples5(const Pixel* colors, int count) override
    {
        // Unlike the corrections below, this asks for no backdrop beforehand, and an empty list
        // goes on to DescribeBackdrop.
        return Change([&](Settings& settings) {
            return DescribeBackdrop(ColorsOf(colors, count), m_leastChroma, settings);
        });
    }

    bool SetSamples6(const Pixel* colors, int count) override
    {
        return Correct(CleanBackdrop, colors, count);
    }
    bool SetSamples7(const Pixel* colors, int count) override
    {
        return Correct(CleanForeground, colors, count);
    }
    bool SetSamples8(const Pixel* colors, int count) override
    {
        return Correct(RestoreDetail, colors, count);
    }
    bool SetSamples9(const Pixel* colors, int count) override
    {
        return Correct(RestoreTranslucency, colors, count);
    }
    bool SetSamples10(const Pixel* colors, int count) override { return Correct(RemoveSpill, colors, count); }

    bool SetColor11(Pixel color, bool more) override { return Step(StepSpill, color, more); }
    bool SetColor12(Pixel color, bool more) override { return Step(StepOpacity, color, more); }

    bool SetColor13(Pixel pixel, bool protect) override
    {
        return Change([&, color = ColorOf(pixel)](Settings& settings) {
            auto& colors = settings.protectedColors;
            if (!protect)
                return std::erase_if(colors, [&](const Color& kept) {
                           // Each kept colour is tested alone, so pointing near a protected colour
                           // removes it without an exact match. When none reaches the given
                           // colour, the answer is false.
                           return Protection({&kept, 1}, color) > 0;
                       }) > 0;
            // A colour already in the list still answers true, and as nothing changes, no undo
            // step is added.
            if (std::ranges::find(colors, color) == colors.end())
                colors.push_back(color);
            return true;
        });
    }

    bool SetColor14(Pixel color, Value clear, Value solid, Value haze, Value noise, Value spread) override
    {
        // The levels are assigned as they come, not through Settings::Set, so an unsuitable one
        // fails the validity test and the whole edit is dropped.
        return Change([&](Settings& settings) {
            settings.backdrop = ColorOf(color);
            settings.clear = clear;
            settings.solid = solid;
            settings.haze = haze;
            settings.noise = noise;
            settings.spread = spread;
            return true;
        });
    }

    void SetValue15(Value spill) override { Set({{&Settings::spill, spill}}); }

    bool SetValue16(Value mode) override
    {
        return Change([&](Settings& settings) { return settings.mode = mode, true; });
    }

    // Undo and redo are one operation with the lists swapped: the settings in force go to one list
    // and the newest of the other replace them.
    bool Action17() override { return Travel(m_undo, m_redo); }
    bool Action18() override { return Travel(m_redo, m_undo); }
    Value GetValue19() override { return m_settings.mode; }

    Value GetValue20() override
    {
        const auto& color = m_settings.backdrop;
        // Red is in the lowest byte: red 16, green 32 and blue 48 give 0x302010.
        return color ? static_cast<Value>(RGB(color->red, color->green, color->blue)) : kNoBackdrop;
    }

    void Set21(Value left, Value top, Value right, Value bottom) override
    {
        Set({{&Settings::left, left},
             {&Settings::top, top},
             {&Settings::right, right},
             {&Settings::bottom, bottom}});
    }

    void Set22(Value inBlack, Value inWhite, Value outBlack, Value outWhite) override
    {
        // The four go in as one edit, so validity is judged on the finished set, and one undo
        // takes all of them back.
        Set({{&Settings::inBlack, inBlack},
             {&Settings::inWhite, inWhite},
             {&Settings::outBlack, outBlack},
             {&Settings::outWhite, outWhite}});
    }

    void Get23(std::int16_t* margin, bool* strands) override
    {
        if (margin)
            *margin = static_cast<std::int16_t>(m_settings.reach);
        if (strands)
            *strands = m_settings.strands;
    }

    void Set24(Value reach, bool strands) override
    {
        // The flag is stored as an integer field, which lets it share one edit with the reach.
        Set({{&Settings::reach, reach}, {&Settings::strands, strands}});
    }
    void SetValue25(Value spread) override { Set({{&Settings::spread, spread}}); }
    void SetValue26(Value density) override { Set({{&Settings::density, density}}); }

    void Process(int width, int rows, const Pixel* image, Pixel* matte, const Pixel* background,
                 Pixel* foreground, Pixel* composite, Pixel* secondMatte) override
    {
        if (!image || width <= 0 || rows <= 0)
            return;
        try {
            // The matte is taken at the first image and not at construction, so an engine that
            // only holds settings or keys masks ties up no buffers.
            if (!m_matte)
                m_matte = g_keptMatte.Take();
            // The whole image is prepared before any row is solved, because a row's edges depend
            // on rows below it as well as above.
            m_matte->Prepare(m_settings, {image, width, rows});
            std::vector<std::uint8_t> alpha(width);
            // An empty subject tells SolveRow to skip the colour work, which a matte alone does
            // not need.
            std::vector<Color> subject(foreground || composite ? width : 0);
            for (int y = 0, at = 0; y < rows; ++y, at += width) {
                m_matte->SolveRow(y, alpha.data(), subject.empty() ? nullptr : subject.data());
                if (foreground)
                    Compose(subject.data(), alpha.data(), nullptr, foreground + at, width);
                if (composite)
                    Compose(subject.data(), alpha.data(), background ? background + at : nullptr,
                            composite + at, width);
                if (matte)
                    FillMatte(alpha.data(), matte + at, width);
                // A host may pass one buffer as both mattes; it is then filled once.
                if (secondMatte && secondMatte != matte)
                    FillMatte(alpha.data(), secondMatte + at, width);
            }
        } catch (const std::exception&) {
            // There is no way to report it, and an image left unkeyed loses nothing.
            for (Pixel* out : {matte, foreground, composite, secondMatte}) {
                if (out)
                    std::transform(image, image + width * rows, out,
                                   [](Pixel pixel) { return PixelOf(ColorOf(pixel), kOpaque); });
            }
        }
    }

    bool KeyMask(const PictureRows& picture, const MaskRows& mask) const noexcept
    {
        try {
            // This reads the settings alone and leaves m_matte untouched, which is why it can be
            // const.
            return KeyInTiles(m_settings, picture, mask);
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    /// Edits a copy of the settings, and takes it if the edit answers true and leaves them valid.
    template <class Edit>
    bool Change(Edit edit) noexcept
    {
        try {
            Settings edited = m_settings;
            if (!edit(edited) || !edited.IsValid(m_leastChroma))
                return false;
            // An edit that changes nothing succeeds without an undo step, and without losing the
            // steps that could be redone.
            if (edited == m_settings)
                return true;
            // Copying may throw, so it comes before m_settings is touched; a failure then leaves
            // the settings in force as they were.
            m_undo.push_back(m_settings);
            if (m_undo.size() > kMostUndoSteps)
                m_undo.erase(m_undo.begin());
            // The undone steps led on from settings that this edit has now left behind.
            m_redo.clear();
            m_settings = std::move(edited);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    void Set(std::initializer_list<std::pair<int Settings::*, int>> values)
    {
        Change([&](Settings& settings) {
            for (const auto& [field, value] : values)
                settings.Set(field, value);
            return true;
        });
    }

    bool Correct(bool (*correction)(Settings&, std::span<const Color>), const Pixel* colors, int count)
    {
        // The corrections measure colours against a backdrop and take the least and greatest of
        // them, which has no meaning for an empty list. Both needs are checked before the copy is
        // made.
        return colors && count > 0 && m_settings.backdrop &&
               Change([&](Settings& settings) { return correction(settings, ColorsOf(colors, count)); });
    }

    bool Step(bool (*step)(Settings&, Color, bool), Pixel color, bool more)
    {
        return m_settings.backdrop &&
               Change([&](Settings& settings) { return step(settings, ColorOf(color), more); });
    }

    /// Moves one step through the history.
    bool Travel(std::vector<Settings>& from, std::vector<Settings>& to) noexcept
    {
        if (from.empty())
            return false;
        try {
            // This copy is the step that may run out of memory, so it comes first, while both the
            // history and the settings are still whole.
            to.push_back(m_settings);
        } catch (const std::exception&) {
            return false;
        }
        // If A was edited into B, undo finds A here after putting B on the redo list. Nothing is
        // validated again, as these settings were in force before.
        m_settings = std::move(from.back());
        from.pop_back();
        return true;
    }

    const int m_leastChroma;
    Settings m_settings;
    std::vector<Settings> m_undo;
    std::vector<Settings> m_redo;
    /// Kept so that the bands of one image share its memory, and handed on to the next engine.
    std::unique_ptr<Matte> m_matte;
};

} // namespace
} // namespace keyer

qel::IQelPrimatteEngine* qel::PrimatteCreate(float leastChroma, std::uint32_t)
{
    // The least chroma is held to 1 to 255, so 300 becomes 255. When memory runs out the caller
    // gets null, not an exception.
    return new (std::nothrow) keyer::Engine(std::clamp(Round(leastChroma), 1, 255));
}

bool qel::PrimatteKeyMask(IQelPrimatteEngine* engine, int width, int height, const std::uint8_t* picture,
                          std::ptrdiff_t picturePitch, std::uint8_t* mask, std::ptrdiff_t maskPitch)
{
    // KeyMask is not part of the interface, hence the cast, which holds only for engines made by
    // PrimatteCreate. A null engine, picture or mask answers false.
    return engine && picture && mask &&
           static_cast<keyer::Engine*>(engine)->KeyMask({picture, picturePitch, width, height},
                                                        {mask, maskPitch});
}

void qel::PrimatteDestroy(IQelPrimatteEngine* engine)
{
    // Deleting as Engine runs the destructor that hands the matte on. Null is allowed.
    delete static_cast<keyer::Engine*>(engine);
}
