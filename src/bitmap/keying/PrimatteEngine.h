#pragma once

// The binary interface between the module and qelPrimatte.dll. The operations are those of IQelPrimatte,
// where each is described; none of them throws.

#include "bitmap/handle/pixels/Pixel16.h"

#include <cstddef>

namespace qel {

/// A colour as the engine's operations take it.
constexpr CQelPixel16 ToColor16(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const auto widen = [](int value) { return static_cast<std::uint16_t>(value * 257); };
    return {widen(red), widen(green), widen(blue), widen(255)};
}

struct IQelPrimatteEngine
{
    using Value = std::int32_t;

    virtual void Reset() = 0;
    virtual bool SetSettings(const char* text) = 0;
    /// The bytes that the text needs with its NUL, 0 when there is none and -1 on failure. A text that fits
    /// is written.
    virtual int GetSettings(char* buffer, int size) = 0;
    virtual bool SampleBitmap(const CQelPixel16* pixels, int width, int height, Value screen,
                              Value tolerance) = 0;
    virtual void SetColor4(CQelPixel16 color) = 0;
    virtual bool SetSamples5(const CQelPixel16* colors, int count) = 0;
    virtual bool SetSamples6(const CQelPixel16* colors, int count) = 0;
    virtual bool SetSamples7(const CQelPixel16* colors, int count) = 0;
    virtual bool SetSamples8(const CQelPixel16* colors, int count) = 0;
    virtual bool SetSamples9(const CQelPixel16* colors, int count) = 0;
    virtual bool SetSamples10(const CQelPixel16* colors, int count) = 0;
    virtual bool SetColor11(CQelPixel16 color, bool more) = 0;
    virtual bool SetColor12(CQelPixel16 color, bool more) = 0;
    virtual bool SetColor13(CQelPixel16 color, bool protect) = 0;
    virtual bool SetColor14(CQelPixel16 color, Value clear, Value solid, Value haze, Value noise,
                            Value spread) = 0;
    virtual void SetValue15(Value spill) = 0;
    virtual bool SetValue16(Value mode) = 0;
    virtual bool Action17() = 0;
    virtual bool Action18() = 0;
    virtual Value GetValue19() = 0;
    virtual Value GetValue20() = 0;
    virtual void Set21(Value left, Value top, Value right, Value bottom) = 0;
    virtual void Set22(Value inBlack, Value inWhite, Value outBlack, Value outWhite) = 0;
    virtual void Get23(std::int16_t* margin, bool* strands) = 0;
    virtual void Set24(Value reach, bool strands) = 0;
    virtual void SetValue25(Value spread) = 0;
    virtual void SetValue26(Value density) = 0;

    /// Keys `image`. Every other array may be null, and all but `background` are filled: the two mattes with
    /// the opacity, `foreground` with the subject multiplied by its opacity, and `composite` with the subject
    /// over the background.
    virtual void Process(int width, int rows, const CQelPixel16* image, CQelPixel16* matte,
                         const CQelPixel16* background, CQelPixel16* foreground, CQelPixel16* composite,
                         CQelPixel16* secondMatte) = 0;

protected:
    ~IQelPrimatteEngine() = default;
};

extern "C" {
/// A new engine, or null. A backdrop's strongest channel must exceed its weakest by `leastChroma` of 255.
IQelPrimatteEngine* PrimatteCreate(float leastChroma, std::uint32_t reserved);
void PrimatteDestroy(IQelPrimatteEngine* engine);
/// Keys a picture of blue, green and red bytes into a mask, where 0 keeps a pixel, as `Process` keys it in
/// bands with the engine's margin; rows lie a pitch of bytes apart from the top one on. The engine must come
/// from the same module. False if the mask could not be made, and then it is partly written.
bool PrimatteKeyMask(IQelPrimatteEngine* engine, int width, int height, const std::uint8_t* picture,
                     std::ptrdiff_t picturePitch, std::uint8_t* mask, std::ptrdiff_t maskPitch);
}

} // namespace qel
