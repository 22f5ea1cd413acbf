"""saved_files.py <folder> <writer> <run>: the files that the module writes, as other programs read them.

It makes the pictures that a host saves: a photograph from Debian's python3-skimage reduced to a few hundred pixels,
the same with 16-bit samples and with 5-bit ones, palette pictures of 200 and 16 colours, a bilevel and a grey one,
and a soft mask. The writer, a program of the registered module's hosts that <run> starts, saves each in every format
and depth that the module writes, with a resolution (or, for one, with that of its file), and with and without the
mask; it also stores texts as the text image writes them in RTF, with formats, labels and fonts of several code
pages. Then other programs read what it wrote: Pillow, tifffile, pngcheck, libtiff's tiffinfo and
giflib's giftext. Each file must be whole to them, without a warning, and hold what was saved: the pixels (exactly,
and for JPEG the pixels of Pillow's own encoding of the same picture with the same tables and sampling), the alpha,
palette, depth and resolution. Each text must read, paragraph by paragraph, as the text that was stored, to Debian's
unrtf (as rtf_readings.py reads with it).

A depth that the picture does not have is made by the module: to 16 bits each sample becomes the nearest of 32 levels, and the
palettes that it makes are its own choice, so a palette file is held against the PNG file of the same picture at
the same depth, and all of them against the picture (`reduced_from`). Every difference is printed with its case,
and any makes the test fail.
"""

import struct
import subprocess
import sys
import warnings
from pathlib import Path

import numpy
import tifffile
from PIL import Image

sys.path.insert(0, str(Path(__file__).parent))
import rtf_readings  # noqa: E402

DATA = Path("/usr/lib/python3/dist-packages/skimage/data")
# An odd width, so that rows of every depth end within a byte and need padding.
SIZE = (203, 135)
SECONDS = 120

# Each picture: its file, its depth, and the resolution that the host gives it across and down.
PICTURES = {
    "photo": ("photo.png", 24, (300, 300)),
    "deep": ("deep.tif", 48, (600, 600)),
    "palette": ("palette.png", 8, (150, 150)),
    "colours": ("colours.png", 4, (200, 100)),
    "packed": ("packed.bmp", 16, (96, 96)),
    "bilevel": ("bilevel.png", 1, (1200, 1200)),
    "grey": ("grey.png", 8, (72, 96)),
    # The host gives this one none: the file's own stays.
    "carried": ("carried.png", 24, (240, 180)),
}
# Those that JPEG keeps as grey when 8 bits or fewer are asked for: those without a palette, and those whose
# palette holds only greys.
COLOURLESS = {"photo", "deep", "packed", "carried", "bilevel", "grey"}
# Format code, file suffix, and the depths that a host asks for (0 for the picture's own).
FORMATS = {
    "jpeg": (10, ".jpg", (0, 8, 24)),
    "exif": (98, ".jpg", (0,)),
    "png": (75, ".png", (0, 1, 4, 8, 16, 24, 32, 48, 64)),
    "bmp": (6, ".bmp", (0, 1, 4, 8, 16, 24, 32, 48, 64)),
    "tiff": (3, ".tif", (0, 1, 4, 8, 16, 24, 32, 48, 64)),
    "tga": (4, ".tga", (0, 1, 4, 8, 16, 24, 32)),
    "gif": (2, ".gif", (0, 1, 4, 8)),
}
# Those whose files keep the mask as alpha, at the depths that the module combines it at; and JPEG and GIF, which
# drop it.
MASKED = {"png": (0, 8, 24, 32, 64), "bmp": (0, 24, 32), "tiff": (0, 24, 32), "tga": (0, 24, 32), "jpeg": (0,), "gif": (0,)}
ALPHA_FORMATS = {"png", "bmp", "tiff", "tga"}
JPEG_FACTOR = 12  # libjpeg's quality 90, with the colours at half the resolution

