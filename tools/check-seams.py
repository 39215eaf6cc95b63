#!/usr/bin/env python3
"""Fails when the system's code calls a seamed Win32 function directly.

The seams in platform/ (spooler, printer change notifications, notification icons, program
starts, the clock, window timers, the system state, the console session, ...) are the one path
from the system to these calls: their test forms in layers/platformemu stand in for them, so a
call made around its seam is one a test cannot drive and a second path the product takes. This
check reads the system's sources (common/, driver/, station/, without their tests/ and kit/ folders) and
reports every direct call of a seamed function: a bare or "::"-qualified call, not a method of
another object (".", "->", "Name::") and not a declaration. platform/ itself and the layers (the
stand-ins for what lies outside the system, the emulated platform among them) are not read.

A call that must stay is listed in EXCEPTIONS with its reason; the calls this check found when it
came and that are still to be routed are listed in PENDING with what each needs.

Usage: check-seams.py [ROOT]    (ROOT: the source tree, default: this script's parent folder)
"""
import os
import re
import sys

# The seamed Win32 functions, by the seam that stands for them (platform/*.h).
SEAMED = {
    "spooler.h": [
        "OpenPrinterW", "OpenPrinter2W", "ClosePrinter", "StartDocPrinterW", "StartPagePrinter", "EndPagePrinter",
        "WritePrinter", "EndDocPrinter", "AbortPrinter", "SetJobW", "EnumJobsW", "GetJobW", "AddJobW", "ScheduleJob",
    ],
    "printer_notify.h": [
        "FindFirstPrinterChangeNotification", "FindNextPrinterChangeNotification",
        "FindClosePrinterChangeNotification", "FreePrinterNotifyInfo",
    ],
    "notify_icon.h": ["Shell_NotifyIconW", "Shell_NotifyIcon"],
    "launcher.h / user_session.h": [
        "ShellExecuteExW", "ShellExecuteW", "CreateProcessW", "CreateProcessAsUserW", "WinExec",
    ],
    "clock.h": ["Sleep", "SleepEx", "GetTickCount", "GetTickCount64"],
    "window_timers.h": ["SetTimer", "KillTimer"],
    "system_state.h": ["SetThreadExecutionState", "GetUserGeoID", "ExitWindowsEx", "InternetGetConnectedState"],
    "console_session.h": ["SetDefaultPrinterW"],
}

# (path relative to ROOT, function): why the direct call stays.
EXCEPTIONS = {
    ("station/afx/AfxSeams.cpp", "SetTimer"):
        "the system form of the framework's own window-timer seam (its test form is the dialog driver's); "
        "it passes a timer procedure on, which the platform's timer seam does not take",
    ("station/afx/AfxSeams.cpp", "KillTimer"): "the system form of the framework's own window-timer seam",
    ("driver/ui/engine/Win32EngineHost.cpp", "OpenPrinterW"):
        "the system form of the settings engine's host seam (EngineHost.h); its test form is the in-memory host",
    ("driver/ui/modeldata/Win32ModelHost.cpp", "OpenPrinterW"):
        "the system form of the model-data host seam (ModelHost.h); its test form is the in-memory host",
    ("driver/ui/modeldata/Win32ModelHost.cpp", "CreateProcessW"):
        "the system form of the model-data host seam's hidden program start (StartHiddenProgram)",
    ("driver/statusmonitor/programs/ostrel/UserProc.cpp", "WinExec"):
        "CQYUserProc's own member of that name; its starts go through the session seam",
    ("station/machinecontrol/PrinterBidi.cpp", "GetTickCount64"):
        "the time stamp of a log line (MCFormatElapsedTime); it decides nothing",
    ("station/register/calloway/CallowayApp.cpp", "GetTickCount"): "the time stamp of the start and end log lines",
    ("station/register/hollins/HollinsApp.cpp", "GetTickCount"): "the time stamp of the start and end log lines",
}

