#pragma once

// Which images refer to which.

#include "image/archive/Folder.h"
#include "image/archive/KeyTable.h"
#include "image/archive/Keys.h"

#include <qel/Image.h>

namespace qel {

/// What a live image holds directly: items, lookups, a child, a placeholder. Some may be null.
std::vector<ComPtr<IQelImage>> ChildrenOf(IQelImage& image);

/// Those of the `suspects` to which none of the other stored `images` leads, directly or through suspects.
///
/// The dependency records cannot settle this. They are renewed only for the tree that is being stored, though
/// a part of it may belong to other trees too, and older writers left the lookups out of them. So the stored
/// records themselves are searched for the suspects' keys, which errs only towards keeping an image.
KeySet Unreferenced(const Folder& cache, const KeyHashSet& images, KeySet suspects);

} // namespace qel
