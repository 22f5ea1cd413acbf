// IQelBitmap, with its methods grouped by topic; the public header has them in the order of their slots.

#include "bitmap/com/BitmapCOM.h"

#include "bitmap/com/BitmapInformationCOM.h"
#include "foundation/ArchiveStream.h"
#include "framework/Numbers.h"
#include "framework/Strings.h"

#include <algorithm>

namespace qel {

namespace {

std::string Ansi(BSTR text)
{
    return ToAnsi(TextOf(text));
}

// A host's rectangle may span more than an int holds.
int WidthOf(const RECT& rect)
{
    return Truncate(static_cast<double>(rect.right) - rect.left);
}

// Subtracts in double as well: bottom 2000000000 and top -2000000000 lie 4000000000 apart, which
// is more than a 32-bit long holds.
int HeightOf(const RECT& rect)
{
    return Truncate(static_cast<double>(rect.bottom) - rect.top);
}

/// A host's palette has an entry for every index of the depth.
kit::Colors ColorsAt(const RGBQUAD* palette, long bitsPerPixel)
{
    // Palettes belong to depths of 1 to 8 bits. At 24 bits, or with a null palette, the result is
    // empty and the pointer is not read.
    constexpr long kMostIndexBits = 8;
    if (!palette || bitsPerPixel < 1 || bitsPerPixel > kMostIndexBits)
        return {};
    // The pointer comes without a length, so the count is worked out from the depth: 4 bits give
    // 16 entries and 8 bits give 256. The host's array must be at least that long.
    return {palette, std::size_t{1} << bitsPerPixel};
}

// Takes a snapshot: the record is filled once and moved into the new object, so later edits of the
// bitmap do not show in it.
ComPtr<IQelBitmapInformation> Describe(const CQelBitmap& bitmap)
{
    CQelBitmapInformation record;
    bitmap.GetInformation(record);
    return MakeObject<CQelBitmapInformationCOM>(std::move(record))->As<IQelBitmapInformation>();
}

// Writes to the answer only when it succeeds. An empty block gives S_FALSE and a failed allocation
// E_OUTOFMEMORY, and both leave the VARIANT as it came.
HRESULT AnswerPixels(const CQelPixelBlock& block, VARIANT& answer)
{
    if (block.values.empty())
        return S_FALSE;
    // The lower bounds are the block's own left and top, so a host indexes the array with the
    // bitmap's coordinates. The first dimension, x, varies fastest in a SAFEARRAY, so the values
    // are laid out row after row. For left 10, top 20, width 3 and height 2, element (11, 21) is
    // the value at 1 + 1 * 3 = 4.
    SAFEARRAYBOUND bounds[] = {{static_cast<ULONG>(block.width), block.left},
                               {static_cast<ULONG>(block.height), block.top}};
    SAFEARRAY* array = SafeArrayCreate(VT_UI4, std::size(bounds), bounds);
    if (!array)
        return E_OUTOFMEMORY;
    // The copy has no bound of its own: the block must hold no more than width times height
    // values, since the array was sized from those two numbers.
    std::ranges::copy(block.values, static_cast<COLORREF*>(array->pvData));
    answer.vt = VT_ARRAY | VT_UI4;
    answer.parray = array;
    return S_OK;
}

// Forwards the slots of IQelBitmap to the CQelBitmap inside the object, or to the object itself
// where more than the picture is involved. Apart from the reserved slots, every method works
// inside Guard, directly or through the helpers below, so that errors thrown further down become
// result codes and do not cross the COM boundary.
class BitmapPart final : public Part<CQelBitmapCOM, IQelBitmap>
{
    CQelBitmap& Bitmap() const { return Object().Bitmap(); }

    HRESULT Run(void (CQelBitmap::*operation)()) const
    {
        return Guard([&] { (Bitmap().*operation)(); });
    }

    /// Records the edit that the handle's member makes.
    template <auto kEdit, class... Parameters>
    HRESULT Record(const Parameters&... parameters) const
    {
        return Guard([&] { Bitmap().Record<kEdit>(parameters...); });
    }

    /// True is answered as 1, not as VARIANT_TRUE.
    template <class Answer, class Value>
    HRESULT Ask(Answer* answer, Value (CQelBitmap::*query)() const) const
    {
        // The assignment converts the query's value to the host's type, so one template serves
        // flags, numbers, colours and whole structures. Hosts must test flags for nonzero: 1 is
        // not equal to VARIANT_TRUE, which is -1.
        return Guard([&] { Out(answer) = (Bitmap().*query)(); });
    }

