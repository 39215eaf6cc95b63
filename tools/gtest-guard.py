#!/usr/bin/env python3
"""A GoogleTest program that exits 0 has passed only if it ran every case it was asked to run.

A test program can end with exit code 0 before GoogleTest's summary: a case that calls
ExitProcess(0) or exit(0), a process killed from outside whose code nobody set (an x64 program
under Wine reaches its caller through start.exe, which passes on 0 when the Windows process was
torn down, as when Xlib's error handler ends it), a program whose runtime ends it from another
thread. ctest would count it as passed. This reads what the program printed and turns such an
exit into a failure, with one line saying what was missing:

    gtest-guard: status_window_test.exe exited with code 0 before GoogleTest's summary: 6 of its
    40 tests ended; Views.AHiddenProgressWindowClosesWhenThePrinterIsIdle began and never ended

A run is complete when every iteration GoogleTest started ("[==========] Running N tests from M
test suites.") ended with its summary ("[==========] N tests from M test suites ran.",
"[  PASSED  ] P tests.", "[  SKIPPED ] S tests, ..."), with P + S = N, and when there are as many
iterations as --gtest_repeat (or GTEST_REPEAT) asked for. GoogleTest prints the N of the start
line after its filter, sharding and disabled tests are applied, so it is the count
--gtest_list_tests would give for the same flags, without a second start of the program. Output
of other GoogleTest programs a case starts (this program again, with a filter of one case) may
come between the lines; each start is paired with its own end, and only the iterations of the
program itself must be complete.

A non-zero exit code is the program's own verdict and passes through unchanged, as do runs that
list the tests or print the help.

    gtest-guard.py --output FILE --exit-code RC -- PROGRAM [ARGS...]
        checks a finished run whose standard output is FILE (tools/wine-run keeps one) and exits
        with the run's verdict: RC, or 1 with the line above
    gtest-guard.py -- PROGRAM [ARGS...]
        runs PROGRAM (a native test), passing its output on as it comes, then checks it
"""
import os
import re
import sys

# GoogleTest's own lines (src/gtest.cc, PrettyUnitTestResultPrinter). They are matched anywhere in
# a line, as a case may have printed text without a line end just before.
START = re.compile(r"\[==========\] Running (\d+) tests? from \d+ test suites?\.")
END = re.compile(r"\[==========\] (\d+) tests? from \d+ test suites? ran\.")
PASSED = re.compile(r"\[  PASSED  \] (\d+) tests?\.")
SKIPPED = re.compile(r"\[  SKIPPED \] (\d+) tests?(?:, listed below:|\.)\s*$")
REPEATING = re.compile(r"^Repeating all tests \(iteration (\d+)\) \. \. \.")
RUN = re.compile(r"\[ RUN      \] (\S+)")
CASE_END = re.compile(r"\[ {7}OK \] ([^\s,]+)|\[  FAILED  \] ([^\s,]+\.[^\s,]+)|\[  SKIPPED \] ([^\s,]+\.[^\s,]+)")
HELP = "This program contains tests written using Google Test."
# How GoogleTest takes its flags: --gtest_x, -gtest_x or /gtest_x, with _ or - in the name.
FLAG = re.compile(r"^(?:--|-|/)gtest[_-]([a-z_-]+)(?:=(.*))?$")
HELP_ARGS = {"--help", "-h", "-?", "/?"}


def gtest_flags(args):
    flags = {}
    for arg in args:
        m = FLAG.match(arg)
        if m:
            flags[m.group(1).replace("-", "_")] = m.group(2) if m.group(2) is not None else ""
    return flags


def asked_iterations(args, environ):
    """How many iterations the run was asked for: --gtest_repeat, GTEST_REPEAT, or 1; None for
    "for ever" (a negative count) or a value GoogleTest would refuse."""
    value = gtest_flags(args).get("repeat", environ.get("GTEST_REPEAT", "1"))
    try:
        count = int(value)
    except ValueError:
        return None
    return count if count >= 0 else None


def checks_nothing(args):
    """A run that lists the tests or prints the help runs none."""
    flags = gtest_flags(args)
    return "list_tests" in flags or "help" in flags or any(a in HELP_ARGS for a in args)


class Iteration:
    def __init__(self, count, own):
        self.count = count      # the tests GoogleTest said it would run
        self.own = own          # an iteration of the program itself, not of a program it started
        self.ended = False
        self.passed = None
        self.skipped = 0
        self.cases_ended = 0
        self.running = set()    # cases begun and not ended
        self.last_begun = None

    def unfinished(self):
        return self.last_begun if self.last_begun in self.running else None


