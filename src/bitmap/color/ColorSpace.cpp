/*
 * Keeps either nothing, a calibration or profile bytes in one variant, so that setting one kind
 * drops the other, and offers the content over COM. The interface part checks pointers and turns
 * results into status codes, with S_FALSE for a call that changed nothing. The comparison with the
 * held content lies in the class itself.
 */
#include "bitmap/color/ColorSpace.h"

#include "framework/SafeArray.h"

#include <algorithm>

namespace qel {
namespace {

/// The bytes of a one-dimensional byte array; none for any other value.
std::span<const std::uint8_t> BytesOf(const VARIANT& value)
{
    SAFEARRAY* const array = ArrayOf(value);
    LONG lower = 0;
    LONG upper = 0;
    // The variant's type and the array's own element type must both be bytes, since the count
    // returned below is in elements and equals a size only for one-byte elements.
    if (!array || !IsByteType(value.vt & ~(VT_ARRAY | VT_BYREF)) || !IsByteType(ElementTypeOf(array)) ||
        SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper < lower || !array->pvData)
        return {};
    return {static_cast<const std::uint8_t*>(array->pvData), array->rgsabound[0].cElements};
}

class ColorSpacePart final : public InterfacePart<CQelColorSpace, IQelColorSpace>
{
    STDMETHODIMP GetKind(long* kind) override
    {
        if (!kind)
            return E_POINTER;
        *kind = Object().GetKind();
        return S_OK;
    }

    STDMETHODIMP GetCalibration(CQelCalibration* calibration) override
    {
        if (!calibration)
            return E_POINTER;
        const CQelCalibration* held = Object().GetCalibration();
        // Asking for the kind that is not held is an error and leaves the caller's structure
        // untouched.
        if (!held)
            return E_UNEXPECTED;
        *calibration = *held;
        return S_OK;
    }

    STDMETHODIMP GetProfile(VARIANT* profile) override
    {
        if (!profile)
            return E_POINTER;
        const CQelColorSpace::Profile* held = Object().GetProfile();
        if (!held)
            return E_UNEXPECTED;
        SAFEARRAYBOUND bound = {held->size(), 0};
        SAFEARRAY* const array = SafeArrayCreate(VT_UI1, 1, &bound);
        if (!array)
            return E_OUTOFMEMORY;
        std::ranges::copy(*held, static_cast<std::uint8_t*>(array->pvData));
        // The variant is overwritten without being cleared, and the caller owns the array from
        // here on.
        profile->vt = VT_ARRAY | VT_UI1;
        profile->parray = array;
        return S_OK;
    }

    STDMETHODIMP Clear() override { return Object().Clear() ? S_OK : S_FALSE; }

    STDMETHODIMP SetCalibration(const CQelCalibration* calibration) override
    {
        if (!calibration)
            return E_POINTER;
        return Object().SetCalibration(*calibration) ? S_OK : S_FALSE;
    }

    STDMETHODIMP SetProfile(const VARIANT* profile) override
    {
        if (!profile)
            return E_POINTER;
        const auto bytes = BytesOf(*profile);
        // Covers a wrong type as well as an empty array, for which BytesOf answers the same empty
        // span.
        if (bytes.empty())
            return E_INVALIDARG;
        // Copying the bytes can run out of memory, and no exception may cross a COM boundary.
        try {
            return Object().SetProfile(bytes) ? S_OK : S_FALSE;
        } catch (const std::exception&) {
            return E_OUTOFMEMORY;
        }
    }
};

} // namespace

CQelColorSpace::CQelColorSpace()
{
    Expose<ColorSpacePart>();
}

bool CQelColorSpace::Clear()
{
    const bool changes = GetKind() != QelColorSpaceNone;
    m_content = std::monostate();
    return changes;
}

bool CQelColorSpace::SetCalibration(const CQelCalibration& calibration)
{
    if (const auto* held = GetCalibration(); held && std::ranges::equal(held->words, calibration.words))
        return false;
    m_content = calibration;
    return true;
}

bool CQelColorSpace::SetProfile(std::span<const std::uint8_t> bytes)
{
    // Content of another kind gives null here and so counts as a change.
    if (const auto* held = GetProfile(); held && std::ranges::equal(*held, bytes))
        return false;
    // The new vector is complete before the old content goes, so a failed allocation leaves the
    // object as it was.
    m_content = Profile(bytes.begin(), bytes.end());
    return true;
}

} // namespace qel
