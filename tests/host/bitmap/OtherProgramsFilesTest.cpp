// The image files that come with the sources of the codec libraries, and with those of toolkits and
// converters, which many programs wrote over the years and many damaged on purpose, read as a host reads them
// and held against what other programs read in them (tests/support/library_images.py says how, and what
// counts as the same).

#include "Bitmaps.h"
#include "support/Registry.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <sstream>

namespace test {
namespace {

/// The samples of a binary PPM or PGM, one colour to a pixel, and its size.
Colors NetpbmColors(const Bytes& file, SIZE& size)
{
    std::istringstream header(
        std::string(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 32)));
    std::string magic;
    int maximum = 0;
    header >> magic >> size.cx >> size.cy >> maximum;
    const std::size_t channels = magic == "P6" ? 3 : 1;
    Colors colors;
    for (std::size_t i = static_cast<std::size_t>(header.tellg()) + 1; i + channels <= file.size();
         i += channels)
        colors.push_back(channels == 3 ? RGB(file[i], file[i + 1], file[i + 2])
                                       : RGB(file[i], file[i], file[i]));
    return colors;
}

/// Drawing large pictures would take long.
constexpr LONG kLargestDrawn = 256 * 256;

/// What the module makes of a file.
struct Reading
{
    /// Of the load, or of the first call that needs the pixels.
    HRESULT result = E_FAIL;
    int error = 0;
    SIZE size{};
    Colors colors;
    /// 255 less the mask, or all 255 without one.
    Colors opacity;
    /// On white and on black.
    Colors drawn[2];
};

Reading Read(const Bitmap& bitmap, HRESULT loaded)
{
    Reading reading;
    reading.result = loaded;
    if (FAILED(loaded)) {
        reading.error = KitError(loaded);
        return reading;
    }
    Must(bitmap->GetWidth(&reading.size.cx));
    Must(bitmap->GetHeight(&reading.size.cy));
    // Without a draft only the header has been read, and a damaged picture fails now.
    const RECT bounds{0, 0, reading.size.cx, reading.size.cy};
    _variant_t pixels;
    // Nothing to answer would be a failure too.
    if (const HRESULT result = bitmap->GetPixels(&bounds, &pixels); result != S_OK) {
        reading.result = result;
        reading.error = KitError(result);
        return reading;
    }
    reading.colors = PixelsOf(bitmap);
    reading.opacity = MaskOf(bitmap);
    if (reading.opacity.empty())
        reading.opacity.assign(reading.colors.size(), kWhite);
    else {
        for (COLORREF& level : reading.opacity)
            level ^= kWhite;
    }
    if (reading.size.cx * reading.size.cy <= kLargestDrawn) {
        reading.drawn[0] = Drawn(bitmap, kWhite);
        reading.drawn[1] = Drawn(bitmap, kBlack);
    }
    return reading;
}

/// Without a draft, so that the file is decoded where it lies, and drawn whole.
Reading ReadFile(const std::string& path)
{
    const Bitmap bitmap = NewBitmap();
    Must(bitmap->SetDraftEnabled(0));
    // The sources' paths are ASCII.
    return Read(bitmap, bitmap->LoadFile(_bstr_t(std::wstring(path.begin(), path.end()).c_str()), 0));
}

/// With a draft, which holds the file's bytes and decodes them in memory.
Reading ReadStream(const std::string& path)
{
    const Bitmap bitmap = NewBitmap();
    return Read(bitmap, bitmap->LoadFileFromStream(MemoryStream(ReadFileBytes(path)).Get(), 0));
}

/// The colours laid over a background by their opacity.
Colors Composed(const Colors& colors, const Colors& opacity, COLORREF background)
{
    Colors composed;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const int alpha = GetRValue(opacity[i]);
        const auto blend = [&](int color, int under) {
            return (color * alpha + under * (255 - alpha) + 127) / 255;
        };
        composed.push_back(RGB(blend(GetRValue(colors[i]), GetRValue(background)),
                               blend(GetGValue(colors[i]), GetGValue(background)),
                               blend(GetBValue(colors[i]), GetBValue(background))));
    }
    return composed;
}

std::string Hex(COLORREF color)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

