/*
 * Puts a COM face on one keying engine per object. Each IQelPrimatte call goes through WithEngine,
 * which fetches the owner's engine and runs the work under Guard; there, colours and bitmaps are
 * turned into arrays of 16-bit pixels before the engine gets them. Where an engine method returns
 * bool, Answer passes the result on as S_OK or S_FALSE.
 */
#include "bitmap/keying/PrimatteCOM.h"

#include "bitmap/com/BitmapCOM.h"
#include "bitmap/keying/ColorArguments.h"
#include "framework/Strings.h"

#include <qel/Keying.h>

namespace qel {
namespace {

using Engine = IQelPrimatteEngine;

constexpr std::size_t kFirstSettingsSize = 4096;

// S_FALSE is a success code, so a caller that tests only SUCCEEDED or FAILED does not notice a
// refusal; it has to compare with S_OK.
HRESULT Answer(bool accepted)
{
    return accepted ? S_OK : S_FALSE;
}

HRESULT ReadSettings(Engine& engine, BSTR& settings)
{
    // The loop ends once a text fits. With 5000 bytes needed, the first round offers 4096 and the
    // second 10000; should the text have outgrown that meanwhile, another round follows.
    for (std::size_t size = kFirstSettingsSize;;) {
        // The string's own terminator lies beyond what the engine may write.
        std::string text(size, '\0');
        const int needed = engine.GetSettings(text.data(), std::ssize(text));
        if (needed <= 0)
            return needed == 0 ? S_FALSE : E_FAIL;
        // The count includes the NUL, so equality still fits, and c_str() cuts off the unused rest
        // of the buffer.
        if (needed <= std::ssize(text)) {
            settings = MakeBstr(text.c_str()).Release();
            return S_OK;
        }
        size = 2 * static_cast<std::size_t>(needed);
    }
}

/// The final image of a host's bitmap.
struct BitmapPixels
{
    /// False for null, for a foreign bitmap, and for one that has a size but no longer its final image.
    bool Read(IQelBitmap* object)
    {
        const CQelBitmap* const bitmap = object ? FindNativeBitmap(*object) : nullptr;
        if (!bitmap)
            return false;
        bitmap->ReadPixels16(pixels);
        size = bitmap->GetSize();
        // The product is taken in 64 bits, as two LONG sides can overflow 32. A bitmap that gave
        // up its final image still reports the remembered size but yields no pixels, say 0 against
        // 640 * 480 = 307200, and fails here.
        return std::ssize(pixels) == std::int64_t{size.cx} * size.cy;
    }

    Pixels16 pixels;
    SIZE size = {};
};

HRESULT ProcessBitmaps(Engine& engine, IQelBitmap* first, IQelBitmap* second, IQelBitmap* third)
{
    BitmapPixels image, matte, background;
    // Null means not given and is accepted; the engine then gets null for that array. A bitmap
    // that is given must hold as many pixels as the first, because Process is told only the first
    // one's size. The first must therefore be read before this runs.
    const auto readIfGiven = [&](BitmapPixels& other, IQelBitmap* object) {
        return !object || (other.Read(object) && other.pixels.size() == image.pixels.size());
    };
    if (!image.Read(first) || !readIfGiven(matte, second) || !readIfGiven(background, third))
        return E_INVALIDARG;

    Pixels16 output(image.pixels.size());
    engine.Process(image.size.cx, image.size.cy, image.pixels.data(), second ? matte.pixels.data() : nullptr,
                   third ? background.pixels.data() : nullptr, output.data(), nullptr, nullptr);
    return S_OK;
}

class PrimattePart final : public Part<CQelPrimatteCOM, IQelPrimatte>
{
    // The engine is made together with the COM object and never replaced, so an object that starts
    // without one answers E_NOTIMPL for life.
    template <class Work>
    HRESULT WithEngine(Work work) const
    {
        Engine* const engine = Object().GetEngine();
        return engine ? Guard([&] { return work(*engine); }) : E_NOTIMPL;
    }

    // A call through a pointer to a virtual member still reaches the engine's own override, so one
    // body serves all the sample lists. The colours are converted inside the work, so a VARIANT
    // that VariantToColors16 rejects throws under Guard and not straight out of a COM method.
    HRESULT SetSamples(bool (Engine::*operation)(const CQelPixel16*, int), const VARIANT& colors) const
    {
        return WithEngine([&](Engine& engine) {
            const Pixels16 samples = VariantToColors16(colors);
            return Answer((engine.*operation)(samples.data(), std::ssize(samples)));
        });
    }

    // An array of colours is accepted here too and counts as its mean. The callers' VARIANT_BOOL
    // becomes a bool by the rule that anything but 0 is true, so VARIANT_TRUE, which is -1,
    // arrives as true.
    HRESULT SetColor(bool (Engine::*operation)(CQelPixel16, bool), const VARIANT& color, bool flag) const
    {
        return WithEngine(
            [&](Engine& engine) { return Answer((engine.*operation)(VariantToColor16(color), flag)); });
    }

    STDMETHODIMP SetSettings(BSTR settings) override
    {
        return WithEngine(
            [&](Engine& engine) { return Answer(engine.SetSettings(ToAnsi(TextOf(settings)).c_str())); });
    }

