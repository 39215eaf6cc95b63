#!/usr/bin/env python3
"""Writes the pictures of the status-picture test and their resource script into OUT_FOLDER:
picture_a.bmp (left half magenta, right half blue), picture_b.bmp (green), picture_c.bmp (red),
each 8 x 6 pixels, 24 bits; picture_test.rc naming them 301, 302, 303."""
import os
import struct
import sys


def bmp(path, w, h, pixel):
    stride = (w * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        rows += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 54) + header + rows)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    bmp(os.path.join(out, "picture_a.bmp"), 8, 6, lambda x, y: (255, 0, 255) if x < 4 else (0, 0, 255))
    bmp(os.path.join(out, "picture_b.bmp"), 8, 6, lambda x, y: (0, 255, 0))
    bmp(os.path.join(out, "picture_c.bmp"), 8, 6, lambda x, y: (255, 0, 0))
    with open(os.path.join(out, "picture_test.rc"), "w") as f:
        for i, name in ((301, "a"), (302, "b"), (303, "c")):
            f.write('%d BITMAP "%s"\n' % (i, os.path.join(out, "picture_%s.bmp" % name).replace("\\", "/")))


if __name__ == "__main__":
    main()
