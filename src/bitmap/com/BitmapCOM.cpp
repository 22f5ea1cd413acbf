/*
 * Gives a CQelBitmap its COM face. Small parts each implement one interface and pass calls on to
 * the bitmap that the object holds by value, or to the object itself where colour space, events or
 * streams are involved. The constructor exposes the parts and makes the connection point through
 * which the bitmap's notices reach host sinks. Persistence depends on order, because the colour
 * space identifier lives in the bitmap: it is set before the bitmap is written and read after the
 * bitmap is loaded.
 */
#include "bitmap/com/BitmapCOM.h"

#include "bitmap/com/BitmapInformationCOM.h"
#include "foundation/ArchiveDummy.h"
#include "foundation/ArchiveStream.h"
#include "framework/ComError.h"
#include "framework/Strings.h"

#include <qel/ColorSpace.h>

namespace qel {

namespace {

class ResolutionPart final : public Part<CQelBitmapCOM, IQelBitmapResolution>
{
    STDMETHODIMP SetResolution(long x, long y) override
    {
        return Guard([&] { Object().Bitmap().SetResolution(x, y); });
    }
};

class PrimattePart final : public Part<CQelBitmapCOM, IQelBitmapPrimatte>
{
    STDMETHODIMP SetPrimatteMask(BSTR settings) override
    {
        return Guard([&] { Object().Bitmap().SetPrimatteMask(ToAnsi(TextOf(settings))); });
    }

    STDMETHODIMP GetPrimatteSettings(BSTR* settings) override
    {
        return Guard(
            [&] { HandOut(settings, [&] { return MakeBstr(Object().Bitmap().GetPrimatteSettings()); }); });
    }
};

class PrimatteSamplesPart final : public Part<CQelBitmapCOM, IQelBitmapPrimatteSamples>
{
    STDMETHODIMP SetPrimatteSamples(BSTR keep, BSTR remove, float rotation) override
    {
        return Guard([&] {
            Object().Bitmap().SetPrimatteSamples(ToAnsi(TextOf(keep)), ToAnsi(TextOf(remove)), rotation);
        });
    }
};

class LutPart final : public Part<CQelBitmapCOM, IQelBitmapLUT>
{
    STDMETHODIMP ApplyLUT(const VARIANT* tables) override
    {
        return Guard([&] { Object().Bitmap().ApplyLUT(In(tables)); });
    }
};

class MarkPart final : public Part<CQelBitmapCOM, IQelBitmapMark>
{
    STDMETHODIMP Mark(long flags) override
    {
        return Guard([&] { Object().Bitmap().Mark(flags); });
    }
};

class ColorSpaceHolderPart final : public Part<CQelBitmapCOM, IQelColorSpaceHolder>
{
    STDMETHODIMP GetColorSpace(IUnknown** colorSpace) override
    {
        return Guard([&] { HandOut(colorSpace, [&] { return Object().GetColorSpace(); }); });
    }

    STDMETHODIMP PutColorSpace(IUnknown* colorSpace) override
    {
        return Guard([&] { Object().PutColorSpace(colorSpace); });
    }
};

class TextPart final : public Part<CQelBitmapCOM, IQelBitmapText>
{
    STDMETHODIMP GetText(BSTR* text) override
    {
        return Guard([&] { HandOut(text, [&] { return MakeBstr(Object().Bitmap().GetText()); }); });
    }
};

class PersistStreamPart final : public Part<CQelBitmapCOM, IPersistStream>
{
    STDMETHODIMP GetClassID(CLSID* classId) override
    {
        return Guard([&] { Out(classId) = CQelBitmapCOM::kClassID; });
    }

    STDMETHODIMP IsDirty() override { return S_FALSE; }

    STDMETHODIMP Load(IStream* stream) override
    {
        return Guard([&] {
            // Reading the bitmap brings in the identifier that RestoreColorSpace looks up; in the
            // other order the lookup would use the identifier of the previous picture.
            Object().LoadFromStream(stream);
            Object().RestoreColorSpace(stream);
        });
    }

