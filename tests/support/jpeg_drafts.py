"""jpeg_drafts.py <folder>: photographs as JPEG files, whole and damaged, with what Pillow decodes of each at an
eighth of its size.

Pillow decodes with Debian's own libjpeg-turbo, built apart from ours, which set-up patches to pass faster over the
coefficients that such a decode leaves out; the pixels must not change for it. Each <name>.jpg has <name>.ppm
beside it, Pillow's draft in binary PPM; index.txt lists the names, one a line. The files are written as a camera
writes them (4:2:0), at full chroma with optimised tables, whose codes grow longer, and in grey. The damaged ones
keep every marker, so that both decoders read them to the end: bytes of the coded data changed, or bytes put in.
Long runs of one bits are left out: they make codes longer than any table has, on which libjpeg-turbo's 32-bit and
64-bit builds already part, shifting by negative counts.

The photographs are those that Debian's python3-skimage and python3-matplotlib ship.
"""

import random
import sys
from pathlib import Path

from PIL import Image

PHOTOGRAPHS = (
    "/usr/lib/python3/dist-packages/skimage/data/astronaut.png",
    "/usr/lib/python3/dist-packages/skimage/data/chelsea.png",
    "/usr/lib/python3/dist-packages/skimage/data/coffee.png",
    "/usr/lib/python3/dist-packages/skimage/data/hubble_deep_field.jpg",
    "/usr/lib/python3/dist-packages/skimage/data/rocket.jpg",
    "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg",
)
WRITINGS = {
    "camera": {"quality": 90, "subsampling": 2},
    "full-chroma": {"quality": 97, "subsampling": 0, "optimize": True},
}


def coded_data(file):
    """Where the first scan's coded data begins."""
    start = file.index(b"\xff\xda")
    return start + 2 + int.from_bytes(file[start + 2 : start + 4], "big")


def changed_bytes(file, dice):
    data = bytearray(file)
    start = coded_data(file)
    for _ in range(60):
        place = dice.randrange(start, len(data) - 2)
        # Neither a marker's byte nor a stuffed zero, nor a new marker.
        if 0xFF not in data[place - 1 : place + 2]:
            data[place] = dice.randrange(0xFF)
    return bytes(data)


def bytes_put_in(file, dice):
    place = dice.randrange(coded_data(file), len(file) - 2)
    while file[place - 1] == 0xFF:
        place += 1
    return file[:place] + bytes(dice.randrange(0xFF) for _ in range(400)) + file[place:]


DAMAGES = {"changed": changed_bytes, "put-in": bytes_put_in}


def files():
    dice = random.Random(8)
    for path in PHOTOGRAPHS:
        if not Path(path).exists():
            continue
        picture = Image.open(path).convert("RGB")
        for writing, settings in WRITINGS.items():
            name = f"{Path(path).stem}-{writing}"
            picture.save(folder / f"{name}.jpg", **settings)
            file = (folder / f"{name}.jpg").read_bytes()
            yield name, file
            for damage, make in DAMAGES.items():
                yield f"{name}-{damage}", make(file, dice)
        grey = folder / f"{Path(path).stem}-grey.jpg"
        picture.convert("L").save(grey, quality=80)
        yield grey.stem, grey.read_bytes()


folder = Path(sys.argv[1])
folder.mkdir(parents=True, exist_ok=True)
names = []
for name, file in files():
    (folder / f"{name}.jpg").write_bytes(file)
    draft = Image.open(folder / f"{name}.jpg")
    draft.draft(draft.mode, (draft.width // 8, draft.height // 8))
    draft.convert("RGB").save(folder / f"{name}.ppm")
    names.append(name)
(folder / "index.txt").write_text("".join(name + "\n" for name in names))
