#!/usr/bin/env python3
"""tools/windows-pch-scan.py on a small tree: which sources may take <windows.h> in front.

Each case is one source of its own target, over the tree's shared headers: `platform.h` (which
includes <windows.h> under `#ifdef _WIN32`, as platform/handles.h does), `plain.h` (no Windows
header, a class with a member named FreeModule), `plain_first.h` (a standard header, no Windows
one) and `guarded.h` (an include guard around an include of platform.h). The compiler's lists are stand-ins: a fake <windows.h> whose identifiers
and macros (`FreeModule`, `ERROR`, `WIN32_LEAN_AND_MEAN` among its tests) play the real one's.
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent.parent / "windows-pch-scan.py"

HEADERS = {
    "platform.h": "#pragma once\n#ifdef _WIN32\n#include <windows.h>\n#endif\n",
    "plain.h": "#pragma once\n#include <string>\nstruct Loader { virtual void FreeModule(void*) = 0; };\n",
    "guarded.h": "#ifndef GUARDED_H\n#define GUARDED_H\n#include \"platform.h\"\n#endif\n",
    "plain_first.h": "#pragma once\n#include <string>\nint kv_count();\n",
    "lean.h": "#pragma once\n#define WIN32_LEAN_AND_MEAN\n#include <windows.h>\n",
    "other.h": "#pragma once\n#if KV_SOMETHING\n#include <windows.h>\n#endif\n",
}

# source text -> whether <windows.h> may come in front of it
CASES = {
    "through_a_header": ('#include "platform.h"\nint f() { return ERROR; }\n', True),
    "direct": ("#include <windows.h>\n#include <string>\n", True),
    "behind_a_standard_header": ("#include <string>\n#include <windows.h>\n", True),
    "behind_a_header_that_includes_one": ('#include "plain_first.h"\n#include "platform.h"\n', True),
    "through_a_guarded_header": ('#include "guarded.h"\n', True),
    "no_windows_header": ("#include <string>\nint g();\n", False),
    "only_under_another_condition": ('#include "other.h"\n', False),
    "a_macro_name_used_before": ('#include "plain.h"\n#include "platform.h"\n#undef FreeModule\n', False),
    "a_macro_name_in_a_comment_before": ("// FreeModule\n#include <windows.h>\n", True),
    "a_macro_name_used_after": ('#include "platform.h"\nvoid h() { FreeModule(0); }\n', True),
    "prepared_by_a_header": ('#include "lean.h"\n', False),
    "prepared_by_the_source": ("#define WIN32_LEAN_AND_MEAN\n#include <windows.h>\n", False),
    "a_define_of_its_own_before": ("#define KV_LIMIT 4\n#include <windows.h>\n", True),
    "a_define_for_other_systems_only": ("#ifndef _WIN32\n#define ERROR 1\n#endif\n#include <windows.h>\n", True),
    "a_reserved_name_defined_after": ("#include <windows.h>\n#define _USE_MATH_DEFINES\n#include <cmath>\n", False),
    "winsock2_first": ("#include <winsock2.h>\n#include <windows.h>\n", False),
    "initguid_after": ('#include "platform.h"\n#include <initguid.h>\n', False),
}


class WindowsPchScan(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        root = Path(cls.dir.name)
        for name, text in HEADERS.items():
            (root / name).write_text(text)
        system = root / "system"
        system.mkdir()
        fake_windows = system / "windows.h"
        fake_windows.write_text("#ifndef WIN32_LEAN_AND_MEAN\n#include <ole2.h>\n#endif\n"
                                "#define ERROR 0\n#define FreeModule(m) FreeLibrary((m))\n"
                                "int FreeLibrary(void*);\n")
        fake_string = system / "string"
        fake_string.write_text("namespace std { class string; }\n")
        depfile = root / "probe.d"
        depfile.write_text(f"probe.o: probe.cpp \\\n {fake_windows} \\\n {fake_string}\n")
        macros = root / "probe.macros"
        macros.write_text("#define ERROR 0\n#define FreeModule(m) FreeLibrary((m))\n#define __cplusplus 201703L\n")
        standard = root / "standard.macros"
        standard.write_text("#define __cplusplus 201703L\n")
        listing = root / "sources.txt"
        lines = []
        for case, (text, _) in CASES.items():
            (root / f"{case}.cpp").write_text(text)
            lines.append(f"{case}\t{root / (case + '.cpp')}\n")
        # A target of two sources, one of which may not: it is named, and so is that source.
        lines.append(f"mixed\t{root / 'direct.cpp'}\n")
        lines.append(f"mixed\t{root / 'no_windows_header.cpp'}\n")
        listing.write_text("".join(lines))
        r = subprocess.run([sys.executable, str(SCRIPT), str(listing), str(root), str(depfile),
                            str(macros), str(standard)], capture_output=True, text=True)
        cls.returncode, cls.stderr = r.returncode, r.stderr
        cls.lines = r.stdout.splitlines()
        cls.root = root

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_the_scan_runs(self):
        self.assertEqual(self.returncode, 0, self.stderr)

    def test_each_source_as_it_includes_and_prepares_windows_h(self):
        for case, (_, expected) in CASES.items():
            with self.subTest(case):
                self.assertEqual(case in self.lines, expected)

    def test_a_source_with_another_system_header_first_may_only_behind_the_standard_headers(self):
        # A library's header is <windows.h> alone: it would change the order of the C headers.
        later = sorted(line.split("\t")[0] for line in self.lines if line.endswith("\tlater"))
        self.assertEqual(later, ["behind_a_header_that_includes_one", "behind_a_standard_header"])

    def test_a_target_with_a_source_that_may_not_names_that_source(self):
        self.assertIn("mixed", self.lines)
        self.assertIn(f"mixed\t{self.root / 'no_windows_header.cpp'}", self.lines)
        self.assertNotIn(f"mixed\t{self.root / 'direct.cpp'}", self.lines)


if __name__ == "__main__":
    unittest.main()
