"""What the files in bench/pillow are written with: the pictures, and the registers of work and of data files."""

import functools
import random
import sys

from PIL import Image, ImageChops, ImageDraw

PHOTO_SIZE = (6000, 4000)

REFERENCES = {}
_makers = {}
folder = None  # Of the data files; the driver sets it.


def reference(name):
    """Marks the Pillow side of the case of that name: a function that prepares and answers the work to time."""
    return lambda prepare: REFERENCES.setdefault(name, prepare)


def data_file(name):
    """Marks a function that writes a file for the cases to the path it is given. Files are kept between runs."""
    return lambda make: _makers.setdefault(name, make)


def path_of(name):
    return folder / name


def make_data_files():
    for name, make in _makers.items():
        if not path_of(name).exists():
            print(f"==> Making {name}", file=sys.stderr)
            unfinished = path_of("unfinished-" + name)
            make(unfinished)
            unfinished.rename(path_of(name))


@functools.cache
def photo():
    return Image.open(path_of("photo.bmp")).copy()


def _noise(dice, mode, cell):
    size = (PHOTO_SIZE[0] // cell, PHOTO_SIZE[1] // cell)
    coarse = Image.frombytes(mode, size, dice.randbytes(size[0] * size[1] * len(mode)))
    return coarse.resize(PHOTO_SIZE, Image.Resampling.BICUBIC).convert("RGB")


@data_file("photo.bmp")
def _make_photo(path):
    """Like a photograph, it has smooth colour, hard edges, texture that fades as it gets finer, and grain."""
    dice = random.Random(1)
    picture = _noise(dice, "RGB", 800)
    draw = ImageDraw.Draw(picture, "RGBA")
    for _ in range(150):
        x, y = (dice.randrange(side) for side in PHOTO_SIZE)
        draw.ellipse((x, y, x + dice.randrange(40, 900), y + dice.randrange(40, 900)), (*dice.randbytes(3), 110))
    for mode, cell, depth in (("L", 100, 64), ("L", 20, 36), ("L", 4, 20), ("RGB", 1, 5)):
        texture = _noise(dice, mode, cell).point(lambda level: level * depth // 256)
        picture = ImageChops.add(picture, texture, offset=-(depth // 2))
    picture.save(path)


@data_file("photo.jpg")
def _make_jpeg(path):
    photo().save(path, quality=90)


@data_file("photo.png")
def _make_png(path):
    photo().save(path)
