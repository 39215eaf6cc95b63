#!/usr/bin/env python3
"""The results table of `tools/kv bench`.

    bench_table.py OUT.md RAW_FOLDER

RAW_FOLDER holds what the run left: NAME.json, the JSON output of each Google Benchmark
program, and NAME.txt, the printed output of each whole-program run (kvchain, kvcorrect) with
a first line `# WHAT` saying what was run. Writes one Markdown table: name, figure, unit and
the goal where one was set, with a mark whether the figure meets it.
"""
import json
import os
import re
import sys

# Goals: (program/benchmark name pattern, comparison, value, unit of the value, text).
# Throughputs are compared in the figure's own unit (M/s, GB/s), times in microseconds.
GOALS = [
    (r"^kvchain .*Letter.*\(peak memory\)$", "<=", 32.0, "MiB", "<= 32 MiB"),
    (r"^kvchain .*Letter.*\((native|x64|x86)\)$", ">=", 100.0, "M device px/s", ">= 100 M device px/s"),
    (r"^kvcorrect ", ">=", 50.0, "Mpx/s", ">= 50 Mpx/s"),
    (r"^jobcontrol_bench/BM_PackBand$", ">=", 1.0, "GB/s", ">= 1 GB/s"),
    (r"^jobcontrol_bench/BM_PacketParser$", ">=", 1.0, "GB/s", ">= 1 GB/s"),
    (r"^gray_engine_bench/BM_UpdateColorGraphRamp$", "<", 50.0, "us", "< 50 us"),
]

TIME_TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def goal_of(name):
    for pattern, op, value, unit, text in GOALS:
        if re.search(pattern, name):
            return op, value, unit, text
    return None


def verdict(goal, figure, unit):
    if not goal or figure is None:
        return ""
    op, value, goal_unit, _ = goal
    if goal_unit == "us" and unit in TIME_TO_US:
        figure = figure * TIME_TO_US[unit]
    elif goal_unit != unit:
        return ""
    met = {">=": figure >= value, "<=": figure <= value, "<": figure < value}[op]
    return "met" if met else "not met"


def benchmark_rows(program, data):
    rows = []
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = f"{program}/{b['name']}"
        if b.get("error_occurred"):
            rows.append((name, None, "", "skipped: " + b.get("error_message", "")))
            continue
        if "bytes_per_second" in b:
            figure, unit = b["bytes_per_second"] / 1e9, "GB/s"
        elif "items_per_second" in b:
            figure, unit = b["items_per_second"] / 1e6, "M/s"
        else:
            figure, unit = b["real_time"], b.get("time_unit", "ns")
        rows.append((name, figure, unit, ""))
    return rows


def program_rows(what, text):
    """kvchain prints `..., 58.3 M device px/s, peak memory 21.8 MiB, private memory at the last
    band 15.2 MiB`, kvcorrect
    `time  58.0 ms per output megapixel`."""
    rows = []
    m = re.search(r"([0-9.]+) M device px/s, peak memory ([0-9.]+) MiB", text)
    if m:
        rows.append((what, float(m.group(1)), "M device px/s", ""))
        rows.append((what + " (peak memory)", float(m.group(2)), "MiB", ""))
    m = re.search(r"private memory at the last band ([0-9.]+) MiB", text)
    if m:
        rows.append((what + " (private memory)", float(m.group(1)), "MiB", ""))
    m = re.search(r"time\s+([0-9.]+) ms per output megapixel", text)
    if m and float(m.group(1)) > 0:
        rows.append((what, 1000.0 / float(m.group(1)), "Mpx/s", ""))
    if not rows:
        rows.append((what, None, "", "no figure: the run failed (its output is in the raw folder)"))
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, raw = sys.argv[1], sys.argv[2]
    rows = []
    for entry in sorted(os.listdir(raw)):
        path = os.path.join(raw, entry)
        if entry.endswith(".json"):
            try:
                with open(path) as f:
                    rows += benchmark_rows(entry[:-5], json.load(f))
            except (OSError, ValueError) as e:
                rows.append((entry[:-5], None, "", f"no figure: {e}"))
        elif entry.endswith(".txt"):
            with open(path) as f:
                first, _, text = f.read().partition("\n")
            rows += program_rows(first.lstrip("# ").strip() or entry[:-4], text)
    lines = [
        "# Benchmark results",
        "",
        "One short run of every benchmark program of the native build, and the whole-program runs",
        "of the band-output chain and the image corrector (see docs/tools.md). One core's figures on",
        "a machine that may be busy: compare runs of one session, not single figures.",
        "",
        "| name | figure | unit | goal | |",
        "|---|---:|---|---|---|",
    ]
    for name, figure, unit, note in rows:
        goal = goal_of(name)
        text = (goal[3] + (f" ({note})" if note else "")) if goal else note
        shown = "" if figure is None else f"{figure:.3g}" if figure < 100 else f"{figure:.0f}"
        # A program linked with the sanitizers gives no speed figure to hold against a goal.
        mark = "" if "sanitized" in name else verdict(goal, figure, unit)
        lines.append(f"| {name} | {shown} | {unit} | {text} | {mark} |")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"kv: {len(rows)} figures in {out}")


if __name__ == "__main__":
    main()