# Direct calls found when this check came, not yet routed through their seam: each passes, and
# is counted in the report, until it is routed and its entry goes (an entry that matches no call
# fails the check). What each needs is noted.
PENDING = {
    ("driver/statusmonitor/acquisition/ProgressMeter.cpp", "GetTickCount64"):
        "the thread-end wait's deadline: the clock seam's NowMs and WaitForObject",
    ("driver/statusmonitor/acquisition/StatusPicture.cpp", "SetTimer"): "SetWindowTimer of window_timers.h",
    ("driver/statusmonitor/acquisition/StatusPicture.cpp", "KillTimer"): "KillWindowTimer of window_timers.h",
    ("driver/statusmonitor/interface/AppletExports.cpp", "Sleep"): "the retry pause: the clock seam's SleepMs",
    ("driver/statusmonitor/interface/GetPrinterModelID.cpp", "Sleep"): "the retry pause: the clock seam's SleepMs",
    ("driver/statusmonitor/interface/GetPrinterStatus.cpp", "Sleep"): "the guard's pause: the clock seam's SleepMs",
    ("driver/statusmonitor/interface/StatusGetterExports.cpp", "Sleep"):
        "the guard's rounds: the clock seam's SleepMs (its tests must then move the stepped clock)",
    ("driver/statusmonitor/programs/marlisk/StatusEmulation.cpp", "SetTimer"):
        "SetWindowTimer; the program's tests on the held timers must then post its WM_TIMER",
    ("driver/statusmonitor/programs/marlisk/StatusEmulation.cpp", "KillTimer"): "KillWindowTimer",
    ("driver/statusmonitor/programs/quenby/TrayCommands.cpp", "SetTimer"):
        "SetWindowTimer; the tray program's tests on the held timers must then post its WM_TIMER",
    ("driver/statusmonitor/programs/quenby/TrayCommands.cpp", "KillTimer"): "KillWindowTimer",
    ("driver/statusmonitor/programs/quenby/TrayFrame.cpp", "SetTimer"): "SetWindowTimer",
    ("driver/statusmonitor/programs/quenby/TrayFrame.cpp", "KillTimer"): "KillWindowTimer",
    ("driver/statusmonitor/programs/quenby/TrayMenu.cpp", "SetTimer"): "SetWindowTimer",
    ("driver/statusmonitor/programs/quenby/TrayMenu.cpp", "KillTimer"): "KillWindowTimer",
    ("driver/ui/sheets/CQYRes.cpp", "OpenPrinterW"): "SpoolerPrinter of spooler.h",
    ("driver/ui/system/CustomizeSession.cpp", "OpenPrinterW"): "the session's printer owner opened through the seam",
    ("driver/ui/system/DriverQueries.cpp", "OpenPrinterW"): "SpoolerPrinter of spooler.h",
    ("driver/ui/system/ExchangeExports.cpp", "OpenPrinterW"): "SpoolerPrinter of spooler.h",
    ("driver/ui/system/ExchangeExports.cpp", "ClosePrinter"): "closed by the SpoolerPrinter owner",
    ("driver/ui/system/JobDataExports.cpp", "OpenPrinterW"): "SpoolerPrinter of spooler.h",
    ("driver/ui/system/JobDataExports.cpp", "ClosePrinter"): "closed by the SpoolerPrinter owner",
    ("station/machinecontrol/RyxapiIF.cpp", "OpenPrinterW"): "SpoolerPrinter of spooler.h",
}

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hpp", ".inc")
SCANNED = ("common", "driver", "station")
# Functions whose Win32 form takes this many arguments, where a framework's window class has a
# member of the same name with fewer (CWnd::SetTimer(id, elapse[, proc]), CWnd::KillTimer(id)).
ARITY = {"SetTimer": 4, "KillTimer": 2}
DECLARATION_KEYWORDS = {"return", "co_return", "else", "case", "throw", "do", "not", "and", "or"}


