#include "Lettering.h"

namespace {

/// Both kinds of text image take their words and their size through the same two interfaces.
void Write(const Image& image, std::wstring_view text, const TextStyle& style)
{
    // Left alone, text grows to fill its frame. With this mapping its sizes are points.
    const QELTEXTMAPPING points = {.units = QelUnit::Inches, .value = 1.0 / 72};
    const auto layout = As<IQelTextLayout>(image);
    Check(layout->SetAutoSize(VARIANT_FALSE));
    Check(layout->SetMapping(&points));

    QELCHARFORMAT format;
    format.mask =
        QelCharMask::Face | QelCharMask::Size | QelCharMask::Color | QelCharMask::Bold | QelCharMask::Italic;
    style.face.copy(format.face, LF_FACESIZE - 1);
    format.size = style.points;
    format.color = style.color;
    format.effects = style.effects;

    const auto content = As<IQelTextContent>(image);
    const long length = static_cast<long>(text.size());
    Check(content->InsertText(text.data(), length));
    Check(content->SetCharFormat(0, length + 1, &format)); // The terminator has a format too.
}

} // namespace

Image Line(std::wstring_view text, const TextStyle& style)
{
    const Image image = Create<IQelImage>(CLSID_QelTextImage);
    Write(image, text, style);
    const QELPARAFORMAT centred = {.mask = QelParaMask::Alignment, .alignment = QelTextAlignment::Centre};
    Check(As<IQelTextParagraph>(image)->SetParagraphFormat(0, static_cast<long>(text.size()), &centred));
    return image;
}

Image Arch(std::wstring_view text, const TextStyle& style)
{
    const Image image = Create<IQelImage>(CLSID_QelTextPathImage);
    Write(image, text, style);
    Check(As<IQelTextPathImage>(image)->SetAlignment(QelTextAlignment::Centre));
    return image;
}
