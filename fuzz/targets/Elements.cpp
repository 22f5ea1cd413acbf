// In an input each element is a line with its path and its length, and then its bytes. The last one has no
// length, and takes what is left.

#include "targets/Elements.h"

#include <algorithm>

namespace fuzz {
namespace {

void AppendLine(Bytes& input, const std::wstring& path, const std::wstring& length)
{
    const std::wstring line = path + L'\t' + length + L'\n';
    input.insert(input.end(), line.begin(), line.end());
}

} // namespace

Bytes Written(const std::function<HRESULT(IStream*)>& write)
{
    const auto bytes = std::make_shared<Bytes>();
    test::Must(write(StreamOver(bytes).Get()));
    return *bytes;
}

Seeds SeedsOf(const Elements& elements, const std::function<bool(std::wstring_view, const Bytes&)>& chosen)
{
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
        AppendLine(head, last, L"");
        seeds.push_back({head, *body});
    }
    return seeds;
}

Elements ElementsOf(const Bytes& input)
{
    Elements elements;
    for (auto at = input.begin(); at != input.end();) {
        const auto tab = std::find(at, input.end(), '\t');
        const auto first = std::find(tab, input.end(), '\n') + 1;
        const std::string length(tab + 1, first - 1);
        const auto end = length.empty() ? input.end() : first + std::stoi(length);
        elements[{at, tab}] = std::make_shared<Bytes>(first, end);
        at = end;
    }
    return elements;
}

} // namespace fuzz
