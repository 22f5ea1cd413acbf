/*
 * Begins a GDI path at each change of colour and passes the finished one to the writer; ClosePath
 * must follow the last glyph, or its stretch is not written.
 */
#include "content/text/outline/PathRecorder.h"

#include "foundation/Exception.h"

namespace qel {

void CQelTextPathRecorder::OnColor(COLORREF color)
{
    if (m_openColor == color)
        return;
    ClosePath();
    CheckGdi(BeginPath(m_dc), "BeginPath");
    m_openColor = color;
}

void CQelTextPathRecorder::ClosePath()
{
    if (!m_openColor)
        return;
    CheckGdi(EndPath(m_dc), "EndPath");
    m_writer.WriteCurrentPath(m_dc, *m_openColor);
    AbortPath(m_dc);
    m_openColor.reset();
}

} // namespace qel
