"""library_images.py <folder> <name>=<files> ...: what other programs read in image files that others wrote: those
that come with the sources of the codec libraries, which set-up unpacks, and those of the toolkits and converters
whose sources set-up fetches. Many programs wrote them over the years, and many are damaged on purpose or by a
fuzzer. A folder of files that is missing gives no lines.

index.txt has a line for each file: the name of its folder and its path below it, then "refused" and the reason, or
"opaque" or "transparent", Pillow's name of the format (JPEG-bare for a JPEG stream that has neither a JFIF nor
an Exif segment before its frame, which the module names format 0) and the resolution in dots per inch ("0 0" when the file
gives none). Icons, which Pillow reads, the module does not, and the test expects it to refuse them.
<n>.ppm holds its colours (in PGM's form when they are grey), and <n>.pgm the opacity of a transparent one, n being
the line's number from 0. They are given as the module hands them out, 8 bits to a sample:

- grey and palette images in colour, transparency as an opacity of 0 to 255 (255 where a file has none);
- what Pillow reads, except where Pillow keeps fewer bits than the module: the 16-bit samples of PNG files are read
  by this script's own decoder and those of TIFF files by tifffile, and each becomes the nearest 8-bit level,
  s × 255 / 65535 rounded. Pillow keeps the high byte, or clips grey at 255;
- neither gamma nor colour profiles applied, as the module applies neither;
- of an animation, the first frame, with the background entry around it where it leaves the screen bare and has no
  transparent entry, as the module reads it and Pillow does not;
- a resolution only where the file gives one in inches or centimetres, in whole dots per inch: PNG's pHYs, BMP's
  header, JFIF's density, and TIFF's resolution, whose unit is an inch unless it says otherwise. A JPEG file's
  segments before its frame count in their order, the last one that gives a resolution winning: JFIF's density,
  and Exif's resolution in its first directory,
  each number truncated to a whole one, in inches or centimetres, never without its unit; one whose Exif block
  is damaged, which the module then reads otherwise, has none here ("- -");
- of a JPEG file, the orientation that its Exif block gives applied as the module applies it without the switch
  AdjustPerspective: mirrors and the half turn, the flip alone of an orientation that mirrors along a diagonal,
  and nothing of a quarter turn.

<n>.exif holds what ExifTool reads in a JPEG file's Exif block, in the forms in which the module hands out its
tags (see exif_lines): the first directory, the Exif, GPS and interoperability directories, never the
thumbnail's directory or maker notes; ExifTool's values, and the type and count of each entry from the block
itself, which decide whether and as what the module hands a tag out. <n>.stamp.ppm holds Pillow's decode of the
thumbnail bytes that ExifTool finds in the thumbnail's directory, and <n>.upright.ppm the picture that Pillow
turns upright by the orientation, as the module turns it with the switch AdjustPerspective.

Where the module's rules for PNG differ from Pillow's, the file is first read by them: one that ends before its last
chunk is whole, or whose critical chunk fails its checksum or is unknown, is refused; an ancillary chunk that fails
its checksum is left out, as are all that the pixels do not need, since Pillow cannot read some that are empty; the
checksum of the compressed pixels is not checked, since the chunks' own cover the same bytes. A grey transparent
level below 8 bits is that of the file, which Pillow compares with its widened levels. A PNG file too large for
Pillow is refused before its pixels are inflated. A TIFF file that Pillow cannot read is read by tifffile, unless
its samples are other than unsigned integers of 1, 2, 4, 8 or 16 bits, which the module refuses; palette and grey
values below 8 bits with alpha, which tifffile cannot unpack alone, are unpacked here; associated alpha is taken out
of the colours as the module takes it out. 16- and 32-bit BMP files are read here by their masks, as the module
rounds each field to a byte (bmp_fields). Of a GIF file a pixel whose entry lies beyond the colour table is black,
and a least code size above 8 bits is refused. TGA's 15- and 16-bit colours widen as BMP's 5-5-5 pixels do; grey of
other sizes than 8 and 16 bits, and a colour-mapped picture without its map, are refused; a damaged file that
Pillow refuses and gdk-pixbuf reads is held to the picture that gdk-pixbuf's tests give beside it, opaque where
the file is colour-mapped.
"""

import io
import json
import math
import subprocess
import struct
import sys
import zlib
from pathlib import Path

import numpy
from PIL import Image

SUFFIXES = {".bmp", ".gif", ".ico", ".jpg", ".jpeg", ".png", ".tga", ".tif", ".tiff"}


def narrowed(samples):
    """16-bit samples as the nearest 8-bit levels."""
    return ((samples.astype(numpy.uint32) * 255 + 32895) >> 16).astype(numpy.uint8)


