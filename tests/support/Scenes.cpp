/*
 * Measures how far the module's keys are from known opacities. ScenesIn turns an index into
 * scenes, and Key checks a scene's truth file, keys its photograph through the helpers of Keying.h
 * and hands both results to Add. Add only accumulates, so one SceneError can cover many scenes
 * before its means are read.
 */
#include "support/Scenes.h"

#include "support/Keying.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {
namespace {

std::wstring Wide(const std::string& text)
{
    // Widens each character by itself, which is right for plain ASCII names only.
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> ReadFile(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read a scene's file");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

std::vector<Scene> ScenesIn(const std::wstring& folder)
{
    std::ifstream index(std::filesystem::path(folder + L"\\index.txt"));
    std::vector<Scene> scenes;
    std::string line;
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        Scene scene;
        std::string use;
        // Skips blank lines and those with fewer than four fields. "beach green 420 tune" leads to
        // beach-420.jpg and beach.truth, so all subsamplings of a scene share one truth. A missing
        // index gives no scenes.
        if (!(fields >> scene.name >> scene.screen >> scene.subsampling >> use))
            continue;
        scene.photograph = folder + L"\\" + Wide(scene.name + "-" + scene.subsampling + ".jpg");
        scene.truth = folder + L"\\" + Wide(scene.name + ".truth");
        scene.tuned = use == "tune";
        scenes.push_back(std::move(scene));
    }
    return scenes;
}

std::wstring TestScenes()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // The programs lie in the preset's bin folder, and CTest makes the scenes beside it.
    folder.resize(folder.rfind(L'\\'));
    // The first cut removes the program's name, the second its folder: C:\out\bin\a.exe leaves
    // C:\out.
    folder.resize(folder.rfind(L'\\'));
    return folder + L"\\keying-scenes";
}

void SceneError::Key(const Scene& scene)
{
    const std::vector<std::uint8_t> truth = ReadFile(scene.truth);
    constexpr std::size_t kHeader = 12;
    if (truth.size() < kHeader || std::string(truth.begin(), truth.begin() + 4) != "QKT1")
        throw std::runtime_error("a scene's truth is malformed");
    const auto number = [&](int at) {
        // Little-endian, lowest byte first.
        return truth[at] | truth[at + 1] << 8 | truth[at + 2] << 16 | truth[at + 3] << 24;
    };
    const std::size_t count = static_cast<std::size_t>(number(4)) * number(8);
    // After the header come one byte of opacity and then one of region for each pixel: 2 by 2
    // pixels make 20 bytes.
    if (truth.size() != kHeader + 2 * count)
        throw std::runtime_error("a scene's truth is malformed");

    const auto bitmap = BitmapOf(scene.photograph);
    Must(As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(SampledSettings(bitmap)));
    const std::vector<std::uint8_t> opacities = Opacities(bitmap);
    // Add indexes the opacities by the truth's length, so the two must agree.
    if (opacities.size() != count)
        throw std::runtime_error("a scene's truth has another size than its photograph");
    const std::span all(truth);
    Add(all.subspan(kHeader, count), all.subspan(kHeader + count), opacities);
}

void SceneError::Add(std::span<const std::uint8_t> truth, std::span<const std::uint8_t> regions,
                     std::span<const std::uint8_t> opacities)
{
    const auto add = [](Sum& sum, int difference) {
        sum.absolute += std::abs(difference);
        sum.difference += difference;
        ++sum.count;
    };
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const int difference = opacities[i] - truth[i];
        add(m_overall, difference);
        if (truth[i] != 0 && truth[i] != 255)
            add(m_soft, difference);
        // A region number beyond the known ones still counts in the overall and soft sums.
        if (regions[i] < kRegions)
            add(m_regions[regions[i]], difference);
    }
}

double SceneError::SignedOf(Region region) const
{
    const Sum& sum = m_regions[static_cast<int>(region)];
    // Opposite errors cancel here, unlike in Of: 10 and -10 give 0. Without pixels the divisor is
    // 1 and the result 0.
    return sum.difference / 255 / std::max(sum.count, 1.0);
}

} // namespace test
