/*
 * Decodes JPEG pictures, and the stamps embedded in them, through libjpeg. A JpegReader ties
 * libjpeg's source, error and progress hooks to itself. ReadHeader has to succeed before
 * ReadPixels, since it creates the decoder and finds the size that ReadPixels may reduce. The
 * libjpeg calls that can fail run inside the error trap, and Fault then turns the last message
 * into a Result. For a stamp, ReadJpegStamp reads only the header of the outer file and decodes
 * the bytes found there through a second Input.
 */
#include "kit/Palette.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/codecs/formats/JpegErrors.h"
#include "kit/codecs/formats/JpegSegments.h"

#include <algorithm>

namespace kit {
namespace {

// Each scan of a progressive file costs a pass over the picture, however few bytes it has.
constexpr int kMaxScans = 256;
constexpr int kRowsAtOnce = 16;
// A segment states its length in 16 bits, so this limit cuts nothing off.
constexpr unsigned kWholeSegment = 0xFFFF;
/// libjpeg's largest reduction in the inverse transform: an eighth, a quarter or a half of each side.
constexpr int kMostReduction = 8;

// Turns one row of cyan, magenta, yellow and black into blue, green and red. Both the ink and the
// black become amounts of light, and their product is scaled back with rounding: cyan 55 without
// black gives red 200, and with black 127 it gives 200 * 128 / 255, which is 100.
void InksToColors(const BYTE* inks, bool inverted, BYTE* row, int width)
{
    const BYTE toLight = inverted ? 0 : 255;
    for (int x = 0; x < width; ++x, inks += 4, row += 3) {
        for (int i = 0; i < 3; ++i)
            row[2 - i] = static_cast<BYTE>(((inks[i] ^ toLight) * (inks[3] ^ toLight) + 127) / 255);
    }
}

class JpegReader : qel::Immovable
{
public:
    explicit JpegReader(Input& input);
    // m_codec starts zeroed, and libjpeg's destroy function does nothing to a decoder without a
    // memory manager, so this also works when ReadHeader never ran.
    ~JpegReader() { jpeg_destroy_decompress(&m_codec); }

    Result ReadHeader(FileInfo& info);
    Result ReadPixels(Decoding& decoding);
    const JpegStamp& Stamp() const { return m_stamp; }

private:
    template <class Codec>
    static JpegReader& Of(Codec* codec)
    {
        return *static_cast<JpegReader*>(codec->client_data);
    }

    /// Decodes at the smallest of the stored sizes that the load asks for.
    bool Reduce(Decoding& decoding);
    void Fill();
    void Skip(std::size_t count);
    void OnMessage();
    bool ReadRows(Decoding& decoding);
    bool ReadInkRow(Decoding& decoding);
    Result Fault() const;

