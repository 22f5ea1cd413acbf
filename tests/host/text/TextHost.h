/*
 * Wraps one text image together with the mapping, frame and clip that its drawing calls need, so
 * that a test can edit it, measure it and read back its ink or saved bytes. The interfaces are all
 * queried from the same object, so a change made through one shows in the others.
 */
#pragma once

#include "support/Canvas.h"
#include "support/Streams.h"

#include <cwchar>

namespace test {

/// An image of one of the two text classes, in a frame of 300 by 200 pixels at (50, 100) on a square canvas.
class TextHost
{
public:
    static constexpr int kSide = 400;
    static constexpr RECT kBox{50, 100, 350, 300};

    explicit TextHost(ComPtr<IQelImage> object) : image(std::move(object)) {}
    explicit TextHost(REFCLSID classId, const wchar_t* text = L"") : TextHost(Create<IQelImage>(classId))
    {
        // The face must be current before the insertion, because inserted text takes the current
        // format. Without text, the object stays as created.
        if (*text) {
            const QELCHARFORMAT face{.mask = QelCharMask::Face, .face = L"Liberation Mono"};
            Must(content->SetCurrentFormat(&face));
            Must(content->InsertText(text, std::wcslen(text)));
        }
    }

    std::wstring Text() const
    {
        BSTR text = nullptr;
        Must(content->GetText(0, LONG_MAX, &text));
        // The temporary owns the string and frees it once the copy is made.
        return static_cast<const wchar_t*>(_bstr_t(text, false));
    }

    void SetPixelSize(double size) const
    {
        const QELTEXTMAPPING pixels{QelUnit::Device, 0, size};
        Must(layout->SetMapping(&pixels));
        // The result is left unchecked, as the path class answers S_FALSE here.
        layout->SetAutoSize(VARIANT_FALSE);
    }

    double Scale() const
    {
        double scale = 0;
        // The one-pixel canvas only lends its device context for measuring.
        Must(layout->GetLayoutScale(Canvas(1, 1), &mapping, &frame, nullptr, &scale));
        return scale;
    }

    HRESULT Draw(HDC dc, DWORD flags = 0) const { return image->Draw(dc, &mapping, &frame, &clip, flags); }

    RECT Ink(DWORD flags = 0) const
    {
        const Canvas canvas(kSide, kSide);
        Must(Draw(canvas, flags));
        return canvas.InkBounds();
    }

    Bytes Save() const
    {
        const ComPtr<IStream> stream = MemoryStream();
        // TRUE also clears the object's dirty flag.
        Must(persist->Save(stream.Get(), TRUE));
        return StreamBytes(stream.Get());
    }

    HRESULT Load(const Bytes& record) const { return persist->Load(MemoryStream(record).Get()); }

    // Has to be declared first, since the members below are initialised from it in order.
    const ComPtr<IQelImage> image;
    const ComPtr<IQelTextContent> content = As<IQelTextContent>(image);
    const ComPtr<IQelTextLabels> labels = As<IQelTextLabels>(image);
    const ComPtr<IQelTextLayout> layout = As<IQelTextLayout>(image);
    const ComPtr<IPersistStream> persist = As<IPersistStream>(image);

    CQelDeviceMapping mapping = QelDeviceRectMapping({0, 0, kSide, kSide});
    // Centre and size: 200 ± 150 across and 200 ± 100 down give kBox.
    CQelFrame frame{QelUnit::Pixels, 200, 200, 300, 200};
    CQelClip clip;
};

inline constexpr CLSID kTextClasses[] = {CLSID_QelTextImage, CLSID_QelTextPathImage};

} // namespace test
