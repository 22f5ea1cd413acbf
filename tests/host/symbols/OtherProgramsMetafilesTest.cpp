// The metafiles that other programs wrote, as set-up fetches them, loaded and drawn as a host does, and held
// against the system's own player of the same file, on a device of the same size and in the same frame.
//
// "The same" is every pixel exactly. Where a file holds records that a rule leaves out and that change what
// the system draws, the table below names the file and the kind of record, with the rule; such a file is
// held, just as exactly, against the system's playing of a copy without the records of that kind, picked out
// here by their own fields, and must differ from the system's playing of the whole file. Anything else that
// differs is a sound record dropped or drawn otherwise, and fails, as does a file refused that the system
// plays.
//
// The system is handed an enhanced file with a table of objects as long as its records need: its player
// stores each object that a record makes at the number that the record gives, past a shorter table too, in
// its own heap, which then fails some later call of the test.

#include "support/Canvas.h"
#include "support/Host.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <sstream>

namespace test {
namespace {

template <class Value>
Value Read(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    Value value{};
    if (offset <= bytes.size() && sizeof(value) <= bytes.size() - offset)
        std::memcpy(&value, &bytes[offset], sizeof(value));
    return value;
}

/// A blit whose bitmap header counts more colours than the record gives it room for: the system would take
/// the rest of the table from the pixels. Such a record breaks its layout.
bool HasColoursBeyondItsTable(std::span<const std::uint8_t> record)
{
    std::size_t infoAt;
    std::size_t infoSizeAt;
    switch (Read<DWORD>(record, offsetof(EMR, iType))) {
    case EMR_BITBLT:
        infoAt = offsetof(EMRBITBLT, offBmiSrc);
        infoSizeAt = offsetof(EMRBITBLT, cbBmiSrc);
        break;
    case EMR_STRETCHBLT:
        infoAt = offsetof(EMRSTRETCHBLT, offBmiSrc);
        infoSizeAt = offsetof(EMRSTRETCHBLT, cbBmiSrc);
        break;
    case EMR_STRETCHDIBITS:
        infoAt = offsetof(EMRSTRETCHDIBITS, offBmiSrc);
        infoSizeAt = offsetof(EMRSTRETCHDIBITS, cbBmiSrc);
        break;
    default:
        return false;
    }
    const DWORD infoSize = Read<DWORD>(record, infoSizeAt);
    const auto header = Read<BITMAPINFOHEADER>(record, Read<DWORD>(record, infoAt));
    if (infoSize < sizeof(header) || header.biSize != sizeof(header) || header.biCompression != BI_RGB ||
        header.biBitCount > 8)
        return false;
    const std::uint64_t colours = header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount;
    return header.biSize + colours * sizeof(RGBQUAD) > infoSize;
}

/// A figure of points whose bounds, as the record gives them, lie beyond 2^18 units from the origin: it
/// would reach farther than that on any device that is not far smaller than the drawing's own.
bool ReachesFarOut(std::span<const std::uint8_t> record)
{
    constexpr LONG kFar = 1 << 18;
    const DWORD type = Read<DWORD>(record, offsetof(EMR, iType));
    if (type < EMR_POLYBEZIER || type > EMR_POLYPOLYGON)
        return false;
    const auto bounds = Read<RECTL>(record, sizeof(EMR));
    return std::ranges::any_of(
        std::initializer_list<LONG>{bounds.left, bounds.top, bounds.right, bounds.bottom},
        [](LONG coordinate) { return coordinate < -kFar || coordinate > kFar; });
}

/// The files whose drawing a rule changes, and the records that it leaves out of them.
struct LeftOut
{
    const char* file;
    bool (*isLeftOut)(std::span<const std::uint8_t> record);
};

// A reference file of a writer's tests, in two copies: it tries eight-bit bitmaps that list 100 colours of
// the 256 that their headers count. And a writer's test of every kind of figure, whose lines of 32-bit
// points run out to millions of units.
const LeftOut kLeftOut[] = {
    {"test-040.emf", HasColoursBeyondItsTable},
    {"test_libuemf_ref.emf", HasColoursBeyondItsTable},
    {"check1.emf", ReachesFarOut},
};

// The files that the system's own converter cannot read: they are only loaded and drawn. A writer's reference
// file, whose raw records make the system's conversion of Windows metafiles fault on an address it does not
// own; the module converts only the records that it finds sound.
const char* const kUnreadBySystem[] = {"test_libuemf_ref.wmf"};

/// A modest device, in the proportions of a page.
constexpr int kWidth = 120;
constexpr int kHeight = 160;

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeader = 22;

std::string Folder()
{
    return QEL_SAMPLES "/metafiles/";
}

/// None where set-up fetched none.
std::vector<std::string> SampleFiles()
{
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), missing))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

/// An enhanced metafile whose header counts a place for every object that its records make, at the number
/// that each names, and for the metafile itself at 0. The system's player allocates the table that the
/// header counts and stores an object at its number whatever the count: past the table, in its own heap.
Bytes WithPlaceForEveryObject(Bytes file)
{
    const DWORD makers[] = {
        EMR_CREATEPEN,       EMR_CREATEBRUSHINDIRECT,     EMR_CREATEPALETTE, EMR_EXTCREATEFONTINDIRECTW,
        EMR_CREATEMONOBRUSH, EMR_CREATEDIBPATTERNBRUSHPT, EMR_EXTCREATEPEN};
    std::uint64_t places = std::max<WORD>(Read<WORD>(file, offsetof(ENHMETAHEADER, nHandles)), 1);
    for (std::size_t at = 0; at + sizeof(EMR) <= file.size();) {
        const auto record = Read<EMR>(file, at);
        if (record.nSize < sizeof(EMR) || record.nSize > file.size() - at)
            break;
        if (std::ranges::find(makers, record.iType) != std::end(makers))
            places = std::max<std::uint64_t>(places, Read<DWORD>(file, at + sizeof(EMR)) + std::uint64_t{1});
        at += record.nSize;
    }
    const auto counted = static_cast<WORD>(std::min<std::uint64_t>(places, 0xFFFF));
    if (file.size() >= sizeof(ENHMETAHEADER))
        std::memcpy(&file[offsetof(ENHMETAHEADER, nHandles)], &counted, sizeof(counted));
    return file;
}