    STDMETHODIMP Save(IStream* stream, BOOL /*clearDirty*/) override
    {
        return Guard([&] {
            // Puts the identifier into the bitmap first, because SaveToStream writes the bitmap as
            // it stands.
            Object().StoreColorSpace(stream);
            Object().SaveToStream(stream);
        });
    }

    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override
    {
        return Guard([&] {
            ULARGE_INTEGER& answer = Out(size);
            // Runs the same << as SaveToStream into an archive that only counts, so the size
            // follows the stored form without a formula of its own.
            CQelArchiveDummy counter;
            counter << Object().Bitmap();
            answer.QuadPart = counter.Size();
        });
    }
};

/// Calls each sink until one answers 0; answers whether none did.
template <class Call>
bool Fire(const ConnectionPoint& point, Call call)
{
    return point.ForEachSink([&](IUnknown* sink) {
        const auto events = Narrow<_IQelBitmapEvents>(sink);
        if (!events)
            ThrowComError(E_POINTER);
        return call(*events) != 0;
    });
}

long AddressOf(const BandNotice& band)
{
    return reinterpret_cast<long>(band.buffer);
}

} // namespace

// m_events is a reference, so its point has to be made in the initialiser list, ahead of the parts
// exposed in the body.
CQelBitmapCOM::CQelBitmapCOM(const CQelBitmap& bitmap)
    : m_bitmap(bitmap), m_events(Expose<ConnectionPointContainer>().AddPoint(IID__IQelBitmapEvents))
{
    ExposeBitmapInterface();
    Expose<ResolutionPart>();
    Expose<PrimattePart>();
    Expose<PrimatteSamplesPart>();
    Expose<LutPart>();
    Expose<MarkPart>();
    Expose<ColorSpaceHolderPart>();
    Expose<TextPart>();
    Expose<PersistStreamPart>();
}

void CQelBitmapCOM::Assign(IQelBitmap& other)
{
    if (const CQelBitmap* native = FindNativeBitmap(other)) {
        m_bitmap = *native;
    } else {
        // Another implementation is asked for a DIB through the interface. The holder keeps it
        // until Release passes the handle to SetWindowsBitmap.
        GlobalMemory dib;
        PassOnFailure(other.GetDIB(dib.Put()), other);
        m_bitmap.SetWindowsBitmap(dib.Release());
    }

    // The old colour space goes last, since the other object may be this one.
    ComPtr<IUnknown> colorSpace;
    if (const auto holder = Narrow<IQelColorSpaceHolder>(&other))
        PassOnFailure(holder->GetColorSpace(colorSpace.Put()), holder);
    // An object without IQelColorSpaceHolder leaves the local pointer null, so the old colour
    // space goes with the old picture.
    m_colorSpace = std::move(colorSpace);
}

void CQelBitmapCOM::SetInformationNotify(long count, long hostValue)
{
    const auto notify = [this, hostValue](const CQelBitmapInformation& record, const BandNotice& band) {
        // The record is copied into a new object for each notice, and all sinks of that notice
        // share it, so a sink never sees the bitmap's own record.
        const auto information = MakeObject<CQelBitmapInformationCOM>(record)->As<IQelBitmapInformation>();
        return Fire(m_events, [&](_IQelBitmapEvents& sink) {
            return sink.OnInformation(information.Get(), band.row, band.height, AddressOf(band), band.row,
                                      band.lines, band.pass, band.rowPosition, hostValue);
        });
    };
    m_bitmap.SetInformationCallback(notify, count);
}

void CQelBitmapCOM::SetProgressNotify(long count, long hostValue)
{
    // hostValue is captured by value and goes back to the sinks unchanged. What Fire answers is
    // what the bitmap gets from its callback.
    const auto notify = [this, hostValue](const BandNotice& band) {
        return Fire(m_events, [&](_IQelBitmapEvents& sink) {
            return sink.OnProgress(band.row, band.height, AddressOf(band), band.row, band.lines, hostValue);
        });
    };
    m_bitmap.SetProgressCallback(notify, count);
}

void CQelBitmapCOM::StoreColorSpace(IStream* stream)
{
    const auto table = Narrow<IQelColorSpaceTable>(stream);
    // With no colour space the identifier becomes GUID_NULL, which RestoreColorSpace takes as
    // none. With one but no table, the bitmap keeps the identifier it has.
    if (!m_colorSpace) {
        m_bitmap.SetColorSpaceGuid(GUID_NULL);
    } else if (table) {
        GUID identifier = {};
        PassOnFailure(table->Add(m_colorSpace.Get(), &identifier), table);
        m_bitmap.SetColorSpaceGuid(identifier);
    }
}

void CQelBitmapCOM::RestoreColorSpace(IStream* stream)
{
    const auto table = Narrow<IQelColorSpaceTable>(stream);
    const GUID identifier = m_bitmap.GetColorSpaceGuid();
    // Dropped before the lookup, so that a stream without a table, a GUID_NULL identifier or a
    // failed Lookup does not leave the previous colour space behind.
    m_colorSpace.Reset();
    if (table && identifier != GUID_NULL)
        PassOnFailure(table->Lookup(&identifier, m_colorSpace.Put()), table);
}

void CQelBitmapCOM::SaveToStream(IStream* stream)
{
    CQelArchiveStream archive(&Out(stream));
    archive << m_bitmap;
}

void CQelBitmapCOM::LoadFromStream(IStream* stream)
{
    CQelArchiveStream archive(&Out(stream));
    archive >> m_bitmap;
}

// The pointer is borrowed: no reference is taken, so it is good only while the object lives. The
// cast relies on GetNativeBitmap handing out the address of a CQelBitmap. A failed call and a null
// pointer both answer null.
CQelBitmap* FindNativeBitmap(IQelBitmap& object)
{
    void* bitmap = nullptr;
    return SUCCEEDED(object.GetNativeBitmap(&bitmap)) ? static_cast<CQelBitmap*>(bitmap) : nullptr;
}

} // namespace qel
