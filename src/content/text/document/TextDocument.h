#pragma once

#include "content/text/document/CharFormat.h"
#include "content/text/document/RunList.h"

#include <optional>
#include <string>

namespace qel {

inline constexpr wchar_t kParagraphMark = L'\r';

/// Rich text: UTF-16 units that end in a terminator, with paragraph alignments, character formats and labels
/// laid over them. Every operation cuts its positions and ranges to the text; a `Set` answers whether it
/// changed anything.
class CQelTextDocument
{
public:
    /// The text with its terminator.
    std::wstring_view Text() const { return m_text; }
    TextIndex Length() const { return m_text.size(); }
    /// Whether a unit ends its paragraph, as the terminator does.
    bool IsMark(TextIndex position) const;

    /// One run for each paragraph.
    const CQelTextRuns<QelTextAlignment>& Paragraphs() const { return m_paragraphs; }
    const CQelTextRuns<CQelTextCharFormat>& Formats() const { return m_formats; }
    /// Unlabelled text has the empty name.
    const CQelTextRuns<std::wstring>& Labels() const { return m_labels; }

    TextIndex Clamp(TextIndex position) const { return std::min(position, Length() - 1); }
    CQelTextRange Clamp(CQelTextRange range) const;

    /// Empty for a range that starts beyond the terminator.
    std::wstring_view GetText(CQelTextRange range) const;
    /// The text joins the paragraph and the label at the position. Nothing has changed when this fails.
    void InsertText(TextIndex position, const CQelTextCharFormat& format, std::wstring_view text);
    /// Answers the number of units deleted, among which the terminator never is.
    TextIndex DeleteText(CQelTextRange range);

    void GetParagraphFormat(CQelTextRange range, QELPARAFORMAT& record) const;
    bool SetParagraphFormat(CQelTextRange range, const QELPARAFORMAT& record);

    void GetCharFormat(CQelTextRange range, QELCHARFORMAT& record) const;
    bool SetCharFormat(CQelTextRange range, const QELCHARFORMAT& record);
    /// Gives the terminator a format, which matters when no text stands before it in its paragraph.
    void SetTerminatorFormat(const CQelTextCharFormat& format);
    /// The stretches of the range that agree in the fields of a QelCharMask.
    std::vector<CQelTextRange> GetFormatRuns(CQelTextRange range, std::uint32_t mask) const;

    /// Every name once, in the order of the text.
    std::vector<std::wstring> EnumLabels() const;
    /// The parts of the range under the named label, or under each label when `name` is null.
    std::vector<CQelTextRange> FindLabel(CQelTextRange range, const wchar_t* name) const;
    /// None when the range leaves the label in which it starts.
    std::optional<std::wstring_view> GetLabel(CQelTextRange range) const;
    bool SetLabel(CQelTextRange range, const std::wstring& name);

private:
    bool FollowsText(TextIndex position) const;
    void FormatMarkAsText(TextIndex position);

    std::wstring m_text = std::wstring(1, L'\0');
    CQelTextRuns<QelTextAlignment> m_paragraphs{QelTextAlignment::Centre};
    CQelTextRuns<CQelTextCharFormat> m_formats{CQelTextCharFormat::Default()};
    CQelTextRuns<std::wstring> m_labels{L""};
};

} // namespace qel
