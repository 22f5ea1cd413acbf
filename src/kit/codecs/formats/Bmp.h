#pragma once

#include <windows.h>

namespace kit {

constexpr WORD kBmpSignature = 'B' | 'M' << 8;

/// Other programs cannot read 48 or 64 bits as we mean them. So such a bitmap is written as a usual file of
/// 24 or 32 bits with the high bytes of its samples, followed by a second array of rows with the low bytes.
/// These two reserved words of the file header say so.
constexpr WORD kDeepBmpMark1 = 'Q' | 'L' << 8;
constexpr WORD kDeepBmpMark2 = 16;

constexpr DWORD kBmpRedMask = 0x00FF0000;
constexpr DWORD kBmpGreenMask = 0x0000FF00;
constexpr DWORD kBmpBlueMask = 0x000000FF;
constexpr DWORD kBmpAlphaMask = 0xFF000000;

} // namespace kit
