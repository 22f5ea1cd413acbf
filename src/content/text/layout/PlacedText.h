#pragma once

#include "content/text/layout/TextLayout.h"

namespace qel {

/// Is told what a drawing is about to draw.
class CQelTextOutputSink
{
public:
    /// The text that follows is in this colour.
    virtual void OnColor(COLORREF color) = 0;

protected:
    ~CQelTextOutputSink() = default;
};

struct TextSelection
{
    TextIndex first = 0;
    TextIndex last = 0;
    QelSelectionMode mode = QelSelectionMode::Hidden;
};

/// A character and its cell.
struct TextHit
{
    TextIndex index;
    RECT cell;
};

/// A laid-out document in its box on a device: a view that draws and answers queries, good until the text
/// changes. Indices are cut to the text, lines count from 1, and rectangles are in the device's coordinates.
class PlacedText
{
public:
    PlacedText(HDC dc, const CQelTextDocument& document, const TextLayout& layout, const RECT& box)
        : m_dc(dc), m_document(document), m_layout(layout), m_box(box)
    {
    }

    /// Turns the text about the centre of the box; `angle` is in tenths of a degree.
    void Draw(int angle, TextSelection selection, CQelTextOutputSink* sink = nullptr) const;

    double GetLayoutScale() const { return m_layout.scale; }
    RECT GetTextBounds() const { return InBox(m_layout.bounds); }
    std::size_t GetLineCount() const { return m_layout.lines.size(); }
    std::size_t GetCharLine(TextIndex index) const { return m_layout.FindLine(m_document.Clamp(index)) + 1; }
    /// Empty when there is no such line.
    RECT GetLineRect(std::size_t number) const;
    /// As high as the character's own font; a paragraph mark has no width.
    RECT GetCaretRect(TextIndex index) const;
    /// A point outside the text hits the nearest character of the nearest line.
    TextHit HitTest(POINT point) const;

private:
    RECT InBox(RECT rect) const;

    HDC m_dc;
    const CQelTextDocument& m_document;
    const TextLayout& m_layout;
    RECT m_box;
};

} // namespace qel
