#pragma once

// Rich text: the interfaces of "Larkspire.TextImage" and "Larkspire.TextPathImage".
//
// Positions and counts are UTF-16 units. CR ends a paragraph, and the length of a text counts the NUL that
// ends it. Positions and ranges beyond the text are cut to it, never refused. Sizes are in text units, which
// the image's QELTEXTMAPPING turns into lengths.
//
// A null pointer answers E_UNEXPECTED, like every failure of the library's own, and a record with a wrong
// `recordSize` E_INVALIDARG. No method leaves error information. An edit that changes what the image saves
// makes it dirty; "notifies" marks the methods that also call IQelImageEvents::OnChanged.

#include "Geometry.h"

/// The bits of QELCHARFORMAT::mask, each for the fields that it makes valid.
struct QelCharMask
{
    static constexpr std::uint32_t Size = 0x1;
    static constexpr std::uint32_t Bold = 0x2;
    static constexpr std::uint32_t Italic = 0x4;
    static constexpr std::uint32_t Underline = 0x8;
    static constexpr std::uint32_t Strikeout = 0x10;
    static constexpr std::uint32_t Color = 0x20;    ///< with QelCharEffect::AutoColor
    static constexpr std::uint32_t CodePage = 0x40; ///< set alone, it brings its charset
    static constexpr std::uint32_t Charset = 0x80;  ///< set alone, it brings its code page
    static constexpr std::uint32_t Face = 0x100;    ///< with `pitchAndFamily`
    static constexpr std::uint32_t BreakMode = 0x200;
    static constexpr std::uint32_t All = 0x3FF;
};

/// The bits of QELCHARFORMAT::effects.
struct QelCharEffect
{
    static constexpr std::uint32_t Bold = 0x1;
    static constexpr std::uint32_t Italic = 0x2;
    static constexpr std::uint32_t Underline = 0x4;
    static constexpr std::uint32_t Strikeout = 0x8;
    static constexpr std::uint32_t AutoColor = 0x10; ///< the system's window-text colour replaces `color`
};

/// The bits of QELCHARFORMAT::breakMode, heeded under QelTextWrap::ByBreakMode and Both.
struct QelBreakMode
{
    static constexpr std::uint16_t Normal = 0;
    static constexpr std::uint16_t Anywhere = 0x1;
    static constexpr std::uint16_t Never = 0x2; ///< wins over Anywhere
};

/// The bit of QELPARAFORMAT::mask.
struct QelParaMask
{
    static constexpr std::uint32_t Alignment = 0x1;
};

/// Any other value is kept and aligns to the left.
enum class QelTextAlignment : std::int32_t
{
    Left = 0,
    Centre = 1,
    Right = 2,
};

/// Any other value is kept and aligns to the bottom.
enum class QelVerticalAlignment : std::int32_t
{
    Top = 0,
    Centre = 1,
    Bottom = 2,
};

enum class QelTextWrap : std::int32_t
{
    None = 0,         ///< each paragraph is one line
    ByBreakMode = 1,  ///< only in runs of QelBreakMode::Anywhere
    AtBreakChars = 2, ///< after a space or one of ! ) , - . / : ; ? and the backslash
    Both = 3,
};

enum class QelSelectionMode : std::int32_t
{
    Hidden = 0,
    Inverted = 1,
    Framed = 2,
};

/// Under any other value nothing is drawn.
enum class QelPathShape : std::int32_t
{
    Arc = 1, ///< the lower half of an ellipse, hanging from the frame's top corners
};

#pragma pack(push, 8)

struct QELCHARFORMAT
{
    std::uint32_t recordSize = sizeof(QELCHARFORMAT);
    std::uint32_t mask = 0; ///< QelCharMask
    double size = 0;        ///< the em height
    std::uint32_t effects = 0;
    COLORREF color = 0; ///< on the way in, any OLE colour
    std::uint16_t codePage = 0;
    std::uint8_t charset = 0;
    std::uint8_t pitchAndFamily = 0;
    std::uint16_t breakMode = QelBreakMode::Normal;
    std::uint16_t reserved = 0;
    WCHAR face[LF_FACESIZE] = {};
};

struct QELPARAFORMAT
{
    std::uint32_t recordSize = sizeof(QELPARAFORMAT);
    std::uint32_t mask = 0; ///< QelParaMask
    QelTextAlignment alignment = QelTextAlignment::Left;
    std::uint32_t reserved = 0;
};