/// Empty when they agree, else how many pixels differ and the first of them.
std::string Difference(const char* what, const Colors& ours, const Colors& theirs, LONG width,
                       int tolerance = 0)
{
    if (ours.size() != theirs.size())
        return std::string(what) + ": " + std::to_string(ours.size()) + " pixels against " +
               std::to_string(theirs.size());
    std::size_t count = 0, first = 0;
    for (std::size_t i = ours.size(); i-- > 0;) {
        if (!Near(ours[i], theirs[i], tolerance))
            ++count, first = i;
    }
    if (count == 0)
        return {};
    return std::string(what) + ": " + std::to_string(count) + " of " + std::to_string(ours.size()) +
           " differ, the first at (" + std::to_string(first % width) + ", " + std::to_string(first / width) +
           "), " + Hex(ours[first]) + " against " + Hex(theirs[first]);
}

/// What the other programs read, beside the pixels.
struct Theirs
{
    std::string verdict;
    std::string format;
    /// "-" where it is not known.
    std::string resolution[2];
};

/// The module's formats by Pillow's names of them.
const std::map<std::string, std::vector<long>> kFormats = {
    {"BMP", {QelFormatBmp}},
    {"GIF", {QelFormatGif}},
    {"JPEG", {QelFormatJpeg, QelFormatExif}},
    {"JPEG-bare", {0}},
    {"PNG", {QelFormatPng}},
    {"TGA", {QelFormatTga}},
    {"TIFF", {QelFormatTiff, QelFormatTiffPyramid}},
};