    // Answers a new COM object around the bitmap that the query gives. A result that is not valid
    // becomes a null pointer with S_FALSE, which is a success code, so hosts have to check the
    // pointer or compare with S_OK.
    HRESULT AnswerBitmap(IQelBitmap** answer, CQelBitmap (CQelBitmap::*query)() const) const
    {
        return Guard([&] {
            HandOut(answer, [&] {
                const CQelBitmap result = (Bitmap().*query)();
                return result.IsValid() ? MakeObject<CQelBitmapCOM>(result)->As<IQelBitmap>() : nullptr;
            });
            return *answer ? S_OK : S_FALSE;
        });
    }

    // Shared by CropFrom and PasteFrom. The source has to yield a native bitmap, because the
    // reshaping needs a CQelBitmap; any other gets E_FAIL and this bitmap stays as it was. The
    // rectangle goes on as a corner and a size: left 10, top 20, right 110, bottom 70 becomes 10,
    // 20, 100, 50.
    HRESULT ReshapeFrom(IQelBitmap* source, const RECT* rectangle,
                        void (CQelBitmap::*reshape)(const CQelBitmap&, int, int, int, int)) const
    {
        return Guard([&] {
            const RECT& area = In(rectangle);
            const CQelBitmap* native = FindNativeBitmap(Out(source));
            if (!native)
                return E_FAIL;
            (Bitmap().*reshape)(*native, area.left, area.top, WidthOf(area), HeightOf(area));
            return S_OK;
        });
    }

    // Queries.

    STDMETHODIMP IsValid(VARIANT_BOOL* valid) override { return Ask(valid, &CQelBitmap::IsValid); }
    STDMETHODIMP GetKeepFinal(VARIANT_BOOL* keep) override { return Ask(keep, &CQelBitmap::GetKeepFinal); }
    STDMETHODIMP GetDraftEnabled(VARIANT_BOOL* on) override { return Ask(on, &CQelBitmap::IsDraftEnabled); }
    STDMETHODIMP HasFinal(VARIANT_BOOL* has) override { return Ask(has, &CQelBitmap::HasFinal); }
    STDMETHODIMP HasDraft(VARIANT_BOOL* has) override { return Ask(has, &CQelBitmap::HasDraft); }
    STDMETHODIMP GetMaskEnabled(VARIANT_BOOL* on) override { return Ask(on, &CQelBitmap::IsMaskEnabled); }
    STDMETHODIMP GetSuspendTasks(VARIANT_BOOL* on) override
    {
        return Ask(on, &CQelBitmap::IsTaskQueueSuspended);
    }
    STDMETHODIMP IsDeferred(VARIANT_BOOL* deferred) override
    {
        return Ask(deferred, &CQelBitmap::IsDeferred);
    }
    STDMETHODIMP GetMaskType(long* type) override { return Ask(type, &CQelBitmap::GetMaskType); }
    STDMETHODIMP GetMaskColor(COLORREF* color) override { return Ask(color, &CQelBitmap::GetMaskColor); }

    STDMETHODIMP GetChromaKeyMask(CQelChromaKeyParameters* parameters) override
    {
        return Ask(parameters, &CQelBitmap::GetChromaKeyMask);
    }

    STDMETHODIMP GetWidth(long* width) override
    {
        return Guard([&] { Out(width) = Bitmap().GetSize().cx; });
    }

    STDMETHODIMP GetHeight(long* height) override
    {
        return Guard([&] { Out(height) = Bitmap().GetSize().cy; });
    }

    // Lends the address of the inner bitmap, without a reference to keep it alive.
    // FindNativeBitmap casts the void pointer back to CQelBitmap, so this must remain a pointer of
    // exactly that type.
    STDMETHODIMP GetNativeBitmap(void** bitmap) override
    {
        return Guard([&] { Out(bitmap) = &Bitmap(); });
    }

    STDMETHODIMP GetInformation(IQelBitmapInformation** information) override
    {
        return Guard([&] { HandOut(information, [&] { return Describe(Bitmap()); }); });
    }

    STDMETHODIMP GetPixels(const RECT* rectangle, VARIANT* pixels) override
    {
        return Guard([&] {
            VARIANT& answer = Out(pixels);
            const RECT& area = In(rectangle);
            return AnswerPixels(Bitmap().GetPixels(area.left, area.top, WidthOf(area), HeightOf(area)),
                                answer);
        });
    }

    // Settings.

    STDMETHODIMP SetKeepFinal(VARIANT_BOOL keep) override
    {
        // Any nonzero value counts as true, so VARIANT_TRUE, which is -1, and a plain 1 have the
        // same effect. The other VARIANT_BOOL arguments below are read the same way.
        return Guard([&] { Bitmap().SetKeepFinal(keep != 0); });
    }

