"""keying_scenes.py <folder> [--small] [--photo FILE ...]: photographs before green and blue screens.

Each scene puts a real photograph, cut out by a known soft opacity, before a screen: a body with soft edges,
strands of one or two pixels, a white veil of opacity 0.45 and a patch of clothes in the screen's own hue. The
screen is lit unevenly, spills onto the subject, and everything has sensor noise. Each scene is written as a
camera writes it (JPEG with chroma at half resolution, 4:2:0) and at full chroma (4:4:4), and its truth as
<name>.truth: "QKT1", width and height as 32-bit little-endian numbers, then a byte of opacity per pixel and a
byte of region per pixel (REGIONS), row by row from the top. index.txt lists the scenes, one a line:
<name> <screen> <subsampling> <use>, where the use is "tune" or "check" (kept out of tuning).

The photographs are those that Debian's python3-skimage ships; --photo adds others by hand.
"""

import argparse
import struct
import sys
from pathlib import Path

import numpy as np
from PIL import Image
from scipy import ndimage
from skimage import data

# The order of the bytes in the truth files.
REGIONS = ("backdrop", "solid", "edge", "strand", "veil", "screen hue")
BACKDROP, SOLID, EDGE, STRAND, VEIL, SCREEN_HUE = range(len(REGIONS))

SCREENS = {"green": (45, 175, 70), "blue": (30, 75, 195)}
SUBSAMPLINGS = {"420": 2, "444": 0}
QUALITY = 90

# (name, photograph, use): the last ones are kept out of tuning.
PHOTOGRAPHS = (
    ("chelsea", data.chelsea, "tune"),
    ("astronaut", data.astronaut, "tune"),
    ("coffee", data.coffee, "tune"),
    ("rocket", data.rocket, "tune"),
    ("motorcycle", lambda: data.stereo_motorcycle()[0], "check"),
)

# A subject's colour of this chroma within this many degrees of the screen's hue counts as the screen's hue.
SCREEN_HUE_WITHIN = 60
LEAST_CHROMA = 40
SUPERSAMPLING = 4
VEIL_OPACITY = 0.45
VEIL_COLOUR = (240, 238, 234)
NOISE = 2.5
UNEVENNESS = 0.2
# The share of the screen's tint that reaches the subject: more at its edges, where the screen lights it.
SPILL_INSIDE = 0.03
SPILL_AT_EDGE = 0.09
SPILL_REACH = 6.0


