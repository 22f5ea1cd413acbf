/*
 * Builds the whole RTF text in one string and then hands it to the archive. The font table has to
 * come first, because writing a slot's font also decides the code page in which that slot's text
 * is encoded later. Slot numbers serve as font and colour numbers, so both tables and the text
 * must count the slots alike. Paragraphs are cut wherever a format run or a label ends.
 */
#include "content/text/rtf/RtfWriter.h"

#include "content/text/document/CodePages.h"
#include "framework/Numbers.h"
#include "framework/Strings.h"

namespace qel {

namespace {

constexpr double kSizeSteps = 100;
constexpr char kNotInCodePage = 0x7F;

/// Whether each character is one byte, and the system can be kept from choosing similar ones.
bool IsUsable(unsigned codePage)
{
    // Must stay in ascending order, since it is searched by bisection.
    constexpr unsigned kRefusingOptions[] = {CP_SYMBOL, 50220, 50221, 50222,   50225,
                                             50227,     50229, 54936, CP_UTF7, CP_UTF8};
    constexpr unsigned kFirstIndic = 57002, kLastIndic = 57011;
    if (std::ranges::binary_search(kRefusingOptions, codePage) ||
        (codePage >= kFirstIndic && codePage <= kLastIndic))
        return false;
    CPINFO info;
    return IsValidCodePage(codePage) && GetCPInfo(codePage, &info) && info.MaxCharSize == 1;
}

const char* FamilyKeyword(std::uint8_t pitchAndFamily)
{
    constexpr const char* kKeywords[] = {"", "\\froman", "\\fswiss", "\\fmodern", "\\fscript", "\\fdecor"};
    // The family is in the upper four bits: FF_SWISS is 0x20, which gives index 2 and \fswiss.
    // Values past the table yield no keyword.
    const std::size_t family = pitchAndFamily >> 4;
    return family < std::size(kKeywords) ? kKeywords[family] : "";
}

/// The format in slot i of the document is font i and colour i + 1.
class CQelRtfWriter
{
public:
    explicit CQelRtfWriter(const CQelTextDocument& document)
        : m_document(document), m_formats(document.Formats().Table()), m_codePages(m_formats.SlotCount())
    {
    }

    // Callable only on a temporary or moved object, because it gives its string away.
    std::string Write(TextFlow flow) &&
    {
        Word("{\\rtf1\\ansi\\ansicpg", GetACP());
        m_rtf += "\\deff0\\uc0\n{\\fonttbl";
        for (std::size_t slot = 0; slot < m_formats.SlotCount(); ++slot)
            WriteFont(slot);
        // The semicolon right after the keyword is the empty entry 0, the automatic colour. It is
        // the reason why slot 0 has colour 1.
        m_rtf += "}\n{\\colortbl;";
        for (std::size_t slot = 0; slot < m_formats.SlotCount(); ++slot)
            WriteColor(slot);
        m_rtf += "}\n";
        Word("\\qelvalign", static_cast<std::uint32_t>(flow.verticalAlignment));
        Word("\\qelwrap", static_cast<std::uint32_t>(flow.wrap));
        for (std::size_t paragraph = 0; paragraph < m_document.Paragraphs().Count(); ++paragraph)
            WriteParagraph(paragraph);
        m_rtf += '}';
        return std::move(m_rtf);
    }

private:
    void Word(const char* keyword, std::uint32_t value)
    {
        m_rtf.append(keyword).append(std::to_string(value));
    }

    // A bare word turns the property on and a 0 turns it off: \b and \b0.
    void Switch(const char* keyword, bool on) { m_rtf.append(keyword).append(on ? "" : "0"); }

    void WriteBytes(std::string_view bytes)
    {
        for (const char byte : bytes) {
            // These three bytes are RTF syntax, so as text they need a backslash before them.
            if (byte == '\\' || byte == '{' || byte == '}')
                m_rtf += '\\';
            m_rtf += byte;
        }
    }

    /// Also settles the code page in which the slot's text is written.
    void WriteFont(std::size_t slot)
    {
        // A slot that nothing uses gets no font, and its number is simply missing from the table.
        if (m_formats.Uses(slot) == 0)
            return;
        const CQelTextCharFormat& format = m_formats[slot];
        const bool usable = IsUsable(format.codePage);
        const unsigned codePage = usable ? format.codePage : GetACP();
        // The system's code page may itself be unusable, for example 932 with its two-byte
        // characters. The slot then has none, and WriteText puts only ASCII out as bytes.
        if (IsUsable(codePage))
            m_codePages[slot] = codePage;

        Word("{\\f", slot);
        m_rtf += FamilyKeyword(format.pitchAndFamily);
        // The charset goes with the format's own code page, so it is left out when the system's
        // page stands in.
        if (usable && format.charset != ANSI_CHARSET)
            Word("\\fcharset", format.charset);
        // The pitch is in the lower four bits.
        Word("\\fprq", format.pitchAndFamily & 0x0F);
        Word("\\cpg", codePage);
        m_rtf += ' ';
        WriteBytes(format.face.data());
        m_rtf += ";}";
    }

    void WriteColor(std::size_t slot)
    {
        // An unused slot still writes its semicolon; without it the colours of all later slots
        // would move down by one.
        if (m_formats.Uses(slot) > 0) {
            const COLORREF color = m_formats[slot].color;
            Word("\\red", GetRValue(color));
            Word("\\green", GetGValue(color));
            Word("\\blue", GetBValue(color));
        }
        m_rtf += ';';
    }

