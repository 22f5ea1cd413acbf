/*
 * Turns GUIDs into the element names under which a storage holds images and objects, and keeps
 * sorted lists and hashes of keys.
 */
#include "image/archive/Keys.h"

#include "image/archive/KeyTable.h"

#include <cstdint>
#include <functional>

namespace qel {

namespace {

// Its 6 characters and the 25 of the name make the 31 that a storage allows.
constexpr wchar_t kImagePrefix[] = L"Image#";

std::wstring Widened(const wchar_t* prefix, const ImageStreamName& name)
{
    std::wstring text(prefix);
    text.append(name.begin(), name.end());
    return text;
}

} // namespace

KeyList::KeyList(std::vector<GUID> keys) : m_keys(std::move(keys))
{
    std::ranges::sort(m_keys, GuidOrder());
    // Sorting has put repeats side by side, which unique needs: B, A, B becomes A, B.
    m_keys.erase(std::ranges::unique(m_keys).begin(), m_keys.end());
}

std::size_t ItemKeyHash::operator()(const CQelItemKey& key) const
{
    return Spread(std::hash<std::string>()(key.Name()) ^ (static_cast<std::uint64_t>(key.GetKind()) << 32) ^
                  static_cast<std::uint32_t>(key.Index()) ^
                  (std::uint64_t{reinterpret_cast<std::uintptr_t>(key.Object())} << 16));
}

// This looks like a conversion to base 36, but drops part of each carry. Stored elements are found only by
// this very text, so it must not be put right.
ImageStreamName ImageStreamNameOf(const GUID& key)
{
    constexpr int kBase = 36;
    constexpr int kCarryWeight = 0x10000 / kBase;
    constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    // The low byte comes first: 0x34, 0x12 gives 0x1234.
    const auto tail = [&](int word) { return MAKEWORD(key.Data4[2 * word], key.Data4[2 * word + 1]); };
    // The most significant first.
    int words[] = {HIWORD(key.Data1), LOWORD(key.Data1), key.Data2, key.Data3,
                   tail(3),           tail(2),           tail(1),   tail(0)};

    ImageStreamName text;
    for (char& digit : text) {
        int carry = 0;
        for (int& word : words) {
            const int remainder = word % kBase;
            // The weight is 65536 / 36 cut to 1820. With Data1 of 0x00010000 and the rest zero,
            // the first round gives the second word 1820 and loses the 16 left over, so the digit
            // is 0.
            word = word / kBase + kCarryWeight * carry;
            carry = remainder;
        }
        digit = kDigits[carry];
    }
    return text;
}

std::wstring FormatImageStreamName(const GUID& key)
{
    return Widened(L"", ImageStreamNameOf(key));
}

std::wstring ImageElementName(const ImageStreamName& name)
{
    return Widened(kImagePrefix, name);
}

} // namespace qel
