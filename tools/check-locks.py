#!/usr/bin/env python3
"""Checks that every resource lock of the tests is named after its architecture.

Each architecture's Windows tests run in a Wine prefix of their own, so what a lock guards (the
printer-driver folder, registry keys, named mutexes, window classes of that prefix) is the
architecture's: a lock is named `${KV_ARCH}.<resource>`. What both architectures' tests share
(the debug-log channel's prefix, the display's mouse pointer) is locked as `all.<resource>`. A lock without either prefix
would not exclude the tests that lock the same resource under its proper name.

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
            if not lock.startswith(('${KV_ARCH}.', 'all.')):
                out.append('%s:%d: resource lock "%s" is not named ${KV_ARCH}.<resource> or all.<resource>' % (name, line, lock))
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
    good = 'set_tests_properties(${KV_ARCH}.a PROPERTIES RESOURCE_LOCK "${KV_ARCH}.x;all.y")\n'
    bad = 'set_tests_properties(${KV_ARCH}.a PROPERTIES\n  RESOURCE_LOCK "${KV_ARCH}.x;y" TIMEOUT 9)\n' \
          'set_tests_properties(${KV_ARCH}.b PROPERTIES RESOURCE_LOCK z)\n'
    assert problems_in(good, 'g') == [], problems_in(good, 'g')
    found = problems_in(bad, 'b')
    assert found == ['b:2: resource lock "y" is not named ${KV_ARCH}.<resource> or all.<resource>',
                     'b:3: resource lock "z" is not named ${KV_ARCH}.<resource> or all.<resource>'], found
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
    print('%d misnamed resource lock(s)' % len(found) if found else 'every resource lock is named after its architecture or shared by both')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
