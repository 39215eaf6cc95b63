#!/usr/bin/env python3
"""Draws the pictures of the driver's resource modules and writes their resource scripts:

  taviskimg.rc         the common resource module Taviskimg64 / Taviskimg32: the bitmaps of the
                       pages and dialogs and cursor 5279
  taviskres_images.rc  the pictures of the UI resource module Taviskres32: icon 920, bitmap
                       16151 and the built-in watermark pictures (type 16000, 16001 + i)
  images_contact.png   every bitmap on one sheet, to look at

The pictures are simple drawings of our own (page outlines, arrows, swatches). Bitmaps whose
transparent colour is 0xC6C3C6 (the 68 ids of MASK_IDS) are drawn over 8 bits per pixel on that
colour, every other bitmap with 8 bits on 0x808000 (RGB 0, 128, 128); 5293 to 5296 (the colour
previews that the colour dialog adjusts) are 24-bit bottom-up."""
import argparse
import os
import struct
import zlib

import picture_tables as P


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.put(x, y, c)
                elif fill is not None:
                    self.put(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)


def rgb(v):
    return tuple(v)


BLACK, WHITE, GRAY, DARK = (0, 0, 0), (255, 255, 255), (160, 160, 160), (64, 64, 64)


def hue(i):
    """A colour of the wheel at step i of 12."""
    k = (i % 12) / 12 * 6
    seg, f = int(k), k - int(k)
    up, down = int(255 * f), int(255 * (1 - f))
    return [(255, up, 0), (down, 255, 0), (0, 255, up), (0, down, 255), (up, 0, 255), (255, 0, down)][seg]


