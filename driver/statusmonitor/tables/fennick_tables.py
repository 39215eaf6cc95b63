"""The KV470's status-monitor tables, row by row, as the status module reads them from Fennick.

Readable source of the table module: make_fennick.py turns it into the C++ data, the resource
script and the pictures. Values are written as the tables hold them; ANY and NONE are the two
pattern values of the status-code table (0xFFFE matches any value, 0xFFFF the empty one).
"""

ANY = 0xFFFE
NONE = 0xFFFF

PRINTER_TYPE_ID = 810
COUNTRY_ID = 2
INK_COUNT = 6
INK_GRAY_OUT = 32
RC_ALL_COLOR = 0x3F

# STM_STATUS_CODE: (state, error, warning, detail, status number); patterns 4 to 12 are the same
# in every row (PATTERN_TAIL).
PATTERN_TAIL = (ANY, ANY, NONE, ANY, ANY, ANY, NONE, ANY, NONE)
STATUS_CODE = [
    (0x00, NONE, NONE, 0, 21),
    (0x00, 0x00, ANY, 0x1102, 14),
    (0x00, 0x00, ANY, 0x1552, 15),
    (0x00, 0x00, ANY, 0x1432, 130),
    (0x00, 0x00, ANY, 0x1412, 131),
    (0x00, 0x00, ANY, 0, 132),
    (0x00, 0x02, ANY, 0, 34),
    (0x00, 0x04, ANY, 0x1, 6),
    (0x00, 0x04, ANY, 0x2, 137),
    (0x00, 0x05, ANY, 0x7FF00000000000, 116),
    (0x00, 0x05, ANY, 0x22222222222, 76),
    (0x00, 0x05, ANY, 0x11111111111, 2),
    (0x00, 0x05, ANY, 0x88888888888, 77),
    (0x00, 0x06, ANY, 0, 5),
    (0x00, 0x0A, ANY, 0, 67),
    (0x00, 0x0C, ANY, 0, 113),
    (0x00, 0x10, ANY, 0, 88),
    (0x00, 0x17, ANY, 0, 40),
    (0x00, 0x18, ANY, 0, 41),
    (0x00, 0x1A, ANY, 0, 43),
    (0x00, 0x20, ANY, 0, 163),
    (0x00, 0x22, ANY, 0x6, 89),
    (0x00, 0x22, ANY, 0x7, 120),
    (0x00, 0x25, ANY, 0, 68),
    (0x00, 0x28, ANY, 0x1, 145),
    (0x00, 0x28, ANY, 0x2, 146),
    (0x00, 0x28, ANY, 0x3, 147),
    (0x00, 0x28, ANY, 0x5, 149),
    (0x00, 0x28, ANY, 0x6, 150),
    (0x00, 0x28, ANY, 0x7, 151),
    (0x00, 0x29, ANY, 0, 108),
    (0x00, 0x3C, ANY, 0, 164),
    (0x00, 0x3D, ANY, 0, 165),
    (0x00, 0x40, ANY, 0, 79),
    (0x00, ANY, ANY, 0, 9),
    (ANY, ANY, 0x62, 0, 167),
    (ANY, ANY, 0x45, 0, 148),
    (ANY, ANY, 0x10, 0, 20),
    (ANY, ANY, 0x11, 0, 20),
    (ANY, ANY, 0x12, 0, 20),
    (ANY, ANY, 0x13, 0, 20),
    (ANY, ANY, 0x14, 0, 20),
    (ANY, ANY, 0x15, 0, 20),
    (ANY, ANY, 0x20, 0, 99),
    (ANY, ANY, 0x21, 0, 64),
    (0x02, ANY, ANY, 0, 129),
    (0x03, ANY, ANY, 0, 11),
    (0x04, ANY, ANY, 0, 1),
    (0x07, ANY, ANY, 0, 10),
    (0x09, ANY, ANY, 0, 128),
    (0x0C, ANY, ANY, 0, 166),
    (0x0F, ANY, ANY, 0, 102),
    (ANY, ANY, ANY, 0, 21),
]

