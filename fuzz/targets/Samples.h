#pragma once

// The objects that seeds are saved from. Between them they use every optional field of their records.

#include "driver/Target.h"
#include "support/Images.h"

namespace fuzz {

inline constexpr long kMostArchiveItems = 3;
inline constexpr char kKeyerSettings[] = "backdrop=40,180,70;spill=500;reach=2";

Bytes BytesOf(std::string_view text);
_bstr_t TextOf(std::span<const BYTE> bytes);
/// Seeds without a head.
Seeds Whole(const std::vector<Bytes>& bodies);

/// A few pixels: a subject before a green screen.
test::ComPtr<IQelBitmap> SampleBitmap();
/// With each kind of mask, waiting task and encoding.
std::vector<test::ComPtr<IQelBitmap>> SampleBitmaps();

std::vector<test::ComPtr<IQelEffect>> SampleEffects();
/// Gives an image a tag of each kind and, if its class has them, an effect.
test::Image Decorated(const test::Image& image);
/// Of a class other than the composite and the containers.
std::vector<test::Image> SampleImages(REFCLSID classId);

Bytes SampleEnhancedMetafile();
Bytes SampleWindowsMetafile();
/// Paths of the metafiles that other programs wrote, as set-up fetched them: those small enough to mutate
/// quickly, or all the damaged ones. None when set-up could not fetch them.
std::vector<std::string> OutsideMetafiles(bool damaged = false);

} // namespace fuzz
