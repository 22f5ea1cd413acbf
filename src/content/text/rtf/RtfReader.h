#pragma once

#include "content/text/document/TextDocument.h"
#include "content/text/document/TextFlow.h"
#include "foundation/Archive.h"

namespace qel {

struct RtfContent
{
    CQelTextDocument document;
    TextFlow flow;
};

/// Reads the rest of an archive as RTF: the module's own dialect, and the common core of other programs'.
/// Raises an RtfException for text that is malformed.
RtfContent ReadRtf(CQelArchive& archive);

} // namespace qel
