/*
 * Turns a text into the elements of a linear symbol: a string with one digit for the width of each
 * element, bars and spaces by turns, a bar first. The encoders look characters up in tables and
 * also state a nominal length in narrow elements, which serves to place the symbol, while the
 * digits decide what is drawn. A character that does not fit is left out in Code 39 and becomes a
 * space in Code 128; in the other two symbologies it yields no symbol at all.
 */
#include "content/barcode/Symbologies.h"

#include "framework/Strings.h"

#include <algorithm>
#include <vector>

namespace qel {

namespace {

/// The narrow space between two characters of Code 39 or Codabar.
constexpr char kGap = '1';

constexpr std::string_view kCode39Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Looked up by the position of a character in the alphabet above, so both must keep the same
// order. The assertion further down compares their lengths alone.
constexpr std::string_view kCode39[] = {
    "111331311", "311311113", "113311113", "313311111", "111331113", "311331111", "113331111", "111311313",
    "311311311", "113311311", "311113113", "113113113", "313113111", "111133113", "311133111", "113133111",
    "111113313", "311113311", "113113311", "111133311", "311111133", "113111133", "313111131", "111131133",
    "311131131", "113131131", "111111333", "311111331", "113111331", "111131331", "331111113", "133111113",
    "333111111", "131131113", "331131111", "133131111", "131111313", "331111311", "133111311", "131313111",
    "131311131", "131113131", "111313131"};
constexpr std::string_view kCode39StartStop = "131131311";

/// What "/" and "%" stand for in full ASCII before A, B, C and so on. A space marks a letter that is not
/// used.
constexpr std::string_view kAfterSlash = "!\"#$%&'()*+,  /          :";
constexpr std::string_view kAfterPercent = "     ;<=>?[\\]^_{|}~  @`";

constexpr std::string_view kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
// One element more than the other patterns of this symbology, so that the symbol ends with a bar.
constexpr std::string_view kCode128Stop = "2331112";
constexpr int kCode128StartB = 104;
constexpr int kCode128StartC = 105;
constexpr int kCode128Modulus = 103;

constexpr std::string_view kInterleaved[] = {"11331", "31113", "13113", "33111", "11313",
                                             "31311", "13311", "11133", "31131", "13131"};
constexpr std::string_view kInterleavedStart = "1111";
constexpr std::string_view kInterleavedStop = "3111";

/// T, N, * and E are second names of the start and stop characters A to D.
constexpr std::string_view kCodabarAlphabet = "0123456789-$:/.+ABCDTN*E";
constexpr std::string_view kCodabar[] = {"1111133", "1111331", "1113113", "3311111", "1131131", "3111131",
                                         "1311113", "1311311", "1331111", "3113111", "1113311", "1133111",
                                         "3111313", "3131113", "3131311", "1131313", "1133131", "1313113",
                                         "1113133", "1113331", "1133131", "1313113", "1113133", "1113331"};

static_assert(std::size(kCode39) == kCode39Alphabet.size() && std::size(kCodabar) == kCodabarAlphabet.size());

constexpr auto kAbsent = std::string_view::npos;

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

char ToUpper(char c)
{
    return IsLower(c) ? c - 'a' + 'A' : c;
}

/// A text of digits as numbers of two digits each. An odd first digit stands alone.
std::vector<int> DigitPairs(std::string_view digits)
{
    // The text "123" becomes "0123" and gives 1 and 23. An empty text gives no pairs.
    const std::string even = std::string(digits.size() % 2, '0').append(digits);
    std::vector<int> pairs;
    for (std::size_t i = 0; i < even.size(); i += 2)
        pairs.push_back(10 * (even[i] - '0') + (even[i + 1] - '0'));
    return pairs;
}

/// The one or two characters of Code 39 that stand for an ASCII character; none for what is not printable.
std::string SpellInCode39(char c)
{
    if (IsLower(c))
        return {'+', ToUpper(c)};
    // This has to precede the searches: the tables hold spaces for unused letters, and a real
    // space would be found there and spelled "/M".
    if (c == ' ')
        return {c};
    // The position gives the letter: "!" comes first and is spelled "/A", "+" is at 10 and becomes
    // "/K". In the other table ";" is at 5 and becomes "%F".
    if (const auto letter = kAfterSlash.find(c); letter != kAbsent)
        return {'/', static_cast<char>('A' + letter)};
    if (const auto letter = kAfterPercent.find(c); letter != kAbsent)
        return {'%', static_cast<char>('A' + letter)};
    // Digits, capitals, the hyphen and the full stop stand for themselves. The signs $, /, + and %
    // do not get this far: they were spelled as pairs above, because a full ASCII reader takes
    // them for the first half of a pair.
    return std::string(kCode39Alphabet.find(c) != kAbsent ? 1 : 0, c);
}

} // namespace

LinearSymbol EncodeCode39(std::string_view text)
{
    // A character counts 16 narrow elements: six narrow ones, three wide ones of 3 each, and the
    // gap.
    LinearSymbol symbol{.nominalLength = 16.0 * text.size() + 29};
    // A pattern has nine elements and so ends with a bar. The gap supplies the space after it;
    // without one, the bars and spaces of the next character would change places.
    symbol.elements.append(kCode39StartStop) += kGap;
    for (const char c : text) {
        // Lowercase letters get the pattern of their capitals.
        if (const auto index = kCode39Alphabet.find(ToUpper(c)); index != kAbsent)
            symbol.elements.append(kCode39[index]) += kGap;
    }
    symbol.elements.append(kCode39StartStop);
    return symbol;
}

LinearSymbol EncodeCode39FullAscii(std::string_view text)
{
    std::string spelled;
    for (const char c : text)
        spelled += SpellInCode39(c);
    return EncodeCode39(spelled);
}

LinearSymbol EncodeCode128(std::string_view text)
{
    // Digits alone are packed two to a value, so "1234" takes the values 12 and 34 instead of
    // four. An empty text counts as numeric too.
    const bool numeric = std::ranges::all_of(text, IsDigit);
    std::vector<int> values;
    if (numeric) {
        values = DigitPairs(text);
    } else {
        // A value is the distance from the space character, so "A" is 33.
        for (const char c : text)
            values.push_back(c >= ' ' && c <= '~' ? c - ' ' : 0);
    }

    // The check value starts from the start character, to which each value is added times its
    // position. For "1234" that is 105 + 1 * 12 = 117, which leaves 14, and then 14 + 2 * 34 = 82.
    int check = numeric ? kCode128StartC : kCode128StartB;
    // Every pattern is 11 narrow elements wide, the stop pattern 13: start, check and stop make up
    // the 35.
    LinearSymbol symbol{std::string(kCode128[check]), 11.0 * values.size() + 35};
    int weight = 0;
    for (const int value : values) {
        symbol.elements += kCode128[value];
        // Reducing the weight as well does not change the remainder, and it keeps the product
        // small however long the text is.
        weight = (weight + 1) % kCode128Modulus;
        check = (check + weight * value) % kCode128Modulus;
    }
    // The remainder matters for an empty text, where the check is still 105 and has to become 2.
    symbol.elements.append(kCode128[check % kCode128Modulus]).append(kCode128Stop);
    return symbol;
}

std::optional<LinearSymbol> EncodeInterleaved2of5(std::string_view text)
{
    if (!std::ranges::all_of(text, IsDigit))
        return std::nullopt;
    const std::vector<int> pairs = DigitPairs(text);
    // Each digit has two wide and three narrow elements, 9 in all, so a pair takes 18. The other 9
    // are the start pattern and the stop pattern up to its last bar.
    LinearSymbol symbol{std::string(kInterleavedStart), 18.0 * pairs.size() + 9};
    for (const int pair : pairs) {
        const std::string_view bars = kInterleaved[pair / 10];
        const std::string_view spaces = kInterleaved[pair % 10];
        // The first digit of a pair sets the bars and the second the spaces between them. For 12,
        // the patterns 31113 and 13113 interleave to 3113111133.
        for (std::size_t i = 0; i < bars.size(); ++i)
            symbol.elements += {bars[i], spaces[i]};
    }
    symbol.elements += kInterleavedStop;
    return symbol;
}

std::optional<LinearSymbol> EncodeCodabar(std::string_view text)
{
    // The text brings its own start and stop characters, as in "A123B", so none are added here.
    LinearSymbol symbol{.nominalLength = 12.0 * text.size()};
    for (const char c : text) {
        const auto index = kCodabarAlphabet.find(ToUpper(c));
        if (index == kAbsent)
            return std::nullopt;
        // Seven elements end with a bar, so here too the gap makes the next character begin with
        // one.
        symbol.elements.append(kCodabar[index]) += kGap;
    }
    return symbol;
}

} // namespace qel