def strip_comments_and_strings(text):
    """The text with comments and string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def argument_count(text, open_paren):
    """The number of top-level arguments of the call whose "(" is at open_paren."""
    depth, count, empty = 0, 1, True
    for c in text[open_paren:]:
        if c in "([{":
            depth += 1
            if depth == 1:
                continue
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return 0 if empty else count
        elif c == "," and depth == 1:
            count += 1
        if depth >= 1 and not c.isspace():
            empty = False
    return count


def direct_calls(text, names):
    """(line, name) of each direct call of one of the names in the stripped text."""
    pattern = re.compile(r"\b(" + "|".join(map(re.escape, names)) + r")\s*\(")
    for m in pattern.finditer(text):
        before = text[:m.start()].rstrip()
        if before.endswith(".") or before.endswith("->"):
            continue  # a method of another object
        if before.endswith("::"):
            qualifier = before[:-2]
            if qualifier and (qualifier[-1].isalnum() or qualifier[-1] in "_>"):
                continue  # Name::Function: another class's or namespace's
        else:
            word = re.search(r"([A-Za-z_]\w*)\s*[*&]*$", before)
            if word and word.group(1) not in DECLARATION_KEYWORDS:
                continue  # a declaration or definition of a function of that name
        name = m.group(1)
        if name in ARITY and argument_count(text, m.end() - 1) != ARITY[name]:
            continue  # the window class's member of that name
        yield text.count("\n", 0, m.start()) + 1, name


def self_test():
    """The detector on small texts: what it must report and what it must leave; the failures."""
    cases = [
        ("ok = OpenPrinterW(name, &h, nullptr);", ["OpenPrinterW"]),
        ("return ::Shell_NotifyIconW(message, data);", ["Shell_NotifyIconW"]),
        ("if (!EnumJobsW(h, 0, 1, 1, b, n, &n, &c)) return;", ["EnumJobsW"]),
        ("spooler.EnumJobsW(h, 0, 1, 1, b, n, &n, &c); p->ClosePrinter(h);", []),
        ("kv::platform::Sleep(5); CWnd::SetTimer(1, 2, nullptr);", []),
        ("BOOL ClosePrinter(HANDLE printer) override;", []),
        ("SetTimer(kTimer, 1000); KillTimer(kTimer);", []),
        ("SetTimer(m_hWnd, kTimer, 1000, nullptr); KillTimer(m_hWnd, kTimer);", ["SetTimer", "KillTimer"]),
        ('Log(L"Sleep(1000) failed"); // Sleep(5)\n/* GetTickCount() */', []),
        ("const auto t = GetTickCount64();", ["GetTickCount64"]),
    ]
    names = [name for group in SEAMED.values() for name in group]
    failures = []
    for text, expected in cases:
        got = [name for _, name in direct_calls(strip_comments_and_strings(text), names)]
        if got != expected:
            failures.append(f"check-seams self-test: {text!r} gave {got}, expected {expected}")
    return failures


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    names = [name for group in SEAMED.values() for name in group]
    seam_of = {name: seam for seam, group in SEAMED.items() for name in group}
    found, used, pending = self_test(), set(), []
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in ("tests", "kit"))
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, file)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = strip_comments_and_strings(f.read())
                for line, name in direct_calls(text, names):
                    if (rel, name) in EXCEPTIONS or (rel, name) in PENDING:
                        used.add((rel, name))
                        if (rel, name) in PENDING:
                            pending.append(f"{rel}:{line}: {name}")
                        continue
                    found.append(f"{rel}:{line}: {name} called directly; use the seam of platform/{seam_of[name]}")
    for rel, name in sorted((set(EXCEPTIONS) | set(PENDING)) - used):
        found.append(f"{rel}: the entry for {name} matches no call any more; remove it")
    if not os.path.isdir(os.path.join(root, "platform")):
        found.append(f"{root}: not the source tree (no platform/ folder)")
    for line in found:
        print(line)
    if found:
        print(f"check-seams: {len(found)} finding(s)")
        return 1
    if pending:
        print(f"check-seams: {len(pending)} direct call(s) still to route (PENDING):")
        for line in pending:
            print("  " + line)
    print("check-seams: no seamed call outside platform/ but the listed ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
