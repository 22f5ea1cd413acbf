#pragma once

#include "kit/codecs/io/Input.h"
#include "kit/codecs/io/Output.h"

#include <tiffio.h>

namespace kit {

/// A file open in libtiff; empty when it could not be opened.
using TiffFile = qel::Owned<TIFF*, TIFFClose>;

/// libtiff believes the counts in a file, so it gets no block larger than the file and `pixels` can explain.
TiffFile OpenTiff(Input& input, SIZE pixels = {});
TiffFile OpenTiff(Output& output);

/// A tag of the current page, of the type that libtiff documents for it.
template <class Value>
Value TiffTag(TIFF* tiff, ttag_t tag, Value missing = {})
{
    TIFFGetField(tiff, tag, &missing);
    return missing;
}

} // namespace kit
