/*
 * Reads the first frame of a GIF and writes GIFs of one frame through giflib, whose callbacks
 * reach the kit's Input or Output by way of UserData. Reading walks the records up to the first
 * image and picks up the transparent index on the way, then settles the picture's size, decodes
 * the frame into its place and fills the rest. An owning wrapper closes the giflib handle on every
 * return.
 */
#include "kit/Result.h"
#include "kit/Rows.h"
#include "kit/codecs/formats/Formats.h"

#include <gif_lib.h>

#include <algorithm>

namespace kit {
namespace {

/// giflib tells a failed allocation only by its error code, which the kit counts apart from damage.
void NoteError(int error)
{
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM || error == E_GIF_ERR_NOT_ENOUGH_MEM)
        NoteLibraryLackOfMemory();
}

void CloseReading(GifFileType* gif)
{
    DGifCloseFile(gif, nullptr);
}

/// Also writes the file's last byte.
void CloseWriting(GifFileType* gif)
{
    EGifCloseFile(gif, nullptr);
}

int ReadBytes(GifFileType* gif, GifByteType* bytes, int count)
{
    return static_cast<Input*>(gif->UserData)->ReadSome({bytes, static_cast<std::size_t>(count)});
}

int WriteBytes(GifFileType* gif, const GifByteType* bytes, int count)
{
    // A failed write is reported as 0 bytes, which giflib takes for a short write and turns into
    // an error.
    return static_cast<Output*>(gif->UserData)->Write({bytes, static_cast<std::size_t>(count)}) ? count : 0;
}

// Reads one extension to its last block, as the next record can't be read before that. If several
// graphics control blocks precede the image, the last one decides the transparent index.
bool ReadExtension(GifFileType* gif, int& transparentIndex)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    GraphicsControlBlock control;
    // block[0] is the length of the data that starts at block + 1; a length that doesn't fit a
    // control block makes the conversion fail, and the index stays as it was.
    if (code == GRAPHICS_EXT_FUNC_CODE && block &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparentIndex = control.TransparentColor;
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    }
    return true;
}

bool FindFirstFrame(GifFileType* gif, int& transparentIndex)
{
    GifRecordType record;
    while (DGifGetRecordType(gif, &record) == GIF_OK) {
        // An empty frame counts as a failure, as does reaching the end of the file without an
        // image.
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK && gif->Image.Width > 0 && gif->Image.Height > 0;
        if (record != EXTENSION_RECORD_TYPE || !ReadExtension(gif, transparentIndex))
            break;
    }
    return false;
}

std::vector<RGBQUAD> PaletteOf(const GifFileType& gif)
{
    // The frame's own colours go before those of the whole file; a file with neither is shown in
    // grey.
    const ColorMapObject* const map = gif.Image.ColorMap ? gif.Image.ColorMap : gif.SColorMap;
    if (!map)
        return GreyRamp(8);
    std::vector<RGBQUAD> palette;
    for (const GifColorType& color : std::span(map->Colors, map->ColorCount))
        palette.push_back({color.Blue, color.Green, color.Red, 0});
    return palette;
}

Result ReadFrame(GifFileType* gif, const Input& input, Decoding& decoding)
{
    struct Pass
    {
        int first, step;
    };
    static constexpr Pass kInOrder[] = {{0, 1}};
    // Ten rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static constexpr Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

    const GifImageDesc& frame = gif->Image;
    int done = 0;
    for (const auto [first, step] : frame.Interlace ? std::span<const Pass>(kInterlaced) : kInOrder) {
        for (int y = first; y < frame.Height; y += step) {
            // The row stays inside the picture because ReadGif makes the picture at least as large
            // as the frame's offset plus its size.
            if (DGifGetLine(gif, decoding.Row(frame.Top + y) + frame.Left, frame.Width) != GIF_OK)
                return input.Fault();
            // Progress counts the rows decoded and not y, which jumps back at the start of each
            // interlaced pass.
            if (const Result result = decoding.Advance(++done); Failed(result))
                return result;
        }
    }
    // Passes the end of a file that has no more frames.
    GifRecordType next;
    DGifGetRecordType(gif, &next);
    return Result::Success;
}

