from PIL import Image, ImageFilter
from workload import photo, reference


@reference("bitmap: ApplyLUT")
@reference("bitmap: BrightnessContrast")
def point():
    tables = [(i * 7 + i // 256) % 256 for i in range(3 * 256)]
    return lambda: photo().point(tables)


@reference("bitmap: UnsharpMask 5 x 5")
def kernel():
    weights = [-1] * 12 + [56] + [-1] * 12
    return lambda: photo().filter(ImageFilter.Kernel((5, 5), weights))


@reference("bitmap: chroma-key mask")
@reference("bitmap: Balance")
def hsv():
    return lambda: photo().convert("HSV")


@reference("bitmap: masked draw at 1:1")
def composite():
    background = Image.new("RGB", photo().size, "white")
    mask = photo().convert("L")
    return lambda: Image.composite(photo(), background, mask)
