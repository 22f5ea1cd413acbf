"""driver.py <data folder> <filter> <command ...>: runs the cases and their Pillow work, and prints the table."""

import math
import multiprocessing
import runpy
import subprocess
import sys
import time
from pathlib import Path

import workload

# The limits that bench.exe has too.
RUNS = 7
ENOUGH_SECONDS = 5

HEADINGS = ("work", "ours", "reference", "ratio", "goal", "", "peak memory")
WIDTHS = (-58, 11, 11, 7, 12, -7, 11)  # Negative aligns to the left.


def print_row(*cells):
    print(" ".join("%*s" % pair for pair in zip(WIDTHS, cells)).rstrip(), flush=True)


def load_areas(folder):
    workload.folder = folder
    for area in sorted((Path(__file__).parents[1] / "pillow").glob("*.py")):
        runpy.run_path(area)


def best_time(name):
    work = workload.REFERENCES[name]()
    times = []
    while len(times) < RUNS and sum(times) < ENOUGH_SECONDS:
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def time_pillow(name):
    # In a new process, as our side is: what earlier work left in the heap can change a time severalfold.
    with multiprocessing.get_context("spawn").Pool(1, load_areas, [workload.folder]) as pool:
        return pool.apply(best_time, [name])


def milliseconds(seconds):
    return f"{seconds * 1000:.{1 if seconds >= 0.01 else 3}f} ms"


def judge(value, least, most):
    """The goal in words, and whether the value meets it."""
    if math.isinf(least) and math.isinf(most):
        return "", ""
    goal = f"<= {most:g}" if math.isinf(least) else f">= {least:g}" if math.isinf(most) else f"{least:g} to {most:g}"
    return goal, "met" if least <= value <= most else "MISSED"


def report(name, line):
    kind, detail, least, most, value, *rest = line.split("\t")
    least, most, value = float(least), float(most), float(value)
    title = f"{name}, {detail}" if detail else name
    if kind == "figure":
        print_row(title, f"{value:.4g} {rest[0]}", "", "", *judge(value, least, most))
        return
    reference = time_pillow(name) if kind == "pillow" else float(rest[1])
    ratio = value / reference
    print_row(title, milliseconds(value), milliseconds(reference), f"{ratio:.3g}", *judge(ratio, least, most),
              f"{float(rest[0]) / 2**20:.1f} MiB")


def output_of(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, text=True).stdout.splitlines()


def run_case(command, name):
    lines = output_of(*command, name)
    # Wine does not always show a crash in the exit code.
    if lines[-1:] != ["done"]:
        print_row(name, "", "", "", "", "FAILED")
        return False
    for line in lines[:-1]:
        report(name, line)
    return True


def main(folder, wanted, *command):
    load_areas(Path(folder))
    names = [name for name in output_of(*command) if wanted.lower() in name.lower()]
    if not names:
        sys.exit(f"No case has '{wanted}' in its name.")
    workload.make_data_files()
    print_row(*HEADINGS)
    return 0 if all([run_case(command, name) for name in names]) else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
