"""The dialog templates of the status monitor's UI resource module (KV470STMUI.dll), by id.

Readable source: make_stm_ui.py writes the resource script from it (the right-to-left module
KV470STMUIR.dll gets the same templates, 102 with WS_EX_RTLREADING). Layouts and texts are ours;
the ids are those the status module's code and the table module's rows name. Each control is
(kind, text, id, x, y, width, height[, style]) in dialog units; kind is a resource-script
control word (LTEXT, PUSHBUTTON, ...) or a window class in quotes for CONTROL.
"""

# The status window (template 102): the controls of its eight views, each view between two
# marker controls (tiny empty texts; the view controller stacks the visible views by them):
#   status message  top of the client area .. 380
#   support         380 .. 385
#   ink tank        385 .. 381 (detail form 385 .. 30603)
#   maintenance box 381 .. 450 (with the loaded paper)
#   buttons         381 .. 379 (stacked below the maintenance box; lies over it in the template)
#   tips            379 .. 382 (with the job's stop, pause and buy-ink buttons)
#   job progress    382 .. 31700
#   simple status   31700 .. the bottom
# The ink meters and code labels are those of the table module's ink-condition rows (meters
# 390-395, code labels 359-364), the ink names 2700 + slot.
INK_METERS = [390, 391, 392, 393, 394, 395]
INK_CODE_LABELS = [359, 360, 361, 362, 363, 364]


def _marker(cid, y):
    return ("LTEXT", "", cid, 0, y, 4, 2)


STATUS_WINDOW_CONTROLS = [
    # Status message view.
    ('"Static"', "", 377, 8, 6, 80, 28, "WS_CHILD | WS_VISIBLE"),
    ("LTEXT", "", 384, 96, 6, 196, 14),
    ("LTEXT", "", 307, 96, 22, 196, 10),
    # The detail form raises the message to the top of the status picture 210.
    ("LTEXT", "", 212, 96, 40, 196, 34),
    ('"Static"', "", 210, 8, 36, 74, 54, "WS_CHILD | WS_VISIBLE"),
    ('"Static"', "", 241, 96, 76, 12, 12, "WS_CHILD | WS_VISIBLE | SS_ICON"),
    ("PUSHBUTTON", "Solution", 215, 112, 76, 90, 14),
    _marker(380, 96),
    # Support view.
    ("PUSHBUTTON", "Support", 386, 8, 100, 80, 14),
    ("PUSHBUTTON", "Ink Levels", 387, 96, 100, 80, 14),
    _marker(385, 118),
    # Ink-tank view: heading, one meter, name and code label per ink, the non-genuine notice,
    # the cartridge information and detail ink buttons; below the detail form the ink button.
    ("LTEXT", "", 30677, 8, 120, 200, 10),
] + [('"QYInkMeterLIB"', "", m, 14 + 46 * i, 132, 20, 52, "WS_CHILD | WS_VISIBLE") for i, m in enumerate(INK_METERS)] + [
    ("CTEXT", "", 2700 + i, 2 + 46 * i, 186, 44, 16) for i in range(len(INK_METERS))] + [
    ("CTEXT", "", c, 2 + 46 * i, 202, 44, 8) for i, c in enumerate(INK_CODE_LABELS)] + [
    ("LTEXT", "", 30601, 8, 212, 284, 10),
    ("PUSHBUTTON", "Cartridge Information", 30600, 8, 224, 100, 14),
    ("PUSHBUTTON", "Ink Details", 30602, 112, 224, 80, 14),
    _marker(30603, 240),
    ("PUSHBUTTON", "Ink", 311, 8, 242, 80, 14),
    _marker(381, 258),
    # Maintenance-box view (box pictures or meters, names, levels) and its paper part.
    ("LTEXT", "Maintenance Box", 451, 8, 260, 120, 10),
    ('"Static"', "", 452, 8, 272, 49, 26, "WS_CHILD | WS_VISIBLE"),
    ("LTEXT", "", 453, 60, 272, 60, 10),
    ("LTEXT", "", 454, 60, 284, 60, 10),
    ('"QYInkMeterLIB"', "", 466, 124, 272, 12, 26, "WS_CHILD | WS_VISIBLE"),
    ('"Static"', "", 455, 150, 272, 69, 26, "WS_CHILD | WS_VISIBLE"),
    ("LTEXT", "", 456, 222, 272, 60, 10),
    ("LTEXT", "", 457, 222, 284, 60, 10),
    ('"QYInkMeterLIB"', "", 467, 284, 272, 12, 26, "WS_CHILD | WS_VISIBLE"),
    ("LTEXT", "", 487, 8, 300, 120, 8),
    ("LTEXT", "", 488, 150, 300, 120, 8),
    ("LTEXT", "Paper", 1900, 8, 312, 120, 10),
    ('"Static"', "", 1908, 8, 324, 22, 20, "WS_CHILD | WS_VISIBLE"),
    ("LTEXT", "", 1901, 34, 324, 200, 10),
    ("LTEXT", "Width:", 1902, 34, 336, 40, 10),
    ("LTEXT", "", 1903, 76, 336, 60, 10),
    ("LTEXT", "Remaining:", 1905, 140, 336, 50, 10),
    ("LTEXT", "", 1906, 192, 336, 80, 10),
    _marker(450, 350),
    # Button view: buy ink (drawn by the view), the link 410, the sub button and the main button.
    ("PUSHBUTTON", "", 388, 8, 262, 80, 14, "BS_OWNERDRAW | WS_TABSTOP"),
    ("LTEXT", "", 410, 96, 265, 80, 10),
    ("PUSHBUTTON", "", 325, 186, 262, 50, 14),
    ("DEFPUSHBUTTON", "Close", 1, 242, 262, 50, 14),
    _marker(379, 280),
    # Tip view, with the job's buttons in its first row.
    ("LTEXT", "", 216, 8, 352, 1, 1),
    ("LTEXT", "Tip", 317, 8, 356, 60, 10),
    ("PUSHBUTTON", "", 389, 72, 354, 70, 14, "BS_OWNERDRAW | WS_TABSTOP"),
    ("LTEXT", "", 411, 146, 357, 36, 10),
    ("PUSHBUTTON", "Stop", 308, 186, 354, 50, 14),
    ("PUSHBUTTON", "Pause", 309, 242, 354, 50, 14),
    ('"Static"', "", 319, 8, 372, 12, 12, "WS_CHILD | WS_VISIBLE | SS_ICON"),
    ("LTEXT", "", 318, 24, 372, 268, 20),
    ("LTEXT", "", 320, 24, 394, 120, 10),
    _marker(382, 406),
    # Job progress view.
    ('"Static"', "", 378, 8, 408, 80, 28, "WS_CHILD | WS_VISIBLE"),
    ("LTEXT", "", 300, 96, 408, 196, 10),
    ("LTEXT", "", 301, 96, 420, 196, 10),
    ("LTEXT", "", 302, 96, 432, 196, 10),
    ('"Static"', "", 304, 8, 438, 74, 54, "WS_CHILD | WS_VISIBLE"),
    ('"Static"', "", 305, 96, 444, 196, 8, "WS_CHILD | WS_VISIBLE"),
    ("EDITTEXT", "", 306, 96, 456, 196, 20, "ES_MULTILINE | ES_READONLY | WS_BORDER"),
    _marker(31700, 494),
    # Simple status view: level icon, message, a button repeating the main button.
    ('"Static"', "", 31704, 8, 498, 20, 20, "WS_CHILD | WS_VISIBLE | SS_ICON"),
    ("LTEXT", "", 31701, 34, 498, 258, 26),
    ("LTEXT", "", 31707, 8, 528, 120, 10),
    ("LTEXT", "", 31703, 132, 528, 60, 10),
    ("PUSHBUTTON", "", 31702, 242, 526, 50, 14),
]

