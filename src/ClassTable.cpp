#include "ClassTable.h"

namespace qel {

std::span<const CQelObjectFactory> ClassTable()
{
    static const std::initializer_list<CQelObjectFactory> classes = {
        // Bitmaps

        // Composition

        // Content

        // Effects and filters
    };
    return classes;
}

} // namespace qel
