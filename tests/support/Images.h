#pragma once

// Small pages for the tests of images. Everything is measured in pixels, which are the device's.

#include "support/Canvas.h"
#include "support/Host.h"

#include <functional>
#include <utility>

namespace test {

using Image = ComPtr<IQelImage>;

CQelFrame PixelFrame(const RECT& rect, double rotation = 0);
CQelDeviceMapping PixelMapping(const RECT& target);

ComPtr<IQelBitmap> BitmapOf(const Canvas& picture);
ComPtr<IQelBitmap> SolidBitmap(COLORREF color, int width = 8, int height = 8);

/// A bitmap image that is stretched to its frame.
Image ImageOf(const ComPtr<IQelBitmap>& bitmap);
Image SolidImage(COLORREF color);
Image ContainerOf(const Image& child);
Image Composite(int width, int height);
/// Adds an item without a key or a name.
void Place(const Image& composite, const Image& child, const CQelFrame& frame, const CQelClip& clip = {});

/// Of either class of text, three letters long.
Image Text(REFCLSID classId);
/// Of either class of barcode, for the text "1".
template <class Interface>
Image Barcode(REFCLSID classId)
{
    const auto barcode = Create<Interface>(classId);
    Must(barcode->PutText(_bstr_t(L"1")));
    return As<IQelImage>(barcode);
}
/// A vector image of a grey triangle.
Image Ornament();

HRESULT Draw(const Image& image, HDC dc, const RECT& target, const CQelFrame& frame, DWORD flags = 0);
/// Over the whole canvas.
HRESULT Draw(const Image& image, const Canvas& canvas, DWORD flags = 0);

/// Whether IQelPersistArchive or IQelPersistStorage says so.
bool IsDirty(const Image& image);

/// A target that cannot be read back, as a printer cannot.
class Recording
{
public:
    Recording() = default;
    Recording(const Recording&) = delete;
    ~Recording();

    operator HDC() const { return m_dc; }
    /// Ends the recording and plays it, pixel for pixel.
    void PlayOnto(const Canvas& canvas);

private:
    HDC m_dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
};

/// Hears both kinds of an image's notices, and writes their names into `heard`: "Changed BeginRender ".
class Listener
{
public:
    explicit Listener(const Image& image);

    void Disconnect();
    /// Empties `heard`, and answers what it held.
    std::string Take() { return std::exchange(heard, {}); }

    std::string heard;
    /// What the begin notices answer.
    VARIANT_BOOL answer = VARIANT_TRUE;
    /// Runs inside each notice.
    std::function<void(std::string_view notice, IQelImage* source)> react;

private:
    VARIANT_BOOL Hear(const char* notice, IQelImage* source);

    struct Events final : HostObject<IQelImageEvents>
    {
        explicit Events(Listener& listener) : owner(listener) {}
        STDMETHODIMP OnChanged(IQelImage* image) override { return owner.Hear("Changed", image), S_OK; }
        STDMETHODIMP OnReserved(IQelImage* image) override { return owner.Hear("Reserved", image), S_OK; }
        STDMETHODIMP OnLoaded(IQelImage* image) override { return owner.Hear("Loaded", image), S_OK; }
        Listener& owner;
    };

    struct Notices final : HostObject<IQelImageNotify>
    {
        using Answer = VARIANT_BOOL;
        explicit Notices(Listener& listener) : owner(listener) {}
        STDMETHODIMP_(Answer) BeginRender(IQelImage* image) override
        {
            return owner.Hear("BeginRender", image);
        }
        STDMETHODIMP EndRender(IQelImage* image) override { return owner.Hear("EndRender", image), S_OK; }
        STDMETHODIMP_(Answer) BeginLoad(IQelImage* image) override { return owner.Hear("BeginLoad", image); }
        STDMETHODIMP EndLoad(IQelImage* image) override { return owner.Hear("EndLoad", image), S_OK; }
        STDMETHODIMP_(Answer) BeginSave(IQelImage* image) override { return owner.Hear("BeginSave", image); }
        STDMETHODIMP EndSave(IQelImage* image) override { return owner.Hear("EndSave", image), S_OK; }
        Listener& owner;
    };

    Events m_events{*this};
    Notices m_notices{*this};
    Connection m_eventsConnection;
    Connection m_noticesConnection;
};

/// A draw callback made of a function.
class Callback final : public CQelDrawCallback
{
public:
    explicit Callback(std::function<HRESULT(HDC, IQelImage*)> function) : m_function(std::move(function)) {}
    STDMETHODIMP BeforeDraw(HDC dc, IQelImage* image) override { return m_function(dc, image); }

    /// Draws an image over the whole canvas, with this callback.
    HRESULT Draw(const Image& image, const Canvas& canvas, DWORD flags = 0);

private:
    std::function<HRESULT(HDC, IQelImage*)> m_function;
};

} // namespace test
