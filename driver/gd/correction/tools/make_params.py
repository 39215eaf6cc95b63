#!/usr/bin/env python3
"""Writes the enhancement parameter file from its readable source table.

Usage: make_params.py SOURCE.txt OUT.DAT

The file: a 96-byte header (magic "NordaVellisandrumRP\\0", four version digits, the file length
at byte 32, a text at 36, a date at 68, the first directory's offset at 92), then one directory
per record: entry count (uint16), 12-byte entries (tag, type, count, value; values of up to four
bytes in the value field), the next directory's offset (uint32, 0 at the end). The first entry
of a directory is tag 0x4103 with the record id. Everything little-endian.
"""
import struct
import sys

FIELDS = {
    # name: (tag, byte count)
    'contrast': (0x4201, 1), 'brightness': (0x4202, 1), 'mid': (0x4203, 3), 'saturation': (0x4204, 3),
    'sharpen': (0x4205, 1), 'green': (0x4206, 3), 'blue': (0x4207, 3), 'redhigh': (0x4208, 3),
    'redmid': (0x4209, 3),
}
TYPE_LONG, TYPE_SBYTE = 4, 6
MAGIC = b'NordaVellisandrumRP\0'
HEADER = 96


def parse(path):
    head = {'version': '0200', 'text': '', 'date': ''}
    records = []
    for number, line in enumerate(open(path, encoding='utf-8'), 1):
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        word, _, rest = line.partition(' ')
        if word in head:
            head[word] = rest.strip()
        elif word == 'record':
            rid = int(rest)
            if any(r[0] == rid for r in records):
                sys.exit(f'{path}:{number}: record {rid} given twice')
            records.append((rid, {}))
        elif word in FIELDS:
            if not records:
                sys.exit(f'{path}:{number}: field before the first record')
            values = [int(v) for v in rest.split()]
            if len(values) != FIELDS[word][1] or any(not -128 <= v <= 127 for v in values):
                sys.exit(f'{path}:{number}: {word} takes {FIELDS[word][1]} values in -128..127')
            records[-1][1][word] = values
        else:
            sys.exit(f'{path}:{number}: unknown line "{line}"')
    if not (len(head['version']) == 4 and head['version'].isdigit() and int(head['version']) >= 200):
        sys.exit(f'{path}: version must be four digits, 0200 or higher')
    return head, records


def directory(rid, fields, next_offset):
    entries = [struct.pack('<HHII', 0x4103, TYPE_LONG, 1, rid)]
    for name, values in sorted(fields.items(), key=lambda kv: FIELDS[kv[0]][0]):
        tag, count = FIELDS[name]
        value = bytes(v & 0xFF for v in values).ljust(4, b'\0')
        entries.append(struct.pack('<HHI', tag, TYPE_SBYTE, count) + value)
    return struct.pack('<H', len(entries)) + b''.join(entries) + struct.pack('<I', next_offset)


def build(head, records):
    sizes = [2 + 12 * (1 + len(f)) + 4 for _, f in records]
    offsets, at = [], HEADER
    for s in sizes:
        offsets.append(at)
        at += s
    body = b''
    for i, (rid, fields) in enumerate(records):
        body += directory(rid, fields, offsets[i + 1] if i + 1 < len(records) else 0)
    length = HEADER + len(body)
    header = (MAGIC + head['version'].encode('ascii') + struct.pack('<HHII', 0, 0, 0, length)
              + head['text'].encode('ascii')[:31].ljust(32, b'\0') + head['date'].encode('ascii')[:19].ljust(20, b'\0')
              + struct.pack('<HHI', 0, 0, HEADER if records else 0))
    assert len(header) == HEADER
    return header + body


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    head, records = parse(sys.argv[1])
    data = build(head, records)
    with open(sys.argv[2], 'wb') as out:
        out.write(data)


if __name__ == '__main__':
    main()
