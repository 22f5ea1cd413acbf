#pragma once

// What an enhanced metafile's records may hold, as its format lays them out. A record that breaks a rule is
// left out of the drawing, as a careful viewer does; one whose framing is broken ends the file.

#include "kit/metafile/RecordView.h"

#include <optional>
#include <vector>

namespace kit::metafile {

/// The mode of `EMR_MODIFYWORLDTRANSFORM` that sets the transform outright, which metafiles record but the
/// system's call does not take: the player plays it as `EMR_SETWORLDTRANSFORM`.
constexpr DWORD kMwtSet = 4;

/// The header of an enhanced metafile and the lengths of all its records, which the system walks unchecked.
bool IsWholeEnhancedMetafile(std::span<const BYTE> bits);

/// A copy whose header counts a table of objects as long as the records that make objects need, where it
/// counts fewer: some writers number their objects past the count, or count none. The system's player
/// allocates the table that the header counts and stores each object that a record makes at its number,
/// past the table or not. Nothing where the header counts enough, or where the records end before their
/// count (which `IsWholeEnhancedMetafile` then refuses).
std::vector<BYTE> WithTableForItsObjects(std::span<const BYTE> bits);

/// Whether a record fits its type's layout, and names only objects of a table of `handles`. Types that the
/// drawing does not need, such as escapes to a printer, are never sound.
bool IsSoundEnhancedRecord(const RecordView& record, DWORD handles);

/// A copy of a sound record with the colour counts of its bitmaps written out (`CompleteColourCount`), or
/// nothing when they are.
std::vector<BYTE> WithColourCounts(const RecordView& record);

/// Logical coordinates, wide enough for a position plus an extent.
struct LogicalBox
{
    std::int64_t left, top, right, bottom;
};

/// What a sound record draws over, in logical units: nothing for one that draws nothing.
struct RecordReach
{
    std::optional<LogicalBox> box;
    bool writesText = false;
    bool usesPen = false;
    /// The box is in the units of the drawing's device, which only the transform of the playback maps.
    bool inDrawingDeviceUnits = false;
    /// It strokes, fills or reshapes the path that the earlier records made.
    bool usesPath = false;
};
RecordReach ReachOf(const RecordView& record);

} // namespace kit::metafile
