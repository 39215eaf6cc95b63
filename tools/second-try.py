#!/usr/bin/env python3
"""Names the tests of a ctest run that failed once and passed on their second try.

`tools/kv test` runs ctest with `--repeat until-pass:2`: a test that fails is run once more
before it counts as failed, so a test that passes only on its second try would not show in
ctest's summary. This reads the run and prints one line per such test, in the order ctest ran
them:

    kv: needed a second try: x86.mainte_ui_test

and nothing when no test needed one. A test that failed both times is ctest's own failure and
is not named here.

    second-try.py OUTPUT        ctest's console output of the run (what tools/kv test keeps)
    second-try.py --log LOG     ctest's log of the run (Testing/Temporary/LastTest.log)

Each attempt of a test ends in one line of the console output, with the test's outcome:
"1/9 Test #3: name ....***Failed  0.2 sec" for the first, "    Test #3: name ....   Passed
0.1 sec" (no count) for a repeat; the log gives each attempt as "1/9 Test: name" followed,
some lines later, by "Test Passed." or "Test Failed." ("Test Pass Reason:" or "Test Fail
Reason:" when a regular expression decided).
"""
import argparse
import re
import sys

# "  12/589 Test  #34: x86.foo_test ........***Failed    1.20 sec" (the count absent on a repeat;
# a failed regular expression's text may go on over more lines before the time)
CONSOLE = re.compile(r"^\s*(?:\d+/\d+\s+)?Test\s+#\d+:\s+(\S+)\s+\.+(.*)$")
PASSED = re.compile(r"^\s*Passed\s+[\d.]+\s+sec\s*$")
LOG_START = re.compile(r"^\d+/\d+ Test: (\S+)\s*$")
# "Test Passed." / "Test Failed.", or "Test Pass Reason:" / "Test Fail Reason:" where a regular
# expression decided
LOG_OUTCOME = re.compile(r"^Test (Pass|Fail)(?:ed\.| Reason:)\s*$")


def attempts_from_console(lines):
    """(name, passed) per attempt, in the order the attempts ended."""
    for line in lines:
        m = CONSOLE.match(line)
        if m:
            yield m.group(1), PASSED.match(m.group(2)) is not None


def attempts_from_log(lines):
    name = None
    in_output = False  # a test's own output, between "Output:" and "<end of output>"
    for line in lines:
        if in_output:
            in_output = line.rstrip() != "<end of output>"
            continue
        if line.rstrip() == "Output:":
            in_output = True
            continue
        m = LOG_START.match(line)
        if m:
            name = m.group(1)
            continue
        m = LOG_OUTCOME.match(line)
        if m and name is not None:
            yield name, m.group(1) == "Pass"
            name = None


def second_tries(attempts):
    """The tests whose first attempt failed and whose last attempt passed, in first-seen order."""
    runs = {}
    for name, passed in attempts:
        runs.setdefault(name, []).append(passed)
    return [name for name, outcome in runs.items() if len(outcome) > 1 and not outcome[0] and outcome[-1]]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("file", help="ctest's console output, or with --log its LastTest.log")
    ap.add_argument("--log", action="store_true", help="the file is ctest's log, not its console output")
    a = ap.parse_args()
    try:
        with open(a.file, errors="replace") as f:
            lines = f.read().splitlines()
    except OSError as e:
        print(f"kv: cannot read the test run's record {a.file}: {e.strerror}", file=sys.stderr)
        return 1
    attempts = attempts_from_log(lines) if a.log else attempts_from_console(lines)
    for name in second_tries(attempts):
        print(f"kv: needed a second try: {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