def unfiltered(data, width, height, pixel_bytes):
    """The rows of one image or interlace pass, as bytes without their filter bytes."""
    stride = width * pixel_bytes
    rows = numpy.zeros((height, stride), numpy.int32)
    above = numpy.zeros(stride, numpy.int32)
    for y in range(height):
        start = y * (stride + 1)
        kind = data[start]
        row = numpy.frombuffer(data, numpy.uint8, stride, start + 1).astype(numpy.int32)
        if kind == 2:
            row = (row + above) & 255
        elif kind in (1, 3, 4):
            row = list(row)
            for x in range(stride):
                left = row[x - pixel_bytes] if x >= pixel_bytes else 0
                up = int(above[x])
                if kind == 1:
                    base = left
                elif kind == 3:
                    base = (left + up) >> 1
                else:
                    corner = int(above[x - pixel_bytes]) if x >= pixel_bytes else 0
                    guess = left + up - corner
                    near = min((abs(guess - left), left), (abs(guess - up), up), (abs(guess - corner), corner),
                               key=lambda pair: pair[0])
                    base = near[1]
                row[x] = (row[x] + base) & 255
            row = numpy.array(row, numpy.int32)
        elif kind != 0:
            raise ValueError(f"filter {kind}")
        rows[y] = above = row
    return rows.astype(numpy.uint8), height * (stride + 1)


ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def png_samples(file):
    """The samples of a 16-bit PNG file, as (height, width, channels), and its transparent colour or None."""
    position, data, key = 8, b"", None
    while position < len(file):
        length, kind = struct.unpack(">I4s", file[position : position + 8])
        body = file[position + 8 : position + 8 + length]
        if kind == b"IHDR":
            width, height, bits, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"tRNS":
            key = struct.unpack(f">{len(body) // 2}H", body)
        elif kind == b"IDAT":
            data += body
        position += 12 + length
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[color]
    data = zlib.decompress(data)
    samples = numpy.zeros((height, width, channels), numpy.uint16)
    for left, top, step_x, step_y in ADAM7 if interlace else ((0, 0, 1, 1),):
        pass_width = (width - left + step_x - 1) // step_x
        pass_height = (height - top + step_y - 1) // step_y
        if pass_width == 0 or pass_height == 0:
            continue
        rows, used = unfiltered(data, pass_width, pass_height, 2 * channels)
        data = data[used:]
        wide = rows.reshape(pass_height, pass_width, channels, 2).astype(numpy.uint16)
        samples[top::step_y, left::step_x] = wide[..., 0] << 8 | wide[..., 1]
    return samples, key


class Refused(Exception):
    pass


PIXEL_CHUNKS = {b"IHDR", b"PLTE", b"tRNS", b"IDAT", b"IEND"}


def png_as_read(file):
    """The file as the module reads it: whole chunks, checked, of those that the pixels need."""
    if len(file) >= 24:
        # Before its pixels are inflated, which for the largest would take long.
        width, height = struct.unpack(">II", file[16:24])
        if width * height > 2 * Image.MAX_IMAGE_PIXELS:
            raise Refused(f"Image size ({width * height} pixels) exceeds Pillow's limit")
    position, kept, data = 8, [], b""
    while True:
        if position + 8 > len(file):
            raise Refused("it ends before its last chunk")
        length, kind = struct.unpack(">I4s", file[position : position + 8])
        end = position + 12 + length
        if end > len(file):
            raise Refused(f"it ends inside its {kind.decode('latin-1')} chunk")
        body = file[position + 8 : end - 4]
        critical = kind[0] & 0x20 == 0
        if struct.unpack(">I", file[end - 4 : end])[0] != zlib.crc32(kind + body):
            if critical:
                raise Refused(f"its {kind.decode('latin-1')} chunk fails its checksum")
        elif critical and kind not in PIXEL_CHUNKS:
            raise Refused(f"its critical chunk {kind.decode('latin-1')} is unknown")
        elif kind == b"IDAT":
            data += body
        elif kind in PIXEL_CHUNKS:
            kept.append((kind, body))
        position = end
        if kind == b"IEND":
            break
    # Raw deflate, without its header and its checksum.
    pixels = zlib.compress(zlib.decompressobj(-15).decompress(data[2:]))
    kept.insert(-1, (b"IDAT", pixels))
    chunks = (struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
              for kind, body in kept)
    return file[:8] + b"".join(chunks)