def read_run(lines):
    """The iterations in the order they started."""
    iterations = []
    open_ = []               # started, not yet ended; the last one is the innermost
    summary_of = None        # the iteration whose summary lines come next
    repeat_seen = False      # a "Repeating all tests" line of the program itself comes next
    for line in lines:
        line = line.rstrip("\r\n")
        m = START.search(line)
        if m:
            # The first start is the program's own; later ones are its own when GoogleTest
            # announced a repeat just before, else another program's.
            it = Iteration(int(m.group(1)), own=not iterations or repeat_seen)
            iterations.append(it)
            open_.append(it)
            repeat_seen = False
            summary_of = None
            continue
        if REPEATING.search(line):
            repeat_seen = True
            continue
        m = END.search(line)
        if m:
            count = int(m.group(1))
            summary_of = None
            # The innermost started iteration of that count: a program this one started ends
            # before it.
            for it in reversed(open_):
                if it.count == count:
                    it.ended = True
                    open_.remove(it)
                    summary_of = it
                    break
            continue
        if summary_of is not None:
            m = PASSED.search(line)
            if m and summary_of.passed is None:
                summary_of.passed = int(m.group(1))
                continue
            m = SKIPPED.search(line)
            if m and summary_of.passed is not None:
                summary_of.skipped = int(m.group(1))
                summary_of = None
                continue
            if line.strip():
                summary_of = None
        if not open_:
            continue
        m = RUN.search(line)
        if m:
            open_[-1].running.add(m.group(1))
            open_[-1].last_begun = m.group(1)
            continue
        m = CASE_END.search(line)
        if m:
            name = m.group(1) or m.group(2) or m.group(3)
            # A case's end belongs to the iteration in which it began.
            for it in reversed(open_):
                if name in it.running:
                    it.running.discard(name)
                    it.cases_ended += 1
                    break
    return iterations


def verdict(program, lines, exit_code, args, environ):
    """(exit code, message or None) of a finished run."""
    if exit_code != 0 or checks_nothing(args):
        return exit_code, None
    name = program.replace("\\", "/").rsplit("/", 1)[-1]
    lines = list(lines)
    iterations = read_run(lines)
    own = [it for it in iterations if it.own]
    head = f"gtest-guard: {name} exited with code 0"
    if not own:
        if any(HELP in line for line in lines):
            return 1, f"{head} after printing GoogleTest's help instead of running its tests (an unknown --gtest_ flag?)"
        return 1, f"{head} without starting its tests (no \"[==========] Running N tests\" line)"
    for it in own:
        if not it.ended:
            unfinished = it.unfinished()
            where = f"{unfinished} began and never ended" if unfinished else "no case was running"
            return 1, (f"{head} before GoogleTest's summary: {it.cases_ended} of its {it.count} "
                       f"tests ended; {where}")
        if it.passed is None:
            return 1, f"{head} before GoogleTest's summary said how many of its {it.count} tests passed"
        if it.passed + it.skipped != it.count:
            return 1, (f"{head} but GoogleTest's summary counts {it.passed} passed and {it.skipped} "
                       f"skipped of {it.count} tests")
    asked = asked_iterations(args, environ)
    if asked is not None and asked > 0 and len(own) != asked:
        return 1, f"{head} after {len(own)} of the {asked} iterations asked for (--gtest_repeat={asked})"
    return 0, None


def run_and_check(command):
    """Runs a native test program, passing its output on, and checks it."""
    import subprocess
    try:
        proc = subprocess.Popen(command, stdout=subprocess.PIPE)
    except OSError as e:
        print(f"gtest-guard: cannot start {command[0]}: {e.strerror}", file=sys.stderr)
        return 1
    out = sys.stdout.buffer
    kept = bytearray()
    for chunk in iter(lambda: proc.stdout.read1(65536), b""):
        out.write(chunk)
        out.flush()
        kept += chunk
    code = proc.wait()
    return finish(command, kept.decode(errors="replace").splitlines(), code)


def finish(command, lines, code):
    result, message = verdict(command[0], lines, code, command[1:], os.environ)
    if message:
        sys.stdout.flush()
        print(message, file=sys.stderr)
    return result


USAGE = "usage: gtest-guard.py [--output FILE --exit-code RC] -- PROGRAM [ARGS...]"


def main(argv):
    # Parsed by hand: tools/wine-run starts this script after every test program.
    output = exit_code = None
    while argv and argv[0] != "--":
        if argv[0] in ("--output", "--exit-code") and len(argv) > 1:
            if argv[0] == "--output":
                output = argv[1]
            else:
                try:
                    exit_code = int(argv[1])
                except ValueError:
                    break
            argv = argv[2:]
        elif argv[0] in ("-h", "--help"):
            print(__doc__)
            return 0
        else:
            break
    if argv[:1] != ["--"] or len(argv) < 2 or (output is None) != (exit_code is None):
        print(USAGE, file=sys.stderr)
        return 2
    command = argv[1:]
    if output is None:
        return run_and_check(command)
    try:
        with open(output, errors="replace") as f:
            lines = f.read().splitlines()
    except OSError as e:
        print(f"gtest-guard: cannot read the output of {command[0]}: {e.strerror}", file=sys.stderr)
        return 1
    return finish(command, lines, exit_code)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
