/*
 * Gives out one list of object factories, kept static because the returned span only points into
 * it and must outlast the call.
 */
#include "ClassTable.h"

#include "bitmap/color/ColorSpace.h"
#include "bitmap/color/ColorSpaceTable.h"

namespace qel {

std::span<const CQelObjectFactory> ClassTable()
{
    static const std::initializer_list<CQelObjectFactory> classes = {
        // Bitmaps
        FactoryOf<CQelColorSpace>(), FactoryOf<CQelColorSpaceTable>(),

        // Composition

        // Content

        // Effects and filters
    };
    return classes;
}

} // namespace qel
