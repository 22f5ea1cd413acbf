/*
 * Gives each test a folder of its own that vanishes with the object, and finds, reads and writes
 * whole files.
 */
#include "support/TempFolder.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace test {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    static std::atomic<int> made;
    // The process id separates programs and the atomic counter separates folders within one, even
    // across threads: qel-1234-0, then qel-1234-1.
    const std::string name = "qel-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++);
    m_path = (fs::temp_directory_path() / name).string();
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(m_path);
    fs::create_directory(m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The overload with an error code keeps a file that is still open from throwing out of the
    // destructor.
    fs::remove_all(m_path, ignored);
}

std::string TempFolder::Path(const std::string& name) const
{
    return m_path + "\\" + name;
}

std::wstring TempFolder::WidePath(const std::string& name) const
{
    return fs::path(Path(name)).wstring();
}

std::vector<std::string> TempFolder::FileNames() const
{
    std::vector<std::string> names;
    // The order is unspecified, and subfolders are listed but not entered.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string FixtureFolder(const std::string& name)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // The programs lie in the preset's bin folder, and the fixtures beside it.
    folder.resize(folder.rfind('\\'));
    folder.resize(folder.rfind('\\'));
    // Ends in a backslash, so a file's name can be appended directly.
    return folder + '\\' + name + '\\';
}

Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // Replaces an existing file, and closes it at the end of the statement.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace test