    Input& m_input;
    JpegErrors m_errors;
    jpeg_source_mgr m_source{};
    jpeg_progress_mgr m_monitor{};
    jpeg_decompress_struct m_codec{};
    JpegStamp m_stamp;
    // One row of CMYK samples. It stays empty for other colour spaces, and ReadPixels chooses its
    // way of reading by that.
    std::vector<BYTE> m_inks;
};

JpegReader::JpegReader(Input& input) : m_input(input)
{
    m_codec.err = &m_errors;
    m_codec.client_data = this;
    // Replaces the silent handler of JpegErrors, since some warnings must end the decoding.
    m_errors.emit_message = [](j_common_ptr codec, int) { Of(codec).OnMessage(); };
    m_monitor.progress_monitor = [](j_common_ptr codec) {
        if (Of(codec).m_codec.input_scan_number > kMaxScans)
            Of(codec).m_errors.trap.Spring();
    };
    // Nothing needs preparing: the buffer starts with 0 bytes, so libjpeg's first read calls Fill.
    m_source.init_source = m_source.term_source = [](j_decompress_ptr) {};
    m_source.resync_to_restart = jpeg_resync_to_restart;
    m_source.skip_input_data = [](j_decompress_ptr codec, long count) {
        // A negative count would become a huge one in the conversion to size_t.
        Of(codec).Skip(std::max(count, 0L));
    };
    m_source.fill_input_buffer = [](j_decompress_ptr codec) -> boolean {
        Of(codec).Fill();
        // TRUE promises that there are bytes, so libjpeg never suspends in the middle of a
        // picture.
        return TRUE;
    };
}

void JpegReader::Fill()
{
    static constexpr BYTE kEndOfImage[] = {0xFF, JPEG_EOI};
    std::span<const BYTE> bytes = m_input.Take();
    // output_width is 0 until libjpeg works out the output size, so a file that ends within its
    // header fails here instead of getting a made-up end marker.
    if (bytes.empty()) {
        // A file may lack just its end marker. Only in a single Huffman scan does libjpeg notice whether
        // pixels are missing as well.
        if (m_codec.output_width == 0 || m_codec.arith_code || jpeg_has_multiple_scans(&m_codec))
            m_errors.trap.Spring();
        bytes = kEndOfImage;
    }
    m_source.next_input_byte = bytes.data();
    m_source.bytes_in_buffer = bytes.size();
}

void JpegReader::Skip(std::size_t count)
{
    // To skip 100 bytes with 30 in the buffer, 30 are dropped here and 70 in the input. The buffer
    // is then empty, and the next read calls Fill.
    const std::size_t atHand = std::min(count, m_source.bytes_in_buffer);
    m_source.next_input_byte += atHand;
    m_source.bytes_in_buffer -= atHand;
    m_input.Skip(count - atHand);
}

void JpegReader::OnMessage()
{
    // libjpeg only warns when the data ends early, and would leave the rest of the picture grey. Some
    // encoders fall a few bits short in the last row of blocks, which is no reason to lose the picture.
    const bool endedEarly = m_errors.msg_code == JWRN_HIT_MARKER && m_codec.unread_marker == JPEG_EOI;
    // With 10 rows of blocks, an early end in rows 0 to 8 always fails; in row 9 it fails only if
    // the input has run out.
    if (endedEarly && (m_input.RanOut() || m_codec.input_iMCU_row + 1 < m_codec.total_iMCU_rows))
        m_errors.trap.Spring();
}

Result JpegReader::Fault() const
{
    switch (m_errors.msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_IMAGE_TOO_BIG:
        return Result::NoMemory;
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_CONVERSION_NOTIMPL:
        return Result::BadFormat;
    default:
        // Other messages, and a trap sprung by the hooks above, say nothing more exact, so the
        // input decides.
        return m_input.Fault();
    }
}

Result JpegReader::ReadHeader(FileInfo& info)
{
    const bool read = m_errors.trap.Run([&] {
        jpeg_create_decompress(&m_codec);
        // jpeg_create_decompress clears the struct except for err and client_data. Those two are
        // therefore set in the constructor, and src and progress only after the call.
        m_codec.src = &m_source;
        m_codec.progress = &m_monitor;
        // Segments must be asked for before the header is read, as libjpeg otherwise passes over
        // them.
        jpeg_save_markers(&m_codec, JPEG_APP0, kWholeSegment);
        jpeg_save_markers(&m_codec, JPEG_APP0 + 1, kWholeSegment);
        jpeg_read_header(&m_codec, TRUE);
    });
    if (!read)
        return Fault();

    for (auto segment = m_codec.marker_list; segment; segment = segment->next) {
        // Only APP0 and APP1 were saved, so whatever is not APP0 is APP1.
        const auto readSegment = segment->marker == JPEG_APP0 ? ReadJfifSegment : ReadExifSegment;
        readSegment({segment->data, segment->data_length}, info, m_stamp);
    }
    if (info.format == Format::Unknown)
        info.format = Format::Jpeg;
    info.width = m_codec.image_width;
    info.height = m_codec.image_height;
    // Four inks also count as 24 bits, since ReadInkRow converts them.
    info.bitsPerPixel = m_codec.num_components == 1 ? 8 : 24;
    info.compression = "JPEG";
    info.flags |= FileInfo::kJpegFrame;
    return Result::Success;
}

bool JpegReader::Reduce(Decoding& decoding)
{
    const SIZE least = decoding.WantedSize();
    if (least.cx <= 0 || least.cy <= 0)
        return true;
    const auto reduced = [](JDIMENSION side, int denominator) {
        // Rounds up as libjpeg does: an eighth of 1001 is 126.
        return (side + denominator - 1) / denominator;
    };
    // Tries the strongest reduction first. If 600 x 400 is wanted of 4000 x 3000, an eighth is too
    // narrow at 500, and a quarter fits with 1000 x 750. If none fits, the picture keeps its full
    // size.
    for (int denominator = kMostReduction; denominator > 1; denominator /= 2) {
        if (reduced(m_codec.image_width, denominator) >= static_cast<JDIMENSION>(least.cx) &&
            reduced(m_codec.image_height, denominator) >= static_cast<JDIMENSION>(least.cy)) {
            m_codec.scale_num = 1;
            m_codec.scale_denom = denominator;
            // A picture that is reduced further anyway loses nothing that shows by the faster transform and
            // by colours that are repeated instead of interpolated.
            m_codec.dct_method = JDCT_IFAST;
            m_codec.do_fancy_upsampling = FALSE;
            break;
        }
    }
    if (!m_errors.trap.Run([&] { jpeg_calc_output_dimensions(&m_codec); }))
        return false;
    // Start works from decoding.info, so the reduced size has to be there before ReadPixels calls
    // it.
    decoding.info.width = static_cast<int>(m_codec.output_width);
    decoding.info.height = static_cast<int>(m_codec.output_height);
    return true;
}

Result JpegReader::ReadPixels(Decoding& decoding)
{
    if (!Reduce(decoding))
        return Fault();
    // libjpeg writes every row or fails, and a failed picture is dropped.
    if (const Result result = decoding.Start(GreyPalette(), PixelMemory::Contents::Any); Failed(result))
        return result;
    // The output colour space has to be settled before jpeg_start_decompress. Inks need a row of
    // their own, while grey and BGR samples go straight into the picture.
    if (m_codec.out_color_space == JCS_CMYK)
        m_inks.resize(m_codec.image_width * 4);
    else if (m_codec.out_color_space != JCS_GRAYSCALE)
        m_codec.out_color_space = JCS_EXT_BGR;

    if (!m_errors.trap.Run([&] { jpeg_start_decompress(&m_codec); }))
        return Fault();
    while (m_codec.output_scanline < m_codec.output_height) {
        if (!(m_inks.empty() ? ReadRows(decoding) : ReadInkRow(decoding)))
            return Fault();
        if (const Result result = decoding.Reach(m_codec.output_scanline); Failed(result))
            return result;
    }
    // The picture is whole; this only finds the end of the file, and may fail to.
    m_errors.trap.Run([&] { jpeg_finish_decompress(&m_codec); });
    // Input is taken in larger pieces than libjpeg uses up, so the unused bytes are given back to
    // leave the position after the image. Once the input has run out, the buffer may hold Fill's
    // end marker, whose bytes are not part of the file.
    if (!m_input.RanOut())
        m_input.Seek(m_input.Position() - m_source.bytes_in_buffer);
    return Result::Success;
}

bool JpegReader::ReadRows(Decoding& decoding)
{
    std::array<JSAMPROW, kRowsAtOnce> rows;
    const int first = m_codec.output_scanline;
    const int count = std::min(kRowsAtOnce, decoding.info.height - first);
    for (int i = 0; i < count; ++i)
        rows[i] = decoding.Row(first + i);
    return m_errors.trap.Run([&] {
        // libjpeg may deliver fewer rows than asked for, so the call repeats until the batch is
        // full.
        for (int done = 0; done < count;)
            done += jpeg_read_scanlines(&m_codec, &rows[done], count - done);
    });
}

bool JpegReader::ReadInkRow(Decoding& decoding)
{
    BYTE* const row = decoding.Row(m_codec.output_scanline);
    JSAMPROW inks = m_inks.data();
    if (!m_errors.trap.Run([&] { jpeg_read_scanlines(&m_codec, &inks, 1); }))
        return false;
    // The programs that write this marker store 0 for full ink.
    InksToColors(inks, m_codec.saw_Adobe_marker, row, decoding.info.width);
    return true;
}

// Reads a stamp without compression: width and height in a byte each, then 256 colours if it is
// indexed, then the pixels in one or three bytes each.
Result ReadPlainStamp(Input& input, bool indexed, Decoding& decoding)
{
    using Rgb = std::array<BYTE, 3>;
    std::array<BYTE, 2> size;
    std::array<Rgb, 256> colors;
    if (!input.Read(size) || (indexed && !input.ReadValue(colors)))
        return Result::Malformed;
    decoding.info = {.width = size[0], .height = size[1], .bitsPerPixel = 24};
    if (const Result result = decoding.Start(); Failed(result))
        return result;

    for (int y = 0; y < decoding.info.height; ++y) {
        for (int x = 0; x < decoding.info.width; ++x) {
            Rgb pixel;
            if (!input.Read(std::span(pixel).first(indexed ? 1 : 3)))
                return Result::Malformed;
            // The stamp stores red first and the picture blue first. A one-byte index can't go
            // beyond the 256 colours.
            std::ranges::reverse_copy(indexed ? colors[pixel[0]] : pixel, decoding.Row(y) + 3 * x);
        }
    }
    return Result::Success;
}

} // namespace

Result ReadJpeg(Input& input, Decoding& decoding)
{
    JpegReader reader(input);
    const Result result = reader.ReadHeader(decoding.info);
    return Failed(result) || !decoding.WantsPixels() ? result : reader.ReadPixels(decoding);
}

Result ReadJpegStamp(Input& input, Decoding& decoding)
{
    JpegReader reader(input);
    // The outer picture's details go into a separate FileInfo, so that decoding.info describes
    // only the stamp.
    FileInfo info;
    if (const Result result = reader.ReadHeader(info); Failed(result))
        return result;

    const auto [kind, bytes] = reader.Stamp();
    if (kind == JpegStamp::Kind::None)
        return Result::BadFormat;
    Input stamp(bytes);
    // This calls ReadJpeg and not ReadJpegStamp, so a stamp inside the stamp is not followed.
    return kind == JpegStamp::Kind::Jpeg ? ReadJpeg(stamp, decoding)
                                         : ReadPlainStamp(stamp, kind == JpegStamp::Kind::Indexed, decoding);
}

} // namespace kit
