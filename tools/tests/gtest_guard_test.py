#!/usr/bin/env python3
"""A GoogleTest program that exits 0 before its summary fails (tools/gtest-guard.py).

Without a program: the verdict on recorded outputs, and tools/wine-run's use of it through a
stand-in `wine` on the PATH that prints a recorded output and exits 0.

    gtest_guard_test.py --program PROBE [--arch ARCH]

also runs the probe program (tools/tests/gtest_guard_probe.cpp) for real: natively through the
guard, or with --arch through tools/wine-run --tests-of ARCH, as ctest runs the tests. Its
complete runs (filters, --gtest_repeat, disabled and skipped cases, a case that runs the program
again on one case) pass; a case that ends the process with code 0 (from its own thread or from
another) and a process killed from outside in the middle of a case fail, naming the case. Under
Wine, a run given a desktop of its own (KV_WINE_DESKTOP, with KV_XVFB_DISPLAY as ctest gives
both) runs on a Wine desktop of that name, with its arguments and its exit code as they are
(tools/kvdesktop).
"""
import argparse
import importlib.util
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GUARD = ROOT / "tools" / "gtest-guard.py"
WINE_RUN = ROOT / "tools" / "wine-run"
guard_source = importlib.util.spec_from_file_location("gtest_guard", GUARD)
guard = importlib.util.module_from_spec(guard_source)
guard_source.loader.exec_module(guard)
PROBE = None
ARCH = None


def gtest_run(cases, *, skipped=(), disabled=0, iteration=None, end=True):
    """GoogleTest's output of one iteration over CASES ("Suite.Name"); with end=False it stops
    after the cases, as a program that ended before its summary."""
    lines = []
    if iteration is not None:
        lines += ["", f"Repeating all tests (iteration {iteration}) . . .", ""]
    suites = len({c.split(".")[0] for c in cases})
    plural = lambda n, w: f"{n} {w}" + ("" if n == 1 else "s")
    lines += [f"[==========] Running {plural(len(cases), 'test')} from {plural(suites, 'test suite')}.",
              "[----------] Global test environment set-up."]
    for case in cases:
        lines.append(f"[ RUN      ] {case}")
        if case in skipped:
            lines += ["probe.cpp(12): Skipped", "", f"[  SKIPPED ] {case} (0 ms)"]
        else:
            lines.append(f"[       OK ] {case} (3 ms)")
    if not end:
        return lines
    lines += ["[----------] Global test environment tear-down",
              f"[==========] {plural(len(cases), 'test')} from {plural(suites, 'test suite')} ran. (12 ms total)",
              f"[  PASSED  ] {plural(len(cases) - len(skipped), 'test')}."]
    if skipped:
        lines.append(f"[  SKIPPED ] {plural(len(skipped), 'test')}, listed below:")
        lines += [f"[  SKIPPED ] {case}" for case in skipped]
    if disabled:
        lines += ["", f"  YOU HAVE {disabled} DISABLED TESTS", ""]
    return lines


THREE = ["Views.OpensTheWindow", "Views.AHiddenProgressWindowClosesWhenThePrinterIsIdle", "Views.Closes"]
# A run of THREE that ended in its second case: the first ended, the second began.
ENDED_IN_THE_SECOND = gtest_run(THREE, end=False)[:5]