TEXTS = {
    "formatting": [
        "Plain words in bold, italic, underlined and struck, serif and mono, large and small",
        "Punctuation that RTF escapes: {braces}, \\backslashes\\ and ;semicolons;",
        "Latin-1 as it stands: café, naïve, Größe, ½ and ¿qué?",
    ],
    "unicode": [
        "Ελληνικά γράμματα και Кириллица",
        "Čeština, Łódź, Ğüşçö and Ŵŷ",
        "中文 日本語のかな 한국어",
        "עברית and العربية",
    ],
    "planes": [
        "Beyond the first plane: 𝄞 𝔘𝔫𝔦𝔠𝔬𝔡𝔢 😀 𠀋",
        "After an escape, a digit: 𝟙2 and Ω3",
    ],
    "symbols": [
        "∑ ∞ ≠ ≤ ≥ → ← ∂ √ € ™ © ® ° ± × ÷",
        "• – — “quotes” ‘single’ … ‰ ‹›",
        "€5 and ∞0 put a digit after an escape",
    ],
    "paragraphs": [f"Paragraph {n} of seven, with its number {n}" for n in range(1, 5)]
    + ["", "After an empty one", "Last"],
    # Set in fonts of these code pages, whose bytes stand for the characters.
    "greek": ["Ελληνικά γράμματα, 1253", "Άλφα και ωμέγα"],
    "cyrillic": ["Кириллица в 1251", "Ёлка и щука"],
    "central": ["Čeština a Łódź v 1250"],
}
CODE_PAGES = {"greek": 1253, "cyrillic": 1251, "central": 1250}


def make_pictures(folder):
    photo = Image.open(DATA / "astronaut.png").convert("RGB").resize(SIZE, Image.Resampling.LANCZOS)
    photo.save(folder / "photo.png")
    photo.save(folder / "carried.png", dpi=PICTURES["carried"][2])
    # Low bytes that no widening of the high ones gives.
    rgb = numpy.asarray(photo).astype(numpy.uint16)
    low = (numpy.arange(rgb.size, dtype=numpy.uint32).reshape(rgb.shape) * 37 % 256).astype(numpy.uint16)
    tifffile.imwrite(folder / "deep.tif", rgb << 8 | low, photometric="rgb")
    write_packed(folder / "packed.bmp", numpy.asarray(photo)[::-1, ::-1] >> 3)
    coffee = Image.open(DATA / "coffee.png").convert("RGB").resize(SIZE, Image.Resampling.LANCZOS)
    coffee.quantize(200, dither=Image.Dither.NONE).save(folder / "palette.png")
    coffee.quantize(16, dither=Image.Dither.NONE).save(folder / "colours.png", bits=4)
    horse = Image.open(DATA / "horse.png").convert("L").resize(SIZE, Image.Resampling.LANCZOS)
    horse.point(lambda level: 255 if level > 127 else 0).convert("1").save(folder / "bilevel.png")
    Image.open(DATA / "camera.png").convert("L").resize(SIZE, Image.Resampling.LANCZOS).save(folder / "grey.png")
    # Opaque at the centre, soft towards the edges and removed in the corners.
    y, x = numpy.mgrid[0 : SIZE[1], 0 : SIZE[0]]
    reach = numpy.hypot((x - SIZE[0] / 2) / (SIZE[0] / 2), (y - SIZE[1] / 2) / (SIZE[1] / 2))
    Image.fromarray(numpy.clip((reach - 0.4) * 400, 0, 255).astype(numpy.uint8)).save(folder / "mask.png")


def write_packed(path, levels):
    """A BMP file of 5-5-5 pixels, which Pillow does not write."""
    height, width, _ = levels.shape
    words = levels[..., 0].astype(numpy.uint16) << 10 | levels[..., 1].astype(numpy.uint16) << 5 | levels[..., 2]
    stride = (width * 2 + 3) // 4 * 4
    rows = b"".join(row.astype("<u2").tobytes().ljust(stride, b"\0") for row in words[::-1])
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 16, 0, len(rows), 3780, 3780, 0, 0)
    path.write_bytes(b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 14 + 40) + header + rows)


def widened(levels):
    """5-bit levels as 8-bit ones, by repeating their top bits."""
    return (levels << 3 | levels >> 2).astype(numpy.uint8)


