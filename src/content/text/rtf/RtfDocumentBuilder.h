#pragma once

#include "content/text/document/TextDocument.h"

namespace qel {

/// How text that is read looks.
struct RtfStyle
{
    CQelTextCharFormat format;
    QELPARAFORMAT paragraph;
    unsigned codePage = CP_ACP;
};

/// Collects text and labels as the reader finds them, and makes a document of them. Text waits until the
/// style is about to change, since a character may take several bytes and a run is cheapest to add whole.
class RtfDocumentBuilder
{
public:
    /// A line feed ends the paragraph; other control codes are dropped.
    void AddByte(std::uint8_t byte);
    void AddUnit(wchar_t unit, const RtfStyle& style);
    /// Inserts the text that waits.
    void Flush(const RtfStyle& style);

    /// Both mark the end of the text that has been flushed.
    void StartLabel(const std::wstring& name);
    void EndLabel(const std::wstring& name);

    /// `lastStyle` is that of the last paragraph if it has no text to bring one.
    CQelTextDocument Finish(const RtfStyle& lastStyle) &&;

private:
    struct Label
    {
        std::wstring name;
        TextIndex start;
        std::optional<TextIndex> end;
    };

    TextIndex Position() const { return m_document.Length() - 1; }
    void DecodeBytes(const RtfStyle& style);

    CQelTextDocument m_document;
    std::string m_bytes;
    std::wstring m_text; ///< comes before `m_bytes`
    std::vector<Label> m_labels;
    std::map<std::wstring, std::size_t> m_latestLabels;
    std::size_t m_openLabels = 0;
};

} // namespace qel