    STDMETHODIMP SetDraftParameters(long memoryBudget, long bitsPerPixel) override
    {
        return Guard([&] { Bitmap().SetDraftParameters(memoryBudget, bitsPerPixel); });
    }

    STDMETHODIMP SetDraftEnabled(VARIANT_BOOL enabled) override
    {
        return Guard([&] { Bitmap().SetDraftEnabled(enabled != 0); });
    }

    STDMETHODIMP SetSuspendTasks(VARIANT_BOOL suspend) override
    {
        return Guard([&] { Bitmap().SetSuspendTasks(suspend != 0); });
    }

    STDMETHODIMP SetSaveOptions(VARIANT_BOOL compress, long quality) override
    {
        return Guard([&] { Bitmap().SetSaveOptions(compress != 0, quality); });
    }

    STDMETHODIMP SetInformationNotify(long count, long hostValue) override
    {
        // Goes to the COM object and not straight to the bitmap, because the event sinks are
        // reached from there.
        return Guard([&] { Object().SetInformationNotify(count, hostValue); });
    }

    STDMETHODIMP SetProgressNotify(long count, long hostValue) override
    {
        return Guard([&] { Object().SetProgressNotify(count, hostValue); });
    }

    // Taking a picture in.

    STDMETHODIMP Create(long width, long height, long bitsPerPixel, const RGBQUAD* palette) override
    {
        return Guard([&] { Bitmap().Create(width, height, bitsPerPixel, ColorsAt(palette, bitsPerPixel)); });
    }

    STDMETHODIMP SetWindowsBitmap(HANDLE bitmap) override
    {
        return Guard([&] { Bitmap().SetWindowsBitmap(bitmap); });
    }

    STDMETHODIMP SetDDB(HDC dc, HBITMAP bitmap, HPALETTE palette) override
    {
        return Guard([&] { Bitmap().SetDDB(dc, bitmap, palette); });
    }

    STDMETHODIMP Assign(IQelBitmap* other) override
    {
        // Runs on the COM object, since the colour space has to come along too. Unlike CropFrom
        // and SetBitmapMask, it accepts bitmaps of other implementations and takes them over as a
        // DIB.
        return Guard([&] { Object().Assign(Out(other)); });
    }

    STDMETHODIMP MakeUnique() override { return Run(&CQelBitmap::MakeUnique); }

    STDMETHODIMP LoadFile(BSTR path, long bitsPerPixel) override
    {
        return Guard([&] { Bitmap().LoadFile(Ansi(path), bitsPerPixel); });
    }

    STDMETHODIMP LoadFileResolution(BSTR path, const SIZE* resolution, long bitsPerPixel) override
    {
        return Guard([&] { Bitmap().LoadFileResolution(Ansi(path), In(resolution), bitsPerPixel); });
    }

    STDMETHODIMP LoadFileStamp(BSTR path) override
    {
        return Guard([&] { Bitmap().LoadFileStamp(Ansi(path)); });
    }

    STDMETHODIMP LoadResource(HMODULE module, BSTR type, BSTR name, long bitsPerPixel) override
    {
        // Both Ansi results are temporaries that last until the end of the whole call expression,
        // so the c_str pointers are valid during LoadResource but not after it.
        return Guard(
            [&] { Bitmap().LoadResource(module, Ansi(type).c_str(), Ansi(name).c_str(), bitsPerPixel); });
    }

    STDMETHODIMP LoadFileFromStream(IStream* stream, long bitsPerPixel) override
    {
        return Guard([&] {
            // Reads an image file out of the stream, the counterpart of SaveFileToStream.
            // LoadFromStream below reads the form that SaveToStream writes.
            CQelArchiveStream archive(&Out(stream));
            Bitmap().LoadFileFromArchive(archive, bitsPerPixel);
        });
    }

    STDMETHODIMP LoadFromStream(IStream* stream, long /*flags*/) override
    {
        // Loads the bitmap alone and leaves the object's colour space as it is; IPersistStream's
        // Load is the one that also looks up the colour space.
        return Guard([&] { Object().LoadFromStream(stream); });
    }

    STDMETHODIMP TwainSelectSource(HWND window) override
    {
        return Guard([&] { CQelBitmap::TwainSelectSource(window); });
    }

    STDMETHODIMP TwainAcquire(HWND window, long bitsPerPixel) override
    {
        return Guard([&] { Bitmap().TwainAcquire(window, bitsPerPixel); });
    }

    // Giving it out.

