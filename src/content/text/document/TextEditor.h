#pragma once

#include "content/text/document/TextDocument.h"

#include <memory>

namespace qel {

/// A document with an insertion point and a selection: what the text object and the text-on-path object have
/// in common. Copies share the document, also across threads, until one of them changes it. An edit answers
/// whether it changed the document.
class CQelTextEditor
{
public:
    const CQelTextDocument& Document() const { return *m_document; }

    TextIndex GetInsertPosition() const { return m_insertPosition; }
    /// The format at the position becomes the current one.
    void SetInsertPosition(TextIndex position);

    /// Either end of the selection may be the larger.
    TextIndex GetSelectionStart() const { return m_selectionStart; }
    TextIndex GetSelectionEnd() const { return m_selectionEnd; }
    void SetSelectionStart(TextIndex position) { m_selectionStart = Document().Clamp(position); }
    void SetSelectionEnd(TextIndex position) { m_selectionEnd = Document().Clamp(position); }

    /// The format that inserted text gets.
    void GetCurrentFormat(QELCHARFORMAT& record) const { CharFormatToRecord(m_currentFormat, record); }
    bool SetCurrentFormat(const QELCHARFORMAT& record)
    {
        return CharFormatFromRecord(record, m_currentFormat);
    }

    bool InsertText(std::wstring_view text);
    /// Answers the number of units deleted.
    virtual TextIndex DeleteText(CQelTextRange range);
    virtual bool SetCharFormat(CQelTextRange range, const QELCHARFORMAT& record);
    bool SetParagraphFormat(CQelTextRange range, const QELPARAFORMAT& record);
    bool SetLabel(CQelTextRange range, const std::wstring& name);

protected:
    CQelTextEditor() = default;
    CQelTextEditor(const CQelTextEditor&) = default;
    /// Shares the other's document from its start on, and keeps its own current format.
    CQelTextEditor& operator=(const CQelTextEditor& other);
    virtual ~CQelTextEditor() = default;

    /// Starts afresh on a document that was read.
    void Adopt(CQelTextDocument document);
    /// Keeps the positions on their characters after a deletion.
    void CloseGap(CQelTextRange deleted);

    /// Changes a setting on which the layout depends; true when it differed.
    template <class Value>
    bool ChangeSetting(Value& setting, Value value)
    {
        if (setting == value)
            return false;
        setting = value;
        InvalidateLayout();
        return true;
    }

    virtual void InvalidateLayout() = 0;

private:
    CQelTextDocument& Detach();
    void Share(std::shared_ptr<CQelTextDocument> document);

    std::shared_ptr<CQelTextDocument> m_document = std::make_shared<CQelTextDocument>();
    CQelTextCharFormat m_currentFormat = CQelTextCharFormat::Default();
    TextIndex m_insertPosition = 0;
    TextIndex m_selectionStart = 0;
    TextIndex m_selectionEnd = 0;
};

} // namespace qel
