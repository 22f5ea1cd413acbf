/*
 * Implements the COM methods of the text interfaces as class templates stacked on TextPart. A
 * method hands its work as a lambda to Guard, Answer, AnswerNew or Edit, and the pointer checks
 * run inside that lambda, so what they throw is turned into an HRESULT. Edits also pass through
 * the image's NoteEdit, which marks it modified, and may then fire a change notice. The base of a
 * group depends on a template parameter, so inherited names need `this->` or `Base::`.
 */
#pragma once

// The methods that stand in more than one text interface. Each group is written once and derives from the
// part that it is added to, so a part reads as the list of its groups:
//
//     class MainPart final : public SelectionMethods<SizingMethods<TextPart<Image, IQelTextPathImage>>>

#include "content/text/document/TextDocument.h"
#include "foundation/ComClass.h"
#include "foundation/StringEnumerator.h"

namespace qel {

using CQelRecordEnumerator = Enumerator<IQelRecordEnum, CopyRecord<CQelTextRange>>;

// Gives the groups above it their shared helpers, protected so that only derived classes reach
// them. Members of a class template are instantiated only when used, so an Image needs Text() only
// if one of its groups calls it.
template <class Image, class Interface>
class TextPart : public Part<Image, Interface, ErrorForm::FrameworkOnly>
{
protected:
    // Const itself, yet it hands out a text that can be edited, because the groups insert, delete
    // and format through it.
    auto& Text() const { return this->Object().Text(); }
    const CQelTextDocument& Document() const { return Text().Document(); }

    /// A method that answers one value.
    template <class Value, class Get>
    HRESULT Answer(Value* argument, Get get) const
    {
        // The pointer is checked before `get` runs, and the value is assigned only once `get` has
        // returned. A null argument therefore costs no work.
        return this->Guard([&] {
            Value& value = Required(argument);
            value = get();
        });
    }

    /// A method that answers a BSTR or an enumerator, which is null after a failure.
    template <class Value, class Make>
    HRESULT AnswerNew(Value* argument, Make make) const
    {
        // Required runs before HandOut is entered, so nothing is made for a null argument.
        return this->Guard([&] { HandOut(&Required(argument), make); });
    }

    // When Edit fires the change notice. It has no bearing on the modified flag, which follows the
    // result of the edit alone.
    enum class Notice
    {
        // The image may still be marked modified.
        Never,
        OnChange,
        // Fires even when the edit changed nothing, but not when it threw.
        Always,
    };

    /// A method that edits; `change` answers whether it changed what the image saves.
    template <class Change>
    HRESULT Edit(Notice notice, Change change) const
    {
        return this->Guard([&] {
            // An exception in `change` skips both the mark and the notice. NoteEdit comes before
            // FireChanged, so a listener finds the flag already set.
            const bool changed = this->Object().NoteEdit(change());
            if (notice == Notice::Always || (notice == Notice::OnChange && changed))
                this->Object().FireChanged();
        });
    }

    /// A null pointer raises the module's own E_POINTER, which these interfaces answer as E_UNEXPECTED, as
    /// they answer every failure of the module's own.
    template <class Value>
    static Value& Required(Value* argument)
    {
        return Out(argument);
    }

    // The caller must fill in recordSize even for a record that is only to be written. A larger
    // record is refused just like a smaller one. Record may be deduced as const, so getters and
    // setters share this check.
    template <class Record>
    static Record& Sized(Record* record)
    {
        if (Required(record).recordSize != sizeof(Record))
            throw FrameworkOleException(E_INVALIDARG);
        return *record;
    }

    /// A negative number lies beyond any text.
    static CQelTextRange Range(long start, long count)
    {
        // Raises no error itself; a range that reaches past the text is left to the method that
        // receives it.
        return {static_cast<TextIndex>(start), static_cast<TextIndex>(count)};
    }
};

/// Those of IQelTextContent.
template <class Base>
class ContentMethods : public Base
{
    STDMETHODIMP GetTextLength(long* length) final
    {
        return this->Answer(length, [&] { return this->Document().Length(); });
    }

    STDMETHODIMP GetInsertPosition(long* position) final
    {
        return this->Answer(position, [&] { return this->Text().GetInsertPosition(); });
    }

    // Uses Guard and not Edit, so this method itself neither marks the image nor fires a notice.
    STDMETHODIMP SetInsertPosition(long position) final
    {
        return this->Guard([&] { this->Text().SetInsertPosition(position); });
    }

    // `format` is read before it is written, since Sized checks its recordSize.
    STDMETHODIMP GetCurrentFormat(QELCHARFORMAT* format) final
    {
        return this->Guard([&] { this->Text().GetCurrentFormat(Base::Sized(format)); });
    }

    STDMETHODIMP SetCurrentFormat(const QELCHARFORMAT* format) final
    {
        return this->Guard([&] { this->Text().SetCurrentFormat(Base::Sized(format)); });
    }

    STDMETHODIMP InsertText(const WCHAR* text, long count) final
    {
        // A count of 0 ends the expression before `text` is looked at, so null is accepted there.
        // Nothing is marked modified, but the notice still fires. The count sets the length, so
        // the text needs no terminator.
        return this->Edit(Base::Notice::Always, [&] {
            return count != 0 &&
                   this->Text().InsertText({&Base::Required(text), static_cast<TextIndex>(count)});
        });
    }

