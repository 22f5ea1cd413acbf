"""library_images.py <sources> <folder>: what other programs read in the image files that come with the sources of
the codec libraries, which set-up unpacks into <sources>. Many programs wrote them over the years, and some are
damaged on purpose.

index.txt has a line for each file: its path under <sources>, then "refused" and the reason, or "opaque" or
"transparent", Pillow's name of the format and the resolution in dots per inch ("0 0" when the file gives none).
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
  header, JFIF's density, and TIFF's resolution, whose unit is an inch unless it says otherwise. Exif's resolution
  is not modelled, so a JPEG file with an Exif block has none here ("- -").

Where the module's rules for PNG differ from Pillow's, the file is first read by them: one that ends before its last
chunk is whole, or whose critical chunk fails its checksum or is unknown, is refused; an ancillary chunk that fails
its checksum is left out, as are all that the pixels do not need, since Pillow cannot read some that are empty; the
checksum of the compressed pixels is not checked, since the chunks' own cover the same bytes. A grey transparent
level below 8 bits is that of the file, which Pillow compares with its widened levels. A TIFF file that Pillow
cannot read is read by tifffile, unless its samples are other than unsigned integers, which the module refuses;
associated alpha is taken out of the colours as the module takes it out.
"""

import io
import struct
import sys
import zlib
from pathlib import Path

import numpy
from PIL import Image

SUFFIXES = {".bmp", ".gif", ".jpg", ".jpeg", ".png", ".tif", ".tiff"}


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


def from_tiff(path):
    """By tifffile: 8- and 16-bit grey or colour, with or without alpha."""
    import tifffile

    with tifffile.TiffFile(path) as tiff:
        page = tiff.pages[0]
        if page.sampleformat != 1:
            raise Refused("its samples are not unsigned integers")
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
    if extras and extras[0] == 1:
        # Associated alpha, taken out as the module takes it out.
        wide = alpha[..., None]
        clear = numpy.minimum((colour * 255 + wide // 2) // numpy.maximum(wide, 1), 255)
        colour = numpy.where(wide > 0, clear, colour)
    return colour.astype(numpy.uint8), alpha.astype(numpy.uint8)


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
    elif picture.format == "JPEG":
        if b"Exif\0\0" in file[: file.find(b"\xff\xda")]:
            return "-", "-"
        if picture.info.get("jfif_unit") in (1, 2):
            scale = 2.54 if picture.info["jfif_unit"] == 2 else 1
            x, y = (whole(d * scale) for d in picture.info["jfif_density"])
    elif picture.format == "TIFF":
        unit = picture.tag_v2.get(296, 2)
        if unit in (2, 3) and 282 in picture.tag_v2 and 283 in picture.tag_v2:
            scale = 2.54 if unit == 3 else 1
            x, y = whole(float(picture.tag_v2[282]) * scale), whole(float(picture.tag_v2[283]) * scale)
    return (x, y) if x > 0 and y > 0 else (0, 0)


def gif_frame(file):
    """The first frame's place (left, top, width, height) and whether a transparent entry comes before it."""
    position = 13 + (3 << (file[10] & 7) + 1 if file[10] & 0x80 else 0)
    transparent = False
    while position < len(file) and file[position] == 0x21:
        label, position = file[position + 1], position + 2
        if label == 0xF9 and file[position] >= 4:
            transparent = bool(file[position + 1] & 1)
        while file[position]:
            position += file[position] + 1
        position += 1
    return struct.unpack("<HHHH", file[position + 1 : position + 9]), transparent


def gif_background(file, picture, colour):
    """Around a first frame that leaves part of the screen bare, the module puts the background entry, or the
    transparent one; Pillow fills it otherwise."""
    (left, top, width, height), transparent = gif_frame(file)
    if transparent:
        return colour
    entry = file[11]
    filled = numpy.array(picture.getpalette()[3 * entry : 3 * entry + 3] or [0, 0, 0], numpy.uint8)
    colour = colour.copy()
    bare = numpy.ones(colour.shape[:2], bool)
    bare[top : top + height, left : left + width] = False
    colour[bare] = filled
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


def read(path):
    """The colours and the opacity of the file's first picture, as the module hands them out."""
    original = file = path.read_bytes()
    if file.startswith(b"\x89PNG"):
        file = png_as_read(file)
    try:
        picture = Image.open(io.BytesIO(file))
        picture.load()
    except Exception:
        if file[:4] not in (b"II*\0", b"MM\0*"):
            raise
        return (*from_tiff(path), "TIFF", tiff_resolution(path))
    details = picture.format, resolution(original, picture)
    if picture.format == "PNG" and file[24] == 16:
        return (*from_png16(file), *details)
    if picture.format == "TIFF" and 16 in (picture.tag_v2.get(258) or ()):
        return (*from_tiff(path), *details)
    colour = numpy.asarray(picture.convert("RGB"))
    if picture.format == "GIF":
        colour = gif_background(file, picture, colour)
    alpha = grey_key_alpha(file, picture) if picture.format == "PNG" else None
    if alpha is None:
        alpha = numpy.asarray(picture.convert("RGBA"))[..., 3]
    return colour, alpha, *details


def main(sources, folder):
    folder.mkdir(parents=True, exist_ok=True)
    lines = []
    files = sorted(p for p in sources.rglob("*") if p.suffix.lower() in SUFFIXES and p.is_file())
    for number, path in enumerate(files):
        name = path.relative_to(sources).as_posix()
        try:
            colour, alpha, format, (x, y) = read(path)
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


main(Path(sys.argv[1]), Path(sys.argv[2]))
