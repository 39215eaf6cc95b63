#!/usr/bin/env python3
"""Calibrates the KV470's colour table on the emulated printer, as a printer's calibration does.

It prints the colour chart (a gray ramp, the primaries and secondaries, skin tones; see
layers/printer/README.md) through the whole band-output chain with no colour adjustment
(`kvchain --chart --measure` of a native build: colour conversion, halftone, pass layout,
packets), reads the chart off the emulated printer's preview and fits the colour table's gray
balance: per input level, the r, g and b the separation takes, so that each gray of the ramp
prints at its own lightness and neutral. The balance is one curve per axis, so it linearises the
primaries' ramps along with the grays. It writes the fitted curves as the `balance` line of the
colour table in `driver/gd/resources/thornbury/tables.src` (a readable breakpoint list the table
compiler interpolates), rebuilds the tables and prints again, until the grays match; then it
prints the chart's figures (mean and largest CIEDE2000, the neutrals' a* and b*).

    driver/gd/resources/tools/calibrate.py [--build build/native] [--table 410] [--media 1]
                                           [--iterations 12] [--check]

--check prints the chart's figures on the tables as they are and changes nothing. The tables
are ours, fitted to our emulator's ink model; they are not the printer maker's calibration.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", ".."))
TABLES = os.path.join(ROOT, "driver", "gd", "resources", "thornbury", "tables.src")
PATCH = re.compile(r"^patch (gray (\d+))\s+in\s+\d+\s+\d+\s+\d+\s+printed\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)")
SUMMARY = re.compile(r"^chart: .*")
# The separations tried: (the gray at which black begins 0..255, under-colour removal %).
SEPARATIONS = [(128, 40), (128, 20), (160, 20), (160, 0), (192, 20), (192, 0), (224, 0)]
BALANCE_NOTE = "  # gray balance, fitted by tools/calibrate.py (per input level r,g,b the separation takes, in tenths)"


def read_table_block(text, number):
    """The span (start, end) of `table <number> ... end` in tables.src."""
    m = re.search(r"^table %d colour\b.*?^end$" % number, text, re.S | re.M)
    if not m:
        sys.exit("calibrate: tables.src has no colour table %d" % number)
    return m.start(), m.end()


def current_balance(text, number):
    start, end = read_table_block(text, number)
    m = re.search(r"^\s*balance (.*)$", text[start:end], re.M)
    points = {}
    if m:
        for word in m.group(1).split():
            level, values = word.split(":")
            points[int(level)] = [int(v) / 10.0 for v in values.split(",")]
    return points


def write_balance(text, number, points):
    start, end = read_table_block(text, number)
    block = text[start:end]
    block = re.sub(r"^  # gray balance, fitted by .*\n", "", block, flags=re.M)
    block = re.sub(r"^\s*balance .*\n", "", block, flags=re.M)
    line = "  balance " + " ".join(
        "%d:%s" % (level, ",".join(str(int(round(v * 10))) for v in points[level])) for level in sorted(points))
    block = block.replace("\nend", "\n" + BALANCE_NOTE + "\n" + line + "\nend", 1) if block.endswith("\nend") else block
    return text[:start] + block + text[end:]


def print_chart(build, media):
    subprocess.run(["cmake", "--build", build, "--target", "kvchain", "-j3"], check=True, stdout=subprocess.DEVNULL)
    out = subprocess.run([os.path.join(build, "bin", "kvchain"), "--chart", "--measure", "--blocks", "builder",
                          "--mode", "112", "--colour", "3", "--media", str(media)],
                         check=True, capture_output=True, text=True).stdout
    grays, summary = {}, ""
    for line in out.splitlines():
        m = PATCH.match(line)
        if m:
            grays[int(m.group(2))] = [float(m.group(3)), float(m.group(4)), float(m.group(5))]
        elif SUMMARY.match(line):
            summary = line
    if not grays or not summary:
        sys.exit("calibrate: kvchain printed no chart figures:\n" + out)
    return grays, summary, out


def Score(summary):
    """Mean plus largest CIEDE2000 plus the neutrals' largest |a*| or |b*|: lower is better."""
    m = re.search(r"mean dE00 ([\d.]+), max dE00 ([\d.]+), neutrals' largest \|a\*\|/\|b\*\| ([\d.]+)", summary)
    return float(m.group(1)) + float(m.group(2)) + float(m.group(3))


