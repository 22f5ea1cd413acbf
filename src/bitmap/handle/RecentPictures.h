#pragma once

#include "foundation/Archive.h"
#include "kit/Bitmap.h"

#include <memory>

namespace qel {

/// The pictures decoded last from files that handles hold as bytes. A photograph that nobody has edited stays
/// the bytes of its file, which take a fraction of its pixels, so an album fits into a process; its pixels
/// are decoded when a call needs them and kept for the calls that follow, until newer ones push them out.
namespace RecentPictures {

using Picture = std::shared_ptr<const kit::Bitmap>;

/// How many are kept, whatever their size: enough for a page being printed photograph by photograph.
inline constexpr std::size_t kKept = 3;

/// Bytes of a file whose picture is forgotten with them.
std::shared_ptr<const Bytes> Hold(Bytes file);
/// Zeros for a file's bytes, in the room of the bytes held last when they have gone and are about the size.
Bytes Room(std::size_t size);

/// The picture decoded from these bytes, if it is still kept; it stays alive while the answer does.
Picture Find(const Bytes& file);
void Keep(const Bytes& file, Picture picture);

} // namespace RecentPictures

} // namespace qel
