from PIL import ImageFilter
from workload import photo, reference

PAGE = (0, 0, 2400, 3000)


@reference("effects: Blur (31)")
def blur():
    mask = photo().crop(PAGE).convert("L")
    # Each of the 15 small passes adds a variance of one half.
    return lambda: mask.filter(ImageFilter.GaussianBlur(7.5**0.5))


@reference("effects: black and white")
@reference("effects: sepia")
def monochrome():
    page = photo().crop(PAGE)
    table = [255 - level for level in range(256)]
    return lambda: page.convert("L").point(table).convert("RGB")


@reference("effects: E6XP")
def through_hsv():
    page = photo().crop(PAGE)
    return lambda: page.convert("HSV").convert("RGB")
