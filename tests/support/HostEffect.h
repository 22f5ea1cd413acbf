/*
 * Stands in for an effect in an image's effect list and hands each drawing pass to a function that
 * the test sets. RenderBehind and RenderInFront pack their arguments into a Pass that differs in
 * inFront, and the result of render goes back to the caller. CastShadow installs a ready-made
 * render, built on PaintCoverage.
 */
#pragma once

#include "support/Images.h"

namespace test {

/// An effect of the host's own, which notes what it is given and draws what the test says.
class HostEffect final : public HostObject<IQelEffect>
{
public:
    static constexpr char kType[] = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    static constexpr CLSID kClassID = QelGuid(kType);

    // What one call received. The bounds are copied, but dc and coverage are borrowed without a
    // reference, so a Pass should not be kept after render returns.
    struct Pass
    {
        bool inFront;
        HDC dc;
        RECT bounds;
        float rotation;
        IQelBitmap* coverage;
    };

    STDMETHODIMP GetEffectType(GUID* type) override { return *type = kClassID, S_OK; }
    STDMETHODIMP Clone(IQelEffect**) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameters(BSTR* text) override
    {
        return *text = SysAllocString(parameters.c_str()), S_OK;
    }
    STDMETHODIMP SetParameters(BSTR text) override
    {
        // The text is stored before it is judged, so a test can also see the one that was refused.
        parameters = text;
        return parameters == L"refused" ? E_INVALIDARG : S_OK;
    }

    STDMETHODIMP RenderBehind(HDC dc, const CQelDeviceMapping*, const RECT* bounds, float rotation, IUnknown*,
                              IQelBitmap* coverage, long) override
    {
        return render({false, dc, *bounds, rotation, coverage});
    }

    STDMETHODIMP RenderInFront(HDC dc, const CQelDeviceMapping*, const RECT* bounds, float rotation,
                               IUnknown*, IQelBitmap* coverage, long) override
    {
        return render({true, dc, *bounds, rotation, coverage});
    }

    // Release never deletes a HostObject, so the effect must outlive whatever still refers to it.
    void AddTo(const Image& image) { Must(As<IQelEffectList>(image)->Append(this)); }

    /// Behind the image, darkens what it covers once moved by `offset`.
    void CastShadow(int offset)
    {
        // The offset is captured by value, since the function runs long after CastShadow has
        // returned. With SRCAND, white coverage leaves the target as it is and black turns it
        // black.
        render = [offset](const Pass& pass) {
            return pass.inFront ? S_OK : PaintCoverage(pass, pass.dc, offset, SRCAND);
        };
    }

    static HRESULT PaintCoverage(const Pass& pass, HDC dc, int offset = 0, DWORD operation = SRCCOPY)
    {
        // The whole coverage bitmap is the source; only the destination moves with the offset.
        RECT all = {};
        pass.coverage->GetWidth(&all.right);
        pass.coverage->GetHeight(&all.bottom);
        RECT place = pass.bounds;
        OffsetRect(&place, offset, offset);
        return pass.coverage->Draw(dc, &place, &all, operation);
    }

    std::wstring parameters;
    std::function<HRESULT(const Pass&)> render = [](const Pass&) { return S_OK; };
};

} // namespace test
