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
  case-insensitively, and that is not that deliverable (a file left behind by an earlier build);
- in the driver folders of the Wine prefixes given (drive_c/windows/system32/spool/drivers/* and
  their version folders, where the tests install drivers), a file named like a deliverable, compared case-insensitively,
  that is another module: its bytes are those of a binary of the build that is not that
  deliverable (a stand-in or a test's module), its export directory names another module than
  the deliverable's does, or another file of the folder has the same name but for case.

A clash found when this check came and not yet removed is listed in PENDING with what it needs:
it is reported and passes until it goes (an entry whose stand-in this build makes and that
matches no clash fails the check).

Usage: check-standin-names.py MANIFEST [PREFIX ...]
       check-standin-names.py --self-test
"""
import glob
import os
import struct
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


def export_name(path):
    """The module name of a PE file's export directory, in lower case; None without one."""
    try:
        with open(path, 'rb') as f:
            data = f.read()
        if data[:2] != b'MZ':
            return None
        pe = struct.unpack_from('<I', data, 0x3C)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            return None
        sections, optional_size = struct.unpack_from('<H', data, pe + 6)[0], struct.unpack_from('<H', data, pe + 20)[0]
        optional = pe + 24
        magic = struct.unpack_from('<H', data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        if struct.unpack_from('<I', data, directories - 4)[0] < 1:
            return None
        export_rva = struct.unpack_from('<I', data, directories)[0]
        if export_rva == 0:
            return None
        table = optional + optional_size

        def offset(rva):
            for i in range(sections):
                virtual_size, address, raw_size, raw = struct.unpack_from('<IIII', data, table + 40 * i + 8)
                if address <= rva < address + max(virtual_size, raw_size):
                    return raw + rva - address
            return None

        at = offset(export_rva)
        name_at = offset(struct.unpack_from('<I', data, at + 12)[0]) if at is not None else None
        if name_at is None:
            return None
        return data[name_at:data.index(b'\0', name_at)].decode('latin-1').lower()
    except (OSError, struct.error, ValueError, IndexError):
        return None


def driver_folders(prefix):
    """The spooler's driver folders of a prefix: each environment's (x64, w32x86, ...) and its
    version folders (3)."""
    drivers = os.path.join(prefix, 'drive_c', 'windows', 'system32', 'spool', 'drivers')
    return sorted(d for pattern in ('*', os.path.join('*', '*')) for d in glob.glob(os.path.join(drivers, pattern))
                  if os.path.isdir(d))


def prefix_problems(folders, standins, deliverables):
    """(file name in lower case, message) of every file of the driver folders named like a
    deliverable that is another module."""
    found = []
    by_name = {}
    for d in deliverables:
        by_name.setdefault(os.path.basename(d).lower(), []).append(os.path.normpath(d))
    # The build's other binaries: the stand-ins and whatever else their folders hold.
    others = {}
    delivered = {os.path.normpath(d) for d in deliverables}
    for folder in sorted({os.path.dirname(os.path.normpath(s)) for s in standins}):
        for entry in (os.listdir(folder) if os.path.isdir(folder) else []):
            path = os.path.normpath(os.path.join(folder, entry))
            if path not in delivered and entry.lower().endswith(('.dll', '.exe')) and os.path.isfile(path):
                others.setdefault(os.path.getsize(path), []).append(path)

    def same_bytes(a, b):
        with open(a, 'rb') as x, open(b, 'rb') as y:
            return x.read() == y.read()

    for folder in folders:
        entries = sorted(os.listdir(folder))
        lower = {}
        for entry in entries:
            lower.setdefault(entry.lower(), []).append(entry)
        for name, files in sorted(lower.items()):
            owners = by_name.get(name)
            if not owners:
                continue
            if len(files) > 1:
                found.append((name, '%s holds %s: one name but for case, the deliverable %s'
                              % (folder, ', '.join(files), owners[0])))
            for entry in files:
                path = os.path.join(folder, entry)
                if not os.path.isfile(path):
                    continue
                twins = [o for o in others.get(os.path.getsize(path), []) if same_bytes(o, path)]
                if twins:
                    found.append((name, '%s has the file name of the deliverable %s and the bytes of %s'
                                  % (path, owners[0], twins[0])))
                    continue
                theirs = {export_name(o) for o in owners if os.path.isfile(o)} - {None}
                mine = export_name(path)
                if mine is not None and theirs and mine not in theirs:
                    found.append((name, '%s has the file name of the deliverable %s but is the module %s'
                                  % (path, owners[0], mine)))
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

        # A Wine prefix's driver folder beside the build's binaries.
        def pe(path, module, padding=0):
            data = bytearray(0x400 + padding)
            data[0:2] = b'MZ'
            struct.pack_into('<I', data, 0x3C, 0x40)
            data[0x40:0x44] = b'PE\0\0'
            struct.pack_into('<HH', data, 0x44, 0x14C, 1)
            struct.pack_into('<H', data, 0x44 + 16, 224)
            optional = 0x58
            struct.pack_into('<H', data, optional, 0x10B)
            struct.pack_into('<III', data, optional + 92, 16, 0x1000, 0x100)
            struct.pack_into('<IIII', data, optional + 224 + 8, 0x200, 0x1000, 0x200, 0x200)
            struct.pack_into('<I', data, 0x200 + 12, 0x1040)
            name = module.encode() + b'\0'
            data[0x240:0x240 + len(name)] = name
            with open(path, 'wb') as f:
                f.write(bytes(data))
            return path

        oakridge = pe(os.path.join(bin_dir, 'Oakridge.dll'), 'Oakridge.dll')
        helper = pe(os.path.join(bin_dir, 'KvSheetsTestUtility.dll'), 'KvSheetsTestUtility.dll')
        drivers = os.path.join(root, 'wine', 'drive_c', 'windows', 'system32', 'spool', 'drivers', 'x64', '3')
        os.makedirs(drivers)
        folders = driver_folders(os.path.join(root, 'wine'))
        if folders != [os.path.dirname(drivers), drivers]:
            failures.append('driver folders of the prefix: %s' % folders)
        if export_name(oakridge) != 'oakridge.dll' or export_name(logger) is not None:
            failures.append('export names: %s, %s' % (export_name(oakridge), export_name(logger)))
        prefix_cases = [
            ('the deliverable installed', [('Oakridge.dll', oakridge, None)], 0),
            ('an earlier build of the deliverable', [('Oakridge.dll', None, ('Oakridge.dll', 16))], 0),
            ('a test\'s module installed under the deliverable\'s name', [('oakridge.DLL', helper, None)], 1),
            ('another module under the deliverable\'s name', [('Oakridge.dll', None, ('KvOther.dll', 0))], 1),
            ('the deliverable twice, one name but for case', [('Oakridge.dll', oakridge, None), ('OAKRIDGE.DLL', oakridge, None)], 1),
            ('a stand-in under its own name', [('KvSheetsTestUtility.dll', helper, None)], 0),
        ]
        for what, files, expected in prefix_cases:
            for entry in os.listdir(drivers):
                os.remove(os.path.join(drivers, entry))
            for name, copy_of, made in files:
                target = os.path.join(drivers, name)
                if copy_of:
                    with open(copy_of, 'rb') as f, open(target, 'wb') as t:
                        t.write(f.read())
                else:
                    pe(target, *made)
            got = prefix_problems([drivers], [logger], [qyset, oakridge])
            if len(got) != expected:
                failures.append('%s: %d problems, expected %d: %s' % (what, len(got), expected, got))
    for f in failures:
        print('self-test: ' + f)
    print('self-test: %s' % ('failed' if failures else 'passed'))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == '--self-test':
        return self_test()
    if len(argv) < 2 or argv[1].startswith('-'):
        print(__doc__)
        return 2
    standins, deliverables = read_manifest(argv[1])
    if not standins or not deliverables:
        print('the manifest lists %d stand-ins and %d deliverables: nothing to compare' % (len(standins), len(deliverables)))
        return 1
    # A prefix no test has made yet holds nothing to compare.
    folders = [f for prefix in argv[2:] for f in driver_folders(prefix)]
    found = problems(standins, deliverables) + prefix_problems(folders, standins, deliverables)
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
    print('%d stand-ins, %d deliverables, %d prefix driver folders, %d clashes, %d of them pending'
          % (len(standins), len(deliverables), len(folders), len(found), len(found) - len(failing)))
    return 1 if failing or stale else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
