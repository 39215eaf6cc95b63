#!/usr/bin/env python3
"""Calibrates the KV470's colour tables on the emulated printer, as a printer's calibration does.

It prints the colour chart (a gray ramp, the primaries and secondaries, skin tones; see
layers/printer/README.md) through the whole band-output chain with no colour adjustment
(`kvchain --chart --measure` of a native build: colour conversion, halftone, pass layout,
packets), reads the chart off the emulated printer's preview and fits the colour table in three
steps, each written into `driver/gd/resources/thornbury/tables.src` (readable lines the table
compiler turns into the table) and printed again until it holds:

1. the separation: where black begins and how much of the gray the primaries give up under it,
   chosen among a few, each with its own gray balance (step 2); the best chart is kept;
2. the gray balance (the `balance` line): per input level, the r, g and b the separation takes,
   so that each gray of the ramp prints at its own lightness and neutral. It is fitted on the
   chart in the photo mode (1440 x 720) and on the chart at 720 x 360, both read at four dots a
   preview pixel: each gray is stepped towards the value that prints it right on both, the two
   errors averaged;
3. the colour corrections (the `correct` line): at each chromatic patch of the chart (the
   primaries, secondaries and skin tones) a shift of the r, g and b the separation takes there,
   spread over its neighbourhood and faded towards the gray axis (so the grays keep the
   balance), stepped until the patch prints its own colour.

    driver/gd/resources/tools/calibrate.py [--build build/native] [--table 410] [--media 1]
                                           [--iterations 8] [--correction-iterations 16]
                                           [--keep-separation] [--check]

Media 1 and 2 of band output (the driver's 700 and 701) print through the glossy table 410,
media 3 (702) through the matte table 411. --check prints the chart's figures on the tables as
they are and changes nothing. The tables are ours, fitted to our emulator's ink model; they are
not the printer maker's calibration.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", ".."))
TABLES = os.path.join(ROOT, "driver", "gd", "resources", "thornbury", "tables.src")
PATCH = re.compile(r"^patch (\S+(?: \d+)?)\s+in\s+(\d+)\s+(\d+)\s+(\d+)\s+printed\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)"
                   r"\s+L\*\s*([-\d.]+)\s+a\*\s*([-\d.]+)\s+b\*\s*([-\d.]+).*dE00\s+([\d.]+)")
SUMMARY = re.compile(r"^chart: .*")
FIGURES = re.compile(r"mean dE00 ([\d.]+), max dE00 ([\d.]+), neutrals' largest \|a\*\|/\|b\*\| ([\d.]+)")
# The separations tried: (the gray at which black begins 0..255, under-colour removal %).
SEPARATIONS = [(128, 40), (128, 20), (160, 20), (160, 0), (192, 20), (192, 0), (224, 0)]
# The prints the gray balance is fitted on: (print mode, device pixels a preview pixel). The
# first is the chart the figures are given for.
PRINTS = [(112, 4), (64, 4)]
# How far (grid levels) a colour correction reaches around its colour.
CORRECTION_RADIUS = 32
# The gamma of a job that names none (the engine's default, x 100): the engine looks a colour up
# in the table's grid through the curve of this gamma over the table's own, so a patch's colour
# (v) is found at 255 (v / 255) ^ (150 / table gamma) of the grid.
JOB_GAMMA = 150
# How far below 0 a corrected value may go (zamhtc.cpp, kBeyondFullInk).
BEYOND_FULL_INK = 128
BALANCE_NOTE = "  # gray balance, fitted by tools/calibrate.py (per input level r,g,b the separation takes, in tenths)"
CORRECT_NOTE = "  # colour corrections, fitted by tools/calibrate.py (radius; per colour the shift of r,g,b, in tenths)"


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


def current_corrections(text, number):
    start, end = read_table_block(text, number)
    m = re.search(r"^\s*correct \d+ (.*)$", text[start:end], re.M)
    shifts = {}
    if m:
        for word in m.group(1).split():
            colour, values = word.split(":")
            shifts[tuple(int(v) for v in colour.split(","))] = [int(v) / 10.0 for v in values.split(",")]
    return shifts


def replace_line(text, number, key, note, line):
    """The table's `key` line (and its note) replaced by `line` (none when empty), before `end`."""
    start, end = read_table_block(text, number)
    block = text[start:end]
    block = re.sub(r"^%s\n" % re.escape(note), "", block, flags=re.M)
    block = re.sub(r"^[ \t]*%s .*\n" % key, "", block, flags=re.M)
    if line:
        block = block[:-len("end")] + note + "\n" + line + "\nend"
    return text[:start] + block + text[end:]