/// The system's reading of the file: an enhanced metafile as it stands but for its table of objects, a
/// placeable one converted as the module converts it, keeping its proportions.
HENHMETAFILE SystemReading(const Bytes& file)
{
    if (Read<DWORD>(file, 0) == kPlaceableKey && file.size() > kPlaceableHeader) {
        const METAFILEPICT picture = {MM_ISOTROPIC, 0, 0, nullptr};
        return SetWinMetaFileBits(file.size() - kPlaceableHeader, file.data() + kPlaceableHeader, nullptr,
                                  &picture);
    }
    const Bytes played = WithPlaceForEveryObject(file);
    return SetEnhMetaFileBits(played.size(), played.data());
}

/// An enhanced metafile without the records that the rule picks, its counts made true.
Bytes Without(const Bytes& file, bool (*isLeftOut)(std::span<const std::uint8_t>))
{
    Bytes kept;
    DWORD records = 0;
    for (std::size_t at = 0; at + sizeof(EMR) <= file.size();) {
        const DWORD size = Read<DWORD>(file, at + offsetof(EMR, nSize));
        if (size < sizeof(EMR) || size > file.size() - at)
            break;
        const std::span<const std::uint8_t> record(&file[at], size);
        if (!isLeftOut(record)) {
            kept.insert(kept.end(), record.begin(), record.end());
            ++records;
        }
        at += size;
    }
    const DWORD size = kept.size();
    std::memcpy(&kept[offsetof(ENHMETAHEADER, nBytes)], &size, sizeof(size));
    std::memcpy(&kept[offsetof(ENHMETAHEADER, nRecords)], &records, sizeof(records));
    return kept;
}

std::vector<COLORREF> SystemDrawing(HENHMETAFILE drawing)
{
    const Canvas canvas(kWidth, kHeight);
    const RECT frame = canvas.Rect();
    PlayEnhMetaFile(canvas, drawing, &frame);
    return canvas.Pixels();
}

std::vector<COLORREF> SystemDrawing(const Bytes& file)
{
    const HENHMETAFILE drawing = SystemReading(file);
    std::vector<COLORREF> pixels = SystemDrawing(drawing);
    DeleteEnhMetaFile(drawing);
    return pixels;
}

/// Where two drawings differ, for the message.
std::string Difference(const std::vector<COLORREF>& ours, const std::vector<COLORREF>& system)
{
    std::ptrdiff_t count = 0;
    std::ptrdiff_t first = -1;
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != system[i]) {
            ++count;
            if (first < 0)
                first = i;
        }
    std::ostringstream text;
    text << count << " pixels differ, the first at (" << first % kWidth << ", " << first / kWidth << ")";
    return text.str();
}

class OtherProgramsMetafiles : public HostTest
{
protected:
    std::vector<COLORREF> OurDrawing(const std::string& name, HRESULT& loaded)
    {
        const auto vector = Create<IQelVector>(CLSID_QelVector);
        const std::string path = Folder() + name;
        loaded = vector->LoadFile(_bstr_t(std::wstring(path.begin(), path.end()).c_str()));
        const Canvas canvas(kWidth, kHeight);
        const RECT frame = canvas.Rect();
        if (SUCCEEDED(loaded))
            Must(vector->Draw(canvas, &frame));
        return canvas.Pixels();
    }
};

TEST_F(OtherProgramsMetafiles, AreDrawnAsTheSystemDrawsThem)
{
    const std::vector<std::string> names = SampleFiles();
    if (names.empty())
        GTEST_SKIP() << "set-up fetched no metafiles of other programs into " << Folder();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        HRESULT loaded;
        const std::vector<COLORREF> ours = OurDrawing(name, loaded);
        if (std::ranges::find(kUnreadBySystem, name) != std::end(kUnreadBySystem)) {
            EXPECT_OK(loaded);
            continue;
        }
        const Bytes file = ReadFileBytes(Folder() + name);
        const HENHMETAFILE drawing = SystemReading(file);
        if (!drawing) {
            EXPECT_FALSE(SUCCEEDED(loaded)) << "loaded what the system does not read";
            continue;
        }
        const std::vector<COLORREF> system = SystemDrawing(drawing);
        DeleteEnhMetaFile(drawing);
        if (loaded != S_OK) {
            ADD_FAILURE() << "refused what the system plays";
            continue;
        }
        const auto leftOut = std::ranges::find(kLeftOut, name, &LeftOut::file);
        if (leftOut == std::end(kLeftOut)) {
            EXPECT_TRUE(ours == system) << Difference(ours, system);
            continue;
        }
        EXPECT_FALSE(ours == system) << "draws whole, with nothing left out";
        const std::vector<COLORREF> reduced = SystemDrawing(Without(file, leftOut->isLeftOut));
        EXPECT_TRUE(ours == reduced) << Difference(ours, reduced);
    }
}

} // namespace
} // namespace test
