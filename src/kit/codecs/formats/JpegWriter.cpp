#include "kit/codecs/formats/Formats.h"
#include "kit/codecs/formats/JpegErrors.h"
#include "kit/codecs/formats/JpegSegments.h"

#include <algorithm>

namespace kit {
namespace {

constexpr int kBestFactor = 2;
constexpr int kSmallestFactor = 255;
// Below this factor the loss from halving the colour resolution would outweigh that from quantising.
constexpr int kFirstSubsampledFactor = 10;

/// The size of the quantisation steps, in percent of the standard's example tables. The factors 2, 12, 27
/// and 52 are libjpeg's qualities 100, 90, 75 and 50.
int StepPercent(int factor)
{
    return 2 * (factor - kBestFactor);
}

class JpegWriter : qel::Immovable
{
public:
    explicit JpegWriter(Output& output);
    ~JpegWriter() { jpeg_destroy_compress(&m_codec); }

    Result Write(Encoding& encoding);

private:
    static JpegWriter& Of(j_compress_ptr codec) { return *static_cast<JpegWriter*>(codec->client_data); }

    /// Counts what libjpeg has written into the output's room, and gives it the room that follows.
    void Drain(std::size_t count);
    void Configure(const Encoding& encoding);

    Output& m_output;
    std::span<BYTE> m_room;
    JpegErrors m_errors;
    jpeg_destination_mgr m_destination{};
    jpeg_compress_struct m_codec{};
};

JpegWriter::JpegWriter(Output& output) : m_output(output)
{
    m_codec.err = &m_errors;
    m_codec.client_data = this;
    m_destination.init_destination = [](j_compress_ptr codec) { Of(codec).Drain(0); };
    // libjpeg fills the whole room before it asks for more.
    m_destination.empty_output_buffer = [](j_compress_ptr codec) -> boolean {
        Of(codec).Drain(Of(codec).m_room.size());
        return TRUE;
    };
    m_destination.term_destination = [](j_compress_ptr codec) {
        Of(codec).Drain(Of(codec).m_room.size() - codec->dest->free_in_buffer);
    };
}

void JpegWriter::Drain(std::size_t count)
{
    // Written in place, so that the coded bytes are not copied once more.
    if (!m_output.Wrote(count) || (m_room = m_output.Room()).empty())
        m_errors.trap.Spring();
    m_destination.next_output_byte = m_room.data();
    m_destination.free_in_buffer = m_room.size();
}

void JpegWriter::Configure(const Encoding& encoding)
{
    m_codec.dest = &m_destination;
    m_codec.image_width = encoding.Width();
    m_codec.image_height = encoding.Height();
    m_codec.input_components = encoding.BitsPerPixel() / 8;
    m_codec.in_color_space = encoding.IsGrey() ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&m_codec);

    const int factor = std::clamp(encoding.Options().qualityFactor, kBestFactor, kSmallestFactor);
    jpeg_set_linear_quality(&m_codec, StepPercent(factor), TRUE);
    if (factor < kFirstSubsampledFactor)
        m_codec.comp_info[0].h_samp_factor = m_codec.comp_info[0].v_samp_factor = 1;

    if (const auto [x, y] = encoding.GetResolution(); x > 0 && y > 0) {
        constexpr UINT8 kPerInch = 1;
        m_codec.density_unit = kPerInch;
        m_codec.X_density = std::min<int>(x, UINT16_MAX);
        m_codec.Y_density = std::min<int>(y, UINT16_MAX);
    }
}

Result JpegWriter::Write(Encoding& encoding)
{
    std::vector<BYTE> exif;
    if (encoding.Options().format == Format::Exif)
        exif = MakeExifSegment(encoding.GetResolution());
    const bool started = m_errors.trap.Run([&] {
        jpeg_create_compress(&m_codec);
        Configure(encoding);
        m_codec.write_JFIF_header = exif.empty();
        jpeg_start_compress(&m_codec, TRUE);
        if (!exif.empty())
            jpeg_write_marker(&m_codec, JPEG_APP0 + 1, exif.data(), exif.size());
    });
    if (!started)
        return Result::WriteFailed;

    const Result result = encoding.WriteRows([&](int y) {
        JSAMPROW row = const_cast<BYTE*>(encoding.Row(y).data());
        return m_errors.trap.Run([&] { jpeg_write_scanlines(&m_codec, &row, 1); });
    });
    if (Failed(result))
        return result;
    return m_errors.trap.Run([&] { jpeg_finish_compress(&m_codec); }) ? Result::Success : Result::WriteFailed;
}

} // namespace

Result WriteJpeg(Output& output, Encoding& encoding)
{
    return JpegWriter(output).Write(encoding);
}

} // namespace kit
