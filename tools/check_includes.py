#!/usr/bin/env python3
"""The include rules of the tree, one rule per run; every offending include is printed as
file:line with the header it names, and the run fails.

    check_includes.py [--root DIR] kits       no file outside a tests/ folder includes a header
                                              under a tests/ folder (what tools and tests share
                                              lives in a kit/ folder beside the code it serves)
    check_includes.py [--root DIR] families   no file under driver/ includes a header under
                                              station/, but for the pairs in FAMILY_EXCEPTIONS
    check_includes.py [--root DIR] layers     system code includes from layers/ only the interface
                                              headers of outside components (LAYER_INTERFACES)
    check_includes.py --self-test             the three rules on small trees of their own

Includes are read as the compilers resolve them: beside the including file first, then from the
root of the tree. An exception or an allowed header that no include uses any more fails too, so
that the lists stay true.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

SOURCE_SUFFIXES = ('.c', '.cc', '.cpp', '.cxx', '.h', '.hh', '.hpp', '.inl', '.inc', '.rc', '.idl')
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')

# (file or folder of the including side, header under station/, why the driver includes it).
FAMILY_EXCEPTIONS = [
    ('driver/commonutility/', 'station/machinecontrol/PrinterStatusRecord.h',
     'the driver-side utility library links machine control as a static library and hands on its '
     'printer-status record; its tests check what it hands on'),
    ('driver/commonutility/', 'station/machinecontrol/requests/MCRecords.h',
     'the driver-side utility library links machine control as a static library: its request records'),
    ('driver/commonutility/', 'station/machinecontrol/MCVariant.h',
     'the driver-side utility library links machine control as a static library: the values of its '
     'interface; the tests\' machine control answers through the same interface'),
    ('driver/commonutility/', 'station/machinecontrol/controller/MachineCtrlIF.h',
     'the driver-side utility library links machine control as a static library and binds it through '
     'this interface; the tests\' machine control implements it'),
    ('driver/commonutility/', 'station/stationutil/ZULDriverExLinkUtil.h',
     'the driver-side utility library links the station utility units as a static library: the '
     'driver-link records of its hot-folder exports, which its tests read back'),
    ('driver/commonutility/', 'station/stationutil/ZULHotFolderPath.h',
     'the driver-side utility library links the station utility units as a static library: the '
     'print manager\'s hot-folder path'),
    ('driver/ui/modeldata/tests/companions_wine_test.cpp', 'station/machinecontrol/PrinterStatusRecord.h',
     'one case reads the emulated printer\'s status reply through machine control and through the '
     'driver\'s readers and compares the two, ink by ink'),
    ('driver/ui/system/tests/installed_print_road_wine_test.cpp', 'station/sdk/QRMYotAccessor.h',
     'one case prints through the installed driver\'s blocks the DEVMODE that the print-job SDK makes '
     'of a job (its binding to the installed settings module), against the builder\'s job'),
]

# Headers under layers/ that stand for the interface of an outside component, which system code
# includes as it would the component's own header: header -> the component.
LAYER_INTERFACES = {
    'layers/printerinfosdk/YotLink.h':
        'the printer-information SDK (class CYotLink) that the station programs link',
}

# Folders whose files are not system code for the layers rule: the stand-ins themselves and the
# build's own programs (the demo, kvchain, kvpreview drive the stand-ins by design).
NOT_SYSTEM_CODE = ('layers/', 'tools/')


def in_tests(path):
    return 'tests' in path.split('/')[:-1]


def in_benchmarks(path):
    """A benchmark program's source (a bench/ folder): built only as a benchmark beside the tests,
    it measures system code on inputs the stand-ins make, as tests do."""
    return 'bench' in path.split('/')[:-1]


def source_files(root):
    """Paths (relative, with '/') of the tree's sources: git's list when the root is a checkout
    (tracked and new files, never the ignored build trees), else a walk that skips build trees."""
    try:
        out = subprocess.run(['git', '-C', root, 'ls-files', '--cached', '--others', '--exclude-standard', '-z'],
                             capture_output=True, check=True).stdout.decode('utf-8', 'replace')
        if os.path.isdir(os.path.join(root, '.git')) or os.path.isfile(os.path.join(root, '.git')):
            files = [f for f in out.split('\0') if f]
            return sorted(f for f in files if f.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(root, f)))
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for directory, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith('.') and not d.startswith('build')
                   and not os.path.exists(os.path.join(directory, d, 'CMakeCache.txt'))]
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(directory, name), root).replace(os.sep, '/'))
    return sorted(found)


def includes(root, path):
    """(line number, header as written, header as the tree path it resolves to) of one file."""
    result = []
    here = os.path.dirname(path)
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            written = m.group(1)
            beside = os.path.normpath(os.path.join(here, written)).replace(os.sep, '/')
            if here and os.path.isfile(os.path.join(root, beside)):
                resolved = beside
            else:
                resolved = os.path.normpath(written).replace(os.sep, '/')
            result.append((number, written, resolved))
    return result


def check_kits(root, files):
    problems = []
    for path in files:
        if in_tests(path):
            continue
        for number, written, header in includes(root, path):
            if in_tests(header):
                problems.append(f'{path}:{number}: includes "{written}", a header under a tests/ folder '
                                f'(give it a kit/ folder beside the code it serves)')
    return problems


def check_families(root, files, exceptions=FAMILY_EXCEPTIONS):
    problems = []
    used = set()
    for path in files:
        if not path.startswith('driver/'):
            continue
        for number, written, header in includes(root, path):
            if not header.startswith('station/'):
                continue
            allowed = [i for i, (who, what, _) in enumerate(exceptions)
                       if what == header and (path == who or (who.endswith('/') and path.startswith(who)))]
            if allowed:
                used.update(allowed)
                continue
            problems.append(f'{path}:{number}: includes "{written}": the driver family includes no header '
                            f'of the station family')
    for i, (who, what, _) in enumerate(exceptions):
        if i not in used:
            problems.append(f'{who}: the exception for "{what}" is no longer used; take it off the list')
    return problems


def check_layers(root, files, interfaces=LAYER_INTERFACES):
    problems = []
    used = set()
    for path in files:
        if path.startswith(NOT_SYSTEM_CODE) or in_tests(path) or in_benchmarks(path):
            continue
        for number, written, header in includes(root, path):
            if not header.startswith('layers/'):
                continue
            if header in interfaces:
                used.add(header)
                continue
            problems.append(f'{path}:{number}: includes "{written}": system code includes from layers/ only '
                            f'the interface headers of outside components')
    for header in interfaces:
        if header not in used:
            problems.append(f'{header}: no system code includes it any more; take it off the allowed list')
    return problems


RULES = {'kits': check_kits, 'families': check_families, 'layers': check_layers}


def self_test():
    """Each rule on a tree of a few files: what it must report (file and line) and what it must
    let through."""
    failures = []

    def tree(files):
        root = tempfile.mkdtemp(prefix='kv-includes-')
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        return root

    def expect(what, problems, wanted):
        got = sorted(p.split(': ')[0] for p in problems)
        if got != sorted(wanted):
            failures.append(f'{what}: expected {sorted(wanted)}, got {got} ({problems})')

    root = tree({
        'tools/demo/step.cpp': '#include <windows.h>\n#include "driver/x/tests/helper.h"\n',
        'driver/x/tests/helper.h': '#pragma once\n',
        'driver/x/tests/x_test.cpp': '#include "driver/x/tests/helper.h"\n',
        'driver/x/kit/kit.h': '#pragma once\n',
        'driver/x/bench/x_bench.cpp': '// a comment\n#include "driver/x/kit/kit.h"\n  #  include "tests/helper.h"\n',
        'tests/windriver/Driver.h': '#pragma once\n',
        'station/y/Dialog.cpp': '#include "tests/windriver/Driver.h"\n',
        'tests/e2e/road_test.cpp': '#include "tests/windriver/Driver.h"\n',
    })
    files = source_files(root)
    expect('kits', check_kits(root, files),
           ['tools/demo/step.cpp:2', 'station/y/Dialog.cpp:1', 'driver/x/bench/x_bench.cpp:3'])
    root2 = tree({'driver/x/bench/x_bench.cpp': '#include "tests/helper.h"\n', 'driver/x/bench/tests/helper.h': ''})
    expect('kits, a header beside the file', check_kits(root2, source_files(root2)), ['driver/x/bench/x_bench.cpp:1'])

    exceptions = [('driver/lib/', 'station/a/A.h', 'linked'), ('driver/ui/tests/pair_test.cpp', 'station/b/B.h', 'pair'),
                  ('driver/gone/', 'station/c/C.h', 'stale')]
    root = tree({
        'station/a/A.h': '', 'station/b/B.h': '', 'station/c/C.h': '',
        'driver/lib/Use.cpp': '#include "station/a/A.h"\n',
        'driver/lib/tests/use_test.cpp': '\n#include "station/a/A.h"\n',
        'driver/ui/tests/pair_test.cpp': '#include "station/b/B.h"\n',
        'driver/ui/tests/other_test.cpp': '#include "station/b/B.h"\n',
        'driver/ui/Sheet.cpp': '\n\n#include "station/a/A.h"\n',
        'station/z/Z.cpp': '#include "driver/lib/Use.h"\n',
        'tests/e2e/road_test.cpp': '#include "station/c/C.h"\n',
    })
    expect('families', check_families(root, source_files(root), exceptions),
           ['driver/ui/tests/other_test.cpp:1', 'driver/ui/Sheet.cpp:3', 'driver/gone/'])

    root = tree({
        'layers/sdk/Link.h': '', 'layers/emu/emu.h': '', 'layers/old/Old.h': '',
        'station/m/Tool.cpp': '#include "layers/sdk/Link.h"\n#include "layers/emu/emu.h"\n',
        'station/m/tests/tool_test.cpp': '#include "layers/emu/emu.h"\n',
        'station/m/bench/tool_bench.cpp': '#include "layers/emu/emu.h"\n',
        'layers/emu/emu.cpp': '#include "layers/emu/emu.h"\n',
        'tools/demo/step.cpp': '#include "layers/emu/emu.h"\n',
        'platform/seam.cpp': '#include "../layers/emu/emu.h"\n',
    })
    expect('layers', check_layers(root, source_files(root), {'layers/sdk/Link.h': 'sdk', 'layers/old/Old.h': 'old'}),
           ['station/m/Tool.cpp:2', 'platform/seam.cpp:1', 'layers/old/Old.h'])

    for failure in failures:
        print(failure)
    print('self-test:', 'failed' if failures else 'passed')
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('rule', nargs='?', choices=sorted(RULES))
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    parser.add_argument('--self-test', action='store_true')
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not args.rule:
        parser.error('a rule, or --self-test')
    root = os.path.abspath(args.root)
    files = source_files(root)
    if not files:
        print(f'no sources under {root}')
        return 1
    problems = RULES[args.rule](root, files)
    for problem in problems:
        print(problem)
    print(f'{args.rule}: {len(files)} files, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
