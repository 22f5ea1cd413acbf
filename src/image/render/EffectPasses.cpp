#include "image/render/EffectPasses.h"

#include "bitmap/handle/MemoryDC.h"
#include "foundation/Geometry.h"
#include "framework/ComError.h"
#include "image/base/BitmapObject.h"
#include "image/render/Bands.h"
#include "image/render/Drawing.h"

#include <emmintrin.h>

namespace qel {

namespace {

void SubtractFrom(std::size_t i, std::span<BYTE> from, const BYTE* bytes)
{
    for (; i < from.size(); ++i)
        from[i] -= bytes[i];
}

void SubtractPlain(std::span<BYTE> from, const BYTE* bytes)
{
    SubtractFrom(0, from, bytes);
}

void SubtractSse2(std::span<BYTE> from, const BYTE* bytes)
{
    std::size_t i = 0;
    for (; i + sizeof(__m128i) <= from.size(); i += sizeof(__m128i)) {
        auto* block = reinterpret_cast<__m128i*>(&from[i]);
        const __m128i subtrahend = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(block, _mm_sub_epi8(_mm_loadu_si128(block), subtrahend));
    }
    SubtractFrom(i, from, bytes);
}

} // namespace

constexpr kit::Forms<SubtractForm, 2> kSubtractForms = {
    {{kit::Isa::Sse2, SubtractSse2}, {kit::Isa::Plain, SubtractPlain}}};

namespace {

SubtractForm* const subtract = kit::Choose(kSubtractForms);

/// Draws all of the image that lies in `bounds`, whatever band is being drawn: a shadow can reach into a band
/// that the image itself misses.
void DrawOnto(const CQelMemoryDC& surface, CQelImageBase& image, const DrawRequest& request,
              const RECT& bounds)
{
    DrawRequest measuring = request.Within(bounds);
    measuring.flags |= QelDrawCoverage;
    measuring.callback = nullptr;

    const WindowOrigin origin(surface, bounds);
    CQelOffscreenDC direct(surface);
    DrawClass(image, direct, measuring);
}

ComPtr<IQelBitmap> ToGreyBitmap(GdiBitmap pixels)
{
    const ComPtr<IQelBitmap> bitmap = CreateBitmapObject();
    PassOnFailure(bitmap->SetDraftEnabled(VARIANT_FALSE), bitmap);
    PassOnFailure(bitmap->SetWindowsBitmap(pixels), bitmap);
    // The bitmap has consumed the DIB section.
    static_cast<void>(pixels.Release());
    PassOnFailure(bitmap->GreyScale(), bitmap);
    return bitmap;
}

/// Where the image covers a pixel, its drawings onto white and onto black agree; where it leaves the pixel
/// alone, they differ by 255.
ComPtr<IQelBitmap> MeasureCoverage(CQelImageBase& image, HDC target, const DrawRequest& request,
                                   const RECT& bounds, bool mirrored)
{
    CQelMemoryDC white(target, Width(bounds), Height(bounds));
    {
        const CQelMemoryDC black(target, Width(bounds), Height(bounds));
        PatBlt(white, 0, 0, white.Width(), white.Height(), WHITENESS);
        DrawOnto(white, image, request, bounds);
        DrawOnto(black, image, request, bounds);
        subtract(white.Bits(), black.Bits().data());
    }
    if (mirrored)
        MirrorBits(white);
    return ToGreyBitmap(white.TakeBitmap());
}

RECT MirroredWithin(const RECT& rect, const RECT& band)
{
    const LONG axis = band.left + band.right;
    return {axis - rect.right, rect.top, axis - rect.left, rect.bottom};
}

} // namespace

CQelRenderContext::CQelRenderContext(CQelImageBase& image, HDC target, const DrawRequest& request)
    : m_request(request), m_effects(image.GetEffects())
{
    if (m_effects.empty())
        return;
    const RECT bounds = Normalized(DeviceBounds(request.mapping, image.AdjustFrame(request.frame)));
    if (IsRectEmpty(&bounds))
        return;

    const bool mirrored = request.IsMirrored() && IsBounded(request.mapping.target);
    m_coverage = MeasureCoverage(image, target, request, bounds, mirrored);
    m_bounds = mirrored ? MirroredWithin(bounds, request.mapping.target) : bounds;
}

void CQelRenderContext::Surround(HDC dc, Work drawImage) const
{
    RunPass(dc, &IQelEffect::RenderBehind);
    drawImage();
    RunPass(dc, &IQelEffect::RenderInFront);
}

void CQelRenderContext::RunPass(HDC dc, Pass pass) const
{
    if (!HasPasses())
        return;
    const auto rotation = static_cast<float>(m_request.frame.rotation);
    for (const ComPtr<IQelEffect>& effect : m_effects) {
        if (!effect)
            continue;
        // An effect that fails is missing from the picture, but the image still belongs there. A picture that
        // lacks it for want of memory, though, would pass for the whole one.
        const PreservedDC preserved(dc);
        // An effect copies the whole of its bounds back, and a copy through a palette need not give back
        // every colour as it was: what lies beyond the drawing's target stays the host's.
        if (IsBounded(m_request.mapping.target)) {
            const RECT target = Normalized(m_request.mapping.target);
            IntersectClipRect(dc, target.left, target.top, target.right, target.bottom);
        }
        const HRESULT result =
            (effect.Get()->*pass)(dc, &m_request.mapping, &m_bounds, rotation, nullptr, m_coverage.Get(), 0);
        if (result == E_OUTOFMEMORY)
            PassOnFailure(result, effect);
    }
}

} // namespace qel
