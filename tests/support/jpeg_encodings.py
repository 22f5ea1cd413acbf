"""jpeg_encodings.py <folder>: photographs as BMP files, each with Pillow's JPEG encoding of the same pixels.

Pillow encodes with Debian's own libjpeg-turbo, built apart from ours, which set-up patches to call its encoder's
kernels with fewer steps between; the bytes must not change for it. Each line of index.txt names a BMP file, the JPEG
file that Pillow made of it, and the kit's quality factor that asks for the same quantisation and sampling. The factor f
scales the standard's tables to 2 (f - 2) percent, which is libjpeg's quality 102 - f, and below 10 keeps the
colours at full resolution. Both files say 96 dots an inch, as a BMP that Pillow writes does.

The photographs are those that Debian's python3-skimage and python3-matplotlib ship; their sizes are not all
multiples of a block.
"""

import sys
from pathlib import Path

from PIL import Image

PHOTOGRAPHS = (
    "/usr/lib/python3/dist-packages/skimage/data/chelsea.png",
    "/usr/lib/python3/dist-packages/skimage/data/coffee.png",
    "/usr/lib/python3/dist-packages/skimage/data/hubble_deep_field.jpg",
    "/usr/lib/python3/dist-packages/skimage/data/rocket.jpg",
    "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg",
)
# The kit's factors, with the sampling that each gives: as a camera writes, finer, and at full chroma.
FACTORS = {"camera": (27, 2), "fine": (12, 2), "full-chroma": (5, 0)}
DPI = (96, 96)

folder = Path(sys.argv[1])
folder.mkdir(parents=True, exist_ok=True)
lines = []
for path in PHOTOGRAPHS:
    if not Path(path).exists():
        continue
    picture = Image.open(path).convert("RGB")
    # Pillow would copy a comment of the source file into its own.
    picture.info.clear()
    stem = Path(path).stem
    picture.save(folder / f"{stem}.bmp", dpi=DPI)
    for writing, (factor, subsampling) in FACTORS.items():
        picture.save(folder / f"{stem}-{writing}.jpg", quality=102 - factor, subsampling=subsampling, dpi=DPI)
        lines.append(f"{stem} {stem}-{writing} {factor}\n")
    picture.convert("L").save(folder / f"{stem}-grey.bmp", dpi=DPI)
    picture.convert("L").save(folder / f"{stem}-grey.jpg", quality=102 - 27, dpi=DPI)
    lines.append(f"{stem}-grey {stem}-grey 27\n")
(folder / "index.txt").write_text("".join(lines))