# STM_STATUS_INFO: (kind, status number, poll item, window item, text id, second text id,
# third text id, picture kind); columns 8 to 13 are INFO_TAIL in every row.
INFO_TAIL = (65535, 0, 0, 0, 1600, 0)
STATUS_INFO = [
    (1, 14, 12, 12, 3506, 3006, 40511, 2),
    (1, 15, 12, 12, 3506, 3006, 40512, 2),
    (1, 130, 12, 12, 3506, 3006, 40513, 2),
    (1, 131, 12, 12, 3506, 3006, 40514, 2),
    (1, 132, 12, 12, 40002, 40102, 40515, 2),
    (1, 34, 6, 12, 3508, 3008, 40521, 2),
    (1, 6, 5, 12, 3510, 3010, 40531, 2),
    (1, 137, 5, 12, 3510, 3120, 40532, 2),
    (1, 116, 10, 12, 3601, 3125, 40541, 2),
    (1, 76, 10, 12, 3536, 3032, 40543, 2),
    (1, 2, 10, 12, 3524, 3024, 40542, 2),
    (1, 77, 10, 12, 3597, 3103, 40544, 2),
    (1, 5, 3, 12, 3512, 3012, 40551, 2),
    (1, 67, 12, 12, 3577, 3073, 40552, 2),
    (1, 113, 12, 12, 3576, 3072, 40632, 2),
    (1, 88, 12, 12, 3532, 3028, 40553, 2),
    (1, 40, 3, 12, 3547, 3043, 40555, 2),
    (1, 41, 3, 12, 3548, 3044, 40556, 2),
    (1, 43, 6, 12, 3550, 3046, 40557, 2),
    (1, 163, 6, 12, 3567, 3063, 40558, 2),
    (1, 89, 12, 12, 3569, 3065, 40559, 2),
    (1, 120, 12, 12, 4048, 3181, 40560, 2),
    (1, 68, 12, 12, 3578, 3074, 40561, 2),
    (1, 145, 12, 12, 3581, 3078, 40562, 2),
    (1, 146, 12, 12, 3581, 3078, 40563, 2),
    (1, 147, 12, 12, 3581, 3078, 40564, 2),
    (1, 149, 12, 12, 3581, 3078, 40565, 2),
    (1, 150, 12, 12, 3581, 3078, 40566, 2),
    (1, 151, 12, 12, 40011, 40111, 40567, 2),
    (1, 108, 12, 12, 3584, 3081, 40569, 2),
    (1, 164, 12, 12, 4017, 3111, 40570, 2),
    (1, 165, 12, 12, 4018, 3112, 40571, 2),
    (1, 79, 10, 12, 40015, 40115, 40572, 2),
    (1, 9, 12, 12, 3514, 3014, 0, 2),
    (1, 167, 13, 13, 4039, 3131, 40631, 3),
    (1, 148, 13, 13, 40031, 40131, 40621, 3),
    (1, 20, 9, 9, 3555, 3051, 40601, 3),
    (1, 99, 13, 501, 3541, 3036, 40602, 3),
    (1, 64, 13, 501, 3571, 3067, 40611, 3),
    (1, 129, 999, 999, 3502, 3002, 0, 1),
    (1, 11, 999, 999, 3503, 3003, 0, 1),
    (1, 1, 1, 1, 3504, 3004, 0, 1),
    (1, 10, 1, 1, 3523, 3023, 0, 1),
    (1, 128, 1, 1, 3553, 3049, 0, 1),
    (1, 166, 1, 1, 3575, 3071, 0, 1),
    (1, 102, 1, 1, 4033, 3123, 0, 1),
    (1, 16, 12, 12, 3525, 3025, 40702, 2),
    (1, 21, 11, 11, 3528, 2002, 40700, 2),
    (1, 111, 17, 17, 3606, 2003, 40701, 2),
    (1, 22, 14, 14, 3528, 2002, 40700, 2),
    (1, 72, 15, 15, 3582, 3079, 40703, 2),
    (1, 110, 16, 16, 4043, 3167, 40704, 2),
    # "no status yet", which the status window forces on the status channel before a reply
    (1, 1000, 1, 1, 3527, 2001, 0, 1),
    (1, -1, 12, 12, 3514, 3014, 0, 2),
    (2, 22, 11, 1, 3528, 2002, 40700, 2),
    (2, -1, 11, 1, 3528, 2002, 40700, 1),
    (0, 1000, 1, 1, 3527, 2001, 0, 1),
    (0, -1, 11, 1, 3514, 3014, 0, 2),
]