    STDMETHODIMP DeleteText(long start, long count) final
    {
        // Deleting no characters leaves the image unmarked, though listeners are still told.
        return this->Edit(Base::Notice::Always,
                          [&] { return this->Text().DeleteText(Base::Range(start, count)) > 0; });
    }

    STDMETHODIMP GetText(long start, long count, BSTR* text) final
    {
        return this->AnswerNew(text,
                               [&] { return MakeBstr(this->Document().GetText(Base::Range(start, count))); });
    }

    STDMETHODIMP GetCharFormat(long start, long count, QELCHARFORMAT* format) final
    {
        return this->Guard(
            [&] { this->Document().GetCharFormat(Base::Range(start, count), Base::Sized(format)); });
    }

    STDMETHODIMP SetCharFormat(long start, long count, const QELCHARFORMAT* format) final
    {
        // When the text answers that the format changed nothing, the image is neither marked nor
        // announced.
        return this->Edit(Base::Notice::OnChange, [&] {
            return this->Text().SetCharFormat(Base::Range(start, count), Base::Sized(format));
        });
    }

    STDMETHODIMP GetFormatRuns(long start, long count, DWORD mask, IQelRecordEnum** runs) final
    {
        // The runs are fetched while the enumerator is being made, so a failure in the document
        // also leaves `runs` null.
        return this->AnswerNew(runs, [&] {
            return MakeObject<CQelRecordEnumerator>(
                this->Document().GetFormatRuns(Base::Range(start, count), mask));
        });
    }
};

/// Those of IQelTextLabels.
template <class Base>
class LabelMethods : public Base
{
    // The range is not used: the document is asked for its labels without one.
    STDMETHODIMP EnumLabels(long, long, IEnumString** names) final
    {
        return this->AnswerNew(
            names, [&] { return MakeObject<CQelStringEnumerator>(this->Document().EnumLabels()); });
    }

    // Unlike in SetLabel, `name` is passed on without a null check.
    STDMETHODIMP FindLabel(long start, long count, const WCHAR* name, IQelRecordEnum** ranges) final
    {
        return this->AnswerNew(ranges, [&] {
            return MakeObject<CQelRecordEnumerator>(
                this->Document().FindLabel(Base::Range(start, count), name));
        });
    }

    STDMETHODIMP GetLabel(long start, long count, BSTR* name) final
    {
        const auto label = this->Document().GetLabel(Base::Range(start, count));
        // Without a label an empty Bstr is handed out, and the null check on `name` still takes
        // place.
        const HRESULT result = this->AnswerNew(name, [&] { return label ? MakeBstr(*label) : Bstr(); });
        // Only a success turns into S_FALSE. A null `name` keeps its error code even when the
        // range has no label.
        return result == S_OK && !label ? S_FALSE : result;
    }

    STDMETHODIMP SetLabel(long start, long count, const WCHAR* name) final
    {
        // A new label marks the image modified without firing a notice.
        return this->Edit(Base::Notice::Never, [&] {
            return this->Text().SetLabel(Base::Range(start, count), &Base::Required(name));
        });
    }
};

/// The two ends of the selection.
template <class Base>
class SelectionMethods : public Base
{
    STDMETHODIMP GetSelectionStart(long* start) final
    {
        return this->Answer(start, [&] { return this->Text().GetSelectionStart(); });
    }

    STDMETHODIMP SetSelectionStart(long start) final
    {
        // The two ends are set by separate calls, and their order is not checked here.
        return this->Guard([&] { this->Text().SetSelectionStart(start); });
    }

    STDMETHODIMP GetSelectionEnd(long* end) final
    {
        return this->Answer(end, [&] { return this->Text().GetSelectionEnd(); });
    }

    STDMETHODIMP SetSelectionEnd(long end) final
    {
        return this->Guard([&] { this->Text().SetSelectionEnd(end); });
    }
};

/// The text mapping and the shrink step.
template <class Base>
class SizingMethods : public Base
{
    STDMETHODIMP GetMapping(QELTEXTMAPPING* mapping) final
    {
        return this->Answer(mapping, [&] { return this->Object().GetMapping(); });
    }

    STDMETHODIMP SetMapping(const QELTEXTMAPPING* mapping) final
    {
        // Needs no Edit, because CQelTextImageBase::SetMapping marks the image itself.
        return this->Guard([&] { this->Object().SetMapping(Base::Required(mapping)); });
    }

    STDMETHODIMP GetShrinkStep(double* step) final
    {
        return this->Answer(step, [&] { return this->Object().GetShrinkStep(); });
    }

    STDMETHODIMP SetShrinkStep(double step) final
    {
        // CQelTextImageBase::SetShrinkStep both marks and fires, so wrapping it in Edit with a
        // notice would tell listeners twice.
        return this->Guard([&] { this->Object().SetShrinkStep(step); });
    }
};

/// Those of IQelTextLayout but the three about automatic size.
template <class Image>
class LayoutMethods : public SizingMethods<TextPart<Image, IQelTextLayout>>
{
    STDMETHODIMP GetLayoutScale(HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void*,
                                double* scale) final
    {
        // A null `scale` is found first, then a null mapping or frame. The DC is passed on
        // unchecked, and the unnamed pointer is ignored.
        return this->Answer(scale, [&] {
            return this->Object().GetLayoutScale(dc, this->Required(mapping), this->Required(frame));
        });
    }
};

} // namespace qel
