#!/usr/bin/env python3
"""Writes the KV470's standard output profile (an ICC version 2.1 output profile, device class
'prtr', RGB data, CIELAB connection space) from the table in kv470_profile.py.

Tags: 'desc', 'cprt', 'wtpt', the device-to-PCS tables A2B0/A2B1/A2B2 and the PCS-to-device tables
B2A0/B2A1/B2A2 (lut16, the same for every intent), the gamut table 'gamt' (lut16, 0 in gamut,
65535 outside) and the private tag 'drvn' with the names of the drivers it serves, which the
driver's profile catalogue reads.

Usage: make_profile.py --out DIR
"""
import argparse
import os
import struct

import kv470_profile as P


def s15(v):
    return struct.pack('>i', int(round(v * 65536)))


def pad4(b):
    return b + b'\0' * (-len(b) % 4)


def to_linear(v):
    assert P.TRANSFER == 'sRGB'
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def from_linear(v):
    v = min(max(v, 0.0), 1.0)
    return v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


def mat_mul(m, v):
    return tuple(sum(m[r][c] * v[c] for c in range(3)) for r in range(3))


def mat_inv(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return ((( e * i - f * h) / det, -(b * i - c * h) / det, (b * f - c * e) / det),
            (-(d * i - f * g) / det, (a * i - c * g) / det, -(a * f - c * d) / det),
            (( d * h - e * g) / det, -(a * h - b * g) / det, (a * e - b * d) / det))


# The primaries scaled so that the device's white is the PCS white exactly (the table's rows sum
# to D50 only to its last digits).
RGB_TO_XYZ = tuple(tuple(v * P.D50[r] / sum(row) for v in row) for r, row in enumerate(P.RGB_TO_XYZ_D50))
XYZ_TO_RGB = mat_inv(RGB_TO_XYZ)


def xyz_to_lab(xyz):
    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29
    fx, fy, fz = (f(xyz[k] / P.D50[k]) for k in range(3))
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def lab_to_xyz(lab):
    def g(t):
        return t ** 3 if t > 6 / 29 else 3 * (6 / 29) ** 2 * (t - 4 / 29)
    fy = (lab[0] + 16) / 116
    return (P.D50[0] * g(fy + lab[1] / 500), P.D50[1] * g(fy), P.D50[2] * g(fy - lab[2] / 200))


# CIELAB in the 16-bit encoding of version 2 tables: L* 0-100 as 0-0xFF00, a* and b* -128 to
# 127.996 as 0-0xFFFF (0x8000 is 0).
def encode_lab(lab):
    L, a, b = lab
    return (min(max(int(round(L * 0xFF00 / 100)), 0), 0xFFFF), min(max(int(round((a + 128) * 256)), 0), 0xFFFF),
            min(max(int(round((b + 128) * 256)), 0), 0xFFFF))


def decode_lab(e):
    return e[0] * 100 / 0xFF00, e[1] / 256 - 128, e[2] / 256 - 128


def u16(v):
    return min(max(int(round(v * 65535)), 0), 65535)


def lut16(inputs, outputs, grid, entry):
    """A lut16Type element: identity matrix, linear input and output curves, a CLUT of `grid`
    points per input axis (the first input varying slowest), `entry` giving the outputs (0-65535)
    of the grid point's inputs (each 0-1)."""
    b = b'mft2' + b'\0' * 4 + bytes([inputs, outputs, grid, 0])
    for r in range(3):
        for c in range(3):
            b += s15(1.0 if r == c else 0.0)
    b += struct.pack('>HH', 2, 2)
    b += struct.pack('>HH', 0, 65535) * inputs
    for i in range(grid ** inputs):
        point = []
        for axis in range(inputs):
            point.insert(0, (i // grid ** axis) % grid / (grid - 1))
        b += struct.pack('>' + 'H' * outputs, *entry(point))
    b += struct.pack('>HH', 0, 65535) * outputs
    return b


def to_pcs(rgb):
    xyz = mat_mul(RGB_TO_XYZ, [to_linear(v) for v in rgb])
    return encode_lab(xyz_to_lab(xyz))


def pcs_linear(point):
    lab = decode_lab([int(round(point[0] * 65535)), int(round(point[1] * 65535)), int(round(point[2] * 65535))])
    return mat_mul(XYZ_TO_RGB, lab_to_xyz(lab))


def from_pcs(point):
    return [u16(from_linear(v)) for v in pcs_linear(point)]


def gamut(point):
    t = P.GAMUT_TOLERANCE
    return [0 if all(-t <= v <= 1 + t for v in pcs_linear(point)) else 65535]


def text_description(text):
    ascii_text = text.encode('ascii') + b'\0'
    return (b'desc' + b'\0' * 4 + struct.pack('>I', len(ascii_text)) + ascii_text + struct.pack('>II', 0, 0) +
            struct.pack('>HB', 0, 0) + b'\0' * 67)


def drvn(names):
    b = b'drvn' + b'\0' * 4 + struct.pack('>H', len(names))
    for n in names:
        e = n.encode('ascii')
        b += struct.pack('>H', len(e)) + e
    return b


def profile():
    to = lut16(3, 3, P.GRID_TO_PCS, to_pcs)
    back = lut16(3, 3, P.GRID_FROM_PCS, from_pcs)
    tags = [
        (b'desc', text_description(P.DESCRIPTION)),
        (b'cprt', b'text' + b'\0' * 4 + P.COPYRIGHT.encode('ascii') + b'\0'),
        (b'wtpt', b'XYZ ' + b'\0' * 4 + b''.join(s15(v) for v in P.D50)),
        (b'A2B0', to), (b'A2B1', to), (b'A2B2', to),
        (b'B2A0', back), (b'B2A1', back), (b'B2A2', back),
        (b'gamt', lut16(3, 1, P.GRID_GAMUT, gamut)),
        (b'drvn', drvn(P.DRIVER_NAMES)),
    ]
    table_size = 4 + 12 * len(tags)
    at = 128 + table_size
    entries, data, placed = b'', b'', {}
    for sig, element in tags:
        if id(element) in placed:   # the intents share one element
            offset = placed[id(element)]
        else:
            offset = at + len(data)
            placed[id(element)] = offset
            data += pad4(element)
        entries += sig + struct.pack('>II', offset, len(element))
    size = 128 + table_size + len(data)
    header = struct.pack('>I', size) + b'\0' * 4 + struct.pack('>I', 0x02100000) + b'prtr' + b'RGB ' + b'Lab '
    header += struct.pack('>6H', *P.CREATED) + b'acsp' + b'MSFT' + struct.pack('>I', 0) + b'\0' * 8 + b'\0' * 8
    header += struct.pack('>I', 0) + b''.join(s15(v) for v in P.D50) + b'\0' * 4
    header += b'\0' * (128 - len(header))
    assert len(header) == 128
    return header + struct.pack('>I', len(tags)) + entries + data


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, P.FILE), 'wb') as f:
        f.write(profile())


if __name__ == '__main__':
    main()
