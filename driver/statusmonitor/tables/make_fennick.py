#!/usr/bin/env python3
"""Writes the table module's C++ data, resource script and pictures from fennick_tables.py.

    make_fennick.py OUTPUT_FOLDER

OUTPUT_FOLDER/FennickData.inc    the tables as initialisers of the row types in FennickTables.h
OUTPUT_FOLDER/Fennick.rc         the bitmaps and icon groups by id
OUTPUT_FOLDER/pictures/          the pictures (ours: drawn here, sized and coloured as listed; the
                                 printer, status, maintenance-box, paper and package pictures from
                                 the shapes of PICTURES)
The ink report rows are made by rule (INK_*_REPORT_RULES), one per slot.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fennick_tables as t  # noqa: E402


def c_int(v):
    return str(v) if v >= 0 else "(%d)" % v


def rows(name, typ, items):
    body = ",\n".join("    {%s}" % ", ".join(items_row) for items_row in items)
    return "const %s %s[] = {\n%s,\n};\n" % (typ, name, body)


def status_code_rows():
    out = []
    for state, error, warning, detail, number in t.STATUS_CODE:
        pats = [state, error, warning] + list(t.PATTERN_TAIL)
        out.append(["{%s}" % ", ".join("0x%04X" % p for p in pats), "0x%XULL" % detail, str(number), "{0}"])
    return out


def status_info_rows():
    return [[c_int(v) for v in row + t.INFO_TAIL] for row in t.STATUS_INFO]


def cart_rows(column):
    out = [[c_int(slot_row[column]), str(slot_row[3]), str(slot_row[4]), str(slot)] for slot, slot_row in enumerate(t.INK_SLOTS)]
    out.append([c_int(v) for v in t.INK_CART_END])
    return out


def report_rows(rules):
    out = []
    for bit, message, flag, first, second in rules:
        for slot, meter in enumerate(t.INK_METER_IDS):
            mask = (1 << (44 + slot)) if bit == "slot-bit" else (1 << (4 * slot + bit))
            out.append(["0x%XULL" % mask, str(meter), "0", "%dULL" % message, str(flag), str(first), str(second), "0"])
    out.append(["0ULL", "0", "0", "0ULL", "0", "0", "0", "0"])
    return out


def ink_name(name):
    units = [ord(c) for c in name] + [0] * (4 - len(name))
    return "{%s}" % ", ".join("0x%04X" % u for u in units)


def write_data(path):
    parts = ["// Written by make_fennick.py from fennick_tables.py: do not edit.\n"]
    parts.append("constexpr int32_t kPrinterTypeId = %d;\n" % t.PRINTER_TYPE_ID)
    parts.append("constexpr int32_t kCountryId = %d;\n" % t.COUNTRY_ID)
    parts.append("constexpr int32_t kInkCount = %d;\n" % t.INK_COUNT)
    parts.append("constexpr int32_t kInkGrayOut = %d;\n" % t.INK_GRAY_OUT)
    parts.append("constexpr int32_t kRcAllColor = %d;\n" % t.RC_ALL_COLOR)
    parts.append(rows("kStatusCode", "STM_STATUS_CODE", status_code_rows()))
    parts.append(rows("kStatusInfo", "STM_STATUS_INFO", [["{%s}" % ", ".join(r)] for r in status_info_rows()]))
    parts.append(rows("kInkCart", "STM_INK_CART", cart_rows(0)))
    parts.append(rows("kInkCsicCart", "STM_INK_CART", cart_rows(1)))
    parts.append(rows("kInkIOCartSx", "STM_INK_CART", cart_rows(2)))
    parts.append(rows("kInkIOCart", "STM_INK_CART", [[c_int(v) for v in r] for r in t.INK_IO_CART + [t.INK_CART_END]]))
    parts.append(rows("kInkStatusInfo", "STM_INK_STATUS_INFO",
                      [[str(code), ink_name(name)] for code, name in t.INK_STATUS_INFO] + [["0", ink_name("")]]))
    parts.append(rows("kColorNotify", "STM_COLOR_NOTIFY", [[c_int(v) for v in r] for r in t.COLOR_NOTIFY + [t.COLOR_NOTIFY_END]]))
    parts.append(rows("kMonitorSetting", "STM_MONITOR_SETTING", [[str(a), str(b)] for a, b in t.MONITOR_SETTING] + [["0", "0"]]))
    parts.append(rows("kPrinterBmp", "STM_PRINTER_BMP",
                      [[str(k), str(i)] + [str(v) for v in t.PRINTER_BMP_TAIL] for k, i in t.PRINTER_BMP] +
                      [["0", "0"] + [str(v) for v in t.PRINTER_BMP_TAIL]]))
    parts.append(rows("kCsicCheck", "STM_CSIC_CHECK",
                      [[str(1 << s), str(s), str(s)] for s in range(t.INK_COUNT)] + [[c_int(v) for v in t.CSIC_CHECK_END]]))
    a, b, c, msg, value = t.INK_CONDITION_FIELDS
    parts.append(rows("kInkConditionId", "STM_INK_CONDITION_ID",
                      [[str(m), str(a), str(b), str(c), "%dULL" % msg, str(value), str(s)]
                       for m, s in zip(t.INK_METER_IDS, t.INK_SECOND_IDS)] + [["0", "0", "0", "0", "0ULL", "0", "0"]]))
    parts.append(rows("kInkErrReportId", "STM_INK_REPORT_ID", report_rows(t.INK_ERR_REPORT_RULES)))
    parts.append(rows("kInkWrnReportId", "STM_INK_REPORT_ID", report_rows(t.INK_WRN_REPORT_RULES)))
    parts.append(rows("kCartColorCode", "STM_CART_COLOR_CODE", [[str(a), str(b)] for a, b in t.CART_COLOR_CODE]))
    parts.append("const int32_t kCheckBeforePrinting[%d] = {%s};\n" % (len(t.CHECK_BEFORE_PRINTING),
                                                                     ", ".join(map(str, t.CHECK_BEFORE_PRINTING))))
    parts.append("const int32_t kCompileSw[%d] = {%s};\n" % (len(t.COMPILE_SW), ", ".join(map(str, t.COMPILE_SW))))
    with open(path, "w") as f:
        f.write("\n".join(parts))


# --- pictures ---------------------------------------------------------------------------------

def colour(seed, k):
    h = zlib.crc32(b"%d-%d" % (seed, k))
    return (h & 0xFF, (h >> 8) & 0xFF, (h >> 16) & 0xFF)


def palette(bpp, seed):
    n = 1 << bpp
    # A grey ramp with a few colours of the picture's own.
    pal = []
    for i in range(n):
        g = i * 255 // (n - 1)
        pal.append((g, g, g))
    for k in range(1, min(n, 6)):
        pal[k] = colour(seed, k)
    return pal


def pixel_index(x, y, w, h, n):
    """A frame, a diagonal and a band: enough to tell the pictures apart."""
    if x == 0 or y == 0 or x == w - 1 or y == h - 1:
        return 1
    if abs(x * h - y * w) < max(w, h):
        return 2
    if h // 3 <= y < 2 * h // 3:
        return 3 + (x * 2 // max(1, w)) % 2
    return n - 1


def dib(w, h, bpp, seed, height_field=None, mask=False):
    """BITMAPINFOHEADER, palette and bottom-up rows (and an AND mask for icons)."""
    n = 1 << bpp if bpp <= 8 else 0
    pal = palette(bpp, seed) if n else []
    stride = ((w * bpp + 31) // 32) * 4
    pixels = bytearray()
    for row in range(h - 1, -1, -1):
        line = bytearray()
        if bpp <= 8:
            bits = 0
            acc = 0
            for x in range(w):
                acc = (acc << bpp) | pixel_index(x, row, w, h, n)
                bits += bpp
                if bits == 8:
                    line.append(acc)
                    acc = bits = 0
            if bits:
                line.append(acc << (8 - bits))
        else:
            for x in range(w):
                k = pixel_index(x, row, w, h, 8)
                r, g, b = colour(seed, k) if k < 7 else (255, 255, 255)
                line += bytes((b, g, r)) + (bytes((255,)) if bpp == 32 else b"")
        line += b"\0" * (stride - len(line))
        pixels += line
    masks = bytearray()
    if mask:
        mstride = ((w + 31) // 32) * 4
        masks = bytearray(mstride * h)  # every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, w, height_field if height_field is not None else h, 1, bpp, 0,
                         len(pixels), 0, 0, n, 0)
    pal_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in pal)
    return header + pal_bytes + bytes(pixels) + bytes(masks), n


def render(w, h, background, shapes):
    """The rows (top first) of RGB pixels of a drawn picture."""
    px = [[background] * w for _ in range(h)]

    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            px[y][x] = c

    for shape in shapes:
        kind = shape[0]
        if kind == "rect":
            _, x0, y0, x1, y1, c = shape
            for y in range(max(0, y0), min(h, y1)):
                for x in range(max(0, x0), min(w, x1)):
                    px[y][x] = c
        elif kind == "frame":
            _, x0, y0, x1, y1, c = shape
            for x in range(x0, x1):
                put(x, y0, c)
                put(x, y1 - 1, c)
            for y in range(y0, y1):
                put(x0, y, c)
                put(x1 - 1, y, c)
        elif kind == "disc":
            _, cx, cy, r, c = shape
            for y in range(cy - r, cy + r + 1):
                for x in range(cx - r, cx + r + 1):
                    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                        put(x, y, c)
        elif kind == "line":
            _, x0, y0, x1, y1, width, c = shape
            steps = max(abs(x1 - x0), abs(y1 - y0), 1)
            for i in range(steps + 1):
                x = x0 + (x1 - x0) * i / steps
                y = y0 + (y1 - y0) * i / steps
                for dy in range(-(width // 2), width - width // 2):
                    for dx in range(-(width // 2), width - width // 2):
                        put(int(round(x)) + dx, int(round(y)) + dy, c)
        elif kind == "triangle":
            _, ax, ay, bx, by, qx, qy, c = shape

            def side(px_, py_, x1, y1, x2, y2):
                return (px_ - x2) * (y1 - y2) - (x1 - x2) * (py_ - y2)

            for y in range(min(ay, by, qy), max(ay, by, qy) + 1):
                for x in range(min(ax, bx, qx), max(ax, bx, qx) + 1):
                    d1, d2, d3 = side(x, y, ax, ay, bx, by), side(x, y, bx, by, qx, qy), side(x, y, qx, qy, ax, ay)
                    if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                        put(x, y, c)
        else:
            raise ValueError("unknown shape %r" % (kind,))
    return px


def write_drawn_bmp(path, w, h, bpp, background, shapes):
    """A drawn picture as a bitmap file (bottom-up rows): 8 bits with a colour table of the
    picture's own colours, or 24 bits."""
    rows = render(w, h, background, shapes)
    table = []
    if bpp in (4, 8):
        table = sorted({c for row in rows for c in row})
        if len(table) > (1 << bpp):
            raise ValueError("%s: more than %d colours for %d bits" % (path, 1 << bpp, bpp))
        table += [(0, 0, 0)] * ((1 << bpp) - len(table))
    elif bpp != 24:
        raise ValueError("%s: drawn pictures have 4, 8 or 24 bits" % path)
    index = {c: i for i, c in enumerate(table)}
    stride = ((w * bpp + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bpp == 4:
            codes = [index[c] for c in row] + [0]
            for x in range(0, w, 2):
                line.append((codes[x] << 4) | (codes[x + 1] if x + 1 < w else 0))
        else:
            for c in row:
                line += bytes((index[c],)) if bpp == 8 else bytes((c[2], c[1], c[0]))
        pixels += line + b"\0" * (stride - len(line))
    colours = len(table)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, len(pixels), 0, 0, colours, 0)
    table_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
    offset = 14 + 40 + len(table_bytes)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + table_bytes + bytes(pixels))


