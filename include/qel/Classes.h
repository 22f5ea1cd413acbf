#pragma once

// The creatable classes. The ProgID of CLSID_Qel<Role> is "Larkspire.<Role>"; all live in the apartment of
// the thread that creates them, and none can be aggregated.

#include "Base.h"

// Bitmaps
inline constexpr CLSID CLSID_QelBitmap = QelGuid("A572BAD2-E936-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelBitmapInformation = QelGuid("A572BAC2-E936-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelColorSpace = QelGuid("ECEAE92D-603B-4C3D-8D9C-4E4F72F12C17");
inline constexpr CLSID CLSID_QelColorSpaceTable = QelGuid("77DCA290-D6DB-11D4-9259-0080C8D812CE");
inline constexpr CLSID CLSID_QelPrimatte = QelGuid("F72E8A50-0066-44AA-A6C4-59F1E0DB8889");

// Composition
inline constexpr CLSID CLSID_QelImageArchive = QelGuid("305D0CA6-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelBitmapImage = QelGuid("305D0C86-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelImageCollection = QelGuid("305D0C96-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelCompositeImage = QelGuid("305D0C8E-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelImageContainer = QelGuid("305D0C82-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelImageContainerLabeled = QelGuid("28005990-0184-11D4-91FE-0080C8D812CE");
inline constexpr CLSID CLSID_QelImageParseItem = QelGuid("305D0C9A-B6B2-11D0-B5D8-A0332E90214F");

// Content
inline constexpr CLSID CLSID_QelBarcodeImage = QelGuid("305D0CAC-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelBarcode2DImage = QelGuid("305D0CAF-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelTextImage = QelGuid("305D0C9E-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelTextPathImage = QelGuid("A0B1F360-20F9-4ECC-8825-45F31B5D257F");
inline constexpr CLSID CLSID_QelVectorImage = QelGuid("305D0C8A-B6B2-11D0-B5D8-A0332E90214F");
inline constexpr CLSID CLSID_QelVector = QelGuid("A572BAD6-E936-11D0-B5D8-A0332E90214F");

// Effects and filters
inline constexpr CLSID CLSID_QelBevelEmbossEffect = QelGuid("2CDDB490-3654-4801-8B15-E2336DDD8115");
inline constexpr CLSID CLSID_QelDropShadowEffect = QelGuid("3FA1B890-D79D-4B09-8840-1D8C3B0F678A");
inline constexpr CLSID CLSID_QelInnerGlowEffect = QelGuid("9A8F09C0-9BF6-46C6-A4CC-6841BEC31258");
inline constexpr CLSID CLSID_QelOuterGlowEffect = QelGuid("793D9F50-8F5A-47E0-A971-7EF59629BED9");
inline constexpr CLSID CLSID_QelOutlineEffect = QelGuid("89D2FD00-9CC0-4A39-92A4-FBA6E1A76E89");
inline constexpr CLSID CLSID_QelBlackAndWhiteFilter = QelGuid("1E9F7BD0-C0D9-11D4-924C-0080C8D812CE");
inline constexpr CLSID CLSID_QelE6XPFilter = QelGuid("7AFA5D10-F5D9-45B7-AE55-25C482C1C30F");
inline constexpr CLSID CLSID_QelSepiaFilter = QelGuid("1E9F7BE0-C0D9-11D4-924C-0080C8D812CE");

/// The older identifier of IQelImage. Every image still answers it, and the error information of all classes
/// but the bitmap, bitmap-information and vector objects carries it.
inline constexpr IID IID_IQelImageOlder = QelGuid("305D0C51-B6B2-11D0-B5D8-A0332E90214F");