# STM_INK_CART tables: per slot (cartridge code per table, colour index, colour code).
INK_SLOTS = [
    # (GetInkCartTable, GetInkCsicCartTable, GetInkIOCartSxTable, colour index, colour code)
    (4150, 30665, 31400, 4, 5),
    (4151, 30666, 31401, 5, 6),
    (4152, 30667, 31402, 2, 3),
    (4153, 30668, 31403, 6, 7),
    (4154, 30669, 31404, 0, 1),
    (4155, 30670, 31405, 3, 4),
]
INK_CART_END = (-1, 17, 0, -1)
INK_IO_CART = [(31398, 17, 0, -1), (31398, 17, 0, -1)]

# STM_INK_STATUS_INFO: (colour code, short name); the end row is (0, "").
INK_STATUS_INFO = [(5, "Y"), (6, "LC"), (3, "C"), (7, "LM"), (1, "BK"), (4, "M")]

# STM_COLOR_NOTIFY: (slot, value 1, default cartridge code, value 3, notification value).
COLOR_NOTIFY = [(0, 3, 5, 3, 4), (1, 4, 6, 4, 5), (2, 1, 3, 1, 2), (3, 5, 7, 5, 6), (4, 0, 1, 0, 1), (5, 2, 4, 2, 3)]
COLOR_NOTIFY_END = (-1, -1, 255, 65535, 0)

# Cartridge colour codes by slot: (ink code, ink colour).
CART_COLOR_CODE = [(5, 3), (6, 4), (3, 1), (7, 5), (1, 0), (4, 2)]

# STM_MONITOR_SETTING: (setting id, notification item), in table order.
MONITOR_SETTING = [(1001, 12), (1002, 11), (1011, 17), (1003, 9), (1004, 501), (1008, 15), (1010, 16), (1005, 13)]

# STM_PRINTER_BMP: (picture kind, bitmap id); the other three columns are (1, 0, 0).
PRINTER_BMP = [(1, 511), (2, 512), (3, 510)]
PRINTER_BMP_TAIL = (1, 0, 0)

# STM_CSIC_CHECK: cartridge bit 1 << slot, slot, cartridge index = slot; then the end row.
CSIC_CHECK_END = (-1, -2, 0)

# STM_INK_CONDITION_ID: meter control id and second control id per slot.
INK_METER_IDS = [390, 391, 392, 393, 394, 395]
INK_SECOND_IDS = [359, 360, 361, 362, 363, 364]
INK_CONDITION_FIELDS = (0, 28, 0, 29, 100)  # the fields at 4, 8, 12, 16 (u64) and 24

# STM_INK_REPORT_ID rules: (condition bit of a slot, message, flag at 24, first flag, second flag).
# A bit 0-3 is that bit of the slot's four bits (slot n: bits 4n to 4n+3); "slot-bit" is bit 44+n.
INK_ERR_REPORT_RULES = [(1, 32, 1, 1, 1), (2, 32, 1, 1, 1), (0, 31, 0, 0, 1), (3, 32, 1, 0, 1), ("slot-bit", 32, 1, 0, 1)]
INK_WRN_REPORT_RULES = [(1, 30, 1, 0, 0), (0, 30, 1, 0, 0)]

CHECK_BEFORE_PRINTING = [14, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1]
COMPILE_SW = [5, 0, 0, 1, 0, 2, 0, 0, 1, 0]

