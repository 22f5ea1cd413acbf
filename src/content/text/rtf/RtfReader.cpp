#include "content/text/rtf/RtfReader.h"

#include "content/text/document/CodePages.h"
#include "content/text/rtf/RtfDocumentBuilder.h"
#include "content/text/rtf/RtfKeywords.h"
#include "content/text/rtf/RtfScanner.h"
#include "content/text/rtf/RtfTables.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace qel {

namespace {

constexpr double kSizeStep = 0.01;

/// The character properties as the text states them.
struct CharProperties
{
    int font = 0;
    int color = 0;
    int size = 0;
    std::uint16_t effects = 0;
    std::uint16_t breakMode = QelBreakMode::Normal;

    void SetEffect(std::uint32_t effect, bool on) { effects = on ? effects | effect : effects & ~effect; }
};

/// What a closing brace puts back.
struct GroupState
{
    RtfDestination destination = RtfDestination::Text;
    CharProperties properties;
    RtfStyle style;
    int fallbackCount = 1; ///< the characters after a Unicode escape that are meant for older readers
    bool inAlternatives = false;
    bool inUnicodeAlternative = false;
};

class CQelRtfReader
{
public:
    /// Text before any character property has those of the default font, as other programs write it.
    explicit CQelRtfReader(CQelArchive& archive) : m_scanner(archive)
    {
        ApplyCharProperties();
        m_lastStyle = m_state.style;
    }

    RtfContent Parse() &&;

private:
    void OpenGroup();
    void CloseGroup();
    void EndDestination(GroupState& outer);

    void OnControlWord(const RtfControlWord& word);
    void OnKeyword(const RtfKeyword& keyword, std::int64_t value);
    void OnDestination(RtfDestination destination);
    void OnProperty(RtfAction property, int value);
    void OnCharProperty(RtfAction property, int value);
    void ApplyCharProperties();

    void ReadBinary(std::int64_t count);
    void OnHexDigit(char digit);
    void OnByte(std::uint8_t byte);
    void OnUnicode(wchar_t unit);
    void OnSymbol(wchar_t unit);

    bool In(RtfDestination destination) const { return m_state.destination == destination; }
    bool InLabelName() const { return In(RtfDestination::LabelStart) || In(RtfDestination::LabelEnd); }
    void Flush() { m_builder.Flush(m_state.style); }

    RtfScanner m_scanner;
    GroupState m_state;
    std::vector<GroupState> m_outerStates;
    int m_hexDigitsDue = 0;
    std::uint8_t m_hexByte = 0;
    int m_fallbackDue = 0;
    bool m_skipIfUnknown = false;

    unsigned m_codePage = GetACP();
    int m_defaultFont = 0;
    RtfFontTable m_fonts;
    RtfColorTable m_colors;

