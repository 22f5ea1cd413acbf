#pragma once

#include "kit/Bitmap.h"
#include "kit/Forms.h"
#include "kit/sampling/Taps.h"

namespace kit {

/// What a quarter turn reads: target pixel (x, y) is source pixel `column(y)` of the row at `from + x *
/// pitch`.
struct QuarterTurn
{
    QuarterTurn(const Bitmap& source, bool clockwise);

    int Column(int y) const { return clockwise ? y : width - 1 - y; }
    const BYTE* Row(int x) const { return from + x * pitch; }

    const BYTE* from;
    std::ptrdiff_t pitch;
    int width; ///< Of the source.
    int bitsPerPixel;
    bool clockwise;
};

/// The target rows that one call turns at a time.
inline constexpr int kQuarterTurnBand = 128;

/// Writes the target rows `rows` of a quarter turn into `target`, whose width is the source's height. Any
/// depth, pixel by pixel.
void TurnQuarterRowsPlain(const QuarterTurn& turn, Bitmap& target, Run rows);
/// The same bytes; 24-bit pixels are moved in vectors where the processor can.
void TurnQuarterRows(const QuarterTurn& turn, Bitmap& target, Run rows);

using QuarterTurnForm = void(const QuarterTurn& turn, Bitmap& target, Run rows);
/// The forms that turn 24-bit pixels.
extern const Forms<QuarterTurnForm, 2> kQuarterTurn24Forms;

} // namespace kit
