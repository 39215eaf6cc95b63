#!/usr/bin/env python3
"""The four windows' opening times under Wine on the emulated printer: each window's figure test
(a disabled test of its own test program, run by name) is run RUNS times as a program of its own;
each run prints "window-time: NAME: MS ms", the time from the window's start call until it is
shown with its own first paint done and its thread idle. The table (name, median, each run, the
goal of 300 ms, met or not met) goes to OUT. Nothing here passes or fails: a run that gave no
figure is named in the table, its output kept beside it."""
import os
import re
import statistics
import subprocess
import sys

GOAL_MS = 300.0

# (name as the figure prints it, architecture, program, test)
WINDOWS = [
    ("property sheet main page", "x64", "document_sheet_wine_test.exe", "MainPageSheet.DISABLED_WindowTime"),
    ("status window", "x64", "tellvane_window_start_test.exe", "TellvaneWindowStart.DISABLED_WindowTime"),
    ("maintenance tool main dialog", "x86", "mainte_ui_test.exe", "MainDialog.DISABLED_WindowTime"),
    ("print manager window", "x86", "printmanager_window_test.exe", "GarrowayWindow.DISABLED_WindowTime"),
]

FIGURE = re.compile(r"^window-time: (.+?): ([0-9.]+) ms", re.M)


def run_once(here, build, arch, program, test, log):
    bindir = os.path.join(build, arch, "bin")
    command = [os.path.join(here, "wine-run"), "--tests-of", arch, os.path.join(bindir, program),
               "--gtest_also_run_disabled_tests", "--gtest_filter=" + test, "--gtest_color=no"]
    try:
        done = subprocess.run(command, cwd=bindir, capture_output=True, text=True, timeout=240)
        output = done.stdout + done.stderr
    except subprocess.TimeoutExpired as e:
        output = (e.stdout or b"").decode(errors="replace") + "\n(no end within 240 s)\n"
    with open(log, "a") as f:
        f.write(output)
    found = FIGURE.search(output)
    return float(found.group(2)) if found else None


def main():
    if len(sys.argv) < 3:
        print("usage: window_times.py BUILD_ROOT OUT.md [RUNS]", file=sys.stderr)
        return 2
    build, out = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    here = os.path.dirname(os.path.abspath(__file__))
    raw = os.path.join(os.path.dirname(os.path.abspath(out)), "raw")
    os.makedirs(raw, exist_ok=True)
    rows = []
    for name, arch, program, test in WINDOWS:
        log = os.path.join(raw, "window-time-" + name.replace(" ", "-") + ".log")
        open(log, "w").close()
        if not os.path.exists(os.path.join(build, arch, "bin", program)):
            rows.append((name, arch, None, [], "skipped (not built)"))
            continue
        times = []
        for _ in range(runs):
            t = run_once(here, build, arch, program, test, log)
            if t is not None:
                times.append(t)
        if not times:
            rows.append((name, arch, None, [], "no figure (see raw/%s)" % os.path.basename(log)))
            continue
        median = statistics.median(times)
        rows.append((name, arch, median, times, "met" if median <= GOAL_MS else "not met"))
        print("kv: window-time %s (%s): %.0f ms (%s)" % (name, arch, median, ", ".join("%.0f" % t for t in times)))
    with open(out, "w") as f:
        f.write("| window | build | figure | unit | runs | goal | |\n|---|---|---|---|---|---|---|\n")
        for name, arch, median, times, verdict in rows:
            figure = "%.0f" % median if median is not None else "-"
            each = ", ".join("%.0f" % t for t in times)
            f.write("| %s | %s | %s | ms | %s | <= %.0f ms | %s |\n" % (name, arch, figure, each, GOAL_MS, verdict))
    print("kv: wrote " + out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
