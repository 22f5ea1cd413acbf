#pragma once

// The drawings that the vector tests draw, in each kind of metafile.

#include "support/Canvas.h"
#include "support/Streams.h"

namespace test {

/// 200 by 100: red in the top-left quarter, blue elsewhere.
inline void PaintFlag(HDC dc)
{
    SelectObject(dc, GetStockObject(NULL_PEN));
    for (const auto& [color, corner] : {std::pair{kBlue, POINT{200, 100}}, {kRed, {100, 50}}}) {
        const HBRUSH brush = CreateSolidBrush(color);
        SelectObject(dc, brush);
        const POINT corners[] = {{0, 0}, {corner.x, 0}, corner, {0, corner.y}};
        Polygon(dc, corners, 4);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
    }
}

inline HENHMETAFILE EnhancedFlag()
{
    const HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    // Drawings do select clip regions of their own.
    SelectClipRgn(dc, nullptr);
    PaintFlag(dc);
    return CloseEnhMetaFile(dc);
}

inline HMETAFILE OldFlag()
{
    const HDC dc = CreateMetaFileA(nullptr);
    SetWindowExtEx(dc, 200, 100, nullptr);
    PaintFlag(dc);
    return CloseMetaFile(dc);
}

inline Bytes EnhancedBits()
{
    const HENHMETAFILE flag = EnhancedFlag();
    Bytes bits(GetEnhMetaFileBits(flag, 0, nullptr));
    GetEnhMetaFileBits(flag, bits.size(), bits.data());
    DeleteEnhMetaFile(flag);
    return bits;
}

inline Bytes OldBits()
{
    const HMETAFILE flag = OldFlag();
    Bytes bits(GetMetaFileBitsEx(flag, 0, nullptr));
    GetMetaFileBitsEx(flag, bits.size(), bits.data());
    DeleteMetaFile(flag);
    return bits;
}

inline Bytes PlaceableFile()
{
    return Record().Put(Hex("D7CDC69A 0000 9CFF CEFF 6400 3200 6000 00000000 0000"), OldBits());
}

} // namespace test