# Pictures (ids, sizes and depths as the status window and alerts load them; the pixels are
# ours). Bitmaps: id -> (width, height, bits per pixel).
BITMAPS = {}
def _bitmaps(ids, size, bpp):
    for i in ids:
        BITMAPS[i] = (size[0], size[1], bpp)
_bitmaps([400], (32, 16), 4)
_bitmaps([460, 464, 468], (73, 42), 8)
_bitmaps([465, 469], (103, 43), 8)
_bitmaps([474, 475, 477, 478, 479], (45, 64), 8)
_bitmaps([476, 485], (45, 64), 24)
_bitmaps([486], (57, 45), 8)
_bitmaps([500], (105, 77), 4)
_bitmaps([501, 502, 503], (105, 77), 8)
_bitmaps([595, 17540], (120, 42), 8)
_bitmaps([920, 921, 922, 924], (16, 16), 4)
_bitmaps([923, 926, 928], (16, 16), 8)
_bitmaps([925], (16, 16), 24)
_bitmaps([927], (16, 16), 32)
_bitmaps([1909, 1910, 1911], (32, 32), 8)
_bitmaps([15000, 15002], (30, 30), 4)
_bitmaps([15001, 15003], (28, 28), 4)

# Icon groups: id -> list of images (width, height, bits per pixel); 32 bits where the depth is
# not given.
ICONS = {}
def _icons(ids, images):
    for i in ids:
        ICONS[i] = list(images)
_icons([480], [(16, 16, 32), (32, 32, 32), (50, 50, 32), (45, 64, 32), (45, 50, 32)])
_icons([611, 612], [(32, 32, 32), (16, 16, 32)])
_icons([621], [(32, 32, 32), (16, 16, 32), (48, 48, 32)])
_icons([631, 640] + list(range(779, 793)), [(32, 32, 32)])
_icons([700, 701, 702], [(16, 16, 4), (32, 32, 4), (16, 16, 8), (32, 32, 8)])
_icons([770, 771, 772, 777, 810, 811, 812, 814] + list(range(817, 827)) + list(range(828, 844)), [(32, 32, 32), (111, 88, 32)])
_icons([15110, 15111, 15112, 15113, 32124], [(32, 32, 4), (32, 32, 24)])
_icons([31705, 31706], [(24, 24, 32), (48, 48, 32), (32, 32, 32)])
_icons([32126], [(109, 72, 32)])

# Drawn pictures: the pictures the status window and its pop-ups show of the printer, written as
# shapes over a background (ours). These ids are drawn from their shapes in 24 bits instead of
# the plain pattern of the list above. Shapes, in drawing order, coordinates in pixels:
#   ("rect", x0, y0, x1, y1, colour)      filled, x1 and y1 excluded
#   ("frame", x0, y0, x1, y1, colour)     a one-pixel outline of the same rectangle
#   ("disc", cx, cy, r, colour)           a filled circle
#   ("line", x0, y0, x1, y1, width, colour)
#   ("triangle", x0, y0, x1, y1, x2, y2, colour)
WHITE = (255, 255, 255)
CASE = (214, 218, 224)        # the printer's light casing
CASE_DARK = (150, 156, 166)   # its shadowed faces
COVER = (90, 96, 108)         # the top cover
STAND = (70, 74, 82)
PAPER = (250, 250, 246)
SCREEN = (40, 110, 200)
LED = (40, 190, 70)
# The cartridges' colours in slot order (Y, LC, C, LM, BK, M), as the ink meters draw them.
CARTRIDGE_COLOURS = [(255, 255, 0), (128, 255, 255), (0, 150, 255), (255, 128, 255), (0, 0, 0), (255, 0, 255)]