class Verdict(unittest.TestCase):
    def verdict(self, lines, args=("--gtest_color=no",), code=0, environ=None):
        return guard.verdict(r"Z:\build\x64\bin\status_test.exe", [l + "\r\n" for l in lines], code,
                             list(args), environ or {})

    def test_complete_runs_pass(self):
        cases = {
            "plain": gtest_run(THREE),
            "skipped and disabled cases": gtest_run(THREE, skipped=THREE[1:2], disabled=2),
            "every case skipped": gtest_run(THREE, skipped=THREE),
            "a filter that keeps no case": gtest_run([]),
            "one case": gtest_run(THREE[:1]),
            "text without a line end before GoogleTest's line":
                [l if not l.startswith("[==========] 3") else "partial output " + l for l in gtest_run(THREE)],
            # A case that starts this program again on one case: the other program's lines
            # come between this one's, and one it killed leaves its start without an end.
            "another program's complete run inside a case":
                gtest_run(THREE)[:4] + gtest_run(THREE[:1]) + gtest_run(THREE)[4:],
            "another program killed inside a case":
                gtest_run(THREE)[:4] + gtest_run(THREE[:2], end=False) + gtest_run(THREE)[4:],
        }
        for name, lines in cases.items():
            with self.subTest(name):
                self.assertEqual(self.verdict(lines), (0, None))

    def test_repeated_runs_pass_with_every_iteration_asked_for(self):
        lines = sum((gtest_run(THREE, iteration=i) for i in (1, 2, 3)), [])
        for args, environ in ((["--gtest_repeat=3"], {}), (["-gtest_repeat=3"], {}), ([], {"GTEST_REPEAT": "3"})):
            with self.subTest(args=args, environ=environ):
                self.assertEqual(self.verdict(lines, args, environ=environ), (0, None))

    def test_a_run_that_ends_in_a_case_fails_naming_the_case(self):
        code, message = self.verdict(ENDED_IN_THE_SECOND)
        self.assertEqual(code, 1)
        self.assertEqual(message, "gtest-guard: status_test.exe exited with code 0 before GoogleTest's summary: "
                                  "1 of its 3 tests ended; "
                                  "Views.AHiddenProgressWindowClosesWhenThePrinterIsIdle began and never ended")

    def test_incomplete_runs_fail(self):
        full = gtest_run(THREE)
        cases = {
            "no output": ([], "without starting its tests"),
            "GoogleTest's help": (["This program contains tests written using Google Test. You can use the",
                                   "following command line flags to control its behavior:"],
                                  "after printing GoogleTest's help"),
            "every case ended, no summary": (gtest_run(THREE, end=False),
                                             "3 of its 3 tests ended; no case was running"),
            "the summary's count line only": (full[:-1], "before GoogleTest's summary said how many"),
            "fewer passed than ran": (full[:-1] + ["[  PASSED  ] 2 tests."], "counts 2 passed and 0 skipped of 3"),
            # A program of one case that ended in it after the program it started ran its own
            # case: the other program's end is not this one's.
            "another program's end of the same count":
                (gtest_run(THREE[:1], end=False)[:3] + gtest_run(THREE[:1]),
                 "0 of its 1 tests ended; Views.OpensTheWindow began and never ended"),
        }
        for name, (lines, words) in cases.items():
            with self.subTest(name):
                code, message = self.verdict(lines)
                self.assertEqual(code, 1)
                self.assertIn(words, message)

    def test_a_repeated_run_short_of_its_iterations_fails(self):
        two = gtest_run(THREE, iteration=1) + gtest_run(THREE, iteration=2)
        code, message = self.verdict(two, ["--gtest_repeat=3"])
        self.assertEqual((code, message), (1, "gtest-guard: status_test.exe exited with code 0 after 2 of the 3 "
                                              "iterations asked for (--gtest_repeat=3)"))
        code, message = self.verdict(two + gtest_run(THREE, iteration=3, end=False)[:8], ["--gtest_repeat=3"])
        self.assertEqual(code, 1)
        self.assertIn("1 of its 3 tests ended; Views.AHiddenProgressWindowClosesWhenThePrinterIsIdle began", message)

    def test_the_programs_own_verdict_and_runs_of_no_test_pass_through(self):
        cut = gtest_run(THREE, end=False)
        self.assertEqual(self.verdict(cut, code=3), (3, None))
        for args in (["--gtest_list_tests"], ["--gtest_list_tests", "--gtest_filter=Views.*"], ["--help"], ["/?"],
                     ["--gtest_help"]):
            with self.subTest(args=args):
                self.assertEqual(self.verdict(["Views.", "  OpensTheWindow"], args), (0, None))


