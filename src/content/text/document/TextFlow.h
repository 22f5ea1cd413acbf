#pragma once

#include <qel/Text.h>

namespace qel {

/// How a document fills its box. These settings are saved with the text but are not part of it.
struct TextFlow
{
    QelVerticalAlignment verticalAlignment = QelVerticalAlignment::Centre;
    QelTextWrap wrap = QelTextWrap::None;
};

} // namespace qel
