#include "content/text/document/TextEditor.h"

#include <atomic>

namespace qel {

CQelTextEditor& CQelTextEditor::operator=(const CQelTextEditor& other)
{
    Share(other.m_document);
    return *this;
}

void CQelTextEditor::Adopt(CQelTextDocument document)
{
    Share(std::make_shared<CQelTextDocument>(std::move(document)));
    m_currentFormat = CQelTextCharFormat::Default();
}

void CQelTextEditor::Share(std::shared_ptr<CQelTextDocument> document)
{
    m_document = std::move(document);
    m_insertPosition = m_selectionStart = m_selectionEnd = 0;
    InvalidateLayout();
}

/// The document for changing. The count needs no lock: once it is 1, only this object's thread can raise it.
CQelTextDocument& CQelTextEditor::Detach()
{
    InvalidateLayout();
    if (m_document.use_count() > 1)
        m_document = std::make_shared<CQelTextDocument>(Document());
    // Another thread may have been reading until it let go a moment ago.
    std::atomic_thread_fence(std::memory_order_acquire);
    return *m_document;
}

void CQelTextEditor::SetInsertPosition(TextIndex position)
{
    m_insertPosition = Document().Clamp(position);
    m_currentFormat = Document().Formats().At(m_insertPosition);
}

bool CQelTextEditor::InsertText(std::wstring_view text)
{
    Detach().InsertText(m_insertPosition, m_currentFormat, text);
    m_insertPosition += text.size();
    return !text.empty();
}

TextIndex CQelTextEditor::DeleteText(CQelTextRange range)
{
    return Detach().DeleteText(range);
}

void CQelTextEditor::CloseGap(CQelTextRange deleted)
{
    for (TextIndex* position : {&m_insertPosition, &m_selectionStart, &m_selectionEnd}) {
        if (*position > deleted.start)
            *position -= std::min(deleted.length, *position - deleted.start);
    }
}

bool CQelTextEditor::SetCharFormat(CQelTextRange range, const QELCHARFORMAT& record)
{
    return Detach().SetCharFormat(range, record);
}

bool CQelTextEditor::SetParagraphFormat(CQelTextRange range, const QELPARAFORMAT& record)
{
    return Detach().SetParagraphFormat(range, record);
}

bool CQelTextEditor::SetLabel(CQelTextRange range, const std::wstring& name)
{
    return Detach().SetLabel(range, name);
}

} // namespace qel
