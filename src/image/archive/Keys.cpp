#include "image/archive/Keys.h"

namespace qel {

// This looks like a conversion to base 36, but drops part of each carry. Stored elements are found only by
// this very text, so it must not be put right.
std::wstring FormatImageStreamName(const GUID& key)
{
    constexpr int kLength = 25;
    constexpr int kBase = 36;
    constexpr int kCarryWeight = 0x10000 / kBase;
    constexpr wchar_t kDigits[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    const auto tail = [&](int word) { return MAKEWORD(key.Data4[2 * word], key.Data4[2 * word + 1]); };
    // The most significant first.
    int words[] = {HIWORD(key.Data1), LOWORD(key.Data1), key.Data2, key.Data3,
                   tail(3),           tail(2),           tail(1),   tail(0)};

    std::wstring text;
    while (text.size() < kLength) {
        int carry = 0;
        for (int& word : words) {
            const int remainder = word % kBase;
            word = word / kBase + kCarryWeight * carry;
            carry = remainder;
        }
        text += kDigits[carry];
    }
    return text;
}

} // namespace qel
