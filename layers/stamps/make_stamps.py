#!/usr/bin/env python3
"""Writes the stamp resource module's data: one BMP file per picture of stamp_pictures.py and
the resource script that names them as resources of type 16000.

    make_stamps.py OUTPUT_DIR
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stamp_pictures  # noqa: E402


def bmp(bits, header, order, rows):
    width, height = len(rows[0]), len(rows)
    names = sorted({c for row in rows for c in row})
    palette = [stamp_pictures.COLOURS[n] for n in names] if bits <= 8 else []
    if bits <= 8 and len(palette) > (1 << bits):
        raise ValueError("more colours than the depth holds")
    stride = ((bits * width + 31) // 32) * 4
    data = b""
    stored = rows if order == "top-down" else list(reversed(rows))
    for row in stored:
        line = bytearray(stride)
        for x, name in enumerate(row):
            r, g, b = stamp_pictures.COLOURS[name]
            if bits == 24:
                line[3 * x:3 * x + 3] = bytes((b, g, r))
            elif bits == 32:
                line[4 * x:4 * x + 4] = bytes((b, g, r, 0))
            else:
                index = names.index(name)
                at = x * bits
                line[at // 8] |= index << (8 - bits - at % 8)
        data += bytes(line)
    if header == "core":
        table = b"".join(bytes((b, g, r)) for r, g, b in palette)
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
        h = height if order == "bottom-up" else -height
        info = struct.pack("<IiiHHIIiiII", 40, width, h, 1, bits, 0, len(data), 0, 0, len(palette), 0)
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + table + data


def main(out):
    os.makedirs(out, exist_ok=True)
    lines = []
    for ident, (bits, header, order, rows) in sorted(stamp_pictures.PICTURES.items()):
        name = f"stamp{ident}.bmp"
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(bits, header, order, rows))
        lines.append(f'{ident} 16000 "{name}"')
    with open(os.path.join(out, "stamps.rc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
