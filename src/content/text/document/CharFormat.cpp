/*
 * Converts between the character format kept in a document and the public record, whose mask says
 * which fields count. CharFormatToRecord fills the named fields, and CharFormatFromRecord takes
 * them over and reports whether the format really changed. Code page and charset are kept as a
 * pair, so a record that names one of them also sets the other. Face names are held in fixed,
 * zero-filled arrays, which lets them be compared whole.
 */
#include "content/text/document/CharFormat.h"

#include "content/text/document/CodePages.h"
#include "framework/Strings.h"

#include <olectl.h>

#include <cstring>

namespace qel {

namespace {

constexpr std::size_t kLongestFace = LF_FACESIZE - 1;

// The five effects stand in the order of their mask bits, one place further right.
constexpr std::uint32_t kEffectFields = QelCharMask::Bold | QelCharMask::Italic | QelCharMask::Underline |
                                        QelCharMask::Strikeout | QelCharMask::Color;
// EffectsOf and DifferingFields turn mask bits into effect bits by a shift of one, so the enums
// must keep this distance. The first and the last effect are checked here.
static_assert(QelCharMask::Bold == QelCharEffect::Bold << 1 && QelCharMask::Color == QelCharEffect::AutoColor
                                                                                         << 1);

std::uint32_t EffectsOf(std::uint32_t mask)
{
    return (mask & kEffectFields) >> 1;
}

COLORREF FromOleColor(OLE_COLOR color)
{
    COLORREF translated = 0;
    // A colour that the system can't translate is still used, by its three low bytes; the high
    // byte is dropped.
    if (FAILED(OleTranslateColor(color, nullptr, &translated)))
        return RGB(GetRValue(color), GetGValue(color), GetBValue(color));
    return translated;
}

void TakeEncoding(const QELCHARFORMAT& record, CQelTextCharFormat& format)
{
    const bool hasCodePage = record.mask & QelCharMask::CodePage;
    const bool hasCharset = record.mask & QelCharMask::Charset;
    // Nothing happens while the named fields match the format. Otherwise both are set: a record
    // with GREEK_CHARSET alone also brings that charset's code page, and a record that names both
    // has both taken as they are.
    if ((hasCodePage && record.codePage != format.codePage) ||
        (hasCharset && record.charset != format.charset)) {
        format.codePage = hasCodePage ? record.codePage : CodePageFromCharset(record.charset);
        format.charset = hasCharset ? record.charset : CharsetFromCodePage(record.codePage);
    }
}

void TakeFace(const QELCHARFORMAT& record, CQelTextCharFormat& format)
{
    // The record's face may lack a terminator, so at most 31 characters are read.
    const FaceName face = MakeFaceName(ToAnsi({record.face, wcsnlen(record.face, kLongestFace)}));
    // Case is ignored, so "Arial" over "ARIAL" is no change and the old spelling stays.
    if (record.pitchAndFamily != format.pitchAndFamily || lstrcmpiA(face.data(), format.face.data()) != 0) {
        format.pitchAndFamily = record.pitchAndFamily;
        format.face = face;
    }
}

} // namespace

FaceName MakeFaceName(std::string_view name)
{
    FaceName face = {};
    // At most 31 bytes go into the 32 zeroed ones, so a NUL always remains. The zeros behind the
    // name matter too, since formats compare the whole array.
    name.substr(0, name.find('\0')).copy(face.data(), kLongestFace);
    return face;
}

CQelTextCharFormat CQelTextCharFormat::Default()
{
    const std::uint16_t codePage = GetACP();
    return {.size = 1,
            .codePage = codePage,
            .charset = CharsetFromCodePage(codePage),
            .pitchAndFamily = VARIABLE_PITCH | FF_SWISS,
            .face = MakeFaceName("ARIAL")};
}

COLORREF CQelTextCharFormat::ShownColor() const
{
    return Has(QelCharEffect::AutoColor) ? GetSysColor(COLOR_WINDOWTEXT) : color;
}

std::uint32_t DifferingFields(const CQelTextCharFormat& a, const CQelTextCharFormat& b)
{
    const auto field = [](bool differs, std::uint32_t bit) { return differs ? bit : 0; };
    // The XOR leaves the effects that differ, and the shift moves them to their mask bits. The
    // colour bit is thus set when either AutoColor or the colour value differs.
    return ((a.effects ^ b.effects) << 1 & kEffectFields) | field(a.size != b.size, QelCharMask::Size) |
           field(a.color != b.color, QelCharMask::Color) |
           field(a.codePage != b.codePage, QelCharMask::CodePage) |
           field(a.charset != b.charset, QelCharMask::Charset) |
           field(a.pitchAndFamily != b.pitchAndFamily || a.face != b.face, QelCharMask::Face) |
           field(a.breakMode != b.breakMode, QelCharMask::BreakMode);
}

void CharFormatToRecord(const CQelTextCharFormat& format, QELCHARFORMAT& record)
{
    // The mask must be read before the next statement overwrites the record. Bits outside All are
    // dropped from it.
    const std::uint32_t mask = record.mask & QelCharMask::All;
    record = {.mask = mask, .effects = format.effects & EffectsOf(mask)};
    if (mask & QelCharMask::Size)
        record.size = format.size;
    if (mask & QelCharMask::Color)
        record.color = format.color;
    if (mask & QelCharMask::CodePage)
        record.codePage = format.codePage;
    if (mask & QelCharMask::Charset)
        record.charset = format.charset;
    if (mask & QelCharMask::BreakMode)
        record.breakMode = format.breakMode;
    if (mask & QelCharMask::Face) {
        record.pitchAndFamily = format.pitchAndFamily;
        // The record was zeroed above, so copying no more than 31 characters leaves it terminated.
        ToWide(format.face.data()).copy(record.face, kLongestFace);
    }
}

bool CharFormatFromRecord(const QELCHARFORMAT& record, CQelTextCharFormat& format)
{
    const CQelTextCharFormat before = format;
    const std::uint32_t effects = EffectsOf(record.mask);
    // Named effects come from the record and the others stay: if only Bold is named, Italic keeps
    // its state whatever the record says.
    format.effects = (format.effects & ~effects) | (record.effects & effects);
    if (record.mask & QelCharMask::Size)
        format.size = record.size;
    // This has to follow the effects, because the same mask bit also sets or clears AutoColor. A
    // record that clears it gets its colour stored at once; while it is set, the record's colour
    // is ignored.
    if ((record.mask & QelCharMask::Color) && !format.Has(QelCharEffect::AutoColor))
        format.color = FromOleColor(record.color);
    if (record.mask & QelCharMask::BreakMode)
        format.breakMode = record.breakMode & kBreakModeBits;
    if (record.mask & QelCharMask::Face)
        TakeFace(record, format);
    TakeEncoding(record, format);
    return format != before;
}

} // namespace qel
