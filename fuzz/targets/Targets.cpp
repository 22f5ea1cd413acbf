/*
 * Lists the fuzz targets, each of which joins a name and a maker of seeds to the function that
 * reads an input. Seeds are not made when the table is built, but when a target's maker is called.
 * Several targets share a reader and differ only in their seeds, so the seeds decide which part of
 * the module is reached.
 */
#include "targets/Readers.h"
#include "targets/Seeds.h"

#include <qel/Classes.h>

namespace fuzz {
namespace {

// The class identifier is captured by value, because the maker is called long after this function
// has returned. The reader needs no such argument: it finds the identifier at the start of the
// input.
Target ImageRecord(std::string_view name, CLSID classId)
{
    return {name, [classId] { return ImageRecordSeeds(classId); }, RunImageRecord};
}

// Containers refer to other objects, so their seeds are elements of a storage and go to the
// archive reader, not to the one for single records.
Target Container(std::string_view name, CLSID classId)
{
    return {name, [classId] { return ContainerSeeds(classId); }, RunArchive};
}

} // namespace

std::span<const Target> Targets()
{
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const Target targets[] = {
        {"bmp", BmpSeeds, RunImageFile},
        {"tga", TgaSeeds, RunImageFile},
        {"gif", GifSeeds, RunImageFile},
        {.name = "png", .makeSeeds = PngSeeds, .run = RunImageFile, .repair = RepairPng},
        {"tiff", TiffSeeds, RunImageFile},
        {"tiff-pyramid", TiffPyramidSeeds, RunNamedImageFile},
        {"jpeg", JpegSeeds, RunImageFile},
        {"jpeg-header", JpegHeaderSeeds, RunNamedImageFile},
        // Other programs' icons, which the module must refuse like any file that it does not read.
        {.name = "ico", .makeSeeds = [] { return Seeds(); }, .run = RunImageFile, .onlyTried = true},

        {"bitmap-stream", BitmapRecordSeeds, RunBitmapRecord},
        {"bitmap-storage", BitmapStorageSeeds, RunArchive},

        ImageRecord("bitmap-image", CLSID_QelBitmapImage),
        ImageRecord("text", CLSID_QelTextImage),
        ImageRecord("text-path", CLSID_QelTextPathImage),
        ImageRecord("barcode", CLSID_QelBarcodeImage),
        ImageRecord("barcode-2d", CLSID_QelBarcode2DImage),
        ImageRecord("black-and-white", CLSID_QelBlackAndWhiteFilter),
        ImageRecord("sepia", CLSID_QelSepiaFilter),
        ImageRecord("e6xp", CLSID_QelE6XPFilter),
        Container("container", CLSID_QelImageContainer),
        Container("labeled-container", CLSID_QelImageContainerLabeled),
        {"composite", CompositeSeeds, RunArchive},
        {"cache-index", CacheIndexSeeds, RunArchive},
        {"archive", ArchiveStreamSeeds, RunArchive},
        {.name = "compound-file",
         .makeSeeds = [] { return Seeds(); },
         .run = RunCompoundFile,
         .onlyTried = true},

        {.name = "rtf", .makeSeeds = RtfSeeds, .run = RunImageRecord, .isText = true},
        {.name = "rtf-file", .makeSeeds = RtfFileSeeds, .run = RunRtfFile, .isText = true},
        {.name = "text-on-path", .makeSeeds = TextOnPathSeeds, .run = RunTextOnPath, .isText = true},
        {.name = "effect-text", .makeSeeds = EffectTextSeeds, .run = RunEffectText, .isText = true},
        {.name = "keyer-settings", .makeSeeds = KeyerSettingsSeeds, .run = RunKeyerSettings, .isText = true},
        ImageRecord("vector", CLSID_QelVectorImage),
        {"vector-file", VectorFileSeeds, RunVectorFile},
    };
    return targets;
}

} // namespace fuzz
