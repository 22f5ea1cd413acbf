"""What the files in bench/pillow are written with: the pictures, and the registers of work and of data files."""

import functools
import random
import sys

from PIL import Image, ImageChops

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


# A photograph that comes with Debian, of 600 x 400 pixels.
CAMERA_SOURCE = "/usr/lib/python3/dist-packages/skimage/data/coffee.png"


@data_file("photo.bmp")
def _make_photo(path):
    """A real photograph at a camera's size, with the fine texture and the grain that enlarging does not give."""
    dice = random.Random(1)
    picture = Image.open(CAMERA_SOURCE).convert("RGB").resize(PHOTO_SIZE, Image.Resampling.BICUBIC)
    for mode, cell, depth in (("L", 4, 20), ("RGB", 1, 5)):
        texture = _noise(dice, mode, cell).point(lambda level: level * depth // 256)
        picture = ImageChops.add(picture, texture, offset=-(depth // 2))
    picture.save(path)


@data_file("photo.jpg")
def _make_jpeg(path):
    # As a camera writes it: chroma at half the resolution each way.
    photo().save(path, quality=90, subsampling="4:2:0")


@data_file("photo.png")
def _make_png(path):
    photo().save(path)
