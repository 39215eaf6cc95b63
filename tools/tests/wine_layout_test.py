#!/usr/bin/env python3
"""tools/wine-run starts Wine with Linux's address-space randomisation off.

Debian's 64-bit Wine loader finds its program break placed anywhere in the gigabyte behind it;
now and then it lies over the page Wine must map at 0x7ffe0000 and the program never starts
(tools/kv-wine-layout). The run here goes through a stand-in `wine` on the PATH that reports the
personality of a process it starts, in a prefix that counts as made, with a display set.
"""
import os
import stat
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE_RUN = ROOT / "tools" / "wine-run"
ADDR_NO_RANDOMIZE = 0x0040000


def can_fix_layout():
    return subprocess.run(["setarch", "-R", "true"], capture_output=True).returncode == 0


class WineRunLayout(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        top = Path(self.tmp.name)
        (top / "prefix").mkdir()
        (top / "prefix" / ".kv-ready").touch()
        bin_dir = top / "bin"
        bin_dir.mkdir()
        wine = bin_dir / "wine"
        # The personality of a child (what the programs and services Wine starts inherit), the
        # arguments as passed, and an exit code of its own.
        wine.write_text('#!/bin/sh\nprintf "personality %s\\n" "$(cat /proc/self/personality)"\n'
                        'printf "args %s\\n" "$*"\nexit 7\n')
        wine.chmod(wine.stat().st_mode | stat.S_IXUSR)
        self.env = dict(os.environ, PATH=f"{bin_dir}:{os.environ.get('PATH', '/usr/bin:/bin')}",
                        KV_BUILD_ROOT=str(top / "build"), KV_WINEPREFIX=str(top / "prefix"), DISPLAY=":0")

    def tearDown(self):
        self.tmp.cleanup()

    def run_wine(self, *args):
        return subprocess.run([str(WINE_RUN), *args], env=self.env, capture_output=True, text=True, timeout=60)

    @unittest.skipUnless(can_fix_layout(), "this system cannot turn address-space randomisation off")
    def test_programs_start_without_randomisation_and_keep_their_exit_code(self):
        run = self.run_wine("--tests-of", "x64", "prog.exe", "--a", "b c")
        self.assertEqual(run.returncode, 7, run.stderr)
        lines = dict(line.split(" ", 1) for line in run.stdout.splitlines())
        self.assertTrue(int(lines["personality"], 16) & ADDR_NO_RANDOMIZE, run.stdout)
        self.assertEqual(lines["args"], "prog.exe --a b c")


if __name__ == "__main__":
    unittest.main()