/// Files of other formats, such as icons, must be refused as the module refuses any other file.
bool ReadsFormat(const std::string& format)
{
    return kFormats.contains(format);
}

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(std::max(size, 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();
    return bytes;
}

std::string TagText(const VARIANT& value)
{
    std::ostringstream text;
    text.precision(17);
    switch (value.vt) {
    case VT_BSTR: {
        // Trailing white space is not compared (library_images.py says why).
        std::string bytes = Utf8(value.bstrVal);
        bytes.erase(bytes.find_last_not_of(" \t\r\n") + 1);
        text << 'x' << std::hex;
        for (const unsigned char byte : bytes)
            text << (byte < 16 ? "0" : "") << int{byte};
        break;
    }
    case VT_R8:
        text << value.dblVal;
        break;
    case VT_I2:
        text << value.iVal;
        break;
    case VT_I4:
        text << value.lVal;
        break;
    case VT_UI1:
        text << int{value.bVal};
        break;
    default:
        text << "of type " << value.vt;
    }
    return text.str();
}

/// ExifTool rounds its quotients to ten digits; texts and whole numbers are compared as they stand.
bool SameValue(const VARIANT& ours, const std::string& theirs)
{
    if (theirs == "?")
        return true;
    if (ours.vt != VT_R8)
        return TagText(ours) == theirs;
    const double value = std::strtod(theirs.c_str(), nullptr);
    if (std::isnan(value) || std::isinf(value))
        return std::isnan(value) ? std::isnan(ours.dblVal) : ours.dblVal == value;
    return std::abs(ours.dblVal - value) <= 1e-8 * std::max(1.0, std::abs(value));
}

/// The tags, flags and thumbnail of a JPEG file's Exif block against ExifTool's reading in <n>.exif.
std::vector<std::string> ExifDifferences(const std::string& path,
                                         const ComPtr<IQelBitmapInformation>& information,
                                         const std::string& folder, int number)
{
    const Bytes file = ReadFileBytes(folder + std::to_string(number) + ".exif");
    if (file.empty())
        return {};
    ComPtr<IQelBitmapInformationTags> tags;
    Must(information.As(&tags));
    ComPtr<IQelBitmapTagEnum> numbers;
    Must(tags->_NewEnum(&numbers));
    std::map<WORD, bool> ours;
    WORD tag = 0;
    while (numbers->Next(1, &tag, nullptr) == S_OK)
        ours[tag] = false;

    std::vector<std::string> differences;
    std::istringstream lines(std::string(file.begin(), file.end()));
    bool damaged = false, stamp = false;
    long flags = 0, mask = 0, expected = 0;
    Must(information->GetFlags(&flags));
    for (std::string kind; lines >> kind;) {
        if (kind == "damaged")
            lines >> damaged;
        else if (kind == "flags")
            lines >> std::hex >> mask >> expected >> std::dec;
        else if (kind == "stamp")
            stamp = true;
        else if (kind == "tag") {
            int vt = 0;
            std::string value;
            lines >> tag >> vt >> value;
            _variant_t variant;
            const HRESULT found = tags->GetTag(static_cast<short>(tag), &variant);
            ours[tag] = true;
            const std::string name = "tag " + std::to_string(tag);
            if (found != S_OK) {
                // A damaged block hands out the tags read before the damage.
                if (!damaged)
                    differences.push_back(name + " is missing");
            } else if (variant.vt != vt)
                differences.push_back(name + " has type " + std::to_string(variant.vt) + ", not " +
                                      std::to_string(vt));
            else if (!SameValue(variant, value))
                differences.push_back(name + " is " + TagText(variant) + ", not " + value);
        }
    }
    for (const auto& [given, expectedHere] : ours) {
        if (!expectedHere && !damaged)
            differences.push_back("tag " + std::to_string(given) + " is given, where ExifTool has none");
    }
    if ((flags & mask) != expected)
        differences.push_back("its information's flags are " + std::to_string(flags & mask) + ", not " +
                              std::to_string(expected));

    // The thumbnail.
    const Bitmap bitmap = NewBitmap();
    const HRESULT loaded = bitmap->LoadFileStamp(_bstr_t(std::wstring(path.begin(), path.end()).c_str()));
    if (stamp) {
        SIZE size{}, theirSize{};
        const Colors theirs =
            NetpbmColors(ReadFileBytes(folder + std::to_string(number) + ".stamp.ppm"), theirSize);
        if (FAILED(loaded))
            differences.push_back("its thumbnail fails with error " + std::to_string(KitError(loaded)));
        else if (Must(bitmap->GetWidth(&size.cx)), Must(bitmap->GetHeight(&size.cy));
                 size.cx != theirSize.cx || size.cy != theirSize.cy)
            differences.push_back("its thumbnail is " + std::to_string(size.cx) + " by " +
                                  std::to_string(size.cy) + ", not " + std::to_string(theirSize.cx) + " by " +
                                  std::to_string(theirSize.cy));
        else if (const std::string difference = Difference("thumbnail", PixelsOf(bitmap), theirs, size.cx);
                 !difference.empty())
            differences.push_back(difference);
    } else if (SUCCEEDED(loaded) && (mask & 0x0004) && !(expected & 0x0004))
        differences.push_back("a thumbnail loads, where ExifTool finds none");
    return differences;
}

/// What `IQelBitmapInformation` says of a file that others read; empty when it agrees.
std::vector<std::string> InformationDifferences(const std::string& path, const Theirs& theirs, SIZE size,
                                                const std::string& folder, int number)
{
    // The flag of the kit's file information.
    constexpr long kHasAlpha = 0x0800;
    const auto information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
    if (const HRESULT result = information->ReadFile(_bstr_t(std::wstring(path.begin(), path.end()).c_str()));
        FAILED(result))
        return {"its information fails with error " + std::to_string(KitError(result))};
    long format = 0, width = 0, height = 0, flags = 0;
    short x = 0, y = 0;
    Must(information->GetFormat(&format));
    Must(information->GetWidth(&width));
    Must(information->GetHeight(&height));
    Must(information->GetFlags(&flags));
    Must(information->GetXResolution(&x));
    Must(information->GetYResolution(&y));
    std::vector<std::string> differences;
    if (width != size.cx || height != size.cy)
        differences.push_back("its information gives " + std::to_string(width) + " by " +
                              std::to_string(height));
    if (std::ranges::count(kFormats.at(theirs.format), format) == 0)
        differences.push_back("its information gives format " + std::to_string(format) + " for " +
                              theirs.format);
    if (theirs.resolution[0] != "-" &&
        (std::to_string(x) != theirs.resolution[0] || std::to_string(y) != theirs.resolution[1]))
        differences.push_back("its information gives " + std::to_string(x) + " by " + std::to_string(y) +
                              " dots per inch, not " + theirs.resolution[0] + " by " + theirs.resolution[1]);
    if (theirs.verdict == "transparent" && !(flags & kHasAlpha))
        differences.push_back("its information has no alpha");
    const auto more = ExifDifferences(path, information, folder, number);
    differences.insert(differences.end(), more.begin(), more.end());
    return differences;
}

/// How what the module read differs from what the other programs read; nothing when they agree.
std::vector<std::string> Differences(const Reading& ours, const std::string& folder, int number,
                                     const std::string& verdict)
{
    if (FAILED(ours.result))
        return {"refused with error " + std::to_string(ours.error) + ", where others read it"};
    SIZE size{}, alphaSize{};
    const Colors colors = NetpbmColors(ReadFileBytes(folder + std::to_string(number) + ".ppm"), size);
    const Colors opacity =
        verdict == "transparent"
            ? NetpbmColors(ReadFileBytes(folder + std::to_string(number) + ".pgm"), alphaSize)
            : Colors(colors.size(), kWhite);
    if (ours.size.cx != size.cx || ours.size.cy != size.cy)
        return {"of " + std::to_string(ours.size.cx) + " by " + std::to_string(ours.size.cy) + ", not " +
                std::to_string(size.cx) + " by " + std::to_string(size.cy)};
    std::vector<std::string> differences = {Difference("colours", ours.colors, colors, size.cx),
                                            Difference("opacity", ours.opacity, opacity, size.cx)};
    if (!ours.drawn[0].empty()) {
        // The blend of the drawing rounds its own way.
        const int tolerance = verdict == "transparent" ? 1 : 0;
        differences.push_back(Difference("drawn on white", ours.drawn[0], Composed(colors, opacity, kWhite),
                                         size.cx, tolerance));
        differences.push_back(Difference("drawn on black", ours.drawn[1], Composed(colors, opacity, kBlack),
                                         size.cx, tolerance));
    }
    std::erase(differences, std::string());
    return differences;
}

/// The folders that the fixture names, as the module finds them.
const std::map<std::string, std::string> kPlaces = {
    {"libraries", QEL_LIBRARY_SOURCES},
    {"samples", QEL_SAMPLES "/images"},
};

/// What one file comes to.
struct Judgement
{
    /// The folder's name and the file's extension.
    std::string kind;
    bool read = false;
    std::string report;
};

/// The fixture's line `number` held against what the module reads of its file.
Judgement Judge(const std::string& line, int number, const std::string& folder)
{
    std::istringstream fields(line);
    std::string root, file, reason;
    Theirs theirs;
    fields >> root >> file >> theirs.verdict;
    if (theirs.verdict == "refused")
        std::getline(fields, reason);
    else
        fields >> theirs.format >> theirs.resolution[0] >> theirs.resolution[1];
    const std::string& verdict = theirs.verdict;
    const std::string path = kPlaces.at(root) + '/' + file;
    const Reading ours = ReadFile(path);
    const Reading fromStream = ReadStream(path);
    std::vector<std::string> differences;
    if (verdict == "refused" || !ReadsFormat(theirs.format)) {
        if (verdict != "refused")
            reason = " the module does not read " + theirs.format;
        if (SUCCEEDED(ours.result))
            differences.push_back("read, where it should be refused:" + reason);
        else if (ours.error == 0 && ours.result != E_OUTOFMEMORY)
            differences.push_back("refused without the kit's error, answering " +
                                  std::to_string(ours.result));
    } else {
        differences = Differences(ours, folder, number, verdict);
        if (SUCCEEDED(ours.result)) {
            const auto more = InformationDifferences(path, theirs, ours.size, folder, number);
            differences.insert(differences.end(), more.begin(), more.end());
        }
    }
    if (ours.result != fromStream.result || ours.error != fromStream.error ||
        ours.colors != fromStream.colors || ours.opacity != fromStream.opacity)
        differences.push_back("read otherwise from a stream");
    Judgement judgement{root + ' ' + file.substr(file.rfind('.') + 1), SUCCEEDED(ours.result)};
    for (const std::string& difference : differences)
        judgement.report += root + '/' + file + ": " + difference + '\n';
    return judgement;
}

class OtherProgramsFiles : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // The fixture leaves out the files of a folder that is missing.
        for (const auto& [root, place] : kPlaces) {
            if (GetFileAttributesA(place.c_str()) == INVALID_FILE_ATTRIBUTES)
                missing += ' ' + place;
        }
        const Bytes index = ReadFileBytes(folder + "index.txt");
        if (index.empty() && !missing.empty())
            GTEST_SKIP() << "set-up has not unpacked or fetched the image files of" << missing;
        ASSERT_FALSE(index.empty()) << "nothing in " << folder << "index.txt";
        std::istringstream text(std::string(index.begin(), index.end()));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
    }

    std::string missing;
    const std::string folder = FixtureFolder("library-images");
    std::vector<std::string> lines;
};