def _printer(w, h, badge=None):
    """The KV470 from the front: a wide body on a stand, the paper coming out of its slot, the
    ink bay on the left with its six cartridges, the control panel on the right; `badge` adds
    the status mark at the upper right."""
    body_top, body_bottom = h * 18 // 100, h * 62 // 100
    left, right = w * 4 // 100, w - w * 4 // 100
    shapes = [
        ("rect", left + w // 10, body_bottom, left + w // 10 + max(2, w // 40), h - 3, STAND),
        ("rect", right - w // 10 - max(2, w // 40), body_bottom, right - w // 10, h - 3, STAND),
        ("rect", left + w // 14, h - 3, left + w // 6, h - 1, STAND),
        ("rect", right - w // 6, h - 3, right - w // 14, h - 1, STAND),
        ("rect", left, body_top, right, body_bottom, CASE),
        ("rect", left, body_top, right, body_top + max(2, h // 12), COVER),
        ("frame", left, body_top, right, body_bottom, CASE_DARK),
        ("rect", left + w // 5, body_bottom - max(3, h // 10), right - w // 5, body_bottom - max(1, h // 30), STAND),
        ("rect", left + w // 5 + 2, body_bottom - max(2, h // 20), right - w // 5 - 2, body_bottom + (h - body_bottom) * 2 // 3, PAPER),
        ("frame", left + w // 5 + 2, body_bottom - max(2, h // 20), right - w // 5 - 2, body_bottom + (h - body_bottom) * 2 // 3, CASE_DARK),
    ]
    bay_x, bay_y = left + max(2, w // 40), body_top + max(4, h // 6)
    slot_w, slot_h = max(2, w // 45), max(4, (body_bottom - bay_y) * 6 // 10)
    for k, c in enumerate(CARTRIDGE_COLOURS):
        x = bay_x + k * (slot_w + 1)
        shapes.append(("rect", x, bay_y, x + slot_w, bay_y + slot_h, c))
    panel_x = right - w // 6
    shapes += [
        ("rect", panel_x, body_top + max(4, h // 6), right - max(2, w // 40), body_top + max(4, h // 6) + max(3, h // 9), SCREEN),
        ("disc", right - max(3, w // 30), body_bottom - max(3, h // 10), max(1, h // 40), LED),
    ]
    if badge is not None:
        r = max(6, h // 5)
        cx, cy = w - r - 2, r + 1
        if badge == "ready":
            shapes += [("disc", cx, cy, r, (30, 160, 60)),
                       ("line", cx - r // 2, cy, cx - r // 8, cy + r // 2, max(2, r // 4), WHITE),
                       ("line", cx - r // 8, cy + r // 2, cx + r // 2, cy - r // 2, max(2, r // 4), WHITE)]
        elif badge == "error":
            shapes += [("disc", cx, cy, r, (200, 30, 30)),
                       ("line", cx - r // 2, cy - r // 2, cx + r // 2, cy + r // 2, max(2, r // 4), WHITE),
                       ("line", cx - r // 2, cy + r // 2, cx + r // 2, cy - r // 2, max(2, r // 4), WHITE)]
        else:  # a warning
            shapes += [("triangle", cx, cy - r, cx - r, cy + r, cx + r, cy + r, (240, 190, 0)),
                       ("rect", cx - 1, cy - r // 3, cx + 2, cy + r // 3, (40, 40, 40)),
                       ("rect", cx - 1, cy + r // 2, cx + 2, cy + r // 2 + 2, (40, 40, 40))]
    return shapes


def _box(w, h):
    """A maintenance box: a dark box with its handle and a window onto what it holds."""
    return [("rect", w // 8, h // 5, w - w // 8, h - 3, COVER),
            ("frame", w // 8, h // 5, w - w // 8, h - 3, STAND),
            ("rect", w * 3 // 8, h // 5 - 3, w * 5 // 8, h // 5, STAND),
            ("rect", w // 4, h // 2, w - w // 4, h - 8, (120, 128, 140)),
            ("rect", w // 4, h * 2 // 3, w - w // 4, h - 8, (60, 60, 70))]


def _roll(w, h, sheet=False, blank=False):
    """The loaded paper: a roll seen from its end, or a sheet; `blank`: the outline of a sheet
    (no paper known)."""
    if blank:
        return [("frame", w // 4, h // 8, w - w // 4, h - h // 8, CASE_DARK)]
    if sheet:
        return [("rect", w // 4, h // 8, w - w // 4, h - h // 8, PAPER), ("frame", w // 4, h // 8, w - w // 4, h - h // 8, CASE_DARK),
                ("line", w // 3, h // 3, w - w // 3, h // 3, 1, CASE_DARK), ("line", w // 3, h // 2, w - w // 3, h // 2, 1, CASE_DARK)]
    return [("rect", w // 2, h // 2 + h // 4 - 1, w - 2, h // 2 + h // 4 + 1, CASE_DARK),
            ("disc", w // 2, h // 2, h * 3 // 8, PAPER), ("disc", w // 2, h // 2, h // 8, CASE_DARK),
            ("disc", w // 2, h // 2, h // 16, WHITE)]


# Package pictures of the ink-package pop-up (the profile's BMPDLL names this module): one per
# colour code, a package in the ink's colour with a white label.
PACKAGE_COLOURS = {
    31199: (200, 225, 240), 31200: (20, 20, 20), 31201: (0, 170, 230), 31202: (220, 0, 130), 31203: (250, 220, 0),
    31204: (120, 210, 240), 31205: (240, 140, 200), 31206: (200, 170, 0), 31207: (120, 120, 120), 31208: (30, 30, 30),
    31209: (50, 50, 60), 31210: (210, 30, 30), 31221: (30, 60, 200), 31222: (235, 235, 250), 31223: (180, 180, 180),
}


def _package(w, h, colour):
    return [("rect", w // 5, h // 10, w - w // 5, h - h // 10, colour),
            ("rect", w // 3, h // 3, w - w // 3, h - h // 3, WHITE),
            ("frame", w // 5, h // 10, w - w // 5, h - h // 10, (40, 40, 40))]


# The meters' marks: an image on white and its mask (black where the mark is, white where the
# meter shows through): the warning (15000, mask 15002) a yellow triangle with "!", the error
# (15001, mask 15003) a red disc with a white cross.
BLACK = (0, 0, 0)


def _warning_mark(colour, mark):
    return [("triangle", 14, 1, 1, 27, 28, 27, colour), ("rect", 13, 9, 16, 20, mark), ("rect", 13, 22, 16, 25, mark)]


def _error_mark(colour, cross):
    return [("disc", 13, 13, 12, colour), ("line", 8, 8, 18, 18, 3, cross), ("line", 8, 18, 18, 8, 3, cross)]


BACKGROUND = (240, 240, 240)
# id -> (width, height, background, shapes)
PICTURES = {
    595: (120, 42, BACKGROUND, _printer(120, 42)),
    511: (111, 88, BACKGROUND, _printer(111, 88, "ready")),
    512: (111, 88, BACKGROUND, _printer(111, 88, "error")),
    510: (111, 88, BACKGROUND, _printer(111, 88, "warning")),
    468: (73, 42, BACKGROUND, _box(73, 42)),
    469: (103, 43, BACKGROUND, _box(103, 43)),
    460: (73, 42, BACKGROUND, _box(73, 42)),
    1909: (32, 32, BACKGROUND, _roll(32, 32, blank=True)),
    1910: (32, 32, BACKGROUND, _roll(32, 32)),
    1911: (32, 32, BACKGROUND, _roll(32, 32, sheet=True)),
}
PICTURES[15000] = (30, 30, WHITE, _warning_mark((240, 190, 0), (40, 40, 40)))
PICTURES[15002] = (30, 30, WHITE, _warning_mark(BLACK, BLACK))
PICTURES[15001] = (28, 28, WHITE, _error_mark((200, 30, 30), WHITE))
PICTURES[15003] = (28, 28, WHITE, _error_mark(BLACK, BLACK))
for _id, _colour in PACKAGE_COLOURS.items():
    PICTURES[_id] = (120, 90, BACKGROUND, _package(120, 90, _colour))
