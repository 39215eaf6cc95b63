"""Writes the resource script of the ink-package pop-up's image module (KvInkPkg.dll).

Usage: ink_pictures.py <output folder>
Each row of PICTURES is one package picture of the pop-up (bitmap ids 31199-31210, 31221-31223,
one per colour code): a package in the ink's colour with a white label and a dark outline on a
light background. The rows also choose the bitmap's form, so that the pop-up's drawing and
printing meet every colour-table rule: palette bitmaps of 1, 4 and 8 bits (with and without a
used-colour count) and 24-bit ones. Pictures and colours are ours ("Data of our own").
"""
import os
import struct
import sys

BACKGROUND = (230, 230, 230)
LABEL = (255, 255, 255)
OUTLINE = (40, 40, 40)

# id: (colour code(s), ink colour, bits per pixel, width, height, used-colour count or None)
PICTURES = {
    31199: ("CL", (200, 225, 240), 8, 400, 300, None),  # larger than its control
    31200: ("BK", (20, 20, 20), 8, 120, 90, None),       # 8 bits, the whole 256-entry table
    31201: ("C", (0, 170, 230), 8, 120, 90, 4),          # 8 bits, 4 colours used
    31202: ("M", (220, 0, 130), 4, 120, 90, None),
    31203: ("Y", (250, 220, 0), 24, 120, 90, None),
    31204: ("LC", (120, 210, 240), 1, 120, 90, None),    # 1 bit: the package without label and outline
    31205: ("LM", (240, 140, 200), 8, 120, 90, None),
    31206: ("DY", (200, 170, 0), 8, 120, 90, None),
    31207: ("GR", (120, 120, 120), 8, 120, 90, None),
    31208: ("PH", (30, 30, 30), 8, 120, 90, None),
    31209: ("MB", (50, 50, 60), 8, 120, 90, None),
    31210: ("RD", (210, 30, 30), 8, 120, 90, None),
    31221: ("BL, OR", (30, 60, 200), 24, 120, 90, None),
    31222: ("CLR", (235, 235, 250), 4, 120, 90, None),
    31223: ("LGY", (180, 180, 180), 8, 120, 90, None),
}


def shape(x, y, w, h):
    """Which part of the picture a pixel shows: 0 background, 1 ink, 2 label, 3 outline."""
    left, right, top, bottom = w // 5, w - w // 5 - 1, h // 10, h - h // 10 - 1
    if not (left <= x <= right and top <= y <= bottom):
        return 0
    if x in (left, right) or y in (top, bottom):
        return 3
    if h * 2 // 5 <= y <= h * 3 // 5 and left + 4 <= x <= right - 4:
        return 2
    return 1


def bmp(bits, width, height, ink, used):
    """A bottom-up BMP file of the picture."""
    colours = [BACKGROUND, ink, LABEL, OUTLINE]
    if bits == 1:
        colours = colours[:2]
    part = (lambda x, y: min(shape(x, y, width, height), 1)) if bits == 1 else (lambda x, y: shape(x, y, width, height))
    row = ((width * bits + 31) // 32) * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray(row)
        for x in range(width):
            p = part(x, y)
            if bits == 24:
                r, g, b = colours[p]
                line[x * 3:x * 3 + 3] = bytes((b, g, r))
            elif bits == 8:
                line[x] = p
            elif bits == 4:
                line[x // 2] |= p << (4 if x % 2 == 0 else 0)
            elif bits == 1:
                line[x // 8] |= p << (7 - x % 8)
        data += line
    table = b""
    count = 0
    if bits <= 8:
        count = used if used is not None else 1 << bits
        padded = colours + [(0, 0, 0)] * (count - len(colours))
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in padded[:count])
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 3780, 3780,
                       used if used is not None else 0, 0)
    return header + info + table + bytes(data)


def write_bytes(path, data):
    if not os.path.exists(path) or open(path, "rb").read() != data:
        with open(path, "wb") as f:
            f.write(data)


def main():
    folder = os.path.abspath(sys.argv[1])
    os.makedirs(folder, exist_ok=True)
    lines = ["// Written by ink_pictures.py: do not edit.", "#include <windows.h>"]
    for rid, (codes, ink, bits, width, height, used) in sorted(PICTURES.items()):
        if bits not in (1, 4, 8, 24) or (used is not None and not 4 <= used <= (1 << bits)):
            raise SystemExit("picture %d: 1, 4, 8 or 24 bits, a used-colour count of 4 up to the table's size" % rid)
        path = os.path.join(folder, "package_%d.bmp" % rid)
        write_bytes(path, bmp(bits, width, height, ink, used))
        lines.append('%d BITMAP "%s"  // %s' % (rid, path.replace("\\", "/"), codes))
    text = "\n".join(lines) + "\n"
    out = os.path.join(folder, "KvInkPkg.rc")
    if not os.path.exists(out) or open(out).read() != text:
        with open(out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