    void WriteParagraph(std::size_t paragraph)
    {
        const auto& formats = m_document.Formats();
        const auto& labels = m_document.Labels();
        const TextIndex start = m_document.Paragraphs().Start(paragraph);
        // The paragraph's last position holds its mark, which is never written as text.
        const TextIndex mark = m_document.Paragraphs().End(paragraph) - 1;

        WriteAlignment(m_document.Paragraphs()[paragraph]);
        // Each round writes what changes at a position, then the text up to the nearest boundary.
        // With the mark at 10, a run ending at 4 and a label ending at 6, the pieces are 0 to 4, 4
        // to 6 and 6 to 10.
        for (TextIndex position = start;;) {
            const std::size_t run = formats.Find(position);
            const std::size_t label = labels.Find(position);
            const bool labelStarts = labels.Start(label) == position;
            // The old label closes before the new format is written, and the new one opens after
            // it. Label 0 has no predecessor to close.
            if (labelStarts && label > 0)
                WriteLabel("qellabelend", "", labels[label - 1]);
            // The format is repeated at the start of each paragraph, even in the middle of a run.
            if (position == start || position == formats.Start(run))
                WriteFormat(formats.Slot(run));
            if (labelStarts)
                WriteLabel("qellabelstart", "\\uc0", labels[label]);
            // Leaving only here lets the mark have its format and labels too; an empty paragraph,
            // where start equals mark, still gets both.
            if (position == mark)
                break;

            const TextIndex end = std::min({formats.End(run), labels.End(label), mark});
            WriteText(m_document.GetText({position, end - position}), m_codePages[formats.Slot(run)]);
            position = end;
        }
        // The last paragraph gets no \par, since that would read as one more paragraph.
        m_rtf += mark + 1 < m_document.Length() ? "\\par\n" : "\n";
    }

    /// RTF has no word for the alignments that draw as left, so they get one of the library's own.
    void WriteAlignment(QelTextAlignment alignment)
    {
        using enum QelTextAlignment;
        if (alignment == Left || alignment == Centre || alignment == Right)
            m_rtf += alignment == Left ? "\\ql" : alignment == Centre ? "\\qc" : "\\qr";
        else
            Word("\\qelalign", static_cast<std::uint32_t>(alignment));
    }

    void WriteFormat(std::size_t slot)
    {
        const CQelTextCharFormat& format = m_formats[slot];
        Word("\\f", slot);
        // \fs0 would read as the default size, and a reader takes no more than an int.
        Word("\\fs", std::max(1, Round(format.size * kSizeSteps)));
        Switch("\\b", format.Has(QelCharEffect::Bold));
        Switch("\\i", format.Has(QelCharEffect::Italic));
        Switch("\\ul", format.Has(QelCharEffect::Underline));
        Switch("\\strike", format.Has(QelCharEffect::Strikeout));
        // Entry 0 is the empty one, so slot 3 refers to \cf4.
        Word("\\cf", format.Has(QelCharEffect::AutoColor) ? 0 : slot + 1);
        Word("\\qelbreak", std::min(format.breakMode, QelBreakMode::Never));
        // Ends the last control word, so that a digit at the start of the text does not join its
        // number.
        m_rtf += ' ';
    }

    /// The name stands twice: in ANSI for any reader, and in UTF-16 for those that know \ud.
    void WriteLabel(const char* destination, const char* unicodeOptions, const std::wstring& name)
    {
        // Stretches of text without a label have an empty name.
        if (name.empty())
            return;
        m_rtf.append("{\\upr{\\*\\").append(destination).append(" ");
        WriteBytes(ToAnsi(name));
        m_rtf.append("}{\\*\\ud").append(unicodeOptions).append("{\\*\\").append(destination).append(" ");
        // No space is needed between these words: the next backslash or brace ends each number.
        for (const wchar_t unit : name)
            Word("\\u", unit);
        m_rtf += "}}}";
    }

    void WriteText(std::wstring_view text, std::optional<unsigned> codePage)
    {
        constexpr wchar_t kBeyondAscii = 128;
        const std::string bytes = codePage ? Encode(text, *codePage, &kNotInCodePage) : "";
        const bool encoded = bytes.size() == text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char byte = encoded ? bytes[i] : static_cast<char>(text[i]);
            if (encoded ? byte == kNotInCodePage : text[i] >= kBeyondAscii) {
                Word("\\u", text[i]);
                m_rtf += ' ';
            } else {
                WriteBytes({&byte, 1});
            }
        }
    }

    const CQelTextDocument& m_document;
    const CQelTextTable<CQelTextCharFormat>& m_formats;
    std::vector<std::optional<unsigned>> m_codePages; ///< by slot; none where only ASCII is written as bytes
    std::string m_rtf;
};

} // namespace

void WriteRtf(CQelArchive& archive, const CQelTextDocument& document, TextFlow flow)
{
    // The text is complete before the first byte is written, so an exception while building it
    // leaves the archive untouched.
    const std::string rtf = CQelRtfWriter(document).Write(flow);
    archive.Write(rtf.data(), rtf.size());
}

} // namespace qel