DIALOGS = {
    # The status window.
    102: {
        "caption": "KV470 Status",
        "size": (300, 544),
        "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX",
        "controls": STATUS_WINDOW_CONTROLS,
    },
    # The trouble-shooting step dialog: page text 231, picture 230 (160 x 120 pixels), Back 232,
    # Next 233, the extra button 234 and Close.
    103: {
        "caption": "Trouble Shooting",
        "size": (260, 150),
        "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
        "controls": [
            ("LTEXT", "", 231, 8, 8, 244, 24),
            ('"Static"', "", 230, 70, 36, 120, 80, "WS_CHILD | WS_VISIBLE | SS_NOTIFY"),
            ("PUSHBUTTON", "Help", 234, 8, 128, 50, 14),
            ("PUSHBUTTON", "< Back", 232, 92, 128, 50, 14),
            ("PUSHBUTTON", "Next >", 233, 146, 128, 50, 14),
            ("DEFPUSHBUTTON", "Close", 1, 202, 128, 50, 14),
        ],
    },
}

# The trouble-shooting step resources (RT_RCDATA 11010 + n): the window title and the pages as
# (text string id, number of images, first image id, flags); flags 1 close in place of next,
# 2 next, 4 back, 8 the extra button. The images are the module's pictures.
STEP_RESOURCES = {
    11010: ("Clearing a Paper Jam", [
        (11100, 1, 15000, 2 | 8),
        (11101, 3, 15000, 2 | 4),
        (11102, 0, 0, 1 | 4),
    ]),
}