/// A frame need not cover the picture.
void FillAround(const GifImageDesc& frame, BYTE index, Decoding& decoding)
{
    for (int y = 0; y < decoding.info.height; ++y) {
        BYTE* const row = decoding.Row(y);
        // With a frame at column 2, 5 wide, in a picture 10 wide, a row of the frame gets columns
        // 0 to 1 and 7 to 9 filled. A row above or below it has nothing covered, so the two fills
        // meet and take the whole row.
        const int covered = y >= frame.Top && y < frame.Top + frame.Height ? frame.Width : 0;
        std::fill(row, row + frame.Left, index);
        std::fill(row + frame.Left + covered, row + decoding.info.width, index);
    }
}

} // namespace

Result ReadGif(Input& input, Decoding& decoding)
{
    int error = D_GIF_SUCCEEDED;
    const qel::Owned<GifFileType*, CloseReading> owner(DGifOpen(&input, ReadBytes, &error));
    GifFileType* const gif = owner;
    if (!gif) {
        NoteError(error);
        return input.Fault();
    }
    int transparentIndex = NO_TRANSPARENT_COLOR;
    if (!FindFirstFrame(gif, transparentIndex)) {
        NoteError(gif->Error);
        return input.Fault();
    }

    const bool transparent = transparentIndex != NO_TRANSPARENT_COLOR;
    FileInfo& info = decoding.info;
    info.format = Format::Gif;
    // The frame may reach beyond the stated screen: a frame 20 wide at column 90 of a 100 wide
    // screen makes the picture 110 wide.
    info.width = std::max(gif->SWidth, gif->Image.Left + gif->Image.Width);
    info.height = std::max(gif->SHeight, gif->Image.Top + gif->Image.Height);
    info.bitsPerPixel = 8;
    info.compression = "LZW";
    info.flags = transparent ? FileInfo::kHasAlpha : 0;
    if (!decoding.WantsPixels())
        return Result::Success;

    Result result = decoding.Start(PaletteOf(*gif));
    if (!Failed(result))
        result = ReadFrame(gif, input, decoding);
    if (Failed(result)) {
        NoteError(gif->Error);
        return result;
    }
    // This has to follow ReadFrame's success, and it touches only pixels that the frame left
    // alone.
    FillAround(gif->Image, transparent ? transparentIndex : gif->SBackGroundColor, decoding);
    if (transparent) {
        // The list ends at the transparent entry: index 3 gives 255, 255, 255, 0.
        decoding.paletteAlpha.assign(transparentIndex + 1, 255);
        decoding.paletteAlpha.back() = 0;
    }
    return Result::Success;
}

Result WriteGif(Output& output, Encoding& encoding)
{
    const int bits = encoding.BitsPerPixel();
    const int width = encoding.Width();
    std::vector<GifColorType> colors;
    for (const RGBQUAD color : encoding.Palette())
        colors.push_back({color.rgbRed, color.rgbGreen, color.rgbBlue});
    const ColorMapObject map{static_cast<int>(colors.size()), bits, false, colors.data()};

    const qel::Owned<GifFileType*, CloseWriting> gif(EGifOpen(&output, WriteBytes, nullptr));
    if (!gif)
        return Result::NoMemory;
    if (EGifPutScreenDesc(gif, width, encoding.Height(), 8, 0, &map) != GIF_OK ||
        EGifPutImageDesc(gif, 0, 0, width, encoding.Height(), false, nullptr) != GIF_OK) {
        NoteError(gif.Get()->Error);
        return Result::WriteFailed;
    }

    // giflib takes one byte for each pixel, whereas the rows may pack several indices into a byte.
    std::vector<BYTE> indices(width);
    return encoding.WriteRows([&](int y) {
        const BYTE* const row = encoding.Row(y).data();
        for (int x = 0; x < width; ++x)
            indices[x] = GetIndex(row, bits, x);
        return EGifPutLine(gif, indices.data(), width) == GIF_OK;
    });
}

} // namespace kit
