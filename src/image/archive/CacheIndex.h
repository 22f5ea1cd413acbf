#pragma once

#include "foundation/ArchiveMemory.h"
#include "image/archive/KeyTable.h"
#include "image/archive/Keys.h"

#include <vector>

namespace qel {

/// The content of "Cache@Index".
struct CacheIndex
{
    /// The images that have an element. They are written in order.
    KeyHashSet images;
    /// For the image of each archive item, every image of its tree, in order and each once. A list costs one
    /// block of the heap where a set would cost one for each image.
    KeyTable<std::vector<GUID>> dependencies;
    /// An index of the first version stays one: its dependencies were never recorded.
    bool tracksDependencies = true;

    /// The images that no dependency record mentions.
    KeySet Unmentioned() const;
};

CacheIndex ReadIndex(CQelArchive& archive);
/// Without the images left out; their dependency records stay.
void WriteIndex(CQelArchiveMemory& record, const CacheIndex& index, const KeySet& leftOut = {});

} // namespace qel
