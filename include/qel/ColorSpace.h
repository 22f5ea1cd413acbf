#pragma once

// Colour spaces, which a host attaches to bitmaps, and the table through which saved bitmaps share them.

#include "Base.h"

/// What a colour-space object holds.
enum QelColorSpaceKind : long
{
    QelColorSpaceNone = 0,
    QelColorSpaceCalibration = 1,
    QelColorSpaceProfile = 2,
};

/// A calibration record. The module stores and compares it, and gives the words no meaning.
struct CQelCalibration
{
    std::uint32_t words[12];
};
static_assert(sizeof(CQelCalibration) == 48);

/// "Larkspire.ColorSpace". A null argument answers E_POINTER; no method touches the error information.
QEL_INTERFACE(IQelColorSpace, "4948D80C-73CF-424C-B27A-7FE14A4A058F")
struct IQelColorSpace : IUnknown
{
    /// One of QelColorSpaceKind.
    STDMETHOD(GetKind)(long* kind) = 0;
    /// E_UNEXPECTED unless the object holds a calibration.
    STDMETHOD(GetCalibration)(CQelCalibration* calibration) = 0;
    /// Overwrites `profile` with a new VT_ARRAY | VT_UI1; E_UNEXPECTED unless the object holds a profile.
    STDMETHOD(GetProfile)(VARIANT* profile) = 0;
    /// Makes it hold nothing; S_FALSE when it already does.
    STDMETHOD(Clear)() = 0;
    /// S_FALSE when it already holds that calibration.
    STDMETHOD(SetCalibration)(const CQelCalibration* calibration) = 0;
    /// Takes a one-dimensional array of at least one VT_UI1 or VT_I1, also by reference; anything else is
    /// E_INVALIDARG. S_FALSE when it already holds those bytes.
    STDMETHOD(SetProfile)(const VARIANT* profile) = 0;
};

/// "Larkspire.ColorSpaceTable": holds objects under identifiers of its own making. A bitmap that is saved or
/// loaded asks its stream for this interface, and stores only the identifier of its colour space.
QEL_INTERFACE(IQelColorSpaceTable, "77DCA291-D6DB-11D4-9259-0080C8D812CE")
struct IQelColorSpaceTable : IUnknown
{
    /// The very pointer that was added; E_INVALIDARG for an identifier that is not held.
    STDMETHOD(Lookup)(const GUID* identifier, IUnknown** object) = 0;
    /// Holds the object and answers its identifier, which is the same each time for the same pointer.
    STDMETHOD(Add)(IUnknown* object, GUID* identifier) = 0;
    /// Lets go of an object; E_INVALIDARG for an identifier that is not held.
    STDMETHOD(Remove)(const GUID* identifier) = 0;
    /// S_OK when the identifier is held, else S_FALSE.
    STDMETHOD(Contains)(const GUID* identifier) = 0;
    /// Lets go of every object; S_FALSE when there was none.
    STDMETHOD(Clear)() = 0;
};
