// In an input each element is a line with its path and its length, and then its bytes. The last one has no
// length, and takes what is left.

#include "targets/Elements.h"

#include <algorithm>

namespace fuzz {
namespace {

// Each character of the line goes in as one byte, and ElementsOf widens each byte again, so a path
// comes back whole only if its characters are below 0x100 and none is a tab.
void AppendLine(Bytes& input, const std::wstring& path, const std::wstring& length)
{
    const std::wstring line = path + L'\t' + length + L'\n';
    input.insert(input.end(), line.begin(), line.end());
}

// The path must already end with a slash. A storage "A" in the root that holds a stream "x" gives
// "/A/" and "/A/x". The listed bytes are shared with the tree, not copied.
void AddPaths(Paths& paths, const std::wstring& path, const Elements& elements)
{
    paths[path] = elements.classId;
    for (const auto& [name, bytes] : elements.streams)
        paths[path + name] = bytes;
    for (const auto& [name, storage] : elements.storages)
        AddPaths(paths, path + name + L'/', *storage);
}

} // namespace

Paths PathsOf(const Elements& elements)
{
    Paths paths;
    AddPaths(paths, L"/", elements);
    return paths;
}

Elements ElementsAt(const Paths& paths)
{
    Elements root;
    std::map<std::wstring, Elements*> storages{{L"/", &root}};
    // A storage's path comes before those of its elements.
    for (const auto& [path, bytes] : paths) {
        const bool isStorage = path.ends_with(L'/');
        // The search starts before a storage's own closing slash: "/A/" gives 1 and the name "A",
        // "/A/x" gives 3 and "x". A path without a slash gives npos, which the addition wraps to
        // 0.
        const std::size_t nameStart = path.rfind(L'/', path.size() - 1 - isStorage) + 1;
        if (nameStart == 0)
            continue;
        const auto parent = storages.find(path.substr(0, nameStart));
        // A storage skipped here is not noted either, so all that lies below it is skipped too.
        if (parent == storages.end())
            continue;
        const std::wstring name = path.substr(nameStart, path.size() - nameStart - isStorage);
        if (!isStorage) {
            parent->second->streams[name] = bytes;
        } else if (name.empty()) {
            root.classId = bytes;
        } else {
            auto& storage = parent->second->storages[name] = std::make_shared<Elements>();
            storage->classId = bytes;
            // The plain pointer stays valid because the parent's map shares ownership of the
            // storage.
            storages[path] = storage.get();
        }
    }
    return root;
}

Bytes Written(const std::function<HRESULT(IStream*)>& write)
{
    const auto bytes = std::make_shared<Bytes>();
    test::Must(write(StreamOver(bytes).Get()));
    return *bytes;
}

Seeds SeedsOf(const Elements& tree, const std::function<bool(std::wstring_view, const Bytes&)>& chosen)
{
    const Paths elements = PathsOf(tree);
    Seeds seeds;
    for (const auto& [last, body] : elements) {
        if (body->empty() || !chosen(last, *body))
            continue;
        Bytes head;
        for (const auto& [path, bytes] : elements) {
            if (path == last)
                continue;
            AppendLine(head, path, std::to_wstring(bytes->size()));
            head.insert(head.end(), bytes->begin(), bytes->end());
        }
        // With no length on the last line, a mutation can lengthen or shorten the body and the
        // head still fits.
        AppendLine(head, last, L"");
        seeds.push_back({head, *body});
    }
    return seeds;
}

// Expects each line to have its tab and its newline, and each length to fit in what follows. In
// "/x", tab, "3", newline, "abc", the tab is at 2 and the bytes run from 5 to 8. A path that comes
// twice keeps its later bytes.
Elements ElementsOf(const Bytes& input)
{
    Paths elements;
    for (auto at = input.begin(); at != input.end();) {
        const auto tab = std::find(at, input.end(), '\t');
        const auto first = std::find(tab, input.end(), '\n') + 1;
        const std::string length(tab + 1, first - 1);
        const auto end = length.empty() ? input.end() : first + std::stoi(length);
        elements[{at, tab}] = std::make_shared<Bytes>(first, end);
        at = end;
    }
    return ElementsAt(elements);
}

} // namespace fuzz
