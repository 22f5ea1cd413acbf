#pragma once

// Small valid inputs, made at run time by the module's writers, by the codec libraries or by hand.

#include "driver/Target.h"

#include <guiddef.h>

namespace fuzz {

// FileSeeds.cpp
Seeds BmpSeeds();
Seeds TgaSeeds();
Seeds GifSeeds();
Seeds PngSeeds();
void RepairPng(Bytes& file);
Seeds TiffSeeds();
Seeds TiffPyramidSeeds();
Seeds JpegSeeds();
Seeds JpegHeaderSeeds();

// RecordSeeds.cpp
Seeds BitmapRecordSeeds();
Seeds ImageRecordSeeds(REFCLSID classId);
Seeds VectorFileSeeds();
Seeds RtfSeeds();
/// The texts of the RTF seeds alone, as files; and the fields that make one the record of a text image.
Seeds RtfFileSeeds();
Bytes TextImageFields();
Seeds TextOnPathSeeds();
Seeds EffectTextSeeds();
Seeds KeyerSettingsSeeds();

// StorageSeeds.cpp
Seeds BitmapStorageSeeds();
Seeds CompositeSeeds();
Seeds ContainerSeeds(REFCLSID classId);
Seeds CacheIndexSeeds();
Seeds ArchiveStreamSeeds();

} // namespace fuzz
