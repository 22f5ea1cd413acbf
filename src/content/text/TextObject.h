#pragma once

#include "content/text/document/TextEditor.h"
#include "content/text/layout/PlacedText.h"
#include "content/text/outline/PathWriter.h"
#include "foundation/Archive.h"

namespace qel {

/// A rectangle on a page whose y axis points up.
struct PageBox
{
    double left;
    double bottom;
    double width;
    double height;
};

/// Text that is set in lines in a box. It keeps its layout until the text, the request or the size of the box
/// changes. Angles are tenths of a degree.
class CQelTextObject final : public CQelTextEditor
{
public:
    CQelTextObject() = default;
    CQelTextObject(const CQelTextObject& other)
        : CQelTextEditor(other), m_flow(other.m_flow), m_selectionMode(other.m_selectionMode)
    {
    }
    /// Takes what is saved with the text, but not the state of editing.
    CQelTextObject& operator=(const CQelTextObject& other);

    /// Also moves the insertion point and the selection with their characters.
    TextIndex DeleteText(CQelTextRange range) override;
    /// Also changes the current format when the range holds the insertion point.
    bool SetCharFormat(CQelTextRange range, const QELCHARFORMAT& record) override;

    QelSelectionMode GetSelectionMode() const { return m_selectionMode; }
    void SetSelectionMode(QelSelectionMode mode) { m_selectionMode = mode; }
    QelVerticalAlignment GetVerticalAlignment() const { return m_flow.verticalAlignment; }
    bool SetVerticalAlignment(QelVerticalAlignment alignment)
    {
        return ChangeSetting(m_flow.verticalAlignment, alignment);
    }
    QelTextWrap GetWrapMode() const { return m_flow.wrap; }
    bool SetWrapMode(QelTextWrap wrap) { return ChangeSetting(m_flow.wrap, wrap); }

    /// The text in a box, for the layout queries.
    PlacedText Place(HDC dc, CQelTextLayoutRequest request, const RECT& box);
    void Draw(HDC dc, CQelTextLayoutRequest request, const RECT& box, int angle);

    /// The glyphs as filled paths. The request and the box are in page units, each of which is divided into
    /// `resolution` steps.
    std::string GetOutline(const PathOperators& operators, double resolution, CQelTextLayoutRequest request,
                           const PageBox& box, int angle);

    void SaveRtf(CQelArchive& archive) const;
    /// Nothing has changed when this fails.
    void LoadRtf(CQelArchive& archive);

private:
    struct CachedLayout
    {
        CQelTextLayoutRequest request;
        SIZE box;
        TextLayout layout;
    };

    void InvalidateLayout() override { m_cached.reset(); }
    const TextLayout& EnsureLayout(HDC dc, CQelTextLayoutRequest request, SIZE box);

    TextFlow m_flow;
    QelSelectionMode m_selectionMode = QelSelectionMode::Inverted;
    std::optional<CachedLayout> m_cached;
};

} // namespace qel