/// How high a character of size 1 is drawn. A fraction is one of the frame's height, or for text on a path of
/// its shorter side. Pixels, inches, millimetres and twips must convert into the unit of the device mapping
/// that the image is drawn through, pixels only into pixels; else drawing answers E_UNEXPECTED and why.
struct QELTEXTMAPPING
{
    QelUnit units = QelUnit::Fraction;
    std::uint32_t reserved = 0;
    double value = 1;
};

struct CQelTextRange
{
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};

#pragma pack(pop)

static_assert(sizeof(QELCHARFORMAT) == 96 && offsetof(QELCHARFORMAT, size) == 8 &&
              offsetof(QELCHARFORMAT, effects) == 16 && offsetof(QELCHARFORMAT, codePage) == 24 &&
              offsetof(QELCHARFORMAT, breakMode) == 28 && offsetof(QELCHARFORMAT, face) == 32);
static_assert(sizeof(QELPARAFORMAT) == 16 && offsetof(QELPARAFORMAT, alignment) == 8);
static_assert(sizeof(QELTEXTMAPPING) == 16 && offsetof(QELTEXTMAPPING, value) == 8);
static_assert(sizeof(CQelTextRange) == 8 && offsetof(CQelTextRange, length) == 4);

QEL_INTERFACE(IQelRecordEnum, "FF9092CC-9C66-441A-9F69-B2DA4F8E9017")
/// A list of ranges, which later edits do not change.
struct IQelRecordEnum : IUnknown
{
    /// S_FALSE when fewer are left than wanted; the rest of `records` is then zeroed. `fetched` may be null.
    STDMETHOD(Next)(ULONG wanted, CQelTextRange* records, ULONG* fetched) = 0;
    /// S_FALSE when fewer are left.
    STDMETHOD(Skip)(ULONG count) = 0;
    /// Goes back to the first range.
    STDMETHOD(Reset)() = 0;
    /// The copy starts at the first range.
    STDMETHOD(Clone)(IQelRecordEnum** copy) = 0;
};

QEL_INTERFACE(IQelTextContent, "4F578E88-3A46-4419-BC0B-09A8155EB5DC")
/// The text and its character formats. Both classes answer it.
struct IQelTextContent : IUnknown
{
    /// 1 for an empty text.
    STDMETHOD(GetTextLength)(long* length) = 0;
    /// Where InsertText inserts.
    STDMETHOD(GetInsertPosition)(long* position) = 0;
    /// Also makes the format at that position the current format.
    STDMETHOD(SetInsertPosition)(long position) = 0;
    /// Fills the fields that the mask names from the format that inserted text gets.
    STDMETHOD(GetCurrentFormat)(QELCHARFORMAT* format) = 0;
    /// Changes the fields that the mask names.
    STDMETHOD(SetCurrentFormat)(const QELCHARFORMAT* format) = 0;
    /// Inserts in the current format and moves the insertion position past the text. Notifies.
    STDMETHOD(InsertText)(const WCHAR* text, long count) = 0;
    /// Never deletes the terminator. Notifies.
    STDMETHOD(DeleteText)(long start, long count) = 0;
    /// The units of the range, the terminator among them when the range reaches it.
    STDMETHOD(GetText)(long start, long count, BSTR* text) = 0;
    /// Fills the fields that the mask names; those that vary within the range leave the mask and are zeroed.
    STDMETHOD(GetCharFormat)(long start, long count, QELCHARFORMAT* format) = 0;
    /// Changes the fields that the mask names. Notifies when anything changed.
    STDMETHOD(SetCharFormat)(long start, long count, const QELCHARFORMAT* format) = 0;
    /// Splits the range into stretches that agree in the fields of a QelCharMask.
    STDMETHOD(GetFormatRuns)(long start, long count, DWORD mask, IQelRecordEnum** runs) = 0;
};

QEL_INTERFACE(IQelTextParagraph, "3991768D-3026-4F15-A8DB-366C651916B4")
/// The paragraph formats of a text image.
struct IQelTextParagraph : IUnknown
{
    /// As IQelTextContent::GetCharFormat, over the paragraphs that the range touches.
    STDMETHOD(GetParagraphFormat)(long start, long count, QELPARAFORMAT* format) = 0;
    /// Changes every paragraph that the range touches. Notifies when anything changed.
    STDMETHOD(SetParagraphFormat)(long start, long count, const QELPARAFORMAT* format) = 0;
};

