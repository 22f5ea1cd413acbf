#pragma once

// Lets a loop be written once and compiled for each depth.

#include "kit/Rows.h"

#include <cstring>
#include <type_traits>

namespace kit {

/// Reads a value at any alignment.
template <class Value>
Value Load(const void* from)
{
    Value value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

template <class Value>
void Store(void* to, Value value)
{
    std::memcpy(to, &value, sizeof value);
}

/// Calls `work`, a lambda of the form `[]<int kBits> {}`, for a valid depth.
template <class Work>
void WithDepth(int bitsPerPixel, Work&& work)
{
    const auto dispatch = [&]<int... kDepths>(std::integer_sequence<int, kDepths...>)
    {
        ((bitsPerPixel == kDepths ? work.template operator()<kDepths>() : void()), ...);
    };
    dispatch(std::integer_sequence<int, 1, 4, 8, 16, 24, 32, 48, 64>());
}

/// The depths whose pixels are whole samples; 8 bits counts only when grey.
template <int kBits>
concept SampledDepth = kBits == 8 || kBits >= 24;

template <int kBits>
using SampleOf = std::conditional_t<(kBits > 32), WORD, BYTE>;

template <int kBits>
constexpr int kChannelsOf = kBits / 8 / sizeof(SampleOf<kBits>);

/// Whether arithmetic can be done on the stored samples, as it cannot on indices or packed bits.
inline bool HasSamples(const Bitmap& bitmap)
{
    return bitmap.IsGrey() || bitmap.BitsPerPixel() >= 24;
}

template <int kBits>
void CopyPixel(const BYTE* source, int sourceX, BYTE* target, int targetX)
{
    if constexpr (kBits < 8)
        SetIndex(target, kBits, targetX, GetIndex(source, kBits, sourceX));
    else
        std::memcpy(target + targetX * (kBits / 8), source + sourceX * (kBits / 8), kBits / 8);
}

template <int kBits>
void SetPixelValue(BYTE* row, int x, const PixelValue& value)
{
    if constexpr (kBits < 8)
        SetIndex(row, kBits, x, value[0]);
    else
        CopyPixel<kBits>(value.data(), 0, row, x);
}

} // namespace kit
