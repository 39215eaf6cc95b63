#!/usr/bin/env python3
"""Where a Windows program of the build spends its time under Wine, by function.

    perf record -e cpu-clock -F 4000 -o run.perf -- tools/wine-run build/x64/bin/PROGRAM.exe ARGS...
    tools/wine-perf-report.py run.perf build/x64/bin [PROGRAM.exe] [--top N] [--comm PROGRAM.exe]

perf sees the PE modules Wine maps as anonymous memory ("[JIT]"), so it names none of their
functions. Wine maps our modules at their image bases (each module's own, from the linker), so a
sample's address names its module and function: this reads every DLL of the folder (and the
programs named) with the mingw objdump and nm, and prints each function's share of all samples,
the ones outside our modules by perf's own name (the kernel, Wine's DLLs, the C library).
"""
import argparse
import bisect
import collections
import glob
import os
import re
import shutil
import subprocess
import sys


def tool(arch_names):
    for name in arch_names:
        if shutil.which(name):
            return name
    sys.exit('wine-perf-report: no %s' % ' or '.join(arch_names))


def image_range(objdump, path):
    text = subprocess.run([objdump, '-p', path], capture_output=True, text=True).stdout
    base = re.search(r'^ImageBase\s+([0-9a-fA-F]+)', text, re.M)
    size = re.search(r'^SizeOfImage\s+([0-9a-fA-F]+)', text, re.M)
    if not base or not size:
        return None
    return int(base.group(1), 16), int(size.group(1), 16)


def functions(nm, path):
    out = subprocess.run([nm, '-C', path], capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        parts = line.split(' ', 2)
        if len(parts) == 3 and parts[0] and parts[1] in 'tT':
            rows.append((int(parts[0], 16), parts[2]))
    rows.sort()
    return [a for a, _ in rows], [n for _, n in rows]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('perf_data')
    ap.add_argument('bin_dir')
    ap.add_argument('programs', nargs='*', help='programs (.exe) of the folder to name as well')
    ap.add_argument('--top', type=int, default=40)
    ap.add_argument('--comm', help="only the samples of this process name (perf's comm, e.g. kvchain.exe)")
    a = ap.parse_args()
    objdump = tool(['x86_64-w64-mingw32-objdump', 'objdump'])
    nm = tool(['x86_64-w64-mingw32-nm', 'nm'])
    paths = sorted(glob.glob(os.path.join(a.bin_dir, '*.dll'))) + [os.path.join(a.bin_dir, p) for p in a.programs]
    modules = []   # (start, end, name, addresses, names)
    for p in paths:
        r = image_range(objdump, p)
        if r:
            modules.append((r[0], r[0] + r[1], os.path.basename(p), None, None))
    modules.sort()
    starts = [m[0] for m in modules]
    command = ['perf', 'script', '-i', a.perf_data, '-F', 'ip,dso']
    if a.comm:
        command += ['--comms', a.comm]
    script = subprocess.run(command, capture_output=True, text=True)
    if script.returncode != 0:
        sys.exit('wine-perf-report: perf script failed: ' + script.stderr.strip())
    counts = collections.Counter()
    total = 0
    loaded = {}
    for line in script.stdout.splitlines():
        parts = line.split(None, 1)
        if not parts:
            continue
        total += 1
        try:
            ip = int(parts[0], 16)
        except ValueError:
            continue
        k = bisect.bisect_right(starts, ip) - 1
        name = None
        if k >= 0 and ip < modules[k][1]:
            start, end, module, _, _ = modules[k]
            if module not in loaded:
                loaded[module] = functions(nm, os.path.join(a.bin_dir, module))
            addresses, names = loaded[module]
            i = bisect.bisect_right(addresses, ip) - 1
            name = module + ': ' + (names[i] if i >= 0 else '?')
        if name is None:
            name = parts[1].strip() if len(parts) > 1 else '?'
        counts[name] += 1
    if not total:
        sys.exit('wine-perf-report: no samples')
    for name, c in counts.most_common(a.top):
        print('%6.2f%% %7d  %s' % (100.0 * c / total, c, name[:160]))


if __name__ == '__main__':
    main()
