from PIL import Image, ImageOps
from workload import data_file, path_of, photo, reference

PAGE = (2400, 3000)
FRAME = (1080, 720)
BILINEAR = Image.Resampling.BILINEAR


@data_file("vignette.png")
def _make_vignette(path):
    Image.radial_gradient("L").resize((1500, 1000), BILINEAR).save(path)


@reference("compose: page of six photographs")
def page_of_photographs():
    cells = [(column, row) for row in range(3) for column in range(2)]
    cuts = [photo().crop((3000 * column, 1000 * row, 3000 * (column + 1), 1000 * row + 2000)) for column, row in cells]
    opacity = ImageOps.invert(Image.open(path_of("vignette.png")))
    page = Image.new("RGB", PAGE, "white")

    def work():
        for number, ((column, row), cut) in enumerate(zip(cells, cuts)):
            picture = cut.resize(FRAME, BILINEAR)
            mask = opacity.resize(FRAME, BILINEAR) if number < 2 else None
            if number == 5:
                picture = picture.rotate(5, BILINEAR, expand=True)
                mask = Image.new("1", FRAME, 1).rotate(5, expand=True)
            page.paste(picture, (630 + 1140 * column - picture.width // 2, 600 + 900 * row - picture.height // 2), mask)

    return work