// The switch turns a sideways photograph upright, which the module reads once in a process: so this test has
// one of its own.
TEST_F(OtherProgramsFiles, TurnedUprightAsPillowTurnsThem)
{
    struct Photograph
    {
        std::string name;
        SIZE size{};
        Colors upright;
        ComPtr<IQelBitmapInformation> information = Create<IQelBitmapInformation>(CLSID_QelBitmapInformation);
        Bitmap bitmap = NewBitmap();
        Bitmap fromStream = NewBitmap();
    };
    // The objects come first, as the switch hides the rest of the registry.
    std::vector<Photograph> photographs;
    for (std::size_t number = 0; number < lines.size(); ++number) {
        Photograph photograph;
        photograph.upright =
            NetpbmColors(ReadFileBytes(folder + std::to_string(number) + ".upright.ppm"), photograph.size);
        if (photograph.upright.empty())
            continue;
        std::istringstream fields(lines[number]);
        std::string root, file;
        fields >> root >> file;
        photograph.name = kPlaces.at(root) + '/' + file;
        photographs.push_back(std::move(photograph));
    }
    const ImageFlag flag("AdjustPerspective", 1);
    std::string report;
    for (const Photograph& photograph : photographs) {
        const _bstr_t path(std::wstring(photograph.name.begin(), photograph.name.end()).c_str());
        long width = 0, height = 0;
        Must(photograph.information->ReadFile(path));
        Must(photograph.information->GetWidth(&width));
        Must(photograph.information->GetHeight(&height));
        Must(photograph.bitmap->SetDraftEnabled(0));
        const Reading ours = Read(photograph.bitmap, photograph.bitmap->LoadFile(path, 0));
        const Reading fromStream = Read(
            photograph.fromStream,
            photograph.fromStream->LoadFileFromStream(MemoryStream(ReadFileBytes(photograph.name)).Get(), 0));
        const SIZE& size = photograph.size;
        std::vector<std::string> differences;
        if (width != size.cx || height != size.cy)
            differences.push_back("its information gives " + std::to_string(width) + " by " +
                                  std::to_string(height));
        if (ours.size.cx != size.cx || ours.size.cy != size.cy)
            differences.push_back("upright it is " + std::to_string(ours.size.cx) + " by " +
                                  std::to_string(ours.size.cy));
        else
            differences.push_back(Difference("upright", ours.colors, photograph.upright, size.cx));
        if (fromStream.size.cx != ours.size.cx || fromStream.size.cy != ours.size.cy ||
            fromStream.colors != ours.colors)
            differences.push_back("read otherwise from a stream");
        std::erase(differences, std::string());
        for (const std::string& difference : differences)
            report += photograph.name + ": " + difference + '\n';
    }
    std::printf("%zu photographs turned upright\n", photographs.size());
    EXPECT_EQ(report, "");
}

