#pragma once

#include "content/text/document/TextDocument.h"
#include "content/text/document/TextFlow.h"
#include "foundation/Archive.h"

namespace qel {

/// Writes a document as RTF, in the dialect that docs/stored-formats.md describes.
void WriteRtf(CQelArchive& archive, const CQelTextDocument& document, TextFlow flow);

} // namespace qel
