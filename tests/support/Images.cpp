/*
 * Builds the bitmaps, images and frames that tests draw, and the helpers that draw them, record
 * them and listen to them. Pictures start as a Canvas, become a bitmap through BitmapOf and an
 * image through ImageOf, which containers and composites can then take in. Preparation goes
 * through Must and throws on failure, while the Draw functions return their HRESULT for the test
 * to judge. Frames and mappings are in pixels throughout, so one unit is one pixel of the canvas.
 */
#include "support/Images.h"

#include <cstring>
#include <utility>

namespace test {

// A frame is given by its centre and size, not its corners: {10, 20, 30, 60} becomes centre (20,
// 40), width 20 and height 40.
CQelFrame PixelFrame(const RECT& rect, double rotation)
{
    const double width = rect.right - rect.left;
    const double height = rect.bottom - rect.top;
    return {QelUnit::Pixels, rect.left + width / 2, rect.top + height / 2, width, height, rotation};
}

CQelDeviceMapping PixelMapping(const RECT& target)
{
    CQelDeviceMapping mapping = QelDeviceRectMapping(target);
    mapping.unit = QelUnit::Pixels;
    return mapping;
}

ComPtr<IQelBitmap> BitmapOf(const Canvas& picture)
{
    // A BMP file without its file header is a packed DIB, the form that a global memory handle
    // carries, so everything after that header is copied.
    const Bytes file = picture.ToBmp();
    const std::size_t size = file.size() - sizeof(BITMAPFILEHEADER);
    const HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, size);
    // Movable memory has no fixed address, so it must be locked to get a pointer and unlocked
    // before the handle is passed on.
    std::memcpy(GlobalLock(dib), file.data() + sizeof(BITMAPFILEHEADER), size);
    GlobalUnlock(dib);

    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(bitmap->SetWindowsBitmap(dib));
    return bitmap;
}

ComPtr<IQelBitmap> SolidBitmap(COLORREF color, int width, int height)
{
    return BitmapOf(Canvas(width, height, color));
}

Image ImageOf(const ComPtr<IQelBitmap>& bitmap)
{
    const Image image = Create<IQelImage>(CLSID_QelBitmapImage);
    Must(As<IQelBitmapImage>(image)->PutBitmap(bitmap.Get()));
    Must(image->PutLayoutMode(QelModeFill));
    return image;
}

Image SolidImage(COLORREF color)
{
    return ImageOf(SolidBitmap(color));
}

Image ContainerOf(const Image& child)
{
    const Image container = Create<IQelImage>(CLSID_QelImageContainer);
    Must(As<IQelImageContainer>(container)->PutChild(child.Get()));
    return container;
}

Image Composite(int width, int height)
{
    const Image composite = Create<IQelImage>(CLSID_QelCompositeImage);
    const CQelSize size = {QelUnit::Pixels, static_cast<double>(width), static_cast<double>(height)};
    Must(composite->PutSize(&size));
    return composite;
}

void Place(const Image& composite, const Image& child, const CQelFrame& frame, const CQelClip& clip)
{
    Must(As<IQelCompositeImage>(composite)->AddItem({}, nullptr, &frame, &clip, child.Get()));
}

Image Text(REFCLSID classId)
{
    const auto text = Create<IQelTextContent>(classId);
    const QELCHARFORMAT face{.mask = QelCharMask::Face, .face = L"Liberation Serif"};
    Must(text->SetCurrentFormat(&face));
    // The 3 is the number of characters, without the terminator.
    Must(text->InsertText(L"Ann", 3));
    return As<IQelImage>(text);
}

Image Ornament()
{
    // Without a file name the metafile is kept in memory, and without a reference device it takes
    // the display's measures.
    const HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    const POINT triangle[] = {{0, 0}, {90, 30}, {20, 90}};
    Polygon(dc, triangle, 3);

    const auto image = Create<IQelVectorImage>(CLSID_QelVectorImage);
    ComPtr<IQelVector> vector;
    Must(image->GetVector(&vector));
    // Closing ends the recording and turns the context into the metafile handle; the context
    // cannot be used after this.
    Must(vector->AttachHandles(nullptr, CloseEnhMetaFile(dc)));
    return As<IQelImage>(image);
}