    STDMETHODIMP GetSettings(BSTR* settings) override
    {
        return WithEngine([&](Engine& engine) { return ReadSettings(engine, Out(settings)); });
    }

    STDMETHODIMP SampleBitmap(IQelBitmap* bitmap, long screen, long tolerance) override
    {
        return WithEngine([&](Engine& engine) {
            BitmapPixels image;
            if (!image.Read(bitmap))
                return E_INVALIDARG;
            return Answer(
                engine.SampleBitmap(image.pixels.data(), image.size.cx, image.size.cy, screen, tolerance));
        });
    }

    STDMETHODIMP SetColor4(VARIANT color) override
    {
        return WithEngine([&](Engine& engine) { engine.SetColor4(VariantToColor16(color)); });
    }

    STDMETHODIMP SetSamples5(VARIANT colors) override { return SetSamples(&Engine::SetSamples5, colors); }
    STDMETHODIMP SetSamples6(VARIANT colors) override { return SetSamples(&Engine::SetSamples6, colors); }
    STDMETHODIMP SetSamples7(VARIANT colors) override { return SetSamples(&Engine::SetSamples7, colors); }
    STDMETHODIMP SetSamples8(VARIANT colors) override { return SetSamples(&Engine::SetSamples8, colors); }
    STDMETHODIMP SetSamples9(VARIANT colors) override { return SetSamples(&Engine::SetSamples9, colors); }
    STDMETHODIMP SetSamples10(VARIANT colors) override { return SetSamples(&Engine::SetSamples10, colors); }

    STDMETHODIMP SetColor11(VARIANT color, VARIANT_BOOL more) override
    {
        return SetColor(&Engine::SetColor11, color, more);
    }

    STDMETHODIMP SetColor12(VARIANT color, VARIANT_BOOL more) override
    {
        return SetColor(&Engine::SetColor12, color, more);
    }

    STDMETHODIMP SetColor13(VARIANT color, VARIANT_BOOL protect) override
    {
        return SetColor(&Engine::SetColor13, color, protect);
    }

    STDMETHODIMP SetColor14(VARIANT color, long clear, long solid, long haze, long noise,
                            long spread) override
    {
        return WithEngine([&](Engine& engine) {
            return Answer(engine.SetColor14(VariantToColor16(color), clear, solid, haze, noise, spread));
        });
    }

    STDMETHODIMP SetValue15(long spill) override
    {
        return WithEngine([&](Engine& engine) { engine.SetValue15(spill); });
    }

    STDMETHODIMP SetValue16(long mode) override
    {
        return WithEngine([&](Engine& engine) { return Answer(engine.SetValue16(mode)); });
    }

    STDMETHODIMP Action17() override
    {
        return WithEngine([](Engine& engine) { return Answer(engine.Action17()); });
    }

    STDMETHODIMP Action18() override
    {
        return WithEngine([](Engine& engine) { return Answer(engine.Action18()); });
    }

    STDMETHODIMP GetValue19(long* mode) override
    {
        return WithEngine([&](Engine& engine) { Out(mode) = engine.GetValue19(); });
    }

    STDMETHODIMP GetValue20(long* color) override
    {
        return WithEngine([&](Engine& engine) { Out(color) = engine.GetValue20(); });
    }

    STDMETHODIMP Set22(long inBlack, long inWhite, long outBlack, long outWhite) override
    {
        return WithEngine([&](Engine& engine) { engine.Set22(inBlack, inWhite, outBlack, outWhite); });
    }

    STDMETHODIMP Set21(long left, long top, long right, long bottom) override
    {
        return WithEngine([&](Engine& engine) { engine.Set21(left, top, right, bottom); });
    }

    STDMETHODIMP Set24(long reach, VARIANT_BOOL strands) override
    {
        return WithEngine([&](Engine& engine) { engine.Set24(reach, strands); });
    }

    STDMETHODIMP Get23(short* reach, VARIANT_BOOL* strands) override
    {
        return WithEngine([&](Engine& engine) {
            // The engine writes through a bool pointer, which a two-byte VARIANT_BOOL cannot stand
            // in for, so a local carries the flag.
            bool flag = In(strands);
            engine.Get23(reach, &flag);
            *strands = flag;
        });
    }

    STDMETHODIMP SetValue26(long density) override
    {
        return WithEngine([&](Engine& engine) { engine.SetValue26(density); });
    }

    STDMETHODIMP SetValue25(long spread) override
    {
        return WithEngine([&](Engine& engine) { engine.SetValue25(spread); });
    }

    STDMETHODIMP ProcessBitmap(IQelBitmap* first, IQelBitmap* second, IQelBitmap* third, long, long, long,
                               long) override
    {
        return WithEngine([&](Engine& engine) { return ProcessBitmaps(engine, first, second, third); });
    }

    STDMETHODIMP Reset() override
    {
        return WithEngine([](Engine& engine) { engine.Reset(); });
    }
};

} // namespace

CQelPrimatteCOM::CQelPrimatteCOM()
{
    // m_engine is already initialized when this body runs, so the part finds the engine settled
    // from its first call.
    Expose<PrimattePart>();
}

} // namespace qel
