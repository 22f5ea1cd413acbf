"""The keying cases time no Pillow work; they need the scenes of photographs before screens."""

import subprocess
import sys
from pathlib import Path

from workload import data_file

SCENES = Path(__file__).parents[2] / "tests" / "support" / "keying_scenes.py"


@data_file("keying-scenes")
def _make_scenes(path):
    subprocess.run([sys.executable, "-B", str(SCENES), str(path)], check=True)


@data_file("keying-photo.jpg")
def _make_photo(path):
    """A camera's 6000 x 4000 JPEG of a subject before a green screen: a scene of 1500 x 1000, tiled."""
    sys.path.insert(0, str(SCENES.parent))
    import keying_scenes
    import numpy as np
    from PIL import Image

    from workload import PHOTO_SIZE

    photo = Image.fromarray(keying_scenes.data.coffee()).resize((1500, 1000), Image.Resampling.LANCZOS)
    seen, _, _ = keying_scenes.scene(np.asarray(photo), "green", 0)
    tiles = np.tile(seen, (PHOTO_SIZE[1] // seen.shape[0], PHOTO_SIZE[0] // seen.shape[1], 1))
    Image.fromarray(tiles).save(path, quality=keying_scenes.QUALITY, subsampling=keying_scenes.SUBSAMPLINGS["420"])
