#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

/// A folder of one test's own, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const;
    std::wstring WidePath(const std::string& name) const;
    std::vector<std::string> FileNames() const;

private:
    std::string m_path;
};

/// Where CTest has made a fixture's files, with a backslash at the end: see the scripts beside this file.
std::string FixtureFolder(const std::string& name);

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace test
