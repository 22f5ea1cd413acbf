#pragma once

#include "content/text/document/TextEditor.h"
#include "content/text/path/PathLayout.h"
#include "foundation/Archive.h"

namespace qel {

/// Text that is set along a path in a box. It keeps its layout until the text, the request or the box
/// changes.
class CQelTextPathObject final : public CQelTextEditor
{
public:
    CQelTextPathObject() = default;
    /// Takes the text, the shape and the spacing, but not the state of editing.
    CQelTextPathObject& operator=(const CQelTextPathObject& other);

    /// That of the first paragraph, which holds for the whole text.
    QelTextAlignment GetAlignment() const { return Document().Paragraphs()[0]; }
    bool SetAlignment(QelTextAlignment alignment);
    QelPathShape GetMode() const { return m_shape; }
    void SetMode(QelPathShape shape) { ChangeSetting(m_shape, shape); }
    double GetSpacing() const { return m_spacing; }
    bool SetSpacing(double spacing) { return ChangeSetting(m_spacing, spacing); }

    /// Turns the text about the centre of the box; `angle` is in tenths of a degree.
    void Draw(HDC dc, CQelTextLayoutRequest request, const RECT& box, int angle);
    /// The scale at which the text is set.
    double Measure(HDC dc, CQelTextLayoutRequest request, const RECT& box);

    void SaveText(CQelArchive& archive) const;
    /// The shape and the spacing go back to their defaults. Nothing has changed when this fails.
    void LoadText(CQelArchive& archive);

private:
    static constexpr double kDefaultSpacing = 0.3;

    struct CachedLayout
    {
        CQelTextLayoutRequest request;
        RECT box;
        PathLayout layout;
    };

    void InvalidateLayout() override { m_cached.reset(); }
    const PathLayout& EnsureLayout(HDC dc, CQelTextLayoutRequest request, const RECT& box);
    /// Null for a shape that is not known.
    std::unique_ptr<CQelTextPathWalker> CreateWalker(const RECT& box) const;

    QelPathShape m_shape = QelPathShape::Arc;
    double m_spacing = kDefaultSpacing;
    std::optional<CachedLayout> m_cached;
};

} // namespace qel
