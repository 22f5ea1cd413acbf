"""driver.py <data folder> <filter> <build> <command ...>: runs the cases and their Pillow work, and prints the table.

Both sides run warm, on memory that the process has used for the same work before, and cold, on fresh memory.
Between two runs of ours the case waits while Pillow runs once in the same state, so that what the machine does
meanwhile falls on both sides alike; each column is the median of its runs."""

import math
import multiprocessing
import os
import runpy
import statistics
import subprocess
import sys
import time
from pathlib import Path

import workload

# As many as bench.exe makes of each kind.
RUNS = 7
# Pillow's large blocks come from malloc, which maps fresh pages for each one above this size.
COLD_ENVIRONMENT = {"MALLOC_MMAP_THRESHOLD_": "65536"}
# The pool of freed image blocks that Pillow keeps for the next image.
WARM_BLOCKS = 64

HEADINGS = ("work", "ours warm", "cold", "reference warm", "cold", "ratio warm", "cold", "goal", "", "peak memory")
WIDTHS = (-58, 10, 10, 15, 10, 11, 6, 12, -7, 11)  # Negative aligns to the left.


def print_row(*cells):
    print(" ".join("%*s" % pair for pair in zip(WIDTHS, cells)).rstrip(), flush=True)


def load_areas(folder, warm):
    workload.folder = folder
    for area in sorted((Path(__file__).parents[1] / "pillow").glob("*.py")):
        runpy.run_path(area)
    from PIL import Image

    Image.core.set_blocks_max(WARM_BLOCKS if warm else 0)


_prepared = {}


def time_once(name):
    """One run of the Pillow work; None while it cannot be prepared, as before our side has written its file."""
    if name not in _prepared:
        try:
            _prepared[name] = workload.REFERENCES[name]()
        except FileNotFoundError:
            return None
    start = time.perf_counter()
    _prepared[name]()
    return time.perf_counter() - start


class Pillow:
    """A warm and a cold process that run the Pillow side of one case."""

    def __init__(self, name):
        self.name = name
        self.pools = {}
        self.times = {"warm": [], "cold": []}
        if name not in workload.REFERENCES:
            return
        for kind, extra in (("warm", {}), ("cold", COLD_ENVIRONMENT)):
            saved = dict(os.environ)
            os.environ.update(extra)
            try:
                context = multiprocessing.get_context("spawn")
                self.pools[kind] = context.Pool(1, load_areas, [workload.folder, kind == "warm"])
            finally:
                os.environ.clear()
                os.environ.update(saved)

    def run(self, kind):
        if kind in self.pools and (seconds := self.pools[kind].apply(time_once, [self.name])) is not None:
            self.times[kind].append(seconds)

    def medians(self):
        """Of the runs since the last call. A run that could not be had alongside ours is made up now."""
        for kind, times in self.times.items():
            while len(times) < RUNS:
                had = len(times)
                self.run(kind)
                # Without work of Pillow's that can run, asking again would never end.
                if len(times) == had:
                    sys.exit(f"{self.name}: Pillow has no work to compare with ours")
        result = [statistics.median(self.times[kind]) for kind in ("warm", "cold")]
        self.forget()
        return result

    def forget(self):
        for times in self.times.values():
            times.clear()

    def close(self):
        for pool in self.pools.values():
            pool.terminate()


def milliseconds(seconds):
    return f"{seconds * 1000:.{1 if seconds >= 0.01 else 3}f} ms"


def judge(values, least, most):
    """The goal in words, and whether every value meets it."""
    if math.isinf(least) and math.isinf(most):
        return "", ""
    goal = f"<= {most:g}" if math.isinf(least) else f">= {least:g}" if math.isinf(most) else f"{least:g} to {most:g}"
    return goal, "met" if all(least <= value <= most for value in values) else "MISSED"


def report(name, line, pillow):
    kind, detail, least, most, *values = line.split("\t")
    least, most = float(least), float(most)
    title = f"{name}, {detail}" if detail else name
    if kind == "figure":
        pillow.forget()
        print_row(title, f"{float(values[0]):.4g} {values[1]}", "", "", "", "", "", *judge([float(values[0])], least, most))
        return
    warm, cold, peak, *reference = map(float, values)
    reference = pillow.medians() if kind == "pillow" else (pillow.forget(), reference)[1]
    ratios = (warm / reference[0], cold / reference[1])
    print_row(title, milliseconds(warm), milliseconds(cold), milliseconds(reference[0]), milliseconds(reference[1]),
              f"{ratios[0]:.3g}", f"{ratios[1]:.3g}", *judge(ratios, least, most), f"{peak / 2**20:.1f} MiB")


def run_case(command, name):
    pillow = Pillow(name)
    case = subprocess.Popen([*command, name, "--turns"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    lines = []
    try:
        for line in case.stdout:
            line = line.rstrip("\n")
            if line.startswith("turn\t"):
                pillow.run(line.split("\t")[1])
                case.stdin.write("\n")
                case.stdin.flush()
            elif line == "done":
                lines.append(line)
            else:
                # A row ends the turns that belong to it.
                report(name, line, pillow)
        case.wait()
    finally:
        pillow.close()
    # Wine does not always show a crash in the exit code.
    if lines != ["done"]:
        print_row(name, "", "", "", "", "", "", "", "FAILED")
        return False
    return True


def main(folder, wanted, build, *command):
    load_areas(Path(folder), warm=True)
    names = [name for name in subprocess.run(command, stdout=subprocess.PIPE, text=True).stdout.splitlines()
             if wanted.lower() in name.lower()]
    if not names:
        sys.exit(f"No case has '{wanted}' in its name.")
    workload.make_data_files()
    print(f"Timed: {build}. Each column is the median of at least {RUNS} runs.", flush=True)
    print_row(*HEADINGS)
    return 0 if all([run_case(command, name) for name in names]) else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