    STDMETHODIMP ChangeToDIB(HGLOBAL* dib) override
    {
        return Guard([&] { HandOut(dib, [&] { return Bitmap().ChangeToDIB(); }); });
    }

    STDMETHODIMP GetDIB(HGLOBAL* dib) override
    {
        return Guard([&] { HandOut(dib, [&] { return Bitmap().GetDIB(); }); });
    }

    STDMETHODIMP ChangeToDDB(HDC dc, HBITMAP* bitmap) override
    {
        return Guard([&] { HandOut(bitmap, [&] { return Bitmap().ChangeToDDB(dc); }); });
    }

    STDMETHODIMP GetDDB(HDC dc, HBITMAP* bitmap) override
    {
        return Guard([&] { HandOut(bitmap, [&] { return Bitmap().GetDDB(dc); }); });
    }

    STDMETHODIMP SaveFile(BSTR path, long format, long bitsPerPixel, long quality) override
    {
        return Guard([&] { Bitmap().SaveFile(Ansi(path), format, bitsPerPixel, quality); });
    }

    STDMETHODIMP SaveFileToStream(IStream* stream, long format, long bitsPerPixel, long quality) override
    {
        return Guard([&] {
            CQelArchiveStream archive(&Out(stream));
            Bitmap().SaveFileToArchive(archive, format, bitsPerPixel, quality);
        });
    }

    STDMETHODIMP SaveToStream(IStream* stream, long /*flags*/) override
    {
        // Writes the bitmap with the identifier it holds now, without the StoreColorSpace step
        // that IPersistStream's Save runs first.
        return Guard([&] { Object().SaveToStream(stream); });
    }

    STDMETHODIMP Draw(HDC target, const RECT* destination, const RECT* source, long options) override
    {
        return Guard([&] { Bitmap().Draw(target, In(destination), In(source), 0, options); });
    }

    STDMETHODIMP Print(HDC target, const RECT* destination, const RECT* source, long options) override
    {
        return Guard([&] { Bitmap().Print(target, In(destination), In(source), 0, options); });
    }

    STDMETHODIMP GetDC(HDC* dc) override
    {
        return Guard([&] {
            // Cleared before CreateDC runs, so that an exception from it leaves the host with null
            // and not an uninitialised handle. A null DC is answered as E_FAIL.
            Out(dc) = nullptr;
            *dc = Bitmap().CreateDC();
            return *dc ? S_OK : E_FAIL;
        });
    }

    STDMETHODIMP ReleaseDC(HDC dc) override
    {
        return Guard([&] { Bitmap().ReleaseDC(dc); });
    }

    // Reshaping.

    STDMETHODIMP Resize(long width, long height, long bitsPerPixel) override
    {
        return Guard([&] { Bitmap().Resize(width, height, bitsPerPixel); });
    }

    STDMETHODIMP ResizeToMemorySize(long bytes, long bitsPerPixel) override
    {
        return Guard([&] { Bitmap().ResizeToMemorySize(bytes, bitsPerPixel); });
    }

    STDMETHODIMP Resample(long width, long height, long /*bitsPerPixel*/) override
    {
        // The depth is ignored here and in ResampleToMemorySize, so unlike with Resize, passing
        // one has no effect.
        return Guard([&] { Bitmap().Resample(width, height); });
    }

    STDMETHODIMP ResampleToMemorySize(long bytes, long /*bitsPerPixel*/) override
    {
        return Guard([&] { Bitmap().ResampleToMemorySize(bytes); });
    }

    STDMETHODIMP CropFrom(IQelBitmap* source, const RECT* rectangle) override
    {
        return ReshapeFrom(source, rectangle, &CQelBitmap::CropFrom);
    }

    STDMETHODIMP PasteFrom(IQelBitmap* source, const RECT* rectangle) override
    {
        return ReshapeFrom(source, rectangle, &CQelBitmap::PasteFrom);
    }

    STDMETHODIMP CopyRect(const RECT* rectangle, COLORREF fill, IQelBitmap** copy) override
    {
        return Guard([&] {
            // The cut-out is built in a new bitmap, with this one as the source. There is no
            // validity test as in AnswerBitmap: the result is wrapped in an object either way.
            HandOut(copy, [&] {
                const RECT& area = In(rectangle);
                CQelBitmap result;
                result.CopyRect(Bitmap(), area.left, area.top, WidthOf(area), HeightOf(area), fill);
                return MakeObject<CQelBitmapCOM>(result)->As<IQelBitmap>();
            });
        });
    }

    STDMETHODIMP RotateNow(float turns, VARIANT_BOOL grow, COLORREF fill) override
    {
        return Guard([&] { Bitmap().RotateNow(turns, grow != 0, fill); });
    }

