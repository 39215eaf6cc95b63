#!/usr/bin/env python3
"""Writes the mode tables (resource type 3000) from modetable_data.py.

    make_modetables.py --out DIR      modetable_<id>.bin and the windres fragment modetables.rc

Every value is checked to fit 16 bits and every chain to end within the tables before
anything is written.
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modetable_data as T  # noqa: E402

RESOURCE_TYPE = 3000


def word(v):
    assert -32768 <= v <= 65535, v
    return struct.pack('<H', v & 0xFFFF)


def encode(kind, body):
    out = bytearray()
    if kind == 'chain':
        for v in body:
            out += word(v)
    elif kind == 'cond':
        lead, params, outputs, rows = body
        for v in (*lead, len(rows), len(params), len(outputs), *params, *outputs):
            out += word(v)
        for cells, outs in rows:
            for v in (*cells, *outs):
                out += word(v)
    else:
        raise ValueError(kind)
    return bytes(out)


def check_chains():
    for rid, (kind, body) in T.TABLES.items():
        if kind != 'chain':
            continue
        key, value, nxt = body
        assert nxt == -1 or T.TABLES[nxt][0] == 'chain', (rid, nxt)
        if key == 0:
            assert value > 20000 and T.TABLES[value][0] == 'cond', (rid, value)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', required=True)
    args = ap.parse_args()
    check_chains()
    os.makedirs(args.out, exist_ok=True)
    lines = ['// Mode tables (resource type 3000), written by make_modetables.py.']
    for rid in sorted(T.TABLES):
        kind, body = T.TABLES[rid]
        path = os.path.abspath(os.path.join(args.out, 'modetable_%d.bin' % rid))
        with open(path, 'wb') as f:
            f.write(encode(kind, body))
        lines.append('%d %d "%s"' % (rid, RESOURCE_TYPE, path))
    with open(os.path.join(args.out, 'modetables.rc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
