#!/usr/bin/env python3
"""Checks that every resource lock of the tests is named after the Wine prefix its tests run in.

The Windows tests run in Wine prefixes of their own (two per architecture: the driver family's
and the station family's), so what a lock guards (the printer-driver folder, registry keys,
named mutexes, window classes of that prefix) is the prefix's: a lock is named
`${KV_TEST_PREFIX}.<resource>`. What every prefix's tests share (the debug-log channel's prefix,
the display's mouse pointer) is locked as `all.<resource>`. A lock without either prefix would
not exclude the tests that lock the same resource under its proper name, and one named after the
architecture (`${KV_ARCH}.`) would serialise two prefixes' tests for nothing, or miss a station
test of the same prefix.

  tools/check-locks.py ROOT       prints each misnamed lock (file:line) and fails if any
  tools/check-locks.py --self-test
"""
import os
import re
import sys

LOCK = re.compile(r'RESOURCE_LOCK\s+(?:"([^"]*)"|(\S+?))(?=[\s)])')
SKIP = {'build', '.git'}


def problems_in(text, name):
    out = []
    for m in LOCK.finditer(text):
        line = text.count('\n', 0, m.start()) + 1
        for lock in (m.group(1) if m.group(1) is not None else m.group(2)).split(';'):
            if not lock.startswith(('${KV_TEST_PREFIX}.', 'all.')):
                out.append('%s:%d: resource lock "%s" is not named ${KV_TEST_PREFIX}.<resource> or all.<resource>' % (name, line, lock))
    return out


def check_tree(root):
    out = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP and not d.startswith('build'))
        for f in sorted(files):
            if f == 'CMakeLists.txt' or f.endswith('.cmake'):
                path = os.path.join(folder, f)
                with open(path, encoding='utf-8', errors='replace') as handle:
                    out += problems_in(handle.read(), os.path.relpath(path, root))
    return out


def self_test():
    good = 'set_tests_properties(${KV_ARCH}.a PROPERTIES RESOURCE_LOCK "${KV_TEST_PREFIX}.x;all.y")\n'
    bad = 'set_tests_properties(${KV_ARCH}.a PROPERTIES\n  RESOURCE_LOCK "${KV_TEST_PREFIX}.x;y" TIMEOUT 9)\n' \
          'set_tests_properties(${KV_ARCH}.b PROPERTIES RESOURCE_LOCK z)\n'
    assert problems_in(good, 'g') == [], problems_in(good, 'g')
    found = problems_in(bad, 'b')
    assert found == ['b:2: resource lock "y" is not named ${KV_TEST_PREFIX}.<resource> or all.<resource>',
                     'b:3: resource lock "z" is not named ${KV_TEST_PREFIX}.<resource> or all.<resource>'], found
    arch = 'set_tests_properties(${KV_ARCH}.c PROPERTIES RESOURCE_LOCK "${KV_ARCH}.x")\n'
    assert len(problems_in(arch, 'c')) == 1, problems_in(arch, 'c')
    print('check-locks self-test passed')
    return 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    found = check_tree(argv[1])
    for p in found:
        print(p)
    print('%d misnamed resource lock(s)' % len(found) if found else 'every resource lock is named after its test prefix or shared by all')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