def write_balance(text, number, points):
    line = "  balance " + " ".join(
        "%d:%s" % (level, ",".join(str(int(round(v * 10))) for v in points[level])) for level in sorted(points))
    return replace_line(text, number, "balance", BALANCE_NOTE, line)


def write_corrections(text, number, shifts):
    words = ["%d,%d,%d:%s" % (colour + (",".join(str(int(round(v * 10))) for v in shift),))
             for colour, shift in sorted(shifts.items()) if any(round(v * 10) for v in shift)]
    line = "  correct %d %s" % (CORRECTION_RADIUS, " ".join(words)) if words else ""
    return replace_line(text, number, "correct", CORRECT_NOTE, line)


class Chart:
    """One chart as printed: each patch's input, printed sRGB, CIELAB and CIEDE2000; the summary."""

    def __init__(self, out):
        self.patches, self.summary = {}, ""
        for line in out.splitlines():
            m = PATCH.match(line)
            if m:
                self.patches[m.group(1)] = {
                    "in": [int(m.group(i)) for i in (2, 3, 4)],
                    "printed": [float(m.group(i)) for i in (5, 6, 7)],
                    "lab": [float(m.group(i)) for i in (8, 9, 10)],
                    "de": float(m.group(11)),
                }
            elif SUMMARY.match(line):
                self.summary = line
        f = FIGURES.search(self.summary)
        if not self.patches or not f:
            sys.exit("calibrate: kvchain printed no chart figures:\n" + out)
        self.mean, self.max, self.neutral = (float(f.group(i)) for i in (1, 2, 3))
        self.out = out

    def grays(self):
        return {p["in"][0]: p for p in self.patches.values() if p["in"][0] == p["in"][1] == p["in"][2]}

    def chromatic(self):
        return {name: p for name, p in self.patches.items() if not p["in"][0] == p["in"][1] == p["in"][2]}


def print_chart(a, mode, scale):
    out = subprocess.run([os.path.join(a.build, "bin", "kvchain"), "--chart", "--measure", "--blocks", "builder",
                          "--mode", str(mode), "--scale", str(scale), "--colour", "3", "--media", str(a.media)],
                         check=True, capture_output=True, text=True).stdout
    return Chart(out)


def print_all(a, text):
    """The tables built from `text` and the chart printed in each of PRINTS."""
    with open(TABLES, "w") as f:
        f.write(text)
    subprocess.run(["cmake", "--build", a.build, "--target", "kvchain", "-j3"], check=True, stdout=subprocess.DEVNULL)
    return [print_chart(a, mode, scale) for mode, scale in PRINTS]


def score(charts):
    """Lower is better: the chart's mean plus largest CIEDE2000 plus its neutrals' largest |a*|
    or |b*|, and the other prints' neutrals' largest |a*| or |b*|."""
    main = charts[0]
    return main.mean + main.max + main.neutral + sum(c.neutral for c in charts[1:])


def describe(charts):
    text = charts[0].summary
    for (mode, scale), c in zip(PRINTS[1:], charts[1:]):
        g = c.grays().get(128)
        text += "; mode %d at scale %d: neutrals' largest %.2f, gray 128 L* %.1f a* %.2f b* %.2f" % (
            mode, scale, c.neutral, g["lab"][0], g["lab"][1], g["lab"][2])
    return text


class Stepper:
    """Damped secant steps of one value towards its target: the printed value's slope against the
    value taken, from the last two prints (kept within 0.3 to 4), at most `limit` a step."""

    def __init__(self, limit, damping=0.6):
        self.history, self.limit, self.damping = {}, limit, damping

    def step(self, key, taken, printed, target):
        slope = 1.0
        prev = self.history.get(key)
        if prev is not None and abs(taken - prev[0]) > 0.5:
            slope = min(4.0, max(0.3, (printed - prev[1]) / (taken - prev[0])))
        self.history[key] = (taken, printed)
        return max(-self.limit, min(self.limit, self.damping * (target - printed) / slope))