TEST_F(OtherProgramsFiles, ReadAsOtherProgramsReadThem)
{
    // Damaged files wait for the module's second try at a file that another program may still be writing, so
    // a few apartments share them out.
    constexpr int kApartments = 4;
    std::vector<Judgement> judgements(lines.size());
    const auto judge = [&](int first) {
        Must(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        for (std::size_t i = first; i < lines.size(); i += kApartments) {
            try {
                judgements[i] = Judge(lines[i], static_cast<int>(i), folder);
            } catch (const std::exception& error) {
                judgements[i].report = lines[i] + ": the reading failed: " + error.what() + '\n';
            }
        }
        CoUninitialize();
    };
    std::vector<std::future<void>> apartments;
    for (int first = 0; first < kApartments; ++first)
        apartments.push_back(std::async(std::launch::async, judge, first));
    for (auto& apartment : apartments)
        apartment.get();

    std::map<std::string, std::pair<int, int>> counts;
    std::string report;
    for (const Judgement& judgement : judgements) {
        report += judgement.report;
        auto& [read, refused] = counts[judgement.kind];
        ++(judgement.read ? read : refused);
    }
    std::string summary;
    for (const auto& [kind, count] : counts)
        summary += kind + ": " + std::to_string(count.first) + " read, " + std::to_string(count.second) +
                   " refused; ";
    std::printf("%s\n", summary.c_str());
    EXPECT_EQ(report, "");
    if (!missing.empty())
        GTEST_SKIP() << "set-up has not unpacked or fetched the image files of" << missing;
}

} // namespace
} // namespace test
