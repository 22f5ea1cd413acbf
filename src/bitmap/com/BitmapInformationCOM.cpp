/*
 * Serves one image description to hosts through two parts, one for the plain fields and the list
 * of resolutions, the other for the EXIF tags. Both read the record held by the COM object, and
 * ReadFile has that same record filled from a file, so later answers come from the new contents.
 */
#include "bitmap/com/BitmapInformationCOM.h"

#include "bitmap/Bitmap.h"
#include "framework/Enumerator.h"
#include "framework/Strings.h"

namespace qel {

namespace {

using CQelBitmapTagEnum = Enumerator<IQelBitmapTagEnum, CopyRecord<WORD>>;

class InformationPart final : public Part<CQelBitmapInformationCOM, IQelBitmapInformation>
{
    STDMETHODIMP ReadFile(BSTR path) override
    {
        return Guard([&] { Object().ReadFile(ToAnsi(TextOf(path))); });
    }

    STDMETHODIMP GetFormat(long* format) override { return GuardAnswer(format, Record().format); }
    STDMETHODIMP GetBitsPerPixel(long* bits) override { return GuardAnswer(bits, Record().bitsPerPixel); }
    STDMETHODIMP GetWidth(long* width) override { return GuardAnswer(width, Record().width); }
    STDMETHODIMP GetHeight(long* height) override { return GuardAnswer(height, Record().height); }
    STDMETHODIMP GetFileSize(long* bytes) override { return GuardAnswer(bytes, Record().fileSize); }
    STDMETHODIMP GetMemorySize(long* bytes) override { return GuardAnswer(bytes, Record().memorySize); }
    STDMETHODIMP GetXResolution(short* dpi) override { return GuardAnswer(dpi, Record().xResolution); }
    STDMETHODIMP GetYResolution(short* dpi) override { return GuardAnswer(dpi, Record().yResolution); }
    STDMETHODIMP GetCompression(long* code) override { return GuardAnswer(code, Record().compression); }
    STDMETHODIMP GetFlags(long* flags) override { return GuardAnswer(flags, Record().flags); }
    STDMETHODIMP GetResolutionCount(long* count) override
    {
        return GuardAnswer(count, Record().resolutions.size());
    }

    STDMETHODIMP GetResolution(long index, SIZE* size) override
    {
        return Guard([&] {
            SIZE& answer = Out(size);
            // The cast folds both range checks into one: with 3 sizes, indexes 0 to 2 pass, 3 is
            // refused, and -1 turns into a huge unsigned value and is refused too.
            if (static_cast<std::size_t>(index) >= Record().resolutions.size())
                throw CQelOleException(E_INVALIDARG);
            answer = Record().resolutions[index];
        });
    }

    const CQelBitmapInformation& Record() const { return Object().Record(); }
};

class TagsPart final : public Part<CQelBitmapInformationCOM, IQelBitmapInformationTags>
{
    STDMETHODIMP GetTag(short number, VARIANT* value) override
    {
        return Guard([&] {
            const ExifTags& tags = Object().Record().tags;
            // Tag numbers are unsigned 16-bit values but arrive as a signed short: tag 40961 comes
            // in as -24575, and the cast turns it back for the search.
            const auto found = tags.find(static_cast<WORD>(number));
            HandOut(value, [&] { return found == tags.end() ? Variant() : found->second; });
            // A missing tag is no error: the host gets an empty VARIANT and S_FALSE. A tag stored
            // with an empty value answers the same.
            return value->vt == VT_EMPTY ? S_FALSE : S_OK;
        });
    }

    STDMETHODIMP _NewEnum(IQelBitmapTagEnum** enumerator) override
    {
        return Guard([&] {
            // The enumerator gets its own list of numbers, so a later ReadFile does not disturb a
            // walk in progress. The values come from GetTag.
            std::vector<WORD> numbers;
            for (const auto& [number, value] : Object().Record().tags)
                numbers.push_back(number);
            HandOut(enumerator, [&] { return MakeObject<CQelBitmapTagEnum>(std::move(numbers)); });
        });
    }
};

} // namespace

CQelBitmapInformationCOM::CQelBitmapInformationCOM(CQelBitmapInformation record) : m_record(std::move(record))
{
    Expose<InformationPart>();
    Expose<TagsPart>();
}

void CQelBitmapInformationCOM::ReadFile(const std::string& path)
{
    CQelBitmap::GetFileInformation(path, m_record);
}

} // namespace qel
