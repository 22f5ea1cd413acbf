#include "content/text/rtf/RtfDocumentBuilder.h"

#include "content/text/document/CodePages.h"
#include "content/text/rtf/RtfScanner.h"

namespace qel {

namespace {

template <class Text>
void AddPrintable(Text& text, unsigned code)
{
    if (code == '\n')
        text.push_back(kParagraphMark);
    else if (code >= ' ')
        text.push_back(code);
}

} // namespace

void RtfDocumentBuilder::AddByte(std::uint8_t byte)
{
    AddPrintable(m_bytes, byte);
}

void RtfDocumentBuilder::AddUnit(wchar_t unit, const RtfStyle& style)
{
    DecodeBytes(style);
    AddPrintable(m_text, unit);
}

void RtfDocumentBuilder::DecodeBytes(const RtfStyle& style)
{
    const bool oneAsciiByte = m_bytes.size() == 1 && static_cast<std::uint8_t>(m_bytes[0]) <= INT8_MAX;
    if (oneAsciiByte)
        m_text += m_bytes[0];
    else
        m_text += Decode(m_bytes, style.codePage);
    m_bytes.clear();
}

void RtfDocumentBuilder::Flush(const RtfStyle& style)
{
    DecodeBytes(style);
    if (m_text.empty())
        return;
    m_document.SetParagraphFormat({Position(), 1}, style.paragraph);
    m_document.InsertText(Position(), style.format, m_text);
    m_text.clear();
}

void RtfDocumentBuilder::StartLabel(const std::wstring& name)
{
    if (++m_openLabels > kDeepestRtfNesting)
        throw RtfException(RtfError::NestedTooDeeply);
    m_latestLabels[name] = m_labels.size();
    m_labels.push_back({name, Position()});
}

void RtfDocumentBuilder::EndLabel(const std::wstring& name)
{
    const auto latest = m_latestLabels.find(name);
    if (latest != m_latestLabels.end() && !m_labels[latest->second].end) {
        m_labels[latest->second].end = Position();
        --m_openLabels;
    }
}

CQelTextDocument RtfDocumentBuilder::Finish(const RtfStyle& lastStyle) &&
{
    if (Position() == 0 || m_document.IsMark(Position() - 1)) {
        m_document.SetParagraphFormat({Position(), 1}, lastStyle.paragraph);
        m_document.SetTerminatorFormat(lastStyle.format);
    }
    for (const auto& [name, start, end] : m_labels)
        m_document.SetLabel({start, end.value_or(m_document.Length()) - start}, name);
    return std::move(m_document);
}

} // namespace qel
