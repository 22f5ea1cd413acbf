from PIL import Image, JpegImagePlugin
from workload import path_of, photo, reference

SMALL = (1500, 1000)


@reference("kit: JPEG decode")
def jpeg_decode():
    return lambda: Image.open(path_of("photo.jpg")).load()


@reference("kit: PNG decode")
def png_decode():
    return lambda: Image.open(path_of("photo.png")).load()


@reference("kit: JPEG encode")
def jpeg_encode():
    # The two count quality differently, so take the tables and the sampling from what the kit has just written.
    ours = Image.open(path_of("encoded.jpg"))
    settings = {"qtables": ours.quantization, "subsampling": JpegImagePlugin.get_sampling(ours)}
    return lambda: photo().save(path_of("encoded-by-pillow.jpg"), **settings)


@reference("kit: resample to 1500 x 1000")
def resample():
    return lambda: photo().resize(SMALL, Image.Resampling.BILINEAR)


@reference("kit: bicubic to 1500 x 1000")
def bicubic():
    return lambda: photo().resize(SMALL, Image.Resampling.BICUBIC)


@reference("kit: rotation by 17 degrees")
def rotation():
    return lambda: photo().rotate(-17, Image.Resampling.BILINEAR, fillcolor="white")


@reference("kit: quarter turn")
def quarter_turn():
    return lambda: photo().transpose(Image.Transpose.ROTATE_270)


@reference("kit: grey")
def grey():
    return lambda: photo().convert("L")


@reference("kit: 256 colours")
def quantize():
    return lambda: photo().quantize(256, dither=Image.Dither.NONE)


@reference("kit: painting at twice the size")
def paint():
    return lambda: photo().resize((3000, 2000), Image.Resampling.BILINEAR, (0, 0, *SMALL))