    std::wstring m_labelName;
    RtfDocumentBuilder m_builder;
    RtfStyle m_lastStyle;
    TextFlow m_flow;
};

RtfContent CQelRtfReader::Parse() &&
{
    int byte = m_scanner.Take();
    // Every document is stored as one group at least, so a record that ends where its text begins was cut.
    if (byte == RtfScanner::kEnd)
        throw CQelArchiveException(ArchiveCause::EndOfFile);
    // A document that opens a group is that group: what follows its closing brace is no part of it, and other
    // programs' readers stop there too. Text that opens with no group is read to its end.
    const bool isOneGroup = byte == '{';
    for (; byte != RtfScanner::kEnd; byte = m_scanner.Take()) {
        if (byte == '\r' || byte == '\n')
            continue;
        if (byte == '\\') {
            OnControlWord(m_scanner.TakeControlWord());
        } else if (byte == '{') {
            OpenGroup();
        } else if (byte == '}') {
            CloseGroup();
            if (isOneGroup && m_outerStates.empty())
                break;
        } else if (m_hexDigitsDue > 0) {
            OnHexDigit(byte);
        } else {
            OnByte(byte);
        }
    }
    if (!m_outerStates.empty())
        throw RtfException(RtfError::UnclosedGroup);
    Flush();
    return {std::move(m_builder).Finish(m_lastStyle), m_flow};
}

void CQelRtfReader::OpenGroup()
{
    if (m_outerStates.size() == kDeepestRtfNesting)
        throw RtfException(RtfError::NestedTooDeeply);
    m_outerStates.push_back(m_state);
    m_hexDigitsDue = m_fallbackDue = 0;
}

void CQelRtfReader::CloseGroup()
{
    if (m_outerStates.empty())
        throw RtfException(RtfError::UnopenedGroup);
    GroupState outer = m_outerStates.back();
    m_outerStates.pop_back();

    Flush();
    const bool inTable = In(RtfDestination::FontTable) || In(RtfDestination::ColorTable);
    if (In(RtfDestination::FontTable))
        m_fonts.EndEntry();
    else if (In(RtfDestination::ColorTable))
        m_colors.End();
    const bool leavesTable = inTable && !In(outer.destination);
    if (!In(outer.destination))
        EndDestination(outer);

    m_lastStyle = m_state.style;
    m_state = outer;
    m_hexDigitsDue = m_fallbackDue = 0;
    // The fonts and colours that the format was made of are known only now.
    if (leavesTable)
        ApplyCharProperties();
}

void CQelRtfReader::EndDestination(GroupState& outer)
{
    if (In(RtfDestination::FontTable)) {
        if (!m_fonts.Reaches(m_defaultFont))
            m_defaultFont = 0;
        outer.properties.font = m_defaultFont;
    } else if (In(RtfDestination::LabelStart)) {
        m_builder.StartLabel(m_labelName);
    } else if (In(RtfDestination::LabelEnd)) {
        m_builder.EndLabel(m_labelName);
    }
}

void CQelRtfReader::OnControlWord(const RtfControlWord& word)
{
    if (word.keyword == "u" && word.parameter)
        return OnUnicode(static_cast<wchar_t>(*word.parameter));

    const RtfKeyword* keyword = FindRtfKeyword(word.keyword);
    // A byte in hexadecimal or binary is a fallback character itself, and is skipped when it has been read.
    const bool bringsBytes =
        keyword && (keyword->action == RtfAction::Hex || keyword->action == RtfAction::Binary);
    if (m_fallbackDue > 0 && !bringsBytes) {
        --m_fallbackDue;
        return;
    }

    const bool skipIfUnknown = std::exchange(m_skipIfUnknown, false);
    if (keyword)
        OnKeyword(*keyword, keyword->fixed ? keyword->value : word.parameter.value_or(keyword->value));
    else if (skipIfUnknown)
        m_state.destination = RtfDestination::Skipped;
}

void CQelRtfReader::OnKeyword(const RtfKeyword& keyword, std::int64_t value)
{
    // Binary data may hold braces, so it is read even where it is not wanted.
    if (keyword.action == RtfAction::Binary)
        return ReadBinary(value);
    if (In(RtfDestination::Skipped))
        return;

    switch (keyword.action) {
    case RtfAction::Character:
        return OnByte(keyword.value);
    case RtfAction::Symbol:
        return OnSymbol(keyword.value);
    case RtfAction::Destination:
        return OnDestination(static_cast<RtfDestination>(keyword.value));
    case RtfAction::Hex:
        m_hexDigitsDue = 2;
        break;
    case RtfAction::SkipIfUnknown:
        m_skipIfUnknown = true;
        break;
    default:
        // The library writes its own numbers unsigned and reads them back as they wrap. A size too large
        // means as much as the largest one.
        constexpr std::int64_t kLowest = INT_MIN, kHighest = INT_MAX;
        const bool isSize = keyword.action == RtfAction::Size;
        OnProperty(keyword.action, static_cast<int>(isSize ? std::clamp(value, kLowest, kHighest) : value));
    }
}

void CQelRtfReader::OnDestination(RtfDestination destination)
{
    m_state.destination = destination;
    m_state.inAlternatives |= In(RtfDestination::Alternatives);
    m_state.inUnicodeAlternative |= In(RtfDestination::UnicodeAlternative);
    if (!InLabelName())
        return;
    m_labelName.clear();
    // The name will follow in Unicode.
    if (m_state.inAlternatives && !m_state.inUnicodeAlternative)
        m_state.destination = RtfDestination::Skipped;
}

void CQelRtfReader::OnProperty(RtfAction property, int value)
{
    switch (property) {
    case RtfAction::DocumentCodePage:
        m_codePage = IsValidCodePage(value) ? value : GetACP();
        ApplyCharProperties();
        break;
    case RtfAction::FallbackCount:
        m_state.fallbackCount = value;
        break;
    case RtfAction::DefaultFont:
        m_defaultFont = value;
        break;
    case RtfAction::VerticalAlignment:
        m_flow.verticalAlignment = static_cast<QelVerticalAlignment>(value);
        break;
    case RtfAction::Wrap:
        m_flow.wrap = static_cast<QelTextWrap>(value);
        break;

    case RtfAction::FontFamily:
        m_fonts.Entry().family = value;
        break;
    case RtfAction::FontCodePage:
        m_fonts.Entry().codePage = value;
        break;
    case RtfAction::FontCharset:
        m_fonts.Entry().charset = value;
        break;
    case RtfAction::FontPitch:
        m_fonts.Entry().pitch = value;
        break;
    case RtfAction::Red:
        return m_colors.SetComponent(RGB(1, 0, 0), value);
    case RtfAction::Green:
        return m_colors.SetComponent(RGB(0, 1, 0), value);
    case RtfAction::Blue:
        return m_colors.SetComponent(RGB(0, 0, 1), value);

    case RtfAction::Alignment:
        Flush();
        m_state.style.paragraph.alignment = static_cast<QelTextAlignment>(value);
        [[fallthrough]];
    case RtfAction::OtherParagraphProperty:
        Flush();
        m_state.style.paragraph.mask = QelParaMask::Alignment;
        break;
    case RtfAction::PageProperty:
        break;
    default:
        OnCharProperty(property, value);
    }
}

void CQelRtfReader::OnCharProperty(RtfAction property, int value)
{
    CharProperties& properties = m_state.properties;
    switch (property) {
    case RtfAction::Font:
        if (In(RtfDestination::FontTable))
            return m_fonts.SetNumber(value);
        properties.font = value;
        break;
    case RtfAction::Color:
        properties.color = value;
        break;
    case RtfAction::Size:
        properties.size = value;
        break;
    case RtfAction::Bold:
        properties.SetEffect(QelCharEffect::Bold, value);
        break;
    case RtfAction::Italic:
        properties.SetEffect(QelCharEffect::Italic, value);
        break;
    case RtfAction::Underline:
        properties.SetEffect(QelCharEffect::Underline, value);
        break;
    case RtfAction::Strikeout:
        properties.SetEffect(QelCharEffect::Strikeout, value);
        break;
    default:
        properties.breakMode = value & kBreakModeBits;
    }
    ApplyCharProperties();
}

void CQelRtfReader::ApplyCharProperties()
{
    Flush();
    CharProperties properties = m_state.properties;
    const RtfFont& font = m_fonts[properties.font];
    const std::optional<COLORREF> color = m_colors[properties.color];
    properties.SetEffect(QelCharEffect::AutoColor, !color);
    m_state.style.codePage = font.TextCodePage(m_codePage);
    m_state.style.format = {
        .effects = properties.effects,
        .breakMode = properties.breakMode,
        .size = (properties.size <= 0 ? kDefaultRtfSize : properties.size) * kSizeStep,
        .color = color.value_or(0),
        .codePage = font.codePage.value_or(CP_ACP),
        .charset = font.charset.value_or(ANSI_CHARSET),
        .pitchAndFamily = static_cast<std::uint8_t>(font.family + font.pitch),
        .face = font.face.empty() ? CQelTextCharFormat::Default().face : MakeFaceName(font.face),
    };
}

void CQelRtfReader::ReadBinary(std::int64_t count)
{
    for (int byte; count > 0 && (byte = m_scanner.Take()) != RtfScanner::kEnd; --count)
        OnByte(byte);
}

void CQelRtfReader::OnHexDigit(char digit)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    const std::size_t value = kDigits.find(digit >= 'A' && digit <= 'F' ? digit - 'A' + 'a' : digit);
    if (value == kDigits.npos)
        throw RtfException(RtfError::BadHexDigit);
    // Two digits push the previous byte out.
    m_hexByte = m_hexByte * kDigits.size() + value;
    if (--m_hexDigitsDue == 0)
        OnByte(m_hexByte);
}