def read_packed(path):
    data = path.read_bytes()
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 2 + 3) // 4 * 4
    words = numpy.frombuffer(data, "<u2", offset=54).reshape(height, stride // 2)[::-1, :width]
    return numpy.stack([words >> 10 & 31, words >> 5 & 31, words & 31], axis=-1).astype(numpy.uint16)


def own_pixels(folder, picture):
    """The picture as 8-bit RGB, and for `deep` its 16-bit samples too."""
    if picture == "carried":
        picture = "photo"
    if picture == "packed":
        return widened(read_packed(folder / "packed.bmp")), None
    if picture == "deep":
        samples = tifffile.imread(folder / "deep.tif")
        return narrowed(samples), samples
    return numpy.asarray(Image.open(folder / PICTURES[picture][0]).convert("RGB")), None


def narrowed(samples):
    """16-bit samples as the nearest 8-bit levels."""
    return ((samples.astype(numpy.uint32) * 255 + 32895) >> 16).astype(numpy.uint8)


def file_depth(format_name, asked, picture):
    """The depth that the file gets, as the module's table of formats says."""
    own = PICTURES[picture][1]
    depth = asked or own
    if format_name in ("jpeg", "exif"):
        # A picture without colours is grey, at 8 bits or fewer.
        colourless = picture in COLOURLESS
        return 8 if depth <= 8 and colourless else 24
    if format_name == "tiff" and depth == 16:
        return 24
    if format_name == "tga":
        return depth // 2 if depth > 32 else max(depth, 8)
    if format_name == "gif":
        return min(depth, 8)
    return depth


class Case:
    def __init__(self, picture, format_name, asked, masked, target="file"):
        self.picture, self.format, self.asked, self.masked, self.target = picture, format_name, asked, masked, target
        code, suffix, _ = FORMATS[format_name]
        self.code = code
        streamed = "-stream" if target == "stream" else ""
        self.name = f"{picture}-{format_name}-{asked or 'own'}{'-masked' if masked else ''}{streamed}{suffix}"
        depth = file_depth(format_name, asked, picture)
        self.alpha = masked and format_name in ALPHA_FORMATS and (asked or PICTURES[picture][1]) in (24, 32)
        self.depth = 32 if self.alpha else depth

    def job(self):
        mask = "mask.png" if self.masked else "-"
        quality = JPEG_FACTOR if self.format in ("jpeg", "exif") else 0
        x, y = PICTURES[self.picture][2] if self.picture != "carried" else (0, 0)
        return f"picture {self.name} {PICTURES[self.picture][0]} {self.code} {self.asked} {quality} {mask} {x} {y} {self.target}"


def cases():
    for picture in PICTURES:
        for format_name, (_, _, depths) in FORMATS.items():
            for asked in depths if picture != "carried" else (0,):
                yield Case(picture, format_name, asked, False)
            for asked in MASKED.get(format_name, ()):
                if picture != "carried":
                    yield Case(picture, format_name, asked, True)
            # A host's stream takes the same file.
            if picture == "photo":
                for masked in (False, True):
                    yield Case(picture, format_name, 0, masked, "stream")


def run_tool(command):
    """What a tool says of a file, and whether it took it for sound."""
    done = subprocess.run(command, capture_output=True, timeout=SECONDS)
    said = (done.stdout + done.stderr).decode("utf-8", "replace").strip()
    return said, done.returncode == 0 and not done.stderr


def tools_verdict(case, path):
    """The complaints of the format's own tools."""
    if case.format == "png":
        said, sound = run_tool(["pngcheck", str(path)])
        return [] if sound and said.startswith("OK:") else [f"pngcheck: {said}"]
    if case.format == "tiff":
        said, sound = run_tool(["tiffinfo", "-D", str(path)])
        return [] if sound else [f"tiffinfo: {said}"]
    if case.format == "gif":
        said, sound = run_tool(["giftext", str(path)])
        return [] if sound else [f"giftext: {said[-300:]}"]
    return []


def declared_depth(case, path, picture):
    """The bits per pixel that the file's own header declares."""
    data = path.read_bytes()
    if case.format == "png":
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[data[25]]
        return data[24] * channels
    if case.format == "bmp":
        return struct.unpack_from("<H", data, 28)[0]
    if case.format == "tga":
        return data[16]
    if case.format == "gif":
        return (data[10] & 7) + 1
    if case.format == "tiff":
        with tifffile.TiffFile(path) as tiff:
            return tiff.pages[0].bitspersample * tiff.pages[0].samplesperpixel
    return {"L": 8, "RGB": 24}.get(picture.mode, 0)


def stored_depth(case):
    """The depth that the header declares for the depth that the file holds: BMP keeps 48 and 64 bits as 24 and
    32 with the low bytes after them, and PNG 16 bits as 24 with sBIT."""
    if case.format == "bmp" and case.depth > 32:
        return case.depth // 2
    if case.format == "png" and case.depth == 16:
        return 24
    return case.depth


def read(path):
    """Pillow's picture and the warnings that it gave."""
    with warnings.catch_warnings(record=True) as given:
        warnings.simplefilter("always")
        picture = Image.open(path)
        picture.load()
    return picture, [str(warning.message) for warning in given]


def rgb_and_alpha(picture):
    alpha = numpy.asarray(picture.getchannel("A")) if "A" in picture.getbands() else None
    return numpy.asarray(picture.convert("RGB")), alpha


def five_bits(levels):
    """The nearest 5-bit levels of 8-bit ones: those that they widened from, whichever widening a reader used."""
    return (levels.astype(numpy.uint32) * 31 + 127) // 255


def differences(what, ours, expected):
    if ours.shape != expected.shape:
        return [f"{what}: shape {ours.shape} instead of {expected.shape}"]
    wrong = numpy.argwhere(ours != expected)
    if not len(wrong):
        return []
    at = tuple(wrong[0])
    return [f"{what}: {len(wrong)} samples differ, the first at {at[:2]}: {ours[at]} instead of {expected[at]}"]


def pillows_jpeg(folder, case, pixels, grey):
    """Pillow's decoding of its own encoding of the same picture, with the tables and sampling of the factor."""
    picture = Image.fromarray(pixels)
    if grey:
        picture = picture.convert("L")
    path = folder / f"pillow-{case.name}"
    picture.save(path, quality=102 - JPEG_FACTOR, subsampling=2)
    return numpy.asarray(Image.open(path).convert("RGB"))


def check_picture(folder, case, references):
    path = folder / case.name
    if (folder / f"{case.name}.failed").exists():
        return [f"the save failed: {(folder / (case.name + '.failed')).read_text()}"]
    found = tools_verdict(case, path)
    try:
        picture, said = read(path)
    except Exception as error:
        return found + [f"Pillow cannot read it: {error}"]
    found += [f"Pillow warns: {warning}" for warning in said]
    if declared_depth(case, path, picture) != stored_depth(case):
        found.append(f"depth {declared_depth(case, path, picture)} instead of {stored_depth(case)}")
    own, deep = own_pixels(folder, case.picture)
    rgb, alpha = rgb_and_alpha(picture)

    dpi = PICTURES[case.picture][2]
    if case.format not in ("tga", "gif"):
        given = tuple(round(float(d)) for d in picture.info.get("dpi", (0, 0)))
        if case.format == "exif":
            # Pillow takes the horizontal resolution of an Exif block for both, so the block is read here.
            tags = picture.getexif()
            given = tuple(round(float(tags.get(tag, 0))) for tag in (282, 283)) if tags.get(296) == 2 else None
        if given != dpi:
            found.append(f"resolution {given} instead of {dpi}")

    if case.format in ("jpeg", "exif"):
        grey = case.depth == 8
        if grey and case.picture not in ("bilevel", "grey"):
            # The module's grey of a colour picture is its own luma, held to Pillow's within a step.
            expected = pillows_jpeg(folder, case, own, True).astype(int)
            if numpy.abs(rgb.astype(int) - expected).max() > 8:
                found.append("the grey JPEG lies far from Pillow's encoding of the picture's luma")
        else:
            found += differences("pixels", rgb, pillows_jpeg(folder, case, own, grey))
        return found

    own_depth = PICTURES[case.picture][1]
    if case.depth < own_depth and case.depth <= 8:
        # A palette of the module's own making: as in the PNG file of the same picture and depth.
        key = (case.picture, case.depth)
        if case.format == "png" and not case.masked:
            references[key] = rgb
            found += reduced_from(own, rgb, case.depth)
        elif key in references:
            found += differences("pixels against the PNG file", rgb, references[key])
        if picture.mode == "P" and len(picture.getpalette()) // 3 > 2**case.depth:
            found.append(f"{len(picture.getpalette()) // 3} palette entries")
    elif case.depth == 16:
        # From 16-bit samples the nearest level is that of the samples themselves, where a sample that lies a
        # hair from halfway between two may take either.
        levels = five_bits(rgb)
        if deep is not None:
            exact = deep.astype(float) * 31 / 65535
            levels = numpy.where(numpy.abs(levels - exact) <= 0.5 + 1e-3, numpy.rint(exact), levels)
            found += differences("5-bit levels", levels, numpy.rint(exact))
        else:
            found += differences("5-bit levels", levels, five_bits(own))
    elif case.depth > 32 and deep is not None and case.format == "tiff":
        found += differences("16-bit samples", tifffile.imread(path)[..., :3], deep)
    elif case.depth > 32:
        # Pillow keeps the high byte of 16-bit samples.
        expected = (deep >> 8).astype(numpy.uint8) if deep is not None else own
        if case.format == "tiff":
            expected16 = own.astype(numpy.uint16) * 257
            found += differences("16-bit samples", tifffile.imread(path)[..., :3], expected16)
        else:
            found += differences("pixels", rgb, expected)
    else:
        found += differences("pixels", rgb, own)

    if case.picture in ("palette", "colours") and case.depth == own_depth:
        source = Image.open(folder / PICTURES[case.picture][0])
        if picture.mode != "P":
            found.append(f"mode {picture.mode} instead of a palette")
        else:
            found += differences("indices", numpy.asarray(picture), numpy.asarray(source))
    if case.picture == "grey" and case.depth == 8 and case.format in ("png", "tiff", "tga"):
        if picture.mode != "L":
            found.append(f"mode {picture.mode} instead of grey")

    if case.alpha:
        expected = 255 - numpy.asarray(Image.open(folder / "mask.png"))
        found += ["no alpha"] if alpha is None else differences("alpha", alpha, expected)
    elif case.depth in (32, 64) and alpha is not None:
        found += differences("alpha", alpha, numpy.full_like(alpha, 255))
    return found


def reduced_from(own, rgb, depth):
    """Whether a picture that the module reduced lies near the picture."""
    if depth == 1:
        return []
    error = numpy.abs(own.astype(int) - rgb.astype(int)).mean()
    bound = {4: 24, 8: 6}[depth]
    return [] if error <= bound else [f"lies {error:.1f} levels from the picture on average"]


def check_text(folder, name):
    path = folder / f"{name}.rtf"
    if not path.exists():
        return ["no RTF was written"]
    theirs = rtf_readings.reading(path, folder).split("\n")
    # The tool ends the last paragraph with a line break too.
    while theirs and not theirs[-1].strip():
        theirs.pop()
    ours = TEXTS[name]
    found = [] if len(theirs) == len(ours) else [f"{len(theirs)} paragraphs instead of {len(ours)}"]
    for i, (mine, read_back) in enumerate(zip(ours, theirs)):
        if read_back.strip() != mine:
            found.append(f"paragraph {i + 1}: {read_back.strip()!r} instead of {mine!r}")
    return found


def main():
    folder, writer, run = Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    folder.mkdir(parents=True, exist_ok=True)
    for stale in folder.iterdir():
        stale.unlink()
    make_pictures(folder)
    rtf_readings.write_tags(folder / "plain.conf")
    all_cases = list(cases())
    jobs = [case.job() for case in all_cases]
    for name, paragraphs in TEXTS.items():
        (folder / f"{name}.txt").write_text("\n".join(paragraphs), encoding="utf-8")
        jobs.append(f"text {name} {CODE_PAGES.get(name, 0)}")
    (folder / "jobs.txt").write_text("".join(job + "\n" for job in jobs))
    subprocess.run([run, writer], check=True, timeout=SECONDS)

    failed = 0
    references = {}
    # The PNG files first, since the others are held against them.
    for case in sorted(all_cases, key=lambda case: case.format != "png"):
        for finding in check_picture(folder, case, references):
            print(f"{case.name}: {finding}")
            failed += 1
    for name in TEXTS:
        for finding in check_text(folder, name):
            print(f"{name}.rtf: {finding}")
            failed += 1
    print(f"{len(all_cases)} pictures and {len(TEXTS)} texts, {failed} differences")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