HRESULT Draw(const Image& image, HDC dc, const RECT& target, const CQelFrame& frame, DWORD flags)
{
    const CQelDeviceMapping mapping = PixelMapping(target);
    const CQelClip clip;
    return image->Draw(dc, &mapping, &frame, &clip, flags);
}

HRESULT Draw(const Image& image, const Canvas& canvas, DWORD flags)
{
    return Draw(image, canvas, canvas.Rect(), PixelFrame(canvas.Rect()), flags);
}

bool IsDirty(const Image& image)
{
    ComPtr<IQelPersistArchive> record;
    // An image is asked through its archive interface if it has one, otherwise through the storage
    // one, which it must then have. The comparison is with S_OK because S_FALSE, the answer for
    // unchanged, is a success code as well.
    return (SUCCEEDED(image.As(&record)) ? record->IsDirty() : As<IQelPersistStorage>(image)->IsDirty()) ==
           S_OK;
}

Recording::~Recording()
{
    // A recording that was never played is still open, and it has to be closed to get a handle
    // that can be deleted.
    if (m_dc)
        DeleteEnhMetaFile(CloseEnhMetaFile(m_dc));
}

void Recording::PlayOnto(const Canvas& canvas)
{
    // Leaves m_dc null, so the destructor does not close it again. A recording can therefore be
    // played once.
    const HENHMETAFILE metafile = CloseEnhMetaFile(std::exchange(m_dc, nullptr));
    ENHMETAHEADER header = {};
    GetEnhMetaFileHeader(metafile, sizeof(header), &header);

    // Played into the rectangle that its frame stands for, a metafile is neither moved nor scaled. That frame
    // is rounded to hundredths of a millimetre, so it is replaced by one of exactly the whole device.
    Bytes bytes(header.nBytes);
    // Works on a copy of the bytes, as the header of an existing metafile cannot be changed in
    // place.
    GetEnhMetaFileBits(metafile, header.nBytes, bytes.data());
    DeleteEnhMetaFile(metafile);
    // The frame is in hundredths of a millimetre and the device size in whole ones, so a device
    // 320 mm wide gets a right edge of 32000.
    header.rclFrame = {0, 0, header.szlMillimeters.cx * 100, header.szlMillimeters.cy * 100};
    // Only the fields before dSignature are written back, which include the frame; the rest of the
    // bytes stay as recorded.
    std::memcpy(bytes.data(), &header, offsetof(ENHMETAHEADER, dSignature));

    const HENHMETAFILE exact = SetEnhMetaFileBits(header.nBytes, bytes.data());
    // The same whole device, now in pixels. Frame and target agree, so a point recorded at (5, 7)
    // lands at (5, 7).
    const RECT device = {0, 0, header.szlDevice.cx, header.szlDevice.cy};
    EXPECT_TRUE(PlayEnhMetaFile(canvas, exact, &device));
    DeleteEnhMetaFile(exact);
}

// Connecting goes through Must, so an image that refuses either sink makes the constructor throw.
Listener::Listener(const Image& image)
    : m_eventsConnection(image.Get(), IID_IQelImageEvents, &m_events),
      m_noticesConnection(image.Get(), IID_IQelImageNotify, &m_notices)
{
}

void Listener::Disconnect()
{
    m_eventsConnection.Disconnect();
    m_noticesConnection.Disconnect();
}

VARIANT_BOOL Listener::Hear(const char* notice, IQelImage* source)
{
    // Each name is followed by a space, the last one too, so expected texts must end with one. It
    // is added before react runs, which can thus already see it.
    heard.append(notice).append(" ");
    if (react)
        react(notice, source);
    // Read after react has run, so react can still change the answer to this very notice.
    return answer;
}

HRESULT Callback::Draw(const Image& image, const Canvas& canvas, DWORD flags)
{
    const CQelDeviceMapping mapping = PixelMapping(canvas.Rect());
    const CQelFrame frame = PixelFrame(canvas.Rect());
    const CQelClip clip;
    // Passes this object as the receiver of the callbacks; the rest matches an ordinary Draw over
    // the whole canvas.
    return image->DrawWithCallback(canvas, &mapping, &frame, &clip, flags, this);
}

} // namespace test