def smooth_field(dice, shape, scale):
    """Noise from -1 to 1 that changes over about `scale` pixels."""
    coarse = dice.standard_normal((max(shape[0] // scale, 2) + 2, max(shape[1] // scale, 2) + 2))
    field = ndimage.zoom(coarse, (shape[0] / (coarse.shape[0] - 2), shape[1] / (coarse.shape[1] - 2)), order=3)
    field = field[: shape[0], : shape[1]]
    return field / max(np.abs(field).max(), 1e-9)


def body_of(dice, shape):
    """The subject's own opacity: blobs with a wavy outline, and edges from 1.5 to 8 pixels soft."""
    height, width = shape
    y, x = np.mgrid[0:height, 0:width].astype(float)
    inside = np.zeros(shape, bool)
    for _ in range(3):
        cx, cy = width * dice.uniform(0.3, 0.7), height * dice.uniform(0.45, 0.85)
        rx, ry = width * dice.uniform(0.12, 0.25), height * dice.uniform(0.18, 0.35)
        wave = 1 + 0.12 * smooth_field(dice, shape, 24)
        inside |= np.hypot((x - cx) / rx, (y - cy) / ry) < wave
    inside[int(height * 0.92) :, int(width * 0.3) : int(width * 0.7)] = True
    # From the outline, which runs between the pixels in and out.
    distance = np.where(inside, ndimage.distance_transform_edt(inside), -ndimage.distance_transform_edt(~inside))
    distance -= 0.5 * np.sign(distance)
    softness = 4.75 + 3.25 * smooth_field(dice, shape, 40)
    return np.clip(0.5 + distance / softness, 0, 1), distance


def strands_of(dice, shape, distance, count):
    """Curved strands from the body's outline outwards, as the share of each pixel that they cover."""
    height, width = shape
    fine = np.zeros((height * SUPERSAMPLING, width * SUPERSAMPLING), np.float32)
    outline = np.argwhere(np.abs(distance) <= 0.5)
    gy, gx = np.gradient(distance)
    for index in dice.choice(len(outline), count):
        y, x = outline[index].astype(float)
        angle = np.arctan2(-gy[int(y), int(x)], -gx[int(y), int(x)]) + dice.normal(0, 0.5)
        bend = dice.normal(0, 0.05)
        length = dice.uniform(12, 50)
        radius = dice.uniform(0.35, 1.0) * SUPERSAMPLING
        opacity = dice.uniform(0.7, 1.0)
        steps = int(length * SUPERSAMPLING)
        for step in range(steps):
            fy, fx = y * SUPERSAMPLING, x * SUPERSAMPLING
            fade = opacity * (1 - 0.5 * step / steps)
            top, left = int(fy - radius - 1), int(fx - radius - 1)
            patch_y, patch_x = np.mgrid[top : top + int(2 * radius + 3), left : left + int(2 * radius + 3)]
            inside = (np.hypot(patch_y - fy, patch_x - fx) <= radius) & (patch_y >= 0) & (patch_x >= 0)
            inside &= (patch_y < fine.shape[0]) & (patch_x < fine.shape[1])
            fine[patch_y[inside], patch_x[inside]] = np.maximum(fine[patch_y[inside], patch_x[inside]], fade)
            x += np.cos(angle) / SUPERSAMPLING
            y += np.sin(angle) / SUPERSAMPLING
            angle += bend / SUPERSAMPLING
            if not (0 <= x < width - 1 and 0 <= y < height - 1):
                break
    return fine.reshape(height, SUPERSAMPLING, width, SUPERSAMPLING).mean(axis=(1, 3))


def ellipse(shape, cx, cy, rx, ry, softness):
    y, x = np.mgrid[0 : shape[0], 0 : shape[1]].astype(float)
    inside = (1 - np.hypot((x - cx) / rx, (y - cy) / ry)) * min(rx, ry)
    return np.clip(0.5 + inside / softness, 0, 1)


def over(colour, alpha, top, top_alpha):
    """Porter and Duff's over, on colours not multiplied by their opacity."""
    total = top_alpha + (1 - top_alpha) * alpha
    mixed = (top * top_alpha[..., None] + colour * ((1 - top_alpha) * alpha)[..., None]) / np.maximum(
        total, 1e-9
    )[..., None]
    return mixed, total


def scene(photo, screen, seed):
    """The photograph before the screen, and the truth: opacity and regions."""
    dice = np.random.default_rng(seed)
    picture = photo.astype(float)
    shape = picture.shape[:2]
    height, width = shape
    backdrop = np.array(SCREENS[screen], float)

    body, distance = body_of(dice, shape)
    subject = picture.copy()
    # Clothes of the screen's hue: the photograph's shading on a darker, paler screen colour.
    patch = ellipse(shape, width * 0.5, height * 0.95, width * 0.12, height * 0.1, 3) * (distance > 6)
    grey = picture.mean(axis=2, keepdims=True) / 128
    clothes = (backdrop.min() + 0.55 * (backdrop - backdrop.min())) * 0.85 * grey
    subject = subject * (1 - patch[..., None]) + np.clip(clothes, 0, 255) * patch[..., None]

    coverage = strands_of(dice, shape, distance, max(width * height // 2500, 40))
    # The strands have the colour of the subject darkened a little, as hair in shade.
    hair = ndimage.uniform_filter(subject, (9, 9, 1)) * 0.8
    colour, alpha = over(subject, body, hair, coverage * (body < 0.99))

    veil = ellipse(shape, width * dice.choice([0.25, 0.75]), height * 0.55, width * 0.17, height * 0.22, 4)
    colour, alpha = over(colour, alpha, np.broadcast_to(VEIL_COLOUR, colour.shape), VEIL_OPACITY * veil)

    x = np.arange(width, dtype=float)
    light = 1 + UNEVENNESS * (0.6 * smooth_field(dice, shape, 150) + 0.4 * np.cos(2 * np.pi * (x / width - 0.5)))
    near_edge = np.exp(-np.maximum(distance, 0) / SPILL_REACH)
    spill = SPILL_INSIDE + (SPILL_AT_EDGE - SPILL_INSIDE) * np.maximum(near_edge, alpha < 1)
    tint = backdrop - backdrop.min()
    lit = np.clip(colour + spill[..., None] * tint, 0, 255)
    seen = lit * alpha[..., None] + (1 - alpha[..., None]) * light[..., None] * backdrop
    seen += dice.normal(0, NOISE, seen.shape) + dice.normal(0, NOISE / 2, shape)[..., None]
    seen = np.clip(np.rint(seen), 0, 255).astype(np.uint8)

    truth = np.rint(alpha * 255).astype(np.uint8)
    screen_hue = (patch == 1) | of_hue(subject, backdrop)
    regions = regions_of(truth, body, coverage, veil, screen_hue, of_hue(hair, backdrop))
    return seen, truth, regions


def hue_of(colour):
    """In degrees from red towards green, as the keyer measures it."""
    red, green, blue = colour[..., 0], colour[..., 1], colour[..., 2]
    return np.degrees(np.arctan2(np.sqrt(3) * (green - blue), 2 * red - green - blue))


def of_hue(subject, backdrop):
    """Where the photograph itself has about the screen's hue, and colour enough to show it."""
    turn = np.abs((hue_of(subject) - hue_of(backdrop) + 180) % 360 - 180)
    return (turn < SCREEN_HUE_WITHIN) & (np.ptp(subject, axis=2) >= LEAST_CHROMA)


def regions_of(truth, body, coverage, veil, screen_hue, hair_of_screen_hue):
    """Edges and strands of the screen's own hue belong to no region but the whole: that subject has its own."""
    soft = (truth > 0) & (truth < 255)
    near_soft = ndimage.binary_dilation(soft, iterations=2)
    regions = np.full(truth.shape, 255, np.uint8)  # In no region but the whole.
    regions[(truth == 0) & ~near_soft] = BACKDROP
    regions[(truth == 255) & ~near_soft] = SOLID
    regions[soft & (body > 0) & (coverage == 0) & (veil == 0) & ~screen_hue] = EDGE
    regions[soft & (body == 0) & (coverage > 0) & (veil == 0) & ~hair_of_screen_hue] = STRAND
    regions[(veil == 1) & (body == 0) & (coverage == 0)] = VEIL
    regions[screen_hue & (truth == 255)] = SCREEN_HUE
    return regions


def fitted(photo, most):
    """At most `most` pixels on the longer side, in RGB."""
    image = Image.fromarray(photo).convert("RGB")
    scale = most / max(image.size)
    if scale < 1:
        image = image.resize((round(image.width * scale), round(image.height * scale)), Image.Resampling.LANCZOS)
    return np.asarray(image)


def write(folder, name, seen, truth, regions, screen, index):
    height, width = truth.shape
    with open(folder / f"{name}-{screen}.truth", "wb") as out:
        out.write(b"QKT1" + struct.pack("<II", width, height) + truth.tobytes() + regions.tobytes())
    for sampling, code in SUBSAMPLINGS.items():
        Image.fromarray(seen).save(folder / f"{name}-{screen}-{sampling}.jpg", quality=QUALITY, subsampling=code)
        index.append(f"{name}-{screen} {screen} {sampling}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=Path)
    parser.add_argument("--small", action="store_true", help="three scenes of at most 320 pixels, for the tests")
    parser.add_argument("--photo", type=Path, action="append", default=[], help="another photograph to use")
    arguments = parser.parse_args()

    photographs = [(name, make(), use) for name, make, use in PHOTOGRAPHS]
    photographs += [(path.stem, np.asarray(Image.open(path).convert("RGB")), "check") for path in arguments.photo]
    most = 320 if arguments.small else 720
    if arguments.small:
        photographs = [photographs[0], photographs[2], photographs[4]]

    arguments.folder.mkdir(parents=True, exist_ok=True)
    index = []
    for seed, (name, photo, use) in enumerate(photographs):
        for screen in SCREENS:
            seen, truth, regions = scene(fitted(photo, most), screen, seed)
            lines = []
            write(arguments.folder, name, seen, truth, regions, screen, lines)
            index += [f"{line} {use}" for line in lines]
    (arguments.folder / "index.txt").write_text("\n".join(index) + "\n")


if __name__ == "__main__":
    sys.exit(main())
