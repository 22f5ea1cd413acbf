// An example host. It composes an album page, stores it, opens the album again and prints the page to a file.
//
//     demo <folder> [photograph ...]
//
// Read Page.cpp next; each file that it uses shows one topic.

#include "Album.h"
#include "Page.h"
#include "Photographs.h"
#include "Render.h"
#include "standins/StandIns.h"

#include <cstdio>
#include <span>
#include <string>

namespace {

/// The first file is the large picture and the next three are the small ones, repeated if there are fewer. A
/// fifth is a subject before a green or a blue screen.
PagePictures ChoosePictures(std::span<wchar_t*> files)
{
    PagePictures pictures;
    std::size_t next = 0;
    const auto choose = [&](Daylight light, int width, int height) {
        return files.empty() ? PaintLake(light, width, height) : LoadPhotograph(files[next++ % files.size()]);
    };
    pictures.large = choose(Daylight::Evening, 1600, 960);
    pictures.prints = {choose(Daylight::Noon, 600, 400), choose(Daylight::Morning, 600, 400),
                       choose(Daylight::Afternoon, 600, 400)};
    pictures.subject = files.size() > next ? LoadPhotograph(files[next]) : PaintBalloonOnGreen(640);
    pictures.backdrop = PaintLake(Daylight::Morning, 640, 640);
    return pictures;
}

void Run(const std::wstring& folder, std::span<wchar_t*> files)
{
    constexpr int kPreviewDotsPerInch = 24;
    constexpr int kPrintDotsPerInch = 300;
    const std::wstring album = folder + L"\\album.stg";

    const Image page = ComposePage(ChoosePictures(files));
    StorePage(album.c_str(), page, Render(page, kPreviewDotsPerInch, Quality::Draft));

    const Bitmap print = Render(FetchPage(album.c_str()), kPrintDotsPerInch, Quality::Final);
    SavePng(print, (folder + L"\\page.png").c_str());
}

} // namespace

int wmain(int count, wchar_t** arguments)
{
    if (count < 2) {
        std::fputs("usage: demo <folder> [photograph ...]\n", stderr);
        return 2;
    }
    try {
        Check(CoInitialize(nullptr));
        Run(arguments[1], {arguments + 2, arguments + count});
        CoUninitialize();
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s:%u: failed with 0x%08lX: %ls\n", failure.place.file_name(),
                     failure.place.line(), failure.result, failure.description.c_str());
        return 1;
    }
}
