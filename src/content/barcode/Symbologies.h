#pragma once

// The encoders of the linear symbologies. They know nothing of devices.

#include <optional>
#include <string>
#include <string_view>

namespace qel {

struct LinearSymbol
{
    /// The widths of bar, space, bar and so on, in narrow elements: each one of the digits 1 to 4.
    std::string elements;
    /// The length by which the symbol is placed, in narrow elements. For the two-width symbologies it is an
    /// estimate, on which the look of stored pages depends.
    double nominalLength = 0;
};

LinearSymbol EncodeCode39(std::string_view text);
LinearSymbol EncodeCode39FullAscii(std::string_view text);
LinearSymbol EncodeCode128(std::string_view text);
/// These two have no symbol for a text with a character that they lack.
std::optional<LinearSymbol> EncodeInterleaved2of5(std::string_view text);
std::optional<LinearSymbol> EncodeCodabar(std::string_view text);

} // namespace qel
