#!/usr/bin/env python3
"""Fails when a stand-in's binary bears the file name of one of the system's deliverables.

Windows finds a module by its file name, compared without regard to case: a stand-in named like a
deliverable (QYSET64.DLL beside QYSET64.dll) is loaded in the deliverable's place, and a test of a
deliverable then runs against the stand-in. The build writes a manifest of its binaries (one line
each: "standin" or "deliverable", a tab, the file's full path): the stand-ins are the binaries of
layers/ (outside their tests/ folders), the deliverables those of common/, driver/, platform/ and
station/ (outside their tests/ folders). This check reports

- a stand-in whose file name equals a deliverable's, compared case-insensitively;
- a file in a folder that holds a stand-in whose name equals a deliverable's, compared
  case-insensitively, and that is not that deliverable (a file left behind by an earlier build).

A clash found when this check came and not yet removed is listed in PENDING with what it needs:
it is reported and passes until it goes (an entry whose stand-in this build makes and that
matches no clash fails the check).

Usage: check-standin-names.py MANIFEST
       check-standin-names.py --self-test
"""
import os
import sys
import tempfile


# File names (lower case) of stand-ins still named like a deliverable: what each needs.
PENDING = {}


def read_manifest(path):
    standins, deliverables = [], []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\r\n')
            if not line:
                continue
            kind, _, file = line.partition('\t')
            if kind == 'standin':
                standins.append(file)
            elif kind == 'deliverable':
                deliverables.append(file)
            else:
                raise ValueError('manifest line of no kind: ' + line)
    return standins, deliverables


def problems(standins, deliverables):
    """(file name in lower case, message) of every clash."""
    found = []
    by_name = {}
    for d in deliverables:
        by_name.setdefault(os.path.basename(d).lower(), set()).add(os.path.normpath(d))
    for s in sorted(standins):
        name = os.path.basename(s).lower()
        if name in by_name:
            found.append((name, 'stand-in %s has the file name of the deliverable %s'
                          % (s, ', '.join(sorted(by_name[name])))))
    for folder in sorted({os.path.dirname(os.path.normpath(s)) for s in standins}):
        if not os.path.isdir(folder):
            continue
        for entry in sorted(os.listdir(folder)):
            path = os.path.normpath(os.path.join(folder, entry))
            owners = by_name.get(entry.lower())
            if owners and path not in owners:
                found.append((entry.lower(), '%s in the stand-ins\' folder has the file name of the deliverable %s'
                              % (path, ', '.join(sorted(owners)))))
    return found


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        bin_dir = os.path.join(root, 'bin')
        other = os.path.join(root, 'bin', 'statusmodule')
        os.makedirs(other)

        def touch(*parts):
            path = os.path.join(*parts)
            open(path, 'w').close()
            return path

        qyset = touch(bin_dir, 'QYSET64.dll')
        tellvane = touch(other, 'Tellvane.dll')
        logger = touch(bin_dir, 'KvLogger.dll')
        cases = [
            ('distinct names', [logger], [qyset, tellvane], 0),
            ('a stand-in named like a deliverable but for case', [os.path.join(bin_dir, 'QYSET64.DLL')], [qyset], 1),
            ('a stand-in named like a deliverable of another folder', [os.path.join(bin_dir, 'tellvane.dll')],
             [tellvane], 1),
        ]
        for what, standins, deliverables, expected in cases:
            got = problems(standins, deliverables)
            if len(got) != expected:
                failures.append('%s: %d problems, expected %d: %s' % (what, len(got), expected, got))
        # A file an earlier build left in the stand-ins' folder under a deliverable's name.
        stale = touch(bin_dir, 'qyset64.DLL')
        got = problems([logger], [qyset])
        if len(got) != 1 or stale not in got[0][1]:
            failures.append('a left file: %s' % got)
        os.remove(stale)
        if problems([logger], [qyset]):
            failures.append('the deliverable itself in the stand-ins\' folder was reported')
    for f in failures:
        print('self-test: ' + f)
    print('self-test: %s' % ('failed' if failures else 'passed'))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == '--self-test':
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    standins, deliverables = read_manifest(argv[1])
    if not standins or not deliverables:
        print('the manifest lists %d stand-ins and %d deliverables: nothing to compare' % (len(standins), len(deliverables)))
        return 1
    found = problems(standins, deliverables)
    failing = [message for name, message in found if name not in PENDING]
    for name, message in found:
        if name in PENDING:
            print('pending (%s): %s' % (PENDING[name], message))
    for message in failing:
        print(message)
    # An entry of a stand-in this build makes (x64 and x86 make different ones) must still clash.
    built = {os.path.basename(x).lower() for x in standins}
    stale = sorted((set(PENDING) & built) - {name for name, _ in found})
    for name in stale:
        print('PENDING entry %s matches no clash: remove it' % name)
    print('%d stand-ins, %d deliverables, %d clashes, %d of them pending'
          % (len(standins), len(deliverables), len(found), len(found) - len(failing)))
    return 1 if failing or stale else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