QEL_INTERFACE(IQelTextLabels, "41A03780-9E8F-4EC1-9CD0-2029B71CEC58")
/// Named ranges of text. Unlabelled text has the empty name. Both classes answer it.
struct IQelTextLabels : IUnknown
{
    /// Every name in the whole text, once, whatever the range.
    STDMETHOD(EnumLabels)(long start, long count, IEnumString** names) = 0;
    /// The parts of the range that carry the name; with a null name, the parts under each label.
    STDMETHOD(FindLabel)(long start, long count, const WCHAR* name, IQelRecordEnum** ranges) = 0;
    /// S_FALSE and null when the range does not lie within one label.
    STDMETHOD(GetLabel)(long start, long count, BSTR* name) = 0;
    /// Gives the range the name.
    STDMETHOD(SetLabel)(long start, long count, const WCHAR* name) = 0;
};

QEL_INTERFACE(IQelTextLayout, "1EE93BB1-8FD0-47CC-BEFE-79B95C57EF9C")
/// What decides the size at which the text is set. Both classes answer it.
struct IQelTextLayout : IUnknown
{
    /// 1 from a text image; 0 and S_FALSE from text on a path.
    STDMETHOD(CanAutoSize)(VARIANT_BOOL* can) = 0;
    /// Nonzero, as at first, when the text fills its frame; 0 and S_FALSE from text on a path.
    STDMETHOD(GetAutoSize)(VARIANT_BOOL* on) = 0;
    /// Notifies of a change. Text on a path answers E_INVALIDARG to nonzero and S_FALSE to 0.
    STDMETHOD(SetAutoSize)(VARIANT_BOOL on) = 0;
    /// The size of the text when it is not sized automatically.
    STDMETHOD(GetMapping)(QELTEXTMAPPING* mapping) = 0;
    /// E_INVALIDARG for an unknown unit.
    STDMETHOD(SetMapping)(const QELTEXTMAPPING* mapping) = 0;
    /// What happens to text that does not fit: 1 scales it to fit exactly, a step between 0 and 1 multiplies
    /// its size until it fits, and any other value leaves unwrapped text as it is.
    STDMETHOD(GetShrinkStep)(double* step) = 0;
    /// Notifies of a change.
    STDMETHOD(SetShrinkStep)(double step) = 0;
    /// The device units that one text unit gets when the image is drawn with these arguments.
    STDMETHOD(GetLayoutScale)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void* reserved, double* scale) = 0;
};