def grey_key_alpha(file, picture):
    """The opacity of a grey PNG image below 8 bits with a transparent level, which Pillow gets wrong."""
    bits, color = file[24], file[25]
    key = picture.info.get("transparency")
    if color != 0 or bits >= 8 or key is None:
        return None
    levels = numpy.asarray(picture.convert("L"))
    return numpy.where(levels == key * 255 // ((1 << bits) - 1), 0, 255).astype(numpy.uint8)


def from_png16(file):
    samples, key = png_samples(file)
    colour = samples[..., :3] if samples.shape[2] >= 3 else samples[..., :1].repeat(3, 2)
    if samples.shape[2] in (2, 4):
        alpha = narrowed(samples[..., -1])
    elif key is not None:
        alpha = numpy.where((colour == numpy.array(key if len(key) == 3 else key * 3)).all(2), 0, 255)
    else:
        alpha = numpy.full(samples.shape[:2], 255)
    return narrowed(colour), alpha.astype(numpy.uint8)


def unmultiplied(colour, alpha, extras):
    """Associated alpha taken out of the colours as the module takes it out."""
    if not extras or extras[0] != 1:
        return colour
    wide = alpha[..., None].astype(numpy.uint32)
    clear = numpy.minimum((colour * 255 + wide // 2) // numpy.maximum(wide, 1), 255)
    return numpy.where(wide > 0, clear, colour)


def packed_samples(path, page):
    """The samples of an uncompressed page of fewer than 8 bits, which tifffile cannot unpack alone."""
    if page.compression != 1 or page.planarconfig != 1 or page.fillorder != 1:
        raise Refused(f"its {page.bitspersample}-bit samples are stored in a way that this script does not read")
    file = Path(path).read_bytes()
    data = b"".join(file[offset : offset + count] for offset, count in zip(page.dataoffsets, page.databytecounts))
    height, width, samples = page.imagelength, page.imagewidth, page.samplesperpixel
    stride = (width * samples * page.bitspersample + 7) // 8
    bits = numpy.unpackbits(numpy.frombuffer(data[: stride * height], numpy.uint8).reshape(height, stride), axis=1)
    bits = bits[:, : width * samples * page.bitspersample].reshape(height, width, samples, page.bitspersample)
    weights = 1 << numpy.arange(page.bitspersample - 1, -1, -1)
    return (bits * weights).sum(-1)


def from_tiff(path):
    """By tifffile: 8- and 16-bit grey or colour, with or without alpha; palette and grey images below 8 bits
    with alpha."""
    import tifffile

    with tifffile.TiffFile(path) as tiff:
        page = tiff.pages[0]
        if page.sampleformat != 1:
            raise Refused("its samples are not unsigned integers")
        if page.bitspersample not in (1, 2, 4, 8, 16):
            raise Refused(f"its samples have {page.bitspersample} bits")
        if page.bitspersample < 8 and page.samplesperpixel == 2:
            levels = (1 << page.bitspersample) - 1
            samples = packed_samples(path, page)
            if page.photometric == 3:
                colour = numpy.array(page.colormap).T[samples[..., 0]]
                colour = colour >> 8 if colour.max() > 255 else colour
            else:
                grey = samples[..., 0] * 255 // levels
                colour = (255 - grey if page.photometric == 0 else grey)[..., None].repeat(3, 2)
            alpha = samples[..., 1] * 255 // levels
            return unmultiplied(colour, alpha, page.extrasamples).astype(numpy.uint8), alpha.astype(numpy.uint8)
        samples = page.asarray()
        if page.planarconfig == 2 and page.samplesperpixel > 1:
            samples = numpy.moveaxis(samples, 0, -1)
        extras = page.extrasamples
    samples = (samples if samples.ndim == 3 else samples[..., None]).astype(numpy.uint32)
    if page.bitspersample == 16:
        samples = narrowed(samples).astype(numpy.uint32)
    colours = 3 if samples.shape[2] >= 3 else 1
    colour = samples[..., :colours].repeat(3 // colours, 2)
    if samples.shape[2] == colours:
        return colour.astype(numpy.uint8), numpy.full(samples.shape[:2], 255, numpy.uint8)
    alpha = samples[..., colours]
    return unmultiplied(colour, alpha, extras).astype(numpy.uint8), alpha.astype(numpy.uint8)


PACKED_MASKS = [0x7C00, 0x3E0, 0x1F, 0]


def bmp_fields(file):
    """The colours and opacity of a 16- or 32-bit BMP file by its masks, or None for another kind. Each field
    becomes the nearest byte, f × 255 / its largest value rounded (of a mask wider than 16 bits, its top 16 bits),
    where Pillow truncates, and refuses some layouts of masks and headers; but 16-bit pixels of 5 bits to red,
    green and blue keep their depth, and widen as Windows widens them, by repeating their top bits."""
    header = struct.unpack("<I", file[14:18])[0]
    if header < 40 or len(file) < 54:
        return None
    width, height, _, bits, compression = struct.unpack("<iiHHI", file[18:34])
    if bits not in (16, 32) or compression not in (0, 3, 6):
        return None
    masks = PACKED_MASKS if bits == 16 else [0xFF0000, 0xFF00, 0xFF, 0]
    if compression != 0:
        count = 4 if compression == 6 or header >= 56 else 3
        masks = list(struct.unpack(f"<{count}I", file[54 : 54 + 4 * count])) + [0] * (4 - count)
    offset = struct.unpack("<I", file[10:14])[0]
    stride = (width * bits + 31) // 32 * 4
    if width <= 0 or height == 0 or len(file) < offset + stride * abs(height):
        raise Refused("its rows of pixels are not all there")
    rows = numpy.frombuffer(file[offset : offset + stride * abs(height)], numpy.uint8).reshape(abs(height), stride)
    pixels = rows[:, : width * bits // 8].view("<u2" if bits == 16 else "<u4").astype(numpy.uint64)
    if height > 0:
        pixels = pixels[::-1]

    def field(mask):
        if bits == 16 and masks == PACKED_MASKS:
            five = (pixels & mask) >> (mask & -mask).bit_length() - 1
            return five << 3 | five >> 2
        shift = max((mask & -mask).bit_length() - 1, mask.bit_length() - 16)
        largest = mask >> shift
        return (((pixels & mask) >> shift) * 255 + largest // 2) // largest

    colour = numpy.stack([field(mask) for mask in masks[:3]], -1).astype(numpy.uint8)
    alpha = field(masks[3]).astype(numpy.uint8) if masks[3] else numpy.full(pixels.shape, 255, numpy.uint8)
    return colour, alpha


def tga_kind(file):
    """A TGA file's kind of picture (1 mapped, 2 true colour, 3 grey, plus 8 for runs), whether it has a colour
    map, the bits of its map's entries and of its pixels; None for a file too short to say."""
    if len(file) < 18:
        return None
    _, has_map, kind, _, _, entry_bits, _, _, _, _, bits, _ = struct.unpack("<BBBHHBHHHHBB", file[:18])
    return kind, has_map, entry_bits, bits


def five_bit_colours(colour):
    """Colours of 5 bits to a channel, as Pillow widens them, f × 255 / 31 truncated, widened instead as the
    module widens them, by repeating their top bits."""
    five = (colour.astype(numpy.uint16) * 31 + 127) // 255
    return (five << 3 | five >> 2).astype(numpy.uint8)


def chunk(file, kind):
    """The body of a PNG file's first chunk of that kind, or None."""
    position = 8
    while position + 8 <= len(file):
        length, name = struct.unpack(">I4s", file[position : position + 8])
        if name == kind:
            return file[position + 8 : position + 8 + length]
        position += 12 + length
    return None


def whole(value):
    """Rounded half away from zero, as the module rounds."""
    return int(value + 0.5)


def resolution(file, picture):
    """In dots per inch, as the module gives it; (0, 0) when the file gives none."""
    x = y = 0
    if picture.format == "PNG":
        body = chunk(file, b"pHYs")
        if body and len(body) == 9 and body[8] == 1:
            x, y = (whole(d * 254 / 10000) for d in struct.unpack(">II", body[:8]))
    elif picture.format == "BMP":
        x, y = (whole(d * 254 / 10000) for d in struct.unpack("<ii", file[38:46]))
    elif picture.format in ("JPEG", "MPO"):
        if picture.info.get("jfif_unit") in (1, 2):
            scale = 2.54 if picture.info["jfif_unit"] == 2 else 1
            x, y = (whole(d * scale) for d in picture.info["jfif_density"])
    elif picture.format == "TIFF":
        unit = picture.tag_v2.get(296, 2)
        if unit in (2, 3) and 282 in picture.tag_v2 and 283 in picture.tag_v2:
            scale = 2.54 if unit == 3 else 1
            x, y = whole(float(picture.tag_v2[282]) * scale), whole(float(picture.tag_v2[283]) * scale)
    return (x, y) if x > 0 and y > 0 else (0, 0)


def gif_descriptor(file):
    """Where the first frame's descriptor lies, and whether a transparent entry comes before it."""
    position = 13 + (3 << (file[10] & 7) + 1 if file[10] & 0x80 else 0)
    transparent = False
    while position < len(file) and file[position] == 0x21:
        label, position = file[position + 1], position + 2
        if label == 0xF9 and file[position] >= 4:
            transparent = bool(file[position + 1] & 1)
        while file[position]:
            position += file[position] + 1
        position += 1
    return position, transparent


def gif_code_size(file):
    """The least code size of the first frame's pixels, which the standard keeps to 8 bits at most, as giflib,
    which the module reads GIF with, does."""
    position, _ = gif_descriptor(file)
    flags = file[position + 9]
    return file[position + 10 + (3 << (flags & 7) + 1 if flags & 0x80 else 0)]


def gif_frame(file):
    """The first frame's place (left, top, width, height), whether a transparent entry comes before it, and the
    number of entries of its colour table."""
    position, transparent = gif_descriptor(file)
    flags = file[position + 9]
    table = flags if flags & 0x80 else file[10]
    return struct.unpack("<HHHH", file[position + 1 : position + 9]), transparent, (
        2 << (table & 7) if table & 0x80 else 0)


def gif_colours(file, picture, colour):
    """The module reads black where a pixel names an entry beyond its colour table, whose colour Pillow makes up;
    around the first frame where it leaves part of the screen bare, the background entry, or the transparent one,
    where Pillow fills it otherwise."""
    (left, top, width, height), transparent, entries = gif_frame(file)
    colour = colour.copy()
    if picture.mode == "P":
        colour[numpy.asarray(picture) >= entries] = 0
    if transparent:
        return colour
    entry = file[11]
    table = file[13 : 13 + (3 << (file[10] & 7) + 1)] if file[10] & 0x80 else b""
    bare = numpy.ones(colour.shape[:2], bool)
    bare[top : top + height, left : left + width] = False
    colour[bare] = numpy.array(list(table[3 * entry : 3 * entry + 3]) or [0, 0, 0], numpy.uint8)
    return colour


def tiff_resolution(path):
    import tifffile

    with tifffile.TiffFile(path) as tiff:
        tags = tiff.pages[0].tags
        unit = tags["ResolutionUnit"].value if "ResolutionUnit" in tags else 2
        if unit not in (2, 3) or "XResolution" not in tags or "YResolution" not in tags:
            return 0, 0
        scale = 2.54 if unit == 3 else 1
        x, y = (whole(tags[name].value[0] / tags[name].value[1] * scale) for name in ("XResolution", "YResolution"))
    return (x, y) if x > 0 and y > 0 else (0, 0)


# VARIANT types, as the module hands out tags.
VT_I2, VT_I4, VT_R8, VT_BSTR, VT_UI1 = 2, 3, 5, 8, 17
POINTERS = {34665: "ExifIFD", 34853: "GPS", 40965: "InteropIFD"}
USER_COMMENT = 37510


def jpeg_segments(file):
    """The markers and bodies of the segments before the first frame or scan."""
    position = 2
    while position + 4 <= len(file) and file[position] == 0xFF:
        marker = file[position + 1]
        if marker == 0xFF:
            position += 1
            continue
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC) or marker == 0xDA:
            return
        length = struct.unpack(">H", file[position + 2 : position + 4])[0]
        yield marker, file[position + 4 : position + 2 + length]
        position += 2 + length


def exif_entries(block):
    """The entries of the block's directories as (directory, tag, type, count, value field), in the order that
    the module walks them: the first, then those that pointers name, each once, and the thumbnail's directory
    after the first; whether the walk met damage: an offset or a value beyond the block; and whether that second
    directory lies in the block."""
    order = "<" if block[:2] == b"II" else ">"
    entries, damaged, with_stamp = [], False, False
    try:
        if block[:4] not in (b"II*\0", b"MM\0*"):
            raise IndexError
        first = struct.unpack_from(order + "I", block, 4)[0]
        queue, seen = [("IFD0", first)], {first}
        while queue and queue[0][1] != 0:
            name, offset = queue.pop(0)
            count = struct.unpack_from(order + "H", block, offset)[0]
            if offset + 2 + 12 * count + 4 > len(block):
                raise IndexError
            for at in range(offset + 2, offset + 2 + 12 * count, 12):
                tag, kind, number, field = struct.unpack_from(order + "HHII", block, at)
                if tag in POINTERS:
                    if kind == 4 and number == 1 and field not in seen:
                        seen.add(field)
                        queue.append((POINTERS[tag], field))
                    continue
                size = 1 if tag == USER_COMMENT and number > 8 else {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 9: 4, 10: 8}.get(kind)
                if size and (tag == USER_COMMENT and number > 8 or kind == 2 or number == 1):
                    if size * number > 4 and field + size * number > len(block):
                        raise IndexError
                entries.append((name, tag, kind, number, field))
            if name == "IFD0":
                # The thumbnail's directory, whose entries are no tags of the module's.
                following = struct.unpack_from(order + "I", block, offset + 2 + 12 * count)[0]
                # A second directory that lies in the block makes a thumbnail present, whatever it holds.
                with_stamp = following != 0 and following + 2 <= len(block) and following + 2 + 12 * struct.unpack_from(
                    order + "H", block, following)[0] + 4 <= len(block)
                try:
                    at = following + 2
                    for at in range(at, at + 12 * struct.unpack_from(order + "H", block, following)[0], 12):
                        entries.append(("IFD1", *struct.unpack_from(order + "HHII", block, at)))
                except struct.error:
                    pass
    except (IndexError, struct.error):
        damaged = True
    return entries, damaged, with_stamp


def variant_type(tag, kind, count):
    """The VARIANT type that the module makes of an entry, or None for one that it leaves out."""
    if tag == USER_COMMENT and count > 8 or kind == 2:
        return VT_BSTR
    if count != 1:
        return None
    return {1: VT_UI1, 3: VT_I2, 4: VT_I4, 9: VT_I4, 5: VT_R8, 10: VT_R8}.get(kind)


def apex(tag, value):
    """ExifTool turns the shutter speed and the apertures from their APEX values into seconds and f-numbers;
    this turns them back."""
    if tag not in (37377, 37378, 37381):
        return float(value)
    # 1 is what ExifTool also makes of 0/0, for which the module gives not-a-number.
    if float(value) <= 0 or float(value) == 1:
        return None
    return -math.log2(float(value)) if tag == 37377 else 2 * math.log2(float(value))


def text_of(value):
    """ExifTool's text, which it hands out in base64 where it is not valid in its character set."""
    if str(value).startswith("base64:"):
        import base64

        data = base64.b64decode(str(value)[7:])
        return data[: data.find(b"\0") if b"\0" in data else None].decode("cp1252", "replace")
    return str(value)


def exif_lines(entries, damaged, theirs, block):
    """The tags as the module should hand them out, one line each: the number, the VARIANT type and the value,
    a text as x and the hexadecimal bytes of its UTF-8 form and a number as a decimal. A tag that two directories
    hold keeps the first one's value. A SHORT is a signed 16-bit number as VT_I2 holds it and a LONG a signed
    32-bit one; a rational the quotient, which ExifTool rounds to ten digits; "inf" and "nan" for a zero
    denominator. A user comment is the text after its first eight bytes, which name its character code, whatever
    its type: where its type is ASCII, ExifTool's text less those bytes; where the code is ASCII, ExifTool's
    text; for other codes, which ExifTool decodes and the module does not, only the type is compared. Trailing
    white space of texts is not compared, as ExifTool drops it. Undefined bytes and counts above 1 of numbers
    are left out, as the module leaves them out; so are the thumbnail's directory's entries."""
    lines, done = [f"damaged {int(damaged)}"], set()
    for name, tag, kind, count, field in entries:
        vt = variant_type(tag, kind, count)
        if tag in done or vt is None or name == "IFD1":
            continue
        done.add(tag)
        value = theirs.get((name, tag))
        if value is None:
            lines.append(f"tag {tag} {vt} ?")
        elif vt == VT_BSTR:
            text = text_of(value)
            if tag == USER_COMMENT and kind == 2:
                text = text[8:]
            elif tag == USER_COMMENT:
                prefix = block[field : field + 8]
                text = text if prefix == b"ASCII\0\0\0" else None
            text = None if text is None else text.rstrip(" \t\r\n")
            lines.append(f"tag {tag} {vt} {'?' if text is None else 'x' + text.encode().hex()}")
        elif vt == VT_R8:
            quotient = {"inf": math.inf, "undef": math.nan}.get(str(value).lstrip("+-"), None)
            quotient = apex(tag, value) if quotient is None else quotient
            lines.append(f"tag {tag} {vt} {quotient!r}" if quotient is not None else f"tag {tag} {vt} ?")
        elif str(value).startswith("base64:"):
            lines.append(f"tag {tag} {vt} ?")
        else:
            number = int(float(value))
            if vt == VT_I2:
                number = number - 65536 if number >= 32768 else number
            elif vt == VT_I4:
                number = number - (1 << 32) if number >= 1 << 31 else number
            lines.append(f"tag {tag} {vt} {number}")
    return lines


def exiftool_readings(paths):
    """What ExifTool reads in the Exif blocks of the files, by path: values by (directory, tag number), and the
    thumbnail's bytes."""
    if not paths:
        return {}
    command = ["exiftool", "-j", "-n", "-G1", "-D", "-a", "-u", "-b", "-charset", "exif=Latin", "-IFD0:all",
               "-ExifIFD:all", "-GPS:all", "-InteropIFD:all", "-IFD1:all", "-JFIF:all", "-JFXX:all"]
    output = subprocess.run(command + [str(path) for path in paths], capture_output=True).stdout
    readings = {}
    for record in json.loads(output or b"[]", object_pairs_hook=list, parse_float=str, parse_int=str):
        record = dict(record)
        values, stamp, groups = {}, None, set()
        for key, item in record.items():
            if not isinstance(item, list):
                continue
            item = dict(item)
            group, _, name = key.partition(":")
            groups.add(group)
            if name == "ThumbnailImage" and group == "IFD1" and str(item["val"]).startswith("base64:"):
                import base64

                stamp = base64.b64decode(item["val"][7:])
            values.setdefault((group, int(item["id"]) if str(item["id"]).isdigit() else item["id"]), item["val"])
        readings[record["SourceFile"]] = values, stamp, groups
    return readings


ORIENTED = (2, 3, 5, 6, 7, 8)
# As Pillow turns a picture upright by its orientation (ImageOps.exif_transpose).
UPRIGHT = {2: Image.Transpose.FLIP_LEFT_RIGHT, 3: Image.Transpose.ROTATE_180, 4: Image.Transpose.FLIP_TOP_BOTTOM,
           5: Image.Transpose.TRANSPOSE, 6: Image.Transpose.ROTATE_270, 7: Image.Transpose.TRANSVERSE,
           8: Image.Transpose.ROTATE_90}


def oriented(pixels, orientation):
    """As the module applies the orientation without the switch AdjustPerspective."""
    if orientation == 2:
        return pixels[:, ::-1]
    if orientation == 3:
        return pixels[::-1, ::-1]
    if orientation in (4, 5, 7):
        return pixels[::-1]
    return pixels


def exif_reading(path, original, theirs, folder, number):
    """Writes <n>.exif and <n>.stamp.ppm of a JPEG file; answers its orientation and resolution, or None where
    the file has no Exif block."""
    segments = list(jpeg_segments(original))
    blocks = [body[6:] for marker, body in segments if marker == 0xE1 and body.startswith(b"Exif\0\0")]
    if not blocks or theirs is None:
        return None
    values, stamp, groups = theirs
    entries, damaged, with_stamp = exif_entries(blocks[0])
    lines = exif_lines(entries, damaged, values, blocks[0])
    kinds = {(tag, kind, count) for name, tag, kind, count, _ in entries if name == "IFD0"}
    # ExifTool looks for a thumbnail that does not lie where its offset says; the module takes the offset as
    # it stands.
    offsets = [field for name, tag, kind, count, field in entries if name == "IFD1" and tag == 513 and count == 1]
    if offsets and str(offsets[0]) != str(values.get(("IFD1", 513))):
        stamp = None
    orientation = int(values.get(("IFD0", 274), 1)) if (274, 3, 1) in kinds else 1
    # A damaged block is read otherwise (by the rules of the module's decoder), so its flags are not compared.
    has_stamp = with_stamp or "JFXX" in groups or ("JFIF", "ThumbnailImage") in values
    flags = (0x0100 if orientation in ORIENTED else 0) | (4 if has_stamp else 0)
    lines.append(f"flags {0 if damaged else 0x0104:#x} {0 if damaged else flags:#x}")
    if stamp is not None:
        try:
            picture = Image.open(io.BytesIO(stamp))
            picture.load()
            colour = numpy.asarray(picture.convert("RGB"))
            (folder / f"{number}.stamp.ppm").write_bytes(b"P6 %d %d 255\n" % colour.shape[1::-1] + colour.tobytes())
            lines.append("stamp")
        except Exception:
            pass
    (folder / f"{number}.exif").write_text("".join(line + "\n" for line in lines))

    x, y, read_exif = 0, 0, False
    for marker, body in segments:
        if marker == 0xE0 and body.startswith(b"JFIF\0") and len(body) >= 14 and body[7] in (1, 2):
            scale = 2.54 if body[7] == 2 else 1
            x, y = (whole(d * scale) for d in struct.unpack(">HH", body[8:12]))
        elif marker == 0xE1 and body.startswith(b"Exif\0\0") and not read_exif:
            read_exif = True
            unit = int(values.get(("IFD0", 296), 0)) if (296, 3, 1) in kinds else 0
            dots = [int(float(values.get(("IFD0", tag), 0))) if (tag, 5, 1) in kinds else 0 for tag in (282, 283)]
            if unit in (2, 3) and all(dots):
                x, y = dots if unit == 2 else (whole(d * 2.54) for d in dots)
    # The record holds no more than 16 bits of a resolution.
    if damaged or max(x, y) > 32767:
        return orientation, ("-", "-")
    return orientation, (x, y) if x > 0 and y > 0 else (0, 0)


def read(path):
    """The colours and the opacity of the file's first picture, as the module hands them out."""
    original = file = path.read_bytes()
    if file.startswith(b"\x89PNG"):
        file = png_as_read(file)
    if file.startswith(b"BM") and (fields := bmp_fields(file)) is not None:
        x, y = (whole(d * 254 / 10000) for d in struct.unpack("<ii", file[38:46]))
        return (*fields, "BMP", (x, y) if x > 0 and y > 0 else (0, 0))
    if file.startswith(b"GIF") and gif_code_size(file) > 8:
        raise Refused(f"its least code size is {gif_code_size(file)} bits")
    tga = path.suffix.lower() == ".tga" and tga_kind(file)
    if tga and tga[0] & 7 == 1 and not tga[1]:
        raise Refused("its pixels name entries of a colour map that it lacks")
    if tga and tga[0] & 7 == 3 and tga[3] not in (8, 16):
        raise Refused(f"grey of {tga[3]} bits, which the format does not define")
    try:
        picture = Image.open(io.BytesIO(file))
        picture.load()
    except Exception:
        # A damaged file that another toolkit reads has that toolkit's picture of it beside it.
        reference = path.with_name(path.name + ".ref.png")
        if tga and reference.exists():
            picture = Image.open(reference)
            alpha = numpy.asarray(picture.convert("RGBA"))[..., 3]
            # The module's colour-mapped pictures are opaque, and an entry beyond the map is black, as in a GIF
            # file; the toolkit leaves it transparent black.
            if tga[0] & 7 == 1:
                alpha = numpy.full_like(alpha, 255)
            return numpy.asarray(picture.convert("RGB")), alpha, "TGA", (0, 0)
        if file[:4] not in (b"II*\0", b"MM\0*"):
            raise
        return (*from_tiff(path), "TIFF", tiff_resolution(path))
    # Of a JPEG file of several pictures the first is read, as of any JPEG file.
    details = "JPEG" if picture.format == "MPO" else picture.format, resolution(original, picture)
    if details[0] == "JPEG" and not any(
            marker == 0xE0 and body.startswith(b"JFIF\0") or marker == 0xE1 and body.startswith(b"Exif\0\0")
            for marker, body in jpeg_segments(original)):
        # The module names a JPEG stream by its first JFIF or Exif segment, and one without either not at all.
        details = "JPEG-bare", details[1]
    if picture.format == "PNG" and file[24] == 16:
        return (*from_png16(file), *details)
    if picture.format == "TIFF" and 16 in (picture.tag_v2.get(258) or ()):
        return (*from_tiff(path), *details)
    colour = numpy.asarray(picture.convert("RGB"))
    if picture.format == "TGA" and (tga[3] if tga[0] & 7 == 2 else tga[2] if tga[0] & 7 == 1 else 0) in (15, 16):
        colour = five_bit_colours(colour)
    if picture.format == "GIF":
        colour = gif_colours(file, picture, colour)
    alpha = grey_key_alpha(file, picture) if picture.format == "PNG" else None
    if alpha is None:
        alpha = numpy.asarray(picture.convert("RGBA"))[..., 3]
    return colour, alpha, *details


def main(folder, roots):
    folder.mkdir(parents=True, exist_ok=True)
    # What an earlier run wrote for another list of files would be read as this one's.
    for stale in folder.glob("*.p[pg]m"):
        stale.unlink()
    for stale in folder.glob("*.exif"):
        stale.unlink()
    lines = []
    places = dict(root.split("=", 1) for root in roots)
    files = [(label, path) for label, place in places.items()
             for path in sorted(Path(place).rglob("*")) if path.suffix.lower() in SUFFIXES and path.is_file()]
    # One run of ExifTool for all the JPEG files that hold an Exif block: its start takes longer than its reading.
    jpegs = [path for _, path in files if path.suffix.lower() in (".jpg", ".jpeg")]
    readings = exiftool_readings(jpegs)
    for number, (label, path) in enumerate(files):
        name = f"{label} {path.relative_to(places[label]).as_posix()}"
        try:
            colour, alpha, format, (x, y) = read(path)
            if format.startswith("JPEG"):
                exif = exif_reading(path, path.read_bytes(), readings.get(str(path)), folder, number)
                if exif is not None:
                    orientation, (x, y) = exif
                    if orientation in range(2, 9):
                        upright = numpy.asarray(Image.fromarray(colour).transpose(UPRIGHT[orientation]))
                        (folder / f"{number}.upright.ppm").write_bytes(
                            b"P6 %d %d 255\n" % upright.shape[1::-1] + upright.tobytes())
                    colour, alpha = oriented(colour, orientation), oriented(alpha, orientation)
        except Exception as error:
            # Pillow names the stream that it read.
            reason = " ".join(w for w in str(error).split() if not w.startswith(("<_io.", "object", "at", "0x")))
            reason = reason.rstrip(" >") or type(error).__name__
            lines.append(f"{name} refused {reason}")
            continue
        height, width = alpha.shape
        # A grey picture takes a third of the room as a PGM file, under the same name.
        grey = (colour == colour[..., :1]).all()
        samples = colour[..., 0] if grey else colour
        magic = b"P5" if grey else b"P6"
        (folder / f"{number}.ppm").write_bytes(magic + b" %d %d 255\n" % (width, height) + samples.tobytes())
        opaque = (alpha == 255).all()
        if not opaque:
            (folder / f"{number}.pgm").write_bytes(b"P5 %d %d 255\n" % (width, height) + alpha.tobytes())
        lines.append(f"{name} {'opaque' if opaque else 'transparent'} {format} {x} {y}")
    (folder / "index.txt").write_text("".join(line + "\n" for line in lines))


main(Path(sys.argv[1]), sys.argv[2:])
