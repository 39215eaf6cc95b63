#!/usr/bin/env python3
"""Draws the print manager's icons and writes the resource script that names them.

    make_garroway_icons.py OUTDIR

OUTDIR/GarrowayIcons.rc     ICON statements for every icon below
OUTDIR/Garroway<id>.ico     one icon file per id, each with 16 x 16 and 32 x 32 images
                            (128 also 48 x 48), 32-bit with alpha

The icons (our own drawings, described in ICONS):
  128  the program: a large-format printer with its roll and a printed sheet (window and tray)
  134  mark 1 of an ink gauge: a yellow warning triangle with a black "!"
  135  mark 2 of an ink gauge: a red disc with a white cross
  137-142  the ink cartridges of the ink information dialog, each filled with its ink's colour
           (the gauge colours of the status dialog): 137 black, 138 cyan, 139 light cyan,
           140 light magenta, 141 magenta, 142 yellow
"""
import os
import struct
import sys

CLEAR = (0, 0, 0, 0)


def printer(u, v):
    """The program's icon on a 32 x 32 grid (u right, v down)."""
    if 6 <= u < 26 and 2 <= v < 7:
        return (0x9A, 0x7B, 0x55, 0xFF) if v in (2, 6) or u in (6, 25) else (0xE8, 0xD8, 0xB8, 0xFF)  # roll
    if 1 <= u < 31 and 7 <= v < 19:
        if v == 7 or v == 18 or u in (1, 30):
            return (0x20, 0x20, 0x28, 0xFF)              # outline
        if 24 <= u < 28 and 10 <= v < 12:
            return (0x30, 0xD0, 0x40, 0xFF)              # lamp
        return (0x48, 0x50, 0x60, 0xFF)                  # body
    if 2 <= u < 4 and 19 <= v < 31 or 28 <= u < 30 and 19 <= v < 31:
        return (0x20, 0x20, 0x28, 0xFF)                  # stand
    if 7 <= u < 25 and 19 <= v < 29:
        if u in (7, 24) or v == 28:
            return (0x90, 0x90, 0x98, 0xFF)              # sheet edge
        if 10 <= u < 22 and 21 <= v < 26:
            band = (u - 10) // 3
            return [(0x00, 0x96, 0xFF, 0xFF), (0xFF, 0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0x00, 0xFF),
                    (0x00, 0x00, 0x00, 0xFF)][band]      # printed picture
        return (0xFF, 0xFF, 0xFF, 0xFF)                  # sheet
    return CLEAR


def warning(u, v):
    """Mark 1: a triangle pointing up, yellow with a black border and "!"."""
    # Inside the triangle with apex (16, 2) and base from (1, 29) to (31, 29).
    if v < 2 or v > 29:
        return CLEAR
    half = (v - 2) * 15.0 / 27.0 + 0.5
    d = abs(u + 0.5 - 16)
    if d > half:
        return CLEAR
    if d > half - 2.0 or v >= 28:
        return (0x10, 0x10, 0x10, 0xFF)
    if 15 <= u < 17 and (10 <= v < 21 or 23 <= v < 26):
        return (0x10, 0x10, 0x10, 0xFF)
    return (0xFF, 0xD8, 0x00, 0xFF)


def error(u, v):
    """Mark 2: a red disc with a dark rim and a white cross."""
    dx, dy = u + 0.5 - 16, v + 0.5 - 16
    r2 = dx * dx + dy * dy
    if r2 > 15 * 15:
        return CLEAR
    if r2 > 13.5 * 13.5:
        return (0x80, 0x00, 0x00, 0xFF)
    if abs(abs(dx) - abs(dy)) < 1.8 and abs(dx) < 8:
        return (0xFF, 0xFF, 0xFF, 0xFF)
    return (0xE0, 0x10, 0x10, 0xFF)


def cartridge(colour):
    """An ink cartridge: a tall body in the ink's colour, a grey cap and a white label band."""
    def draw(u, v):
        if 9 <= u < 23 and 1 <= v < 6:
            return (0x30, 0x30, 0x30, 0xFF) if u in (9, 22) or v == 1 else (0x80, 0x80, 0x88, 0xFF)  # cap
        if 7 <= u < 25 and 6 <= v < 31:
            if u in (7, 24) or v in (6, 30):
                return (0x30, 0x30, 0x30, 0xFF)          # outline
            if 10 <= u < 22 and 9 <= v < 12:
                return (0xFF, 0xFF, 0xFF, 0xFF)          # label
            return colour + (0xFF,)                      # ink
        return CLEAR
    return draw


# id: (drawing, sizes); the ink colours are those of the status dialog's gauges.
ICONS = {
    128: (printer, (48, 32, 16)),
    134: (warning, (32, 16)),
    135: (error, (32, 16)),
    137: (cartridge((0, 0, 0)), (32, 16)),          # black
    138: (cartridge((0, 150, 255)), (32, 16)),      # cyan
    139: (cartridge((128, 255, 255)), (32, 16)),    # light cyan
    140: (cartridge((255, 128, 255)), (32, 16)),    # light magenta
    141: (cartridge((255, 0, 255)), (32, 16)),      # magenta
    142: (cartridge((255, 255, 0)), (32, 16)),      # yellow
}


def image(draw, size):
    """One 32-bit image of an icon file: info header, bottom-up BGRA rows, an empty AND mask.
    The drawing's 32 x 32 grid is sampled at the pixel centres."""
    rows = []
    for y in range(size - 1, -1, -1):
        row = b''
        for x in range(size):
            r, g, b, a = draw(int((x + 0.5) * 32 / size), int((y + 0.5) * 32 / size))
            row += struct.pack('<BBBB', b, g, r, a)
        rows.append(row)
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    return info + b''.join(rows) + b'\0' * (mask_row * size)


def icon_file(draw, sizes):
    images = [image(draw, s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


def write_if_changed(path, data):
    if os.path.exists(path) and open(path, 'rb').read() == data:
        return
    with open(path, 'wb') as f:
        f.write(data)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    script = ['// Written by make_garroway_icons.py: the print manager\'s icons.', '']
    for iid, (draw, sizes) in sorted(ICONS.items()):
        name = 'Garroway%d.ico' % iid
        write_if_changed(os.path.join(outdir, name), icon_file(draw, sizes))
        script.append('%d ICON "%s"' % (iid, name))
    write_if_changed(os.path.join(outdir, 'GarrowayIcons.rc'), ('\n'.join(script) + '\n').encode('utf-8'))


if __name__ == '__main__':
    main()