    // Recorded edits.

    STDMETHODIMP Invert() override { return Record<&CQelBitmapHandle::Invert>(); }
    STDMETHODIMP GreyScale() override { return Record<&CQelBitmapHandle::GreyScale>(); }
    STDMETHODIMP FlipVertical() override { return Record<&CQelBitmapHandle::FlipVertical>(); }
    STDMETHODIMP FlipHorizontal() override { return Record<&CQelBitmapHandle::FlipHorizontal>(); }

    STDMETHODIMP Rotate(float turns) override
    {
        return Guard([&] { Bitmap().Rotate(turns); });
    }

    STDMETHODIMP Balance(const CQelBalanceParameters* parameters) override
    {
        // Written out instead of using the Record helper, whose arguments are evaluated before its
        // Guard starts. Here In runs inside Guard, so an exception it throws is still turned into
        // a result code.
        return Guard([&] { Bitmap().Record<&CQelBitmapHandle::Balance>(In(parameters)); });
    }

    STDMETHODIMP UnsharpMask(short kernelSize, short amount) override
    {
        return Record<&CQelBitmapHandle::UnsharpMask>(kernelSize, amount);
    }

    STDMETHODIMP BrightnessContrast(float brightness, float contrast) override
    {
        return Guard([&] { Bitmap().BrightnessContrast(brightness, contrast); });
    }

    STDMETHODIMP Saturation(float saturation) override
    {
        return Guard([&] { Bitmap().Saturation(saturation); });
    }

    STDMETHODIMP Process(IUnknown* processor, VARIANT_BOOL now) override
    {
        return Guard([&] { Bitmap().Process(&Out(processor), now != 0); });
    }

    // Masks.

    STDMETHODIMP ClearMask() override { return Run(&CQelBitmap::ClearMask); }
    STDMETHODIMP GetMask(IQelBitmap** mask) override { return AnswerBitmap(mask, &CQelBitmap::GetMask); }

    STDMETHODIMP GetMaskSource(IQelBitmap** source) override
    {
        return AnswerBitmap(source, &CQelBitmap::GetMaskSource);
    }

    STDMETHODIMP SetMaskEnabled(VARIANT_BOOL enabled) override
    {
        return Guard([&] { Bitmap().SetMaskEnabled(enabled != 0); });
    }

    STDMETHODIMP SetChromaKeyMask(const CQelChromaKeyParameters* parameters) override
    {
        return Guard([&] { Bitmap().SetChromaKeyMask(In(parameters)); });
    }

    STDMETHODIMP SetColorMask(COLORREF color) override
    {
        return Guard([&] { Bitmap().SetColorMask(color); });
    }

    STDMETHODIMP SetBitmapMask(IQelBitmap* mask) override
    {
        return Guard([&] {
            const CQelBitmap* native = FindNativeBitmap(Out(mask));
            // The mask must yield a native bitmap too, but the refusal is E_NOINTERFACE where
            // CropFrom and PasteFrom give E_FAIL.
            if (!native)
                return E_NOINTERFACE;
            Bitmap().SetBitmapMask(*native);
            return S_OK;
        });
    }

    // These slots are part of the interface, so each needs an override or the class would stay
    // abstract. They use no argument and no state, and need no Guard because nothing in them can
    // throw.
    STDMETHODIMP Reserved54(long, long, long, long) override { return E_NOTIMPL; }
    STDMETHODIMP Reserved55(long, long, long) override { return E_NOTIMPL; }
    STDMETHODIMP Reserved56(long, long, long, long) override { return E_NOTIMPL; }
    STDMETHODIMP Reserved57(long, long, long) override { return E_NOTIMPL; }
    STDMETHODIMP Reserved63(long) override { return E_NOTIMPL; }
    STDMETHODIMP Reserved67(long) override { return E_NOTIMPL; }
};

} // namespace

// Defined here because BitmapPart sits in an unnamed namespace and cannot be named from another
// source file. The constructor calls this before it exposes the other parts in its body.
void CQelBitmapCOM::ExposeBitmapInterface()
{
    Expose<BitmapPart>({
        QelGuid("916CFD01-2A0A-11D3-BD11-00608C84C060"),
        QelGuid("916CFD04-2A0A-11D3-BD11-00608C84C060"),
        QelGuid("51965FFE-61C7-42D7-BCFB-A440B6FFE625"),
        QelGuid("A0AC3036-5123-4F4B-9F31-2B8400989726"),
        QelGuid("6643C860-5C77-49EF-A0BA-63B50CE33852"),
    });
}

} // namespace qel