QEL_INTERFACE(IQelTextImage, "0300A6DB-654A-46EB-98E9-C0E474B0B2BD")
/// The main interface of a text image. A method without a comment is that of one of the four interfaces
/// above.
///
/// The layout queries take the device context, mapping and frame of a drawing. They answer in device units,
/// for the frame without its rotation, and count lines from 1.
struct IQelTextImage : IUnknown
{
    STDMETHOD(GetTextLength)(long* length) = 0;
    STDMETHOD(GetInsertPosition)(long* position) = 0;
    STDMETHOD(SetInsertPosition)(long position) = 0;
    /// The two ends of the selection, of which either may be the larger.
    STDMETHOD(GetSelectionStart)(long* start) = 0;
    STDMETHOD(SetSelectionStart)(long start) = 0;
    STDMETHOD(GetSelectionEnd)(long* end) = 0;
    STDMETHOD(SetSelectionEnd)(long end) = 0;
    /// How a drawing shows the selection; at first inverted.
    STDMETHOD(GetSelectionMode)(QelSelectionMode* mode) = 0;
    STDMETHOD(SetSelectionMode)(QelSelectionMode mode) = 0;
    STDMETHOD(GetCurrentFormat)(QELCHARFORMAT* format) = 0;
    STDMETHOD(SetCurrentFormat)(const QELCHARFORMAT* format) = 0;
    STDMETHOD(InsertText)(const WCHAR* text, long count) = 0;
    STDMETHOD(DeleteText)(long start, long count) = 0;
    STDMETHOD(GetText)(long start, long count, BSTR* text) = 0;
    STDMETHOD(GetParagraphFormat)(long start, long count, QELPARAFORMAT* format) = 0;
    STDMETHOD(SetParagraphFormat)(long start, long count, const QELPARAFORMAT* format) = 0;
    STDMETHOD(GetCharFormat)(long start, long count, QELCHARFORMAT* format) = 0;
    STDMETHOD(SetCharFormat)(long start, long count, const QELCHARFORMAT* format) = 0;
    /// The number of lines that the text is laid out in.
    STDMETHOD(GetLineCount)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void* reserved, long* count) = 0;
    /// E_NOTIMPL.
    STDMETHOD(Reserved)(void*, void*, void*, void*, void*, void*) = 0;
    /// The line that holds a character, and its height.
    STDMETHOD(GetCharLine)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void* reserved, long index, long* line,
     long* height) = 0;
    /// The cell of a character; at the end of a paragraph it has no width.
    STDMETHOD(GetCaretRect)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void* reserved, long index,
     RECT* rect) = 0;
    /// The character under a point, or the nearest in the nearest line, and its cell.
    STDMETHOD(HitTest)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void* reserved, const POINT* point,
     long* index, RECT* rect) = 0;
    /// The rectangle of a line; empty when there is no such line.
    STDMETHOD(GetLineRect)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void* reserved, long line,
     RECT* rect) = 0;
    /// The line that holds a character, and its rectangle.
    STDMETHOD(GetCharLineRect)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void* reserved, long index, long* line,
     RECT* rect) = 0;
    STDMETHOD(GetAutoSize)(VARIANT_BOOL* on) = 0;
    STDMETHOD(SetAutoSize)(VARIANT_BOOL on) = 0;
    STDMETHOD(GetMapping)(QELTEXTMAPPING* mapping) = 0;
    STDMETHOD(SetMapping)(const QELTEXTMAPPING* mapping) = 0;
    STDMETHOD(GetShrinkStep)(double* step) = 0;
    STDMETHOD(SetShrinkStep)(double step) = 0;
    /// The rectangle around all lines.
    STDMETHOD(GetTextBounds)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, void* reserved, RECT* bounds) = 0;
    STDMETHOD(GetFormatRuns)(long start, long count, DWORD mask, IQelRecordEnum** runs) = 0;
    STDMETHOD(EnumLabels)(long start, long count, IEnumString** names) = 0;
    STDMETHOD(FindLabel)(long start, long count, const WCHAR* name, IQelRecordEnum** ranges) = 0;
    STDMETHOD(GetLabel)(long start, long count, BSTR* name) = 0;
    STDMETHOD(SetLabel)(long start, long count, const WCHAR* name) = 0;
    /// Where the lines stand in the frame; at first in its centre.
    STDMETHOD(GetVerticalAlignment)(QelVerticalAlignment* alignment) = 0;
    STDMETHOD(SetVerticalAlignment)(QelVerticalAlignment alignment) = 0;
    /// Where a paragraph may be broken into lines; at first nowhere.
    STDMETHOD(GetWrapMode)(QelTextWrap* mode) = 0;
    STDMETHOD(SetWrapMode)(QelTextWrap mode) = 0;
};

/// The older identifiers of IQelTextImage, which a text image still answers.
inline constexpr IID IID_IQelTextImageOlder1 = QelGuid("50C90A3A-D59F-48F2-B4D6-CFE0167A4BC5");
inline constexpr IID IID_IQelTextImageOlder2 = QelGuid("B116072C-0D83-4481-BBF8-1C721A3BE6DB");
inline constexpr IID IID_IQelTextImageOlder3 = QelGuid("E3018277-7AAA-415D-BA8C-3BAE9D15298A");

QEL_INTERFACE(IQelTextPathImage, "C4294D3C-4781-4143-BB73-EEA8B145DBAB")
/// The main interface of text on a path. A method without a comment is that of IQelTextLayout.
struct IQelTextPathImage : IUnknown
{
    /// The two ends of a selection, which is kept for the host and never drawn.
    STDMETHOD(GetSelectionStart)(long* start) = 0;
    STDMETHOD(SetSelectionStart)(long start) = 0;
    STDMETHOD(GetSelectionEnd)(long* end) = 0;
    STDMETHOD(SetSelectionEnd)(long end) = 0;
    /// The gap between glyphs, in average character widths; at first 0.3.
    STDMETHOD(GetSpacing)(double* spacing) = 0;
    STDMETHOD(SetSpacing)(double spacing) = 0;
    STDMETHOD(GetMapping)(QELTEXTMAPPING* mapping) = 0;
    STDMETHOD(SetMapping)(const QELTEXTMAPPING* mapping) = 0;
    STDMETHOD(GetShrinkStep)(double* step) = 0;
    STDMETHOD(SetShrinkStep)(double step) = 0;
    /// The shape of the path, which is not saved.
    STDMETHOD(GetMode)(QelPathShape* shape) = 0;
    STDMETHOD(SetMode)(QelPathShape shape) = 0;
    /// Where the text stands on the path: the alignment of its first paragraph.
    STDMETHOD(GetAlignment)(QelTextAlignment* alignment) = 0;
    STDMETHOD(SetAlignment)(QelTextAlignment alignment) = 0;
};
