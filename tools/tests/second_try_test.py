#!/usr/bin/env python3
"""The second-try report of tools/kv test on fixed records of one ctest run.

The run (fixtures/): seven tests under --repeat until-pass:2. Four needed their second try:
x86.marlisk_log_test failed once (its output holds a line that looks like another test's
result), x64.mainte_ui_test crashed once, x64.kvcorrect_wide missed its regular expression once
(ctest's line for it goes on over two lines) and x86.register_calloway_test ran past its time
once. x64.print_manager_test failed both times; the others passed at once.
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SCRIPT = HERE.parent / "second-try.py"
FIXTURES = HERE / "fixtures"
EXPECTED = ("kv: needed a second try: x86.marlisk_log_test\n"
            "kv: needed a second try: x64.mainte_ui_test\n"
            "kv: needed a second try: x64.kvcorrect_wide\n"
            "kv: needed a second try: x86.register_calloway_test\n")
SECOND_TRIES = ("marlisk_log_test", "mainte_ui_test", "kvcorrect_wide", "register_calloway_test")


def report(*args):
    return subprocess.run([sys.executable, str(SCRIPT), *map(str, args)], capture_output=True, text=True)


class SecondTryReport(unittest.TestCase):
    def test_the_console_output_names_each_test_that_passed_on_its_second_try(self):
        r = report(FIXTURES / "ctest-console.txt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, EXPECTED)

    def test_the_log_names_the_same_tests(self):
        r = report("--log", FIXTURES / "ctest-LastTest.log")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, EXPECTED)

    def test_a_run_without_a_second_try_prints_nothing(self):
        # The console record with every test that needed a second try left out.
        lines = (FIXTURES / "ctest-console.txt").read_text().splitlines()
        kept = [l for l in lines if not any(name in l for name in SECOND_TRIES)]
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("\n".join(kept) + "\n")
        try:
            r = report(f.name)
        finally:
            Path(f.name).unlink()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("x64.print_manager_test", "\n".join(kept), "the failure that failed twice stays in")
        self.assertEqual(r.stdout, "")

    def test_a_missing_record_is_an_error_that_names_it(self):
        r = report(FIXTURES / "no-such-run.txt")
        self.assertEqual(r.returncode, 1)
        self.assertIn("no-such-run.txt", r.stderr)
        self.assertEqual(r.stdout, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
