#pragma once

#include "content/text/layout/PlacedText.h"
#include "content/text/outline/PathWriter.h"

namespace qel {

/// Records the glyphs drawn into a device context as paths, one for each stretch of one colour, and writes
/// them.
class CQelTextPathRecorder final : public CQelTextOutputSink
{
public:
    CQelTextPathRecorder(HDC dc, CQelPathWriter& writer) : m_dc(dc), m_writer(writer) {}

    void OnColor(COLORREF color) override;
    void ClosePath();

private:
    HDC m_dc;
    CQelPathWriter& m_writer;
    std::optional<COLORREF> m_openColor;
};

} // namespace qel
