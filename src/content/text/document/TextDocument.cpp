#include "content/text/document/TextDocument.h"

#include <new>

namespace qel {

namespace {

/// Changes the values of a range in a list whose equal neighbours are one run.
template <class Value, class Change>
bool ApplyAndMerge(CQelTextRuns<Value>& runs, CQelTextRange range, Change change)
{
    if (range.length == 0)
        return false;
    const bool changed = runs.Apply(range, change);
    runs.Merge(range);
    return changed;
}

CQelTextCharFormat AsShown(CQelTextCharFormat format)
{
    format.color = format.ShownColor();
    return format;
}

} // namespace

bool CQelTextDocument::IsMark(TextIndex position) const
{
    return position + 1 == Length() || m_text[position] == kParagraphMark;
}

/// Whether there is a paragraph mark at the position, and its paragraph is not empty.
bool CQelTextDocument::FollowsText(TextIndex position) const
{
    return position > 0 && position < Length() && IsMark(position) && !IsMark(position - 1);
}

/// A paragraph mark counts toward the height of its line, so it carries the format of the character before
/// it.
void CQelTextDocument::FormatMarkAsText(TextIndex position)
{
    if (!FollowsText(position))
        return;
    if (const std::size_t run = m_formats.Find(position - 1); m_formats.End(run) == position)
        m_formats.ExtendTo(run, position + 1);
}

CQelTextRange CQelTextDocument::Clamp(CQelTextRange range) const
{
    const TextIndex start = Clamp(range.start);
    return {start, std::min(range.length, Length() - start)};
}

std::wstring_view CQelTextDocument::GetText(CQelTextRange range) const
{
    return Text().substr(std::min(range.start, Length()), range.length);
}

void CQelTextDocument::InsertText(TextIndex position, const CQelTextCharFormat& format,
                                  std::wstring_view text)
{
    if (text.empty())
        return;
    if (text.size() > m_text.max_size() - Length())
        throw std::bad_alloc();
    const CQelTextRange inserted{Clamp(position), text.size()};

    // Whatever can fail comes before the first change.
    m_text.reserve(Length() + text.size());
    m_paragraphs.Reserve(std::ranges::count(text, kParagraphMark));
    const std::size_t run = m_formats.Find(inserted.start);
    const bool sameFormat = m_formats[run] == format;
    if (sameFormat)
        m_formats.Grow(run, inserted.length);
    else if (run > 0 && m_formats.Start(run) == inserted.start && m_formats[run - 1] == format)
        m_formats.Grow(run - 1, inserted.length);
    else
        m_formats.Insert(inserted, format);

    m_text.insert(inserted.start, text);
    m_labels.Grow(m_labels.Find(inserted.start), inserted.length);
    m_paragraphs.Grow(m_paragraphs.Find(inserted.start), inserted.length);
    for (TextIndex unit = inserted.start; unit < EndOf(inserted); ++unit) {
        if (m_text[unit] == kParagraphMark)
            m_paragraphs.SplitAt(unit + 1);
    }
    if (!sameFormat)
        FormatMarkAsText(EndOf(inserted));
}

TextIndex CQelTextDocument::DeleteText(CQelTextRange range)
{
    range = Clamp(range);
    range.length = std::min(range.length, Length() - 1 - range.start);
    if (range.length == 0)
        return 0;

    m_text.erase(range.start, range.length);
    m_labels.Erase(range);
    m_formats.Erase(range);
    m_paragraphs.Erase(range);
    // A paragraph that has lost its mark takes in what is left of the next.
    if (range.start > 0 && !IsMark(range.start - 1)) {
        if (const std::size_t run = m_paragraphs.Find(range.start - 1); m_paragraphs.End(run) == range.start)
            m_paragraphs.ExtendTo(run, m_paragraphs.End(run + 1));
    }
    FormatMarkAsText(range.start);
    return range.length;
}

void CQelTextDocument::GetParagraphFormat(CQelTextRange range, QELPARAFORMAT& record) const
{
    range = Clamp(range);
    const QelTextAlignment alignment = m_paragraphs.At(range.start);
    bool known = range.length > 0 && (record.mask & QelParaMask::Alignment);
    m_paragraphs.ForEach(range,
                         [&](std::size_t run, CQelTextRange) { known &= m_paragraphs[run] == alignment; });
    record = known ? QELPARAFORMAT{.mask = QelParaMask::Alignment, .alignment = alignment} : QELPARAFORMAT{};
}

bool CQelTextDocument::SetParagraphFormat(CQelTextRange range, const QELPARAFORMAT& record)
{
    range = Clamp(range);
    if (range.length == 0 || !(record.mask & QelParaMask::Alignment))
        return false;
    const TextIndex start = m_paragraphs.Start(m_paragraphs.Find(range.start));
    const TextIndex end = m_paragraphs.End(m_paragraphs.Find(EndOf(range) - 1));
    return m_paragraphs.Apply({start, end - start}, [&](QelTextAlignment) { return record.alignment; });
}

void CQelTextDocument::GetCharFormat(CQelTextRange range, QELCHARFORMAT& record) const
{
    range = Clamp(range);
    const CQelTextCharFormat first = AsShown(m_formats.At(range.start));
    if (range.length == 0)
        record.mask = 0;
    m_formats.ForEach(range, [&](std::size_t run, CQelTextRange) {
        record.mask &= ~DifferingFields(first, AsShown(m_formats[run]));
    });
    CharFormatToRecord(first, record);
}

bool CQelTextDocument::SetCharFormat(CQelTextRange range, const QELCHARFORMAT& record)
{
    range = Clamp(range);
    if (range.length > 0 && FollowsText(EndOf(range)))
        ++range.length;
    return ApplyAndMerge(m_formats, range, [&](CQelTextCharFormat format) {
        CharFormatFromRecord(record, format);
        return format;
    });
}

void CQelTextDocument::SetTerminatorFormat(const CQelTextCharFormat& format)
{
    ApplyAndMerge(m_formats, {Length() - 1, 1}, [&](const CQelTextCharFormat&) { return format; });
}

std::vector<CQelTextRange> CQelTextDocument::GetFormatRuns(CQelTextRange range, std::uint32_t mask) const
{
    std::vector<CQelTextRange> stretches;
    m_formats.ForEach(Clamp(range), [&](std::size_t run, CQelTextRange part) {
        if (stretches.empty() || (DifferingFields(m_formats[run - 1], m_formats[run]) & mask))
            stretches.push_back(part);
        else
            stretches.back().length += part.length;
    });
    return stretches;
}

std::vector<std::wstring> CQelTextDocument::EnumLabels() const
{
    std::vector<std::wstring> names;
    std::vector<bool> listed(m_labels.Table().SlotCount());
    for (std::size_t run = 0; run < m_labels.Count(); ++run) {
        if (!listed[m_labels.Slot(run)])
            names.push_back(m_labels[run]);
        listed[m_labels.Slot(run)] = true;
    }
    return names;
}

std::vector<CQelTextRange> CQelTextDocument::FindLabel(CQelTextRange range, const wchar_t* name) const
{
    std::vector<CQelTextRange> parts;
    m_labels.ForEach(Clamp(range), [&](std::size_t run, CQelTextRange part) {
        if (!name || m_labels[run] == name)
            parts.push_back(part);
    });
    return parts;
}

std::optional<std::wstring_view> CQelTextDocument::GetLabel(CQelTextRange range) const
{
    range = Clamp(range);
    const std::size_t run = m_labels.Find(range.start);
    if (EndOf(range) > m_labels.End(run))
        return std::nullopt;
    return m_labels[run];
}

bool CQelTextDocument::SetLabel(CQelTextRange range, const std::wstring& name)
{
    return ApplyAndMerge(m_labels, Clamp(range), [&](const std::wstring&) { return name; });
}

} // namespace qel