class WineRunUsesTheGuard(unittest.TestCase):
    """tools/wine-run over a stand-in `wine` that prints a recorded output and exits 0."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        top = Path(self.tmp.name)
        (top / "prefix").mkdir()
        (top / "prefix" / ".kv-ready").touch()
        bin_dir = top / "bin"
        bin_dir.mkdir()
        self.output = top / "output.txt"
        wine = bin_dir / "wine"
        wine.write_text(f'#!/bin/sh\ncat "{self.output}"\nexit 0\n')
        wine.chmod(wine.stat().st_mode | stat.S_IXUSR)
        self.env = dict(os.environ, PATH=f"{bin_dir}:{os.environ.get('PATH', '/usr/bin:/bin')}",
                        KV_BUILD_ROOT=str(top / "build"), KV_WINEPREFIX=str(top / "prefix"), DISPLAY=":0")

    def tearDown(self):
        self.tmp.cleanup()

    def run_wine(self, lines, *args):
        self.output.write_text("".join(l + "\r\n" for l in lines))
        return subprocess.run([str(WINE_RUN), "--tests-of", "x64", "status_test.exe", *args], env=self.env,
                              capture_output=True, text=True, timeout=60)

    def test_a_test_program_that_ends_in_a_case_fails(self):
        run = self.run_wine(ENDED_IN_THE_SECOND, "--gtest_color=no")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("status_test.exe exited with code 0 before GoogleTest's summary: 1 of its 3 tests ended; "
                      "Views.AHiddenProgressWindowClosesWhenThePrinterIsIdle began and never ended", run.stderr)
        self.assertIn("[ RUN      ] Views.AHiddenProgressWindowClosesWhenThePrinterIsIdle", run.stdout)

    def test_a_test_program_run_without_flags_is_still_checked(self):
        run = self.run_wine(ENDED_IN_THE_SECOND)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("began and never ended", run.stderr)

    def test_a_complete_run_and_other_programs_pass(self):
        for lines, args in ((gtest_run(THREE, skipped=THREE[:1]), ["--gtest_color=no"]),
                            (["page001.spl", "page002.spl"], ["sample", r"C:\kvjob"])):
            with self.subTest(args=args):
                run = self.run_wine(lines, *args)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertEqual(run.stderr, "")

    def test_a_program_that_runs_no_test_with_a_gtest_flag_fails(self):
        run = self.run_wine([], "--gtest_color=no")
        self.assertEqual(run.returncode, 1)
        self.assertIn("without starting its tests", run.stderr)


class ProbeRuns(unittest.TestCase):
    """The probe program for real: natively through the guard, or under Wine through wine-run."""

    def setUp(self):
        if PROBE is None:
            self.skipTest("no --program given")

    def command(self, *args):
        if ARCH:
            return [str(WINE_RUN), "--tests-of", ARCH, PROBE, "--gtest_color=no", *args]
        return [str(GUARD), "--", PROBE, "--gtest_color=no", *args]

    def run_probe(self, *args):
        return subprocess.run(self.command(*args), capture_output=True, text=True, timeout=240, cwd=ROOT)

    def test_complete_runs_pass(self):
        for args in ([], ["--gtest_filter=Probe.Adds:Probe.Skips"], ["--gtest_repeat=3", "--gtest_filter=Probe.*"],
                     ["--gtest_filter=NoSuchSuite.*"], ["--gtest_list_tests"]):
            with self.subTest(args=args):
                run = self.run_probe(*args)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertNotIn("gtest-guard", run.stderr)
        run = self.run_probe()
        self.assertIn(f"YOU HAVE {5 if ARCH else 4} DISABLED TESTS", run.stdout)  # NamesItsDesktop is Windows only
        self.assertIn("[  SKIPPED ] Probe.Skips", run.stdout)
        self.assertIn("[  PASSED  ] 3 tests.", run.stdout)
        self.assertEqual(run.stdout.count("Repeating all tests"), 0)
        self.assertEqual(self.run_probe("--gtest_repeat=3", "--gtest_filter=Probe.*").stdout.count("[  PASSED  ] 2 tests."), 3)

    def test_a_case_that_ends_the_process_with_code_0_fails(self):
        for case in ("ProbeEnd.DISABLED_EndsTheProcess", "ProbeEnd.DISABLED_EndsTheProcessFromAnotherThread"):
            with self.subTest(case):
                run = self.run_probe("--gtest_also_run_disabled_tests", f"--gtest_filter=Probe.Adds:{case}:Probe.Skips")
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn(f"exited with code 0 before GoogleTest's summary: 2 of its 3 tests ended; "
                              f"{case} began and never ended", run.stderr)

    def test_a_process_killed_in_a_case_fails(self):
        token = f"--kv-probe-token={uuid.uuid4()}"
        proc = subprocess.Popen(self.command("--gtest_also_run_disabled_tests",
                                             "--gtest_filter=Probe.Adds:ProbeEnd.DISABLED_WaitsToBeKilled", token),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=ROOT)
        try:
            out = []
            for line in proc.stdout:
                out.append(line)
                if line.startswith("probe: waiting to be killed"):
                    break
            self.assertTrue(out and out[-1].startswith("probe: waiting"), "".join(out))
            victims = self.processes_with(token)
            self.assertTrue(victims, "the probe's process is not found")
            for pid in victims:
                os.kill(pid, signal.SIGKILL)
            rest, err = proc.communicate(timeout=120)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.assertNotEqual(proc.returncode, 0, "".join(out) + rest + err)
        if ARCH == "x64":
            # An x64 program reaches its caller through start.exe, which passes on 0 for a
            # process torn down from outside: the guard's line names the case.
            self.assertIn("exited with code 0 before GoogleTest's summary: 1 of its 2 tests ended; "
                          "ProbeEnd.DISABLED_WaitsToBeKilled began and never ended", err)

    def test_an_own_display_run_is_on_a_desktop_of_its_own_with_its_arguments_and_exit_code(self):
        if not ARCH:
            self.skipTest("Wine runs only")
        name = f"{ARCH}.gtest_guard_test"
        env = dict(os.environ, KV_XVFB_DISPLAY=name, KV_WINE_DESKTOP=name)
        run = subprocess.run(self.command("--gtest_also_run_disabled_tests", "--gtest_filter=ProbeDesktop.*",
                                          "two words", 'a "quoted" one', "back\\slash\\"),
                             capture_output=True, text=True, timeout=240, cwd=ROOT, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn(f"probe: desktop {name}\n", run.stdout)
        line = next(l for l in run.stdout.splitlines() if l.startswith("probe: command line "))
        self.assertTrue(line.endswith(' "two words" "a \\"quoted\\" one" back\\slash\\'), line)
        # The program's own verdict passes through the desktop's launcher.
        failed = subprocess.run(self.command("--gtest_also_run_disabled_tests", "--gtest_filter=Probe.DISABLED_IsDisabled"),
                                capture_output=True, text=True, timeout=240, cwd=ROOT, env=env)
        self.assertEqual(failed.returncode, 1, failed.stdout + failed.stderr)
        self.assertIn("a disabled case ran", failed.stdout)
        # Otherwise the program is on the prefix's shared desktop.
        shared = self.run_probe("--gtest_also_run_disabled_tests", "--gtest_filter=ProbeDesktop.*")
        self.assertIn("probe: desktop Default\n", shared.stdout)

    @staticmethod
    def processes_with(token):
        """The processes whose command line holds the token: the probe itself (under Wine its
        Windows process, not start.exe or the wine-run and guard that wrap it)."""
        found = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                cmdline = (entry / "cmdline").read_bytes().split(b"\0")
            except OSError:
                continue
            text = [c.decode(errors="replace") for c in cmdline]
            if token not in text:
                continue
            if any(Path(t).name in ("wine-run", "gtest-guard.py", "bash", "python3") for t in text[:2]):
                continue
            if any("start.exe" in t.lower() for t in text):
                continue
            found.append(int(entry.name))
        return found


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--program")
    ap.add_argument("--arch")
    a, rest = ap.parse_known_args()
    PROBE, ARCH = a.program, a.arch
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
