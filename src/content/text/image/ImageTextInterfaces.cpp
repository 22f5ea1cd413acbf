#include "content/text/image/ImageText.h"

#include "content/text/image/TextMethods.h"
#include "foundation/Geometry.h"

namespace qel {

namespace {

template <class Interface>
using PartOf = TextPart<CQelTextImage, Interface>;

/// Those of IQelTextParagraph.
template <class Base>
class ParagraphMethods : public Base
{
    STDMETHODIMP GetParagraphFormat(long start, long count, QELPARAFORMAT* format) final
    {
        return this->Guard(
            [&] { this->Document().GetParagraphFormat(Base::Range(start, count), Base::Sized(format)); });
    }

    STDMETHODIMP SetParagraphFormat(long start, long count, const QELPARAFORMAT* format) final
    {
        return this->Edit(Base::Notice::OnChange, [&] {
            return this->Text().SetParagraphFormat(Base::Range(start, count), Base::Sized(format));
        });
    }
};

template <class Base>
class AutoSizeMethods : public Base
{
    STDMETHODIMP GetAutoSize(VARIANT_BOOL* on) final
    {
        return this->Answer(on, [&] { return this->Object().GetAutoSize(); });
    }

    STDMETHODIMP SetAutoSize(VARIANT_BOOL on) final
    {
        return this->Edit(Base::Notice::OnChange, [&] { return this->Object().SetAutoSize(on != 0); });
    }
};

class LayoutPart final : public AutoSizeMethods<LayoutMethods<CQelTextImage>>
{
    STDMETHODIMP CanAutoSize(VARIANT_BOOL* can) override
    {
        return Answer(can, [] { return TRUE; });
    }
};

using SharedMethods = ContentMethods<
    ParagraphMethods<LabelMethods<SelectionMethods<AutoSizeMethods<SizingMethods<PartOf<IQelTextImage>>>>>>>;

class TextImagePart final : public SharedMethods
{
    using Mapping = const CQelDeviceMapping*;
    using Frame = const CQelFrame*;

    STDMETHODIMP GetSelectionMode(QelSelectionMode* mode) override
    {
        return Answer(mode, [&] { return Text().GetSelectionMode(); });
    }

    STDMETHODIMP SetSelectionMode(QelSelectionMode mode) override
    {
        return Guard([&] { Text().SetSelectionMode(mode); });
    }

    STDMETHODIMP GetVerticalAlignment(QelVerticalAlignment* alignment) override
    {
        return Answer(alignment, [&] { return Text().GetVerticalAlignment(); });
    }

    STDMETHODIMP SetVerticalAlignment(QelVerticalAlignment alignment) override
    {
        return Edit(Notice::Never, [&] { return Text().SetVerticalAlignment(alignment); });
    }

    STDMETHODIMP GetWrapMode(QelTextWrap* mode) override
    {
        return Answer(mode, [&] { return Text().GetWrapMode(); });
    }

    STDMETHODIMP SetWrapMode(QelTextWrap mode) override
    {
        return Edit(Notice::Never, [&] { return Text().SetWrapMode(mode); });
    }

    STDMETHODIMP Reserved(void*, void*, void*, void*, void*, void*) override { return E_NOTIMPL; }

    STDMETHODIMP GetLineCount(HDC dc, Mapping mapping, Frame frame, void*, long* count) override
    {
        return Answer(count, [&] { return Place(dc, mapping, frame).GetLineCount(); });
    }

    STDMETHODIMP GetCharLine(HDC dc, Mapping mapping, Frame frame, void*, long index, long* line,
                             long* height) override
    {
        return Answer(height, [&] { return Height(FindLine(dc, mapping, frame, index, Required(line))); });
    }

    STDMETHODIMP GetCaretRect(HDC dc, Mapping mapping, Frame frame, void*, long index, RECT* rect) override
    {
        return Answer(rect, [&] { return Place(dc, mapping, frame).GetCaretRect(index); });
    }

    STDMETHODIMP HitTest(HDC dc, Mapping mapping, Frame frame, void*, const POINT* point, long* index,
                         RECT* rect) override
    {
        return Answer(rect, [&] {
            long& found = Required(index);
            const POINT where = Required(point);
            const TextHit hit = Place(dc, mapping, frame).HitTest(where);
            found = hit.index;
            return hit.cell;
        });
    }

    STDMETHODIMP GetLineRect(HDC dc, Mapping mapping, Frame frame, void*, long line, RECT* rect) override
    {
        return Answer(rect, [&] { return Place(dc, mapping, frame).GetLineRect(line); });
    }

    STDMETHODIMP GetCharLineRect(HDC dc, Mapping mapping, Frame frame, void*, long index, long* line,
                                 RECT* rect) override
    {
        return Answer(rect, [&] { return FindLine(dc, mapping, frame, index, Required(line)); });
    }

    STDMETHODIMP GetTextBounds(HDC dc, Mapping mapping, Frame frame, void*, RECT* bounds) override
    {
        return Answer(bounds, [&] { return Place(dc, mapping, frame).GetTextBounds(); });
    }

    PlacedText Place(HDC dc, Mapping mapping, Frame frame) const
    {
        return Object().Place(dc, Required(mapping), Required(frame));
    }

    /// The rectangle of the line that holds a character, whose number goes to `line`.
    RECT FindLine(HDC dc, Mapping mapping, Frame frame, long index, long& line) const
    {
        const PlacedText text = Place(dc, mapping, frame);
        line = text.GetCharLine(index);
        return text.GetLineRect(line);
    }
};

} // namespace

void CQelTextImage::ExposeInterfaces()
{
    Expose<TextImagePart>({IID_IQelTextImageOlder1, IID_IQelTextImageOlder2, IID_IQelTextImageOlder3});
    Expose<ContentMethods<PartOf<IQelTextContent>>>();
    Expose<ParagraphMethods<PartOf<IQelTextParagraph>>>();
    Expose<LabelMethods<PartOf<IQelTextLabels>>>();
    Expose<LayoutPart>();
    ExposePdfPath();
    ExposePersistStream();
    ExposeEffectList();
}

} // namespace qel
