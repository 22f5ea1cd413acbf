"""The keying cases time no Pillow work; they need the scenes of photographs before screens."""

import subprocess
import sys
from pathlib import Path

from workload import data_file

SCENES = Path(__file__).parents[2] / "tests" / "support" / "keying_scenes.py"


@data_file("keying-scenes")
def _make_scenes(path):
    subprocess.run([sys.executable, "-B", str(SCENES), str(path)], check=True)
