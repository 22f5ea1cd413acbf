#pragma once

// Each of these loads an input as a host would, and draws what it gets. False means that it was refused.

#include "driver/Target.h"

namespace fuzz {

bool RunImageFile(const Bytes& input);
/// By its path, as only then the fast JPEG reader, thumbnails and stored resolutions are reached.
bool RunNamedImageFile(const Bytes& input);
bool RunBitmapRecord(const Bytes& input);
bool RunKeyerSettings(const Bytes& input);
bool RunVectorFile(const Bytes& input);

// These inputs begin with the identifier of the class that reads the rest.
bool RunImageRecord(const Bytes& input);
/// An RTF file as the text of a text image's record.
bool RunRtfFile(const Bytes& input);
bool RunEffectText(const Bytes& input);
/// A text-on-path image, drawn with spacings, fits, sizes and frames from the degenerate to the huge.
bool RunTextOnPath(const Bytes& input);

/// The input is the elements of a storage.
bool RunArchive(const Bytes& input);
/// The input is a compound file of another program's, which a host hands over as it is, and keeps an album
/// in.
bool RunCompoundFile(const Bytes& input);

} // namespace fuzz
