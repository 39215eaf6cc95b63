#!/usr/bin/env python3
"""Writes the print-mode resources (type 4000) from printmode_tables.py.

    make_printmodes.py --out DIR      binary files and the windres fragment printmodes.rc

Every binary is checked against its stated size before anything is written.
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import printmode_tables as T  # noqa: E402

RESOURCE_TYPE = 4000


class Writer:
    def __init__(self):
        self.b = bytearray()

    def u8(self, v): self.b += struct.pack('<B', v & 0xFF)
    def i8(self, v): self.b += struct.pack('<b', v)
    def u16(self, v): self.b += struct.pack('<H', v)
    def i16(self, v): self.b += struct.pack('<h', v)
    def i32(self, v): self.b += struct.pack('<i', v)
    def u32(self, v): self.b += struct.pack('<I', v)
    def raw(self, data): self.b += bytes(data)


def head(w, version, ident):
    assert len(ident) == 8
    w.u16(5)
    w.u16(version)
    w.raw(ident)
    w.u16(1)
    w.u16(2)


def directory(d):
    w = Writer()
    head(w, 2, d['ident'])
    w.u16(d['headResolution'])
    w.i32(d['headOffset'])
    w.i16(d['headRowCount'])
    w.i16(d['nozzlesPerRow'])
    w.u8(d['headFlag'])
    w.i16(d['headValue'])
    w.i16(d['headSpan'])
    w.i16(d['headTail'])
    w.i32(d['nozzleLimit'])
    counts = [0, 0, 0, 0, 0, len(d['matrices']), 0, len(d['permutation']), len(d['rankOffsets'])]
    for c in counts:
        w.i16(c)
    w.i32(0)  # pattern sets
    w.i16(len(d['entries']))
    w.u32(T.COLOUR_LIST_ID)
    assert len(d['headRowOffsets']) == d['headRowCount']
    for v in d['headRowOffsets']:
        w.i16(v)
    for width, height, values in d['matrices']:
        assert len(values) == width * height
        w.u8(width)
        w.u8(height)
        w.raw(values)
    w.raw(v & 0xFF for v in d['permutation'])
    w.raw(v & 0xFF for v in d['rankOffsets'])
    for key, rid in d['entries']:
        w.u8(key)
        w.u32(rid)
    return bytes(w.b)


def colour_list(c):
    w = Writer()
    head(w, c['version'], c['ident'])
    assert len(c['keys']) == len(c['codes'])
    w.i16(len(c['keys']))
    w.raw(c['keys'])
    w.raw(c['codes'])
    return bytes(w.b)


def pass_template(t):
    w = Writer()
    w.i16(t['pitch'])
    w.i16(t['lineOffset'])
    w.i32(len(t['groups']))
    w.i16(len(t['extra']))
    w.u8(t['smallField1'])
    w.u8(t['reportable'])
    w.i16(t['smallField2'])
    w.i16(len(t['b']))
    w.i16(len(t['c']))
    for g in t['groups']:
        n = len(g['feeds'])
        assert len(g['ranges']) == n and (g['maskItems'] is None or len(g['maskItems']) == n)
        w.i16(g['kind'])
        w.i32(g['firstLine'])
        w.i32(g['lastLine'])
        w.i16(n)
        w.i16(len(g['columnPhases']))
        w.i16(len(g['shareTags']))
        w.i16(0 if g['maskItems'] is None else 1)
        w.i16(g['passPhase'])
        w.i16(g['columnPhaseStart'])
        w.i16(g['tagPhaseStart'])
        w.i16(g['cycleFeed'])
        for f in g['feeds']:
            w.i16(f)
        for first, end in g['ranges']:
            w.i16(first)
            w.i16(end)
        for p in g['columnPhases']:
            w.i16(p)
        for s in g['shareTags']:
            w.i16(s)
        if g['maskItems'] is not None:
            for m in g['maskItems']:
                w.i16(m)
    for v in t['extra']:
        w.i16(v)
    for col in range(4):
        for row in t['b']:
            w.i16(row[col])
    for col in range(3):
        for row in t['c']:
            w.i16(row[col])
    return bytes(w.b)


def mode_record(r):
    w = Writer()
    head(w, r['version'], r['ident'])
    v = r['variants']
    w.i16(r['horizontalResolution'])
    w.i16(r['verticalResolution'])
    w.i16(r['dotBits'])
    w.i16(r['passCycleLength'])
    for x in v:
        w.i32(x['top'])
    for x in v:
        w.i32(x['bottom'])
    for x in v:
        w.u8(x['blankSkip'])
        w.u8(x['endTemplate'])
        w.u8(x['firstInkMark'])
        w.i32(x['passSpan'])
        w.i32(x['endOffset'])
    w.i32(r['blankSkipFrom'])
    w.i32(r['blankSkipTo'])
    w.i32(r['summaryValue'])
    w.u8(r['headRowAdjust'])
    w.u8(r['pairedRows'])
    w.raw(r['rowPairs'])
    w.i16(len(r['maskItems']))
    w.i16(r['columnPhaseCount'])
    w.i16(r['headColumnResolution'])
    w.u8(0)   # shiftPatternFlag
    w.i16(0)  # shiftScale
    w.i16(0)  # shiftStepCount
    for _ in range(6):  # mono, row groups, feed pattern, layered, split, perPageDotTables
        w.u8(0)
    w.i16(0)  # densityCount
    w.u8(0)   # perPassTableFlag
    w.u8(0)   # dotCountRuleFlag
    w.u8(0)   # overcoatFlag
    w.u8(0)   # headSkewFlag
    w.u8(r['dotSizeCode'])
    w.u8(r['modeCode'])
    w.i8(r['runParameter'])
    w.i16(len(r['payload']))
    w.raw(r['payload'].ljust(255, b'\0'))
    w.i16(r['baseUnit'])
    w.i16(r['columnResolution'])
    w.i16(r['rowResolution'])
    w.u8(0)   # remapFlag
    w.i16(len(r['rowColourCodes']))
    for x in v:
        for i in x['templateIndex']:
            w.i16(i)
    w.i16(len(r['templates']))
    for x in v:
        w.i32(x['variantOffset'])
    assert len(w.b) == 495, len(w.b)
    for item in r['maskItems']:
        w.u16(item['flags'])
        w.i16(len(item['levels']))
        for lv in item['levels']:
            w.i16(lv)
        row_bytes, matrix, step = item['threshold']
        w.i16(row_bytes)
        w.u8(matrix)
        w.u8(step)
    w.raw(r['rowColourCodes'])
    for o in r['rowLineOffsets']:
        w.i16(o)
    blobs = [pass_template(t) for t in r['templates']]
    for b in blobs:
        w.i32(len(b))
    for b in blobs:
        w.raw(b)
    return bytes(w.b)


def build():
    out = {T.DIRECTORY_ID: directory(T.DIRECTORY), T.COLOUR_LIST_ID: colour_list(T.COLOUR_LIST)}
    for rid, rec in T.RECORDS.items():
        data = mode_record(rec)
        if len(data) != rec['size']:
            raise SystemExit('print-mode record %d is %d bytes, the table says %d' % (rid, len(data), rec['size']))
        out[rid] = data
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    resources = build()
    lines = ['// Generated by make_printmodes.py: print-mode resources of type %d.' % RESOURCE_TYPE]
    for rid in sorted(resources):
        path = os.path.abspath(os.path.join(args.out, 'printmode_%d.bin' % rid))
        tmp = path + '.tmp'
        with open(tmp, 'wb') as f:
            f.write(resources[rid])
        os.replace(tmp, path)
        lines.append('%d %d "%s"' % (rid, RESOURCE_TYPE, path.replace('\\', '/')))
    rc = os.path.join(args.out, 'printmodes.rc')
    with open(rc + '.tmp', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(rc + '.tmp', rc)


if __name__ == '__main__':
    main()
