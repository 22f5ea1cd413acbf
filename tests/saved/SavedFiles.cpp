// Does what tests/support/saved_files.py lists in the jobs.txt of its folder: saves each picture in a format
// and depth, with or without a mask and with a resolution, into a file or a stream, and writes each text as
// the text image stores it in RTF.

#include "host/text/TextHost.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace test;

namespace {

std::wstring FromUtf8(const Bytes& bytes)
{
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                    text.data(), text.size()));
    return text;
}

/// The folder's paths are ASCII.
_bstr_t PathOf(const std::string& path)
{
    return std::wstring(path.begin(), path.end()).c_str();
}

/// Leaves the answer beside the file, so that the script names the case that failed.
void NoteFailure(const std::string& path, HRESULT result)
{
    std::ostringstream note;
    note << std::hex << result << " ";
    const std::wstring description = TakeErrorInfo().description;
    note << std::string(description.begin(), description.end());
    const std::string text = note.str();
    WriteFileBytes(path + ".failed", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void SavePicture(const std::string& folder, std::istringstream& fields)
{
    std::string name, source, mask, target;
    long format = 0, bitsPerPixel = 0, quality = 0, across = 0, down = 0;
    fields >> name >> source >> format >> bitsPerPixel >> quality >> mask >> across >> down >> target;
    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(bitmap->LoadFile(PathOf(folder + source), 0));
    // Edited and back, so that the picture is encoded anew rather than its file copied.
    Must(bitmap->FlipHorizontal());
    Must(bitmap->FlipHorizontal());
    if (mask != "-") {
        const auto removed = Create<IQelBitmap>(CLSID_QelBitmap);
        Must(removed->LoadFile(PathOf(folder + mask), 0));
        Must(bitmap->SetBitmapMask(removed.Get()));
        Must(bitmap->SetMaskEnabled(VARIANT_TRUE));
    }
    if (across != 0)
        Must(As<IQelBitmapResolution>(bitmap)->SetResolution(across, down));
    const std::string path = folder + name;
    if (target == "stream") {
        const ComPtr<IStream> stream = MemoryStream();
        if (const HRESULT result = bitmap->SaveFileToStream(stream.Get(), format, bitsPerPixel, quality);
            FAILED(result))
            NoteFailure(path, result);
        else
            WriteFileBytes(path, StreamBytes(stream.Get()));
    } else if (const HRESULT result = bitmap->SaveFile(PathOf(path), format, bitsPerPixel, quality);
               FAILED(result)) {
        NoteFailure(path, result);
    }
}

/// A word's format, by its place in the text: each run states a whole format, so every field changes
/// somewhere.
QELCHARFORMAT WordFormat(int word, UINT codePage)
{
    static const wchar_t* const kFaces[] = {L"Liberation Sans", L"Liberation Serif", L"Liberation Mono"};
    static const std::uint32_t kEffects[] = {0, QelCharEffect::Bold, QelCharEffect::Italic,
                                             QelCharEffect::Underline | QelCharEffect::Strikeout};
    QELCHARFORMAT format{.mask = QelCharMask::All & ~QelCharMask::CodePage & ~QelCharMask::Charset};
    format.size = 0.5 + 0.25 * (word % 3);
    format.effects = kEffects[word % 4];
    format.color = RGB(40 * (word % 7), 0, 255 - 30 * (word % 5));
    std::wcscpy(format.face, kFaces[word % 3]);
    if (codePage != 0) {
        format.mask |= QelCharMask::CodePage;
        format.codePage = codePage;
    }
    return format;
}

/// A code page other than 0 is that of every word's font.
void SaveText(const std::string& folder, const std::string& name, UINT codePage)
{
    const std::wstring text = FromUtf8(ReadFileBytes(folder + name + ".txt"));
    const TextHost host(CLSID_QelTextImage);
    // The image parts paragraphs with a carriage return.
    std::wstring paragraphs = text;
    std::ranges::replace(paragraphs, L'\n', L'\r');
    Must(host.content->InsertText(paragraphs.c_str(), paragraphs.size()));
    int word = 0;
    for (std::size_t start = 0; start < paragraphs.size();) {
        const std::size_t end = std::min(paragraphs.find_first_of(L" \r", start), paragraphs.size());
        const QELCHARFORMAT format = WordFormat(word++, codePage);
        Must(host.content->SetCharFormat(start, end - start, &format));
        start = end + 1;
    }
    // Labels, whose names readers other than the library's must skip: each second word carries one, and a
    // name with the characters that RTF escapes, and one beyond the ANSI code page.
    word = 0;
    for (std::size_t start = 0; start < paragraphs.size(); ++word) {
        const std::size_t end = std::min(paragraphs.find_first_of(L" \r", start), paragraphs.size());
        if (word % 2 == 1)
            Must(host.labels->SetLabel(start, end - start,
                                       (L"label {\\} \u03A9 " + std::to_wstring(word)).c_str()));
        start = end + 1;
    }
    const auto paragraph = As<IQelTextParagraph>(host.image);
    int index = 0;
    for (std::size_t start = 0; start <= paragraphs.size(); ++index) {
        const std::size_t end = std::min(paragraphs.find(L'\r', start), paragraphs.size());
        const QELPARAFORMAT format{.mask = QelParaMask::Alignment,
                                   .alignment = static_cast<QelTextAlignment>(index % 3)};
        Must(paragraph->SetParagraphFormat(start, end - start, &format));
        start = end + 1;
    }
    const Bytes record = host.Save();
    const std::string_view head = "{\\rtf1";
    const auto rtf = std::search(record.begin(), record.end(), head.begin(), head.end());
    WriteFileBytes(folder + name + ".rtf", std::span(record).subspan(rtf - record.begin()));
}

} // namespace

TEST(SavedFiles, DoesItsJobs)
{
    const std::string folder = FixtureFolder("saved-files");
    std::ifstream jobs(folder + "jobs.txt");
    ASSERT_TRUE(jobs);
    for (std::string line; std::getline(jobs, line);) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind;
        if (kind == "picture") {
            SavePicture(folder, fields);
        } else {
            UINT codePage = 0;
            fields >> name >> codePage;
            SaveText(folder, name, codePage);
        }
    }
}