def draw(pid, entry):
    """The drawing of one picture: its kind says what it shows, its id varies the details."""
    w, h = entry['size']
    c = Canvas(w, h, rgb(entry['bg']))
    kind = entry['kind']
    if kind == 'page':  # a sheet of paper, landscape when wider
        c.rect(2, 2, w - 4, h - 4, DARK, WHITE)
        c.rect(4, 4, w - 2, h - 2, GRAY)
        c.rect(2, 2, w - 4, h - 4, DARK, WHITE)
        for k in range(3):
            c.line(5, 6 + 4 * k, w - 8 - 3 * (pid % 3), 6 + 4 * k, hue(pid + k))
    elif kind == 'overlay':  # a small arrow: the direction from the id
        d = (pid // 5) % 4
        mid = w // 2
        if d in (0, 2):
            c.line(1, mid, w - 2, mid, BLACK)
            tip = w - 2 if d == 0 else 1
            step = -1 if d == 0 else 1
            for k in range(1, 4):
                c.line(tip + step * k, mid - k, tip + step * k, mid + k, BLACK)
        else:
            c.line(mid, 1, mid, h - 2, BLACK)
            tip = 1 if d == 1 else h - 2
            step = 1 if d == 1 else -1
            for k in range(1, 4):
                c.line(mid - k, tip + step * k, mid + k, tip + step * k, BLACK)
    elif kind == 'sample':  # a sample image: sky, sun and hills, in colour or gray
        grey = entry.get('gray', False)
        for y in range(h):
            for x in range(w):
                col = (90 + y * 100 // h, 150 + y * 80 // h, 230) if y < h * 3 // 5 else (40 + x * 60 // w, 140, 50)
                if grey:
                    g = (col[0] * 30 + col[1] * 59 + col[2] * 11) // 100
                    col = (g, g, g)
                c.put(x, y, col)
        c.disc(w * 2 // 3, h // 4, max(3, w // 8), (240, 240, 240) if grey else (250, 200, 40))
    elif kind == 'circle':  # the colour circle of the colour dialog
        r = min(w, h) // 2 - 1
        for y in range(h):
            for x in range(w):
                dx, dy = x - w // 2, y - h // 2
                if dx * dx + dy * dy <= r * r:
                    import math
                    a = (math.atan2(dy, dx) / (2 * math.pi)) % 1
                    base = hue(int(a * 12))
                    s = (dx * dx + dy * dy) ** 0.5 / r
                    c.put(x, y, tuple(int(255 + (v - 255) * s) for v in base))
    elif kind == 'swatch':  # colour bars
        for x in range(w):
            col = hue(x * 12 // w + pid)
            for y in range(h):
                c.put(x, y, col)
        c.rect(0, 0, w - 1, h - 1, DARK)
    elif kind == 'scene':  # a scene picture: a person, a landscape, a night view ...
        c.rect(0, 0, w - 1, h - 1, DARK, hue(pid))
        c.disc(w // 2, h // 3, h // 6, WHITE)
        c.rect(w // 2 - h // 8, h // 2, w // 2 + h // 8, h - 6, WHITE, WHITE)
    elif kind == 'printer':  # a printer with a sheet
        c.rect(3, h // 3, w - 4, h - 5, DARK, (220, 220, 220))
        c.rect(w // 4, 3, w * 3 // 4, h // 3, DARK, WHITE)
        c.rect(w // 4, h - 8, w * 3 // 4, h - 2, DARK, WHITE)
        c.disc(w - 9, h // 2, 2, hue(pid))
    elif kind == 'info':  # the balloon's information mark
        c.disc(w // 2, h // 2, min(w, h) // 2 - 1, (40, 90, 200))
        c.rect(w // 2 - 1, h // 2 - 2, w // 2 + 1, h - 7, WHITE, WHITE)
        c.rect(w // 2 - 1, 5, w // 2 + 1, 7, WHITE, WHITE)
    elif kind == 'watermark':  # a built-in watermark picture: a stamp frame with bars
        c.rect(2, 2, w - 3, h - 3, rgb(entry['ink']))
        c.rect(5, 5, w - 6, h - 6, rgb(entry['ink']))
        for k in range(4):
            c.rect(12 + k * (w - 24) // 4, h // 3, 12 + (k + 1) * (w - 24) // 4 - 4, h * 2 // 3, rgb(entry['ink']), rgb(entry['ink']))
    else:
        raise SystemExit('unknown picture kind %r of %d' % (kind, pid))
    return c


def bmp_bytes(c, bits):
    """A bitmap file (bottom-up rows) of 8 or 24 bits per pixel."""
    if bits == 24:
        stride = (c.w * 3 + 3) & ~3
        rows = []
        for y in range(c.h - 1, -1, -1):
            row = b''.join(bytes((b, g, r)) for (r, g, b) in c.px[y])
            rows.append(row + b'\0' * (stride - len(row)))
        palette = b''
    else:
        colours = []
        index = {}
        for row in c.px:
            for p in row:
                if p not in index:
                    index[p] = len(colours)
                    colours.append(p)
        if len(colours) > 256:  # quantise to 6 x 6 x 6 steps
            def q(p):
                return tuple(min(255, round(v / 51) * 51) for v in p)
            c.px = [[q(p) if p != c.px[0][0] else p for p in row] for row in c.px]
            return bmp_bytes(c, bits)
        stride = (c.w + 3) & ~3
        rows = []
        for y in range(c.h - 1, -1, -1):
            row = bytes(index[p] for p in c.px[y])
            rows.append(row + b'\0' * (stride - len(row)))
        palette = b''.join(bytes((b, g, r, 0)) for (r, g, b) in colours)
        palette += b'\0' * (4 * 256 - len(palette))
    pixels = b''.join(rows)
    header = struct.pack('<IiiHHIIiiII', 40, c.w, c.h, 1, bits, 0, len(pixels), 2835, 2835,
                         256 if bits == 8 else 0, 0)
    off = 14 + 40 + len(palette)
    return b'BM' + struct.pack('<IHHI', off + len(pixels), 0, 0, off) + header + palette + pixels


def cursor_bytes():
    """Cursor 5279: a 32 x 32 cross-hair over the colour circle, hot spot in the middle."""
    xor = bytearray(128)
    and_mask = bytearray(b'\xff' * 128)
    for i in range(32):
        for (x, y) in ((i, 15), (i, 16), (15, i), (16, i)):
            if abs(x - 15.5) > 3 or abs(y - 15.5) > 3:
                row = 31 - y  # bottom-up
                and_mask[row * 4 + x // 8] &= ~(0x80 >> (x % 8)) & 0xFF
    dib = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 0) + bytes((0, 0, 0, 0, 255, 255, 255, 0))
    dib += bytes(xor) + bytes(and_mask)
    return struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', 32, 32, 0, 0, 16, 16, len(dib), 22) + dib


def icon_bytes(c):
    """Icon 920 (32 x 32, 24 bits, no transparent pixels)."""
    stride = 96
    rows = [b''.join(bytes((b, g, r)) for (r, g, b) in c.px[y]) for y in range(c.h - 1, -1, -1)]
    dib = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 24, 0, stride * 32 + 128, 0, 0, 0, 0) + b''.join(rows) + bytes(128)
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 24, len(dib), 22) + dib


def png_bytes(w, h, px):
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in px)

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def contact_sheet(pictures, path):
    cell = 160
    cols = 12
    rows = (len(pictures) + cols - 1) // cols
    W, H = cols * cell, rows * cell
    px = [[(255, 255, 255)] * W for _ in range(H)]
    for n, (pid, c) in enumerate(pictures):
        ox, oy = (n % cols) * cell + 4, (n // cols) * cell + 4
        scale = max(1, min((cell - 8) // max(c.w, 1), (cell - 8) // max(c.h, 1), 4))
        for y in range(min(c.h * scale, cell - 8)):
            for x in range(min(c.w * scale, cell - 8)):
                px[oy + y][ox + x] = c.px[y // scale][x // scale]
    with open(path, 'wb') as f:
        f.write(png_bytes(W, H, px))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', required=True)
    out = ap.parse_args().out
    os.makedirs(os.path.join(out, 'pictures'), exist_ok=True)
    sheet = []

    def bitmap_file(pid, entry, prefix='bmp'):
        c = draw(pid, entry)
        name = os.path.join(out, 'pictures', '%s%d.bmp' % (prefix, pid))
        with open(name, 'wb') as f:
            f.write(bmp_bytes(c, entry['bits']))
        sheet.append((pid, c))
        return name

    lines = ['// Written by make_images.py from picture_tables.py.', 'LANGUAGE 0, 0']
    for pid, entry in sorted(P.common_bitmaps().items()):
        lines.append('%d BITMAP "%s"' % (pid, bitmap_file(pid, entry)))
    with open(os.path.join(out, 'pictures', 'cur5279.cur'), 'wb') as f:
        f.write(cursor_bytes())
    lines += ['5279 CURSOR "%s"' % os.path.join(out, 'pictures', 'cur5279.cur'), '']
    with open(os.path.join(out, 'taviskimg.rc'), 'w') as f:
        f.write('\n'.join(lines))

    lines = ['// Written by make_images.py from picture_tables.py.', 'LANGUAGE 9, 1']
    icon = draw(920, {'size': (32, 32), 'bg': (255, 255, 255), 'kind': 'printer', 'bits': 24})
    with open(os.path.join(out, 'pictures', 'ico920.ico'), 'wb') as f:
        f.write(icon_bytes(icon))
    lines.append('920 ICON "%s"' % os.path.join(out, 'pictures', 'ico920.ico'))
    for pid, entry in sorted(P.ui_bitmaps().items()):
        lines.append('%d BITMAP "%s"' % (pid, bitmap_file(pid, entry)))
    for pid, entry in sorted(P.watermark_pictures().items()):
        lines.append('%d 16000 "%s"' % (pid, bitmap_file(pid, entry, 'wm')))
    lines.append('')
    with open(os.path.join(out, 'taviskres_images.rc'), 'w') as f:
        f.write('\n'.join(lines))
    contact_sheet(sheet, os.path.join(out, 'images_contact.png'))


if __name__ == '__main__':
    main()
