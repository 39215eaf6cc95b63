"""Writes the resource scripts of the status monitor's UI resource module.

Usage: make_stm_ui.py <output folder>
Writes KV470STMUI.rc (left to right) and KV470STMUIR.rc (template 102 with WS_EX_RTLREADING)
from stm_ui_strings.py, stm_ui_dialogs.py and stm_ui_tray.py beside this file.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stm_ui_dialogs import DIALOGS, STEP_RESOURCES  # noqa: E402
from stm_ui_strings import STRINGS as UI_STRINGS  # noqa: E402
import stm_ui_tray  # noqa: E402
from stm_ui_alerts import ALERT_DIALOGS, ALERT_STRINGS, FY11_TEMPLATES  # noqa: E402
from stm_ui_ordering import ORDERING_DIALOGS, ORDERING_STRINGS  # noqa: E402
import stm_ui_ordering  # noqa: E402
import stm_ui_icons  # noqa: E402
from stm_ui_package import PACKAGE_DIALOGS, PACKAGE_STRINGS, INK_TABLE  # noqa: E402

if set(DIALOGS) & set(ALERT_DIALOGS):
    raise SystemExit("a template is given twice: %s" % sorted(set(DIALOGS) & set(ALERT_DIALOGS)))
DIALOGS = {**DIALOGS, **ALERT_DIALOGS}
if set(DIALOGS) & set(ORDERING_DIALOGS):
    raise SystemExit("a template is given twice: %s" % sorted(set(DIALOGS) & set(ORDERING_DIALOGS)))
DIALOGS = {**DIALOGS, **ORDERING_DIALOGS}
if set(DIALOGS) & set(PACKAGE_DIALOGS):
    raise SystemExit("a template is given twice: %s" % sorted(set(DIALOGS) & set(PACKAGE_DIALOGS)))
DIALOGS = {**DIALOGS, **PACKAGE_DIALOGS}


def merged_strings():
    """The one string table: an id given by two sources fails the build."""
    out = dict(UI_STRINGS)
    for source in (stm_ui_tray.STRINGS, ALERT_STRINGS, ORDERING_STRINGS, PACKAGE_STRINGS):
        for key, text in source.items():
            if key in out:
                raise SystemExit("string %d is given twice" % key)
            out[key] = text
    return out


STRINGS = merged_strings()

RTL_TEMPLATE = 102
# Templates that read right to left in the right-to-left module besides the status window's.
RTL_TEMPLATES = (RTL_TEMPLATE, 105)

# The ink meter's marks: base 15000 (warning) and 15001 (error), each in four sizes (ids base,
# base + 4, base + 8, base + 12, largest first) with its mask at id + 2. Our pictures: a disc
# (warning amber with a dark bar, error red with a white bar) on white; the mask black where the
# mark shows.
MARK_SIZES = (32, 24, 16, 12)
MARK_COLOURS = {15000: ((255, 176, 0), (40, 40, 40)), 15001: ((220, 0, 0), (255, 255, 255))}


def bmp(width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y from the top."""
    import struct
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += bytes(row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def mark_pictures(folder):
    """Writes the mark bitmaps; returns (id, path) pairs."""
    out = []
    for base, (disc, bar) in MARK_COLOURS.items():
        for i, size in enumerate(MARK_SIZES):
            r = size / 2.0

            def inside(x, y, r=r):
                return (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= (r - 0.5) ** 2

            def image(x, y, r=r, size=size, disc=disc, bar=bar, inside=inside):
                if not inside(x, y):
                    return (255, 255, 255)
                if abs(x + 0.5 - r) <= max(1, size // 10) and size * 0.2 <= y <= size * 0.75:
                    return bar
                return disc

            def mask(x, y, inside=inside):
                return (0, 0, 0) if inside(x, y) else (255, 255, 255)

            for rid, fn in ((base + 4 * i, image), (base + 4 * i + 2, mask)):
                path = os.path.join(folder, "mark_%d.bmp" % rid)
                write_bytes(path, bmp(size, size, fn))
                out.append((rid, path))
    return sorted(out)


def ico(size, pixel):
    """A one-image 32-bit icon file; pixel(x, y) gives (r, g, b, a) with y from the top."""
    import struct
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = pixel(x, y)
            xor += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(size):
            if pixel(x, y)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + bytes(mask)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def ico_group(images):
    """An icon file of several 32-bit images; images: (size, pixel(x, y) -> (r, g, b, a))."""
    import struct
    blobs = []
    for size, pixel in images:
        one = ico(size, pixel)
        blobs.append((size, one[6 + 16:]))
    header = struct.pack("<HHH", 0, 1, len(blobs))
    entries, offset = b"", 6 + 16 * len(blobs)
    for size, image in blobs:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return header + entries + b"".join(image for _, image in blobs)


def icon_pixel(shape, colour, size):
    """The pixel function of a window icon's shape at one size (stm_ui_icons.py)."""
    def scaled(v):
        return v * size // 16

    def printer(x, y):
        if scaled(2) <= y <= scaled(4) and scaled(4) <= x < scaled(12):
            return (255, 255, 255, 255)
        if scaled(4) <= y < scaled(13) and scaled(1) <= x < scaled(15):
            return colour + (255,)
        return (0, 0, 0, 0)

    def notice(x, y):
        c = (size - 1) / 2.0
        if (x - c) ** 2 + (y - c) ** 2 > (size / 2.0 - 1) ** 2:
            return (0, 0, 0, 0)
        if abs(x - c) <= size / 12.0 and size / 4.0 <= y <= size * 3 / 4.0:
            return (255, 255, 255, 255)
        return colour + (255,)

    def tank(full):
        def pixel(x, y):
            left, right, top, bottom = scaled(4), scaled(12) - 1, scaled(1), scaled(15) - 1
            if not (left <= x <= right and top <= y <= bottom):
                return (0, 0, 0, 0)
            edge = x in (left, right) or y in (top, bottom)
            if edge or full:
                return colour + (255,)
            return (255, 255, 255, 255)
        return pixel

    return {"printer": printer, "notice": notice, "tank full": tank(True), "tank empty": tank(False)}[shape]


def window_icons(folder):
    """Writes the status window's icons of stm_ui_icons.WINDOW_ICONS; returns (id, path) pairs."""
    out = []
    for rid, (sizes, shape, colour) in sorted(stm_ui_icons.WINDOW_ICONS.items()):
        path = os.path.join(folder, "window_%d.ico" % rid)
        write_bytes(path, ico_group([(size, icon_pixel(shape, colour, size)) for size in sizes]))
        out.append((rid, path))
    return out


def tray_icons(folder):
    """Writes the tray pictures: a printer body in the icon's colour with a white paper slot;
    returns (id, path) pairs."""
    out = []
    for rid, colour in sorted(stm_ui_tray.ICONS.items()):
        def pixel(x, y, colour=colour):
            if 2 <= y <= 4 and 4 <= x <= 11:
                return (255, 255, 255, 255)  # the paper
            if 4 <= y <= 12 and 1 <= x <= 14:
                return colour + (255,)
            return (0, 0, 0, 0)
        path = os.path.join(folder, "tray_%d.ico" % rid)
        write_bytes(path, ico(16, pixel))
        out.append((rid, path))
    return out


def item_pictures(folder):
    """The extension items' bitmaps (stm_ui_tray.ITEM_BITMAPS): returns (id, path) pairs."""
    out = []
    for rid, colour in sorted(stm_ui_tray.ITEM_BITMAPS.items()):
        def pixel(x, y, colour=colour):
            if x in (0, 15) or y in (0, 15):
                return (40, 40, 40)
            if 5 <= x <= 10 and 5 <= y <= 10:
                return (255, 255, 255)
            return colour
        path = os.path.join(folder, "item_%d.bmp" % rid)
        write_bytes(path, bmp(16, 16, pixel))
        out.append((rid, path))
    return out


def preference_pictures(folder):
    """The preferences' bitmaps 400 and 500-503 and icons 611, 612 (stm_ui_ordering.py):
    returns (bitmaps, icons) as (id, path) pairs."""
    def state(x, y):
        if x % 16 in (2, 13) and 2 <= y <= 13 or y in (2, 13) and 2 <= x % 16 <= 13:
            return (40, 40, 40)
        if x >= 16 and 4 <= x - 16 <= 11 and 4 <= y <= 11 and (abs((x - 16) - 5 - (y - 7)) <= 1 or abs((x - 16) - 7 + (y - 11)) <= 1):
            return (0, 160, 0)
        if 3 <= x % 16 <= 12 and 3 <= y <= 12:
            return (255, 255, 255)
        return (0, 0, 128)
    bitmaps = []
    path = os.path.join(folder, "pref_400.bmp")
    write_bytes(path, bmp(32, 16, state))
    bitmaps.append((400, path))
    for rid, colour in sorted(stm_ui_ordering.PREVIEW_COLOURS.items()):
        def preview(x, y, colour=colour):
            if 10 <= y <= 16 and 16 <= x <= 31:
                return (255, 255, 255)
            if 16 <= y <= 36 and 6 <= x <= 41:
                return colour
            return (240, 240, 240)
        path = os.path.join(folder, "pref_%d.bmp" % rid)
        write_bytes(path, bmp(48, 48, preview))
        bitmaps.append((rid, path))
    icons = []
    for rid, colour in sorted(stm_ui_ordering.ICON_COLOURS.items()):
        def pixel(x, y, colour=colour):
            return colour + (255,) if 2 <= x <= 13 and 2 <= y <= 13 else (0, 0, 0, 0)
        path = os.path.join(folder, "pref_%d.ico" % rid)
        write_bytes(path, ico(16, pixel))
        icons.append((rid, path))
    return bitmaps, icons


def menu_lines():
    lines = []
    for mid, items in sorted(stm_ui_tray.MENUS.items()):
        lines += ["", "%d MENU" % mid, "BEGIN", "    POPUP %s" % quote("Tray"), "    BEGIN"]
        lines += ["        MENUITEM %s, %d" % (quote(text), cid) for text, cid in items]
        lines += ["    END", "END"]
    return lines


def write_bytes(path, data):
    if not os.path.exists(path) or open(path, "rb").read() != data:
        with open(path, "wb") as f:
            f.write(data)


def quote(text):
    out = []
    for ch in text:
        if ch == '"':
            out.append('""')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\\":
            out.append("\\\\")
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            out.append("\\x%04x" % ord(ch))
    return "L\"" + "".join(out) + "\""


def control_line(control):
    kind, text, cid, x, y, w, h = control[:7]
    style = control[7] if len(control) > 7 else None
    if kind.startswith('"'):
        return "    CONTROL %s, %d, %s, %s, %d, %d, %d, %d" % (
            quote(text), cid, kind, style or "WS_CHILD | WS_VISIBLE", x, y, w, h)
    if kind == "EDITTEXT":  # an edit control has no text in the script
        line = "    EDITTEXT %d, %d, %d, %d, %d" % (cid, x, y, w, h)
    else:
        line = "    %s %s, %d, %d, %d, %d, %d" % (kind, quote(text), cid, x, y, w, h)
    if style:
        line += ", " + style
    return line


def dialog_lines(did, d, rtl):
    ex = d.get("exstyle", "")
    if rtl and did in RTL_TEMPLATES:
        ex = (ex + " | " if ex else "") + "WS_EX_RTLREADING"
    lines = ["%d DIALOGEX 0, 0, %d, %d" % (did, d["size"][0], d["size"][1]), "STYLE " + d["style"]]
    if ex:
        lines.append("EXSTYLE " + ex)
    if d.get("caption") is not None:
        lines.append("CAPTION " + quote(d["caption"]))
    font = d.get("font", (8, "MS Shell Dlg 2"))
    lines.append("FONT %d, %s" % (font[0], quote(font[1])))
    lines.append("BEGIN")
    lines.extend(control_line(c) for c in d["controls"])
    lines.append("END")
    return lines


def step_resources(folder):
    """Writes the step resources; returns (id, path) pairs."""
    import struct
    out = []
    for rid, (title, pages) in sorted(STEP_RESOURCES.items()):
        data = struct.pack("<H", len(pages))
        for page in pages:
            data += struct.pack("<4H", *page)
        data += title.encode("cp1252") + b"\0"
        path = os.path.join(folder, "step_%d.bin" % rid)
        write_bytes(path, data)
        out.append((rid, path))
    return out


def script(rtl, pictures, steps, icons=(), without=()):
    lines = ["// Written by make_stm_ui.py from stm_ui_strings.py, stm_ui_dialogs.py and stm_ui_tray.py: do not edit.",
             "#include <windows.h>", "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US", "STRINGTABLE", "BEGIN"]
    for key in sorted(STRINGS):
        lines.append("    %d, %s" % (key, quote(STRINGS[key])))
    lines.append("END")
    for rid, path in pictures:
        lines.append('%d BITMAP "%s"' % (rid, path.replace("\\", "/")))
    for rid, path in steps:
        lines.append('%d RCDATA "%s"' % (rid, path.replace("\\", "/")))
    for rid, path in icons:
        lines.append('%d ICON "%s"' % (rid, path.replace("\\", "/")))
    lines.extend(menu_lines())
    for did in sorted(DIALOGS):
        if did in without:
            continue
        lines.append("")
        lines.extend(dialog_lines(did, DIALOGS[did], rtl))
    return "\n".join(lines) + "\n"


def ink_icons(folder):
    """The cartridge icons of the information dialog (stm_ui_alerts.INK_ICON_COLOURS): a 16 x 16
    drop; returns (id, path) pairs."""
    import stm_ui_alerts
    out = []
    for rid, colour in sorted(stm_ui_alerts.INK_ICON_COLOURS.items()):
        def pixel(x, y, colour=colour):
            inside = (x - 7.5) ** 2 + (y - 9.5) ** 2 <= 30 or (y < 9 and abs(x - 7.5) <= (y - 1) * 0.6)
            return colour + (255,) if inside else (0, 0, 0, 0)
        path = os.path.join(folder, "ink_%d.ico" % rid)
        write_bytes(path, ico(16, pixel))
        out.append((rid, path))
    return out


def two_sided_picture(folder):
    """Image 30500 of the two-sided notice: a sheet (white, printed lines) beside its turned-over
    form (grey), an arrow between them, on the button face; returns (id, path)."""
    def pixel(x, y):
        if 20 <= y < 90 and (60 <= x < 150 or 270 <= x < 360):
            back = x >= 270
            if (y - 28) % 10 < 3 and 70 <= (x - 210 if back else x) < 140:
                return (150, 150, 150) if back else (40, 40, 40)
            return (215, 215, 215) if back else (255, 255, 255)
        if 180 <= x < 240 and abs(y - 55) <= (4 if x < 222 else 240 - x):
            return (30, 90, 200)
        return (240, 240, 240)
    path = os.path.join(folder, "two_sided_30500.bmp")
    write_bytes(path, bmp(418, 102, pixel))
    return (30500, path)


def ink_table(folder):
    """RCDATA 31190, the ink-package pop-up's ink table (stm_ui_package.INK_TABLE): records of
    three 16-bit little-endian values, ended by (0xFFFF, 0, 0); returns (id, path)."""
    import struct
    data = b""
    for index, picture, text in INK_TABLE:
        if not (0 <= index < 0xFFFF and 0 < picture <= 0xFFFF and text in STRINGS):
            raise SystemExit("ink table record %r: index below 0xFFFF, a picture id and a listed text" % ((index, picture, text),))
        data += struct.pack("<3H", index, picture, text)
    data += struct.pack("<3H", 0xFFFF, 0, 0)
    path = os.path.join(folder, "ink_table_31190.bin")
    write_bytes(path, data)
    return (31190, path)


def write(path, text):
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    pictures = mark_pictures(os.path.abspath(folder))
    steps = step_resources(os.path.abspath(folder)) + [ink_table(os.path.abspath(folder))]
    icons = tray_icons(os.path.abspath(folder))
    extra_bitmaps, extra_icons = preference_pictures(os.path.abspath(folder))
    pictures = pictures + extra_bitmaps + [two_sided_picture(os.path.abspath(folder))] + item_pictures(os.path.abspath(folder))
    icons = icons + extra_icons + ink_icons(os.path.abspath(folder)) + window_icons(os.path.abspath(folder))
    write(os.path.join(folder, "KV470STMUI.rc"), script(False, pictures, steps, icons))
    write(os.path.join(folder, "KV470STMUIR.rc"), script(True, pictures, steps, icons))
    # The standard-only form: the cartridge warnings' standard templates (no FY11 ones), and
    # the ink-package pop-up's first form only (no template 129).
    write(os.path.join(folder, "KV470STMUI06.rc"), script(False, pictures, steps, icons, FY11_TEMPLATES + [129]))


if __name__ == "__main__":
    main()