void CQelRtfReader::OnByte(std::uint8_t byte)
{
    const auto character = static_cast<char>(byte);
    if (m_fallbackDue > 0)
        --m_fallbackDue;
    else if (In(RtfDestination::Text))
        m_builder.AddByte(byte);
    else if (In(RtfDestination::FontTable) && byte != ';')
        m_fonts.AddToFace({&character, 1});
    else if (In(RtfDestination::ColorTable) && byte == ';')
        m_colors.EndEntry();
    else if (InLabelName())
        m_labelName += Decode({&character, 1}, m_codePage);
}

void CQelRtfReader::OnUnicode(wchar_t unit)
{
    if (m_hexDigitsDue > 0)
        throw RtfException(RtfError::UnicodeInHex);
    m_fallbackDue = 0;
    if (In(RtfDestination::Text)) {
        m_fallbackDue = m_state.fallbackCount;
        m_builder.AddUnit(unit, m_state.style);
    } else if (In(RtfDestination::FontTable)) {
        m_fonts.AddToFace(Encode({&unit, 1}, m_codePage));
    } else if (InLabelName()) {
        m_labelName += unit;
    }
}

void CQelRtfReader::OnSymbol(wchar_t unit)
{
    // Unlike a Unicode escape it brings no fallback for older readers.
    if (In(RtfDestination::Text))
        m_builder.AddUnit(unit, m_state.style);
}

} // namespace

RtfContent ReadRtf(CQelArchive& archive)
{
    return CQelRtfReader(archive).Parse();
}

} // namespace qel
