// The interfaces that the base implements for the classes that choose to expose them.

#include "framework/ComError.h"
#include "image/base/ImagePart.h"

namespace qel {

namespace {

// Hands out the mask itself, not a copy, so what a host does to it shows in every image that
// shares the slot, such as a clone. Putting null empties the slot.
class MaskPart final : public ImagePart<CQelImageBase, IQelImageMask>
{
    STDMETHODIMP GetMask(IQelBitmap** mask) override
    {
        return Guard([&] { HandOut(mask, [&] { return Object().GetMaskBitmap(); }); });
    }

    STDMETHODIMP PutMask(IQelBitmap* mask) override
    {
        return GuardChange([&] { Object().SetMaskBitmap(mask); });
    }
};

// Putting the bitmap that is already there changes nothing, because the slot compares object
// identity and keeps its node, with the cache key in it.
class AuxBitmapPart final : public ImagePart<CQelImageBase, IQelImageAuxBitmap>
{
    STDMETHODIMP GetAuxBitmap(IQelBitmap** bitmap) override
    {
        return Guard([&] { HandOut(bitmap, [&] { return Object().GetAuxBitmap(); }); });
    }

    STDMETHODIMP PutAuxBitmap(IQelBitmap* bitmap) override
    {
        return GuardChange([&] { Object().SetAuxBitmap(bitmap); });
    }
};

// The placeholder is held by reference and shared with clones, which take over the pointer and not
// a copy of the image. Null removes it.
class PlaceholderPart final : public ImagePart<CQelImageBase, IQelImagePlaceholder>
{
    STDMETHODIMP GetPlaceholder(IQelImage** image) override
    {
        return Guard([&] { HandOut(image, [&] { return Object().GetPlaceholderImage(); }); });
    }

    STDMETHODIMP PutPlaceholder(IQelImage* image) override
    {
        return GuardChange([&] { Object().SetPlaceholderImage(image); });
    }
};

// Each property is one field of the display block, named by a member pointer, so two templates
// serve all the accessors. Field and value types are separate parameters because they can differ,
// as std::int32_t and long do.
class BitmapDisplayPart final : public Part<CQelImageBase, IQelBitmapDisplay>
{
    using Block = DisplayBlock;

    STDMETHODIMP GetPanX(double* pan) override { return Get(&Block::panX, pan); }
    STDMETHODIMP PutPanX(double pan) override { return Put(&Block::panX, pan); }
    STDMETHODIMP GetPanY(double* pan) override { return Get(&Block::panY, pan); }
    STDMETHODIMP PutPanY(double pan) override { return Put(&Block::panY, pan); }
    STDMETHODIMP GetZoom(double* zoom) override { return Get(&Block::zoom, zoom); }
    STDMETHODIMP PutZoom(double zoom) override { return Put(&Block::zoom, zoom); }
    STDMETHODIMP GetAspectLock(VARIANT_BOOL* lock) override { return Get(&Block::aspectLock, lock); }
    // The comparison turns any nonzero VARIANT_BOOL, including VARIANT_TRUE, which is -1, into the
    // bool that the field holds.
    STDMETHODIMP PutAspectLock(VARIANT_BOOL lock) override { return Put(&Block::aspectLock, lock != 0); }
    STDMETHODIMP GetAspectWidth(long* width) override { return Get(&Block::aspectWidth, width); }
    STDMETHODIMP PutAspectWidth(long width) override { return Put(&Block::aspectWidth, width); }
    STDMETHODIMP GetAspectHeight(long* height) override { return Get(&Block::aspectHeight, height); }
    STDMETHODIMP PutAspectHeight(long height) override { return Put(&Block::aspectHeight, height); }

    template <class Field, class Value>
    HRESULT Get(Field Block::*field, Value* value) const
    {
        return Guard([&] { Out(value) = Object().GetDisplayBlock().*field; });
    }

    template <class Field, class Value>
    HRESULT Put(Field Block::*field, Value value) const
    {
        return Guard([&] {
            Block block = Object().GetDisplayBlock();
            // The exchange writes to the local copy and answers the old value. Putting 2 over a
            // zoom of 1 compares 1 with 2 and goes on; putting 2 again compares 2 with 2 and
            // returns without a notice.
            if (std::exchange(block.*field, value) == value)
                return;
            Object().SetDisplayBlock(block);
            // Comes last, so that a sink which reads or saves the image finds the new block and
            // the modified flag in place.
            Object().FireChanged();
        });
    }
};

class ColorSpaceHolderPart final : public Part<CQelImageBase, IQelColorSpaceHolder>
{
    STDMETHODIMP GetColorSpace(IUnknown** colorSpace) override
    {
        return Guard([&] { HandOut(colorSpace, [&] { return Object().GetColorSpace(); }); });
    }

    STDMETHODIMP PutColorSpace(IUnknown* colorSpace) override
    {
        return Guard([&] {
            // Compares object identity, so another object describing the same colour space still
            // counts as a change.
            if (SameObject(Object().GetColorSpace().Get(), colorSpace))
                return;
            Object().SetColorSpace(colorSpace);
            Object().FireChanged();
        });
    }
};

class BlitRectsPart final : public Part<CQelImageBase, IQelImageBlitRects>
{
    STDMETHODIMP GetBlitRects(const RECT* frame, long, long* width, long* height, RECT* image, RECT* visible,
                              RECT* window, long) override
    {
        // S_FALSE is a success code too, so a caller has to compare with S_OK before using the
        // rectangles. The base's GetBlitRects answers false and leaves them as they were.
        return Guard([&] {
            return Object().GetBlitRects(In(frame), Out(width), Out(height), Out(image), Out(visible),
                                         Out(window))
                       ? S_OK
                       : S_FALSE;
        });
    }
};

class PdfPathPart final : public Part<CQelImageBase, IQelImagePdfPath>
{
    STDMETHODIMP GetPdfPath(const RECT* box, short pixelsPerInch, long, BSTR* path) override
    {
        // By COM's rules the string belongs to the caller, who frees it with SysFreeString.
        return Guard(
            [&] { HandOut(path, [&] { return MakeBstr(Object().GetPdfPath(In(box), pixelsPerInch)); }); });
    }
};

} // namespace

// The base's copy constructor exposes only the image and its events, so a clone lacks this
// interface unless the copy constructor of its class calls this again. The same holds for the
// functions below.
void CQelImageBase::ExposeMask()
{
    Expose<MaskPart>();
}

void CQelImageBase::ExposeAuxBitmap()
{
    Expose<AuxBitmapPart>();
}

void CQelImageBase::ExposePlaceholder()
{
    Expose<PlaceholderPart>();
}

void CQelImageBase::ExposeBitmapDisplay()
{
    // The same part also answers to the older identifier, so its one method table serves hosts
    // that ask for either.
    Expose<BitmapDisplayPart>({IID_IQelBitmapDisplayOlder});
}

// Of use only to a class that overrides both colour space methods: the base answers null and
// ignores what is put.
void CQelImageBase::ExposeColorSpaceHolder()
{
    Expose<ColorSpaceHolderPart>();
}

void CQelImageBase::ExposeBlitRects()
{
    Expose<BlitRectsPart>();
}

void CQelImageBase::ExposePdfPath()
{
    Expose<PdfPathPart>();
}

} // namespace qel