def fit_balance(text, a, out_prefix=""):
    """Fits the balance line of the table on the separation `text` holds; the best print's
    (score, text, charts)."""
    points = current_balance(text, a.table)
    charts = print_all(a, text)
    levels = sorted(charts[0].grays())
    for level in levels:
        points.setdefault(level, [float(level)] * 3)
    points = {level: points[level] for level in levels}   # breakpoints at the ramp's grays
    best = (score(charts), text, charts)
    stepper = Stepper(16.0)
    for it in range(a.iterations):
        worst = 0.0
        for level in levels:
            if level == 255:
                points[level] = [255.0] * 3   # paper white: no ink
                continue
            for c in range(3):
                printed = sum(chart.grays()[level]["printed"][c] for chart in charts) / len(charts)
                worst = max(worst, abs(level - printed))
                points[level][c] = min(255.0, max(0.0, points[level][c] + stepper.step((level, c), points[level][c],
                                                                                     printed, level)))
        # Each axis rises with the level.
        for c in range(3):
            for i in range(1, len(levels)):
                lo, hi = points[levels[i - 1]], points[levels[i]]
                hi[c] = max(hi[c], lo[c])
        text = write_balance(text, a.table, points)
        charts = print_all(a, text)
        print("%sbalance %d (largest gray error before it %.1f): %s" % (out_prefix, it + 1, worst, describe(charts)))
        if score(charts) < best[0]:
            best = (score(charts), text, charts)
    return best


def table_gamma(text, number):
    start, end = read_table_block(text, number)
    m = re.search(r"^\s*gamma (\d+)", text[start:end], re.M)
    return int(m.group(1)) if m else 100


def grid_colour(colour, gamma):
    """Where the engine looks the input colour up in a table of `gamma`."""
    return tuple(int(round(255.0 * (v / 255.0) ** (JOB_GAMMA / float(gamma)))) for v in colour)


def fit_corrections(text, a):
    """Fits the correct line of the table on the separation and balance `text` holds; the best
    print's (score, text, charts)."""
    shifts = current_corrections(text, a.table)
    charts = print_all(a, text)
    best = (score(charts), text, charts)
    stepper = Stepper(16.0, 0.5)
    gamma = table_gamma(text, a.table)
    for it in range(a.correction_iterations):
        for name, p in charts[0].chromatic().items():
            colour = grid_colour(p["in"], gamma)
            shift = shifts.setdefault(colour, [0.0, 0.0, 0.0])
            for c in range(3):
                # Within the grid's levels, and below 0 as far as the compiler takes it (more ink
                # than the under-colour removal leaves).
                step = stepper.step((colour, c), shift[c], p["printed"][c], p["in"][c])
                if p["de"] < 0.5:
                    step = 0.0   # printed as its own colour
                shift[c] = max(-colour[c] - BEYOND_FULL_INK, min(255 - colour[c], shift[c] + step))
        text = write_corrections(text, a.table, shifts)
        charts = print_all(a, text)
        worst = max(charts[0].chromatic().items(), key=lambda kv: kv[1]["de"])
        print("  correction %d (largest: %s %.2f): %s" % (it + 1, worst[0], worst[1]["de"], describe(charts)))
        if score(charts) < best[0]:
            best = (score(charts), text, charts)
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
    ap.add_argument("--correction-iterations", type=int, default=16)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--keep-separation", action="store_true",
                    help="fit the balance and corrections on the table's own separation only")
    a = ap.parse_args()

    with open(TABLES) as f:
        text = f.read()
    charts = print_all(a, text)
    if a.check:
        print(charts[0].out, end="")
        print(describe(charts))
        return 0
    print("before:", describe(charts))
    # The corrections are fitted on the separation and balance they correct: they start anew.
    text = write_corrections(text, a.table, {})
    best = None
    start, end = read_table_block(text, a.table)
    own = re.search(r"^\s*separation (\d+) \d+ ?(\d+)?$", text[start:end], re.M)
    for black_start, ucr in [(int(own.group(1)), int(own.group(2) or 60))] if a.keep_separation else SEPARATIONS:
        candidate = set_separation(text, a.table, black_start, ucr)
        fit = fit_balance(candidate, a, "  ")
        print("separation black from %d, under-colour removal %d %%: %s" % (black_start, ucr, describe(fit[2])))
        if best is None or fit[0] < best[0]:
            best = fit
    best = fit_corrections(best[1], a)
    # The best fit is the one kept.
    charts = print_all(a, best[1])
    print(charts[0].out, end="")
    print("after:", describe(charts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