def fit_balance(text, a, out_prefix=""):
    """Fits the balance line of the table on the separation `text` holds; the best print's
    (score, text, summary)."""
    with open(TABLES, "w") as f:
        f.write(text)
    points = current_balance(text, a.table)
    grays, summary, _ = print_chart(a.build, a.media)
    levels = sorted(grays)
    for level in levels:
        points.setdefault(level, [float(level)] * 3)
    points = {level: points[level] for level in levels}   # breakpoints at the ramp's grays
    best = (Score(summary), text, summary)
    history = {level: [None] * 3 for level in levels}
    for it in range(a.iterations):
        worst = 0.0
        for level in levels:
            if level == 255:
                points[level] = [255.0] * 3   # paper white: no ink
                continue
            for c in range(3):
                x1, m1 = points[level][c], grays[level][c]
                error = level - m1
                worst = max(worst, abs(error))
                # A damped step towards the target: the printed value's slope against the value
                # the separation takes from the last two prints (a secant, kept within 0.5 to 4),
                # at most 16 levels.
                slope = 1.0
                prev = history[level][c]
                if prev is not None and abs(x1 - prev[0]) > 0.5:
                    slope = min(4.0, max(0.5, (m1 - prev[1]) / (x1 - prev[0])))
                history[level][c] = (x1, m1)
                step = max(-16.0, min(16.0, 0.6 * error / slope))
                points[level][c] = min(255.0, max(0.0, x1 + step))
        # Each axis rises with the level.
        for c in range(3):
            for i in range(1, len(levels)):
                lo, hi = points[levels[i - 1]], points[levels[i]]
                hi[c] = max(hi[c], lo[c])
        text = write_balance(text, a.table, points)
        with open(TABLES, "w") as f:
            f.write(text)
        grays, summary, out = print_chart(a.build, a.media)
        print("%siteration %d (largest gray error before it %.1f): %s" % (out_prefix, it + 1, worst, summary))
        if Score(summary) < best[0]:
            best = (Score(summary), text, summary)
    return best


def set_separation(text, number, black_start, ucr):
    start, end = read_table_block(text, number)
    block = text[start:end]
    m = re.search(r"^(\s*separation) (\d+) (\d+)(?: \d+)?$", block, re.M)
    if not m:
        sys.exit("calibrate: table %d has no separation line" % number)
    block = block[:m.start()] + "%s %d %s %d" % (m.group(1), black_start, m.group(3), ucr) + block[m.end():]
    return text[:start] + block + text[end:]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "native"))
    ap.add_argument("--table", type=int, default=410)
    ap.add_argument("--media", type=int, default=1)
    ap.add_argument("--iterations", type=int, default=8)
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args()

    with open(TABLES) as f:
        text = f.read()
    if a.check:
        _, summary, out = print_chart(a.build, a.media)
        print(out, end="")
        return 0
    _, summary, _ = print_chart(a.build, a.media)
    print("before:", summary)
    # The separation: where black begins and how much of the gray the primaries give up under
    # it, each candidate with its own gray balance; the best chart is kept.
    best = None
    for black_start, ucr in SEPARATIONS:
        candidate = set_separation(text, a.table, black_start, ucr)
        fit = fit_balance(candidate, a, "  ")
        print("separation black from %d, under-colour removal %d %%: %s" % (black_start, ucr, fit[2]))
        if best is None or fit[0] < best[0]:
            best = fit
    # The best fit is the one kept.
    with open(TABLES, "w") as f:
        f.write(best[1])
    _, summary, out = print_chart(a.build, a.media)
    print(out, end="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
