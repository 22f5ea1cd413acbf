/*
 * Reduces a host's VARIANT to 16-bit engine pixels: VariantToColors16 widens one COLORREF or
 * copies a whole array, and VariantToColor16 averages that result. Either at least one colour
 * comes back or an exception is thrown, so the mean never divides by zero.
 */
#include "bitmap/keying/ColorArguments.h"

#include "bitmap/keying/PrimatteEngine.h"
#include "foundation/Exception.h"
#include "framework/SafeArray.h"

#include <algorithm>
#include <span>

namespace qel {
namespace {

constexpr UINT kDimensions = 2;

bool IsColorType(VARTYPE type)
{
    return type == VT_I4 || type == VT_UI4;
}

CQelPixel16 Widen(COLORREF color)
{
    return ToColor16(GetRValue(color), GetGValue(color), GetBValue(color));
}

Pixels16 SafeArrayToColors16(SAFEARRAY* array)
{
    if (!array || SafeArrayGetDim(array) != kDimensions || !IsColorType(ElementTypeOf(array)) ||
        !array->pvData)
        throw CQelOleException(E_INVALIDARG);

    std::size_t count = 1;
    for (UINT dimension = 1; dimension <= kDimensions; ++dimension) {
        LONG lower = 0;
        LONG upper = 0;
        DescribeFailure(SafeArrayGetLBound(array, dimension, &lower));
        DescribeFailure(SafeArrayGetUBound(array, dimension, &upper));
        // Bounds are inclusive, so 0 to 2 by 0 to 3 makes 3 * 4 = 12 colours, and an empty
        // dimension has its upper bound below its lower one. The subtraction runs in 64 bits
        // because a LONG could overflow.
        if (lower > upper || __builtin_mul_overflow(count, std::int64_t{upper} - lower + 1, &count))
            throw CQelOleException(E_INVALIDARG);
    }
    Pixels16 colors(count);
    std::ranges::transform(std::span(static_cast<const COLORREF*>(array->pvData), count), colors.begin(),
                           Widen);
    return colors;
}

CQelPixel16 AverageColor16(const Pixels16& colors)
{
    const auto mean = [&](std::uint16_t CQelPixel16::*channel) {
        std::uint64_t sum = 0;
        // The high byte undoes the widening by 257: 200 became 51400, and 51400 >> 8 is 200 again.
        for (const CQelPixel16& color : colors)
            sum += color.*channel >> 8;
        return static_cast<std::uint8_t>(sum / colors.size());
    };
    return ToColor16(mean(&CQelPixel16::red), mean(&CQelPixel16::green), mean(&CQelPixel16::blue));
}

} // namespace

Pixels16 VariantToColors16(const VARIANT& colors)
{
    return IsColorType(colors.vt) ? Pixels16{Widen(colors.ulVal)} : SafeArrayToColors16(ArrayOf(colors));
}

CQelPixel16 VariantToColor16(const VARIANT& color)
{
    return AverageColor16(VariantToColors16(color));
}

} // namespace qel