def write_bmp(path, w, h, bpp, seed):
    body, _ = dib(w, h, bpp, seed)
    offset = 14 + 40 + (4 << bpp if bpp <= 8 else 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body)


def write_ico(path, images, seed):
    entries = []
    blobs = []
    offset = 6 + 16 * len(images)
    for k, (w, h, bpp) in enumerate(images):
        body, n = dib(w, h, bpp, seed * 16 + k, height_field=2 * h, mask=True)
        entries.append(struct.pack("<BBBBHHII", w % 256, h % 256, n if n < 256 else 0, 0, 1, bpp, len(body), offset))
        blobs.append(body)
        offset += len(body)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs))


def write_pictures(out):
    folder = os.path.join(out, "pictures")
    os.makedirs(folder, exist_ok=True)
    lines = ["// Written by make_fennick.py: the table module's pictures by id.\n"]
    ids = sorted(set(t.BITMAPS) | set(t.PICTURES))
    for i in ids:
        name = "bitmap%d.bmp" % i
        if i in t.PICTURES:
            w, h, background, shapes = t.PICTURES[i]
            if i in t.BITMAPS and t.BITMAPS[i][:2] != (w, h):
                raise ValueError("picture %d: drawn at another size than listed" % i)
            bpp = t.BITMAPS[i][2] if i in t.BITMAPS else 24
            write_drawn_bmp(os.path.join(folder, name), w, h, bpp, background, shapes)
        else:
            w, h, bpp = t.BITMAPS[i]
            write_bmp(os.path.join(folder, name), w, h, bpp, i)
        lines.append('%d BITMAP "%s"\n' % (i, os.path.join(folder, name)))
    for i, images in sorted(t.ICONS.items()):
        name = "icon%d.ico" % i
        write_ico(os.path.join(folder, name), images, i)
        lines.append('%d ICON "%s"\n' % (i, os.path.join(folder, name)))
    with open(os.path.join(out, "Fennick.rc"), "w") as f:
        f.writelines(lines)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_data(os.path.join(out, "FennickData.inc"))
    try:
        write_pictures(out)
    except ValueError as error:
        sys.exit("make_fennick.py: " + str(error))


if __name__ == "__main__":
    main()
