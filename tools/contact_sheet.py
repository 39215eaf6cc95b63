#!/usr/bin/env python3
"""Writes the contact sheet of a build's screens: every PNG the tests wrote into a screens folder,
scaled down into one grid, as contact.png beside them, with contact.txt naming each cell.

    contact_sheet.py SCREENS_FOLDER [SCREENS_FOLDER ...]

Each folder gets its own sheet. Pictures are read as the suite writes them (8-bit RGB or RGBA,
any filter, not interlaced); a file that cannot be read is named in contact.txt and left out.
"""
import os
import struct
import sys
import zlib

CELL_W, CELL_H, GAP = 240, 180, 8
COLUMNS = 8
BACKGROUND = (64, 64, 64)
SHEET = "contact.png"


def read_png(path):
    """(width, height, rows of (r, g, b) tuples), or None when the file is not one we read."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        return None
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0 or width == 0 or height == 0:
        return None
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def sheet(folder):
    names = sorted(n for n in os.listdir(folder) if n.lower().endswith(".png") and n != SHEET)
    pictures, index = [], []
    for name in names:
        try:
            picture = read_png(os.path.join(folder, name))
        except (OSError, zlib.error, struct.error):
            picture = None
        if picture is None:
            index.append("-\t-\t%s (not read)" % name)
            continue
        pictures.append((name, picture))
    if not pictures:
        return 0
    rows_count = (len(pictures) + COLUMNS - 1) // COLUMNS
    width = COLUMNS * (CELL_W + GAP) + GAP
    height = rows_count * (CELL_H + GAP) + GAP
    out = [[BACKGROUND] * width for _ in range(height)]
    for k, (name, (w, h, rows)) in enumerate(pictures):
        row, column = divmod(k, COLUMNS)
        scale = max(w / CELL_W, h / CELL_H, 1.0)
        tw, th = max(1, int(w / scale)), max(1, int(h / scale))
        x0 = GAP + column * (CELL_W + GAP) + (CELL_W - tw) // 2
        y0 = GAP + row * (CELL_H + GAP) + (CELL_H - th) // 2
        for y in range(th):
            source = rows[min(h - 1, int(y * scale))]
            target = out[y0 + y]
            for x in range(tw):
                target[x0 + x] = source[min(w - 1, int(x * scale))]
        index.append("%d\t%d\t%s" % (row + 1, column + 1, name))
    write_png(os.path.join(folder, SHEET), width, height, out)
    with open(os.path.join(folder, "contact.txt"), "w") as f:
        f.write("row\tcolumn\tscreen\n" + "\n".join(index) + "\n")
    return len(pictures)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for folder in sys.argv[1:]:
        if os.path.isdir(folder):
            print("contact sheet: %d screens in %s" % (sheet(folder), os.path.join(folder, SHEET)))


if __name__ == "__main__":
    main()
