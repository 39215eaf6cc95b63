"""The status alerts' part of the status monitor's UI resource module: templates and strings.

Readable source, merged by make_stm_ui.py into the module's DIALOGS and STRINGS (ids of the
alerts' code). Layouts and texts are ours ("Data of our own").
"""

# The job alerts wait hidden for their status read; the status window's alerts of the paper path
# and media show themselves when the status asks for them.
_ALERT_STYLE = "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION"

ALERT_DIALOGS = {
    # Ink set: the texts 30588 and 30589, Resume 341, Stop 342 (the caption is the printer).
    110: {
        "caption": "Ink Set",
        "size": (240, 80),
        "style": _ALERT_STYLE,
        "controls": [
            ("LTEXT", "", 30588, 10, 10, 220, 26),
            ("LTEXT", "", 30589, 10, 38, 220, 18),
            ("DEFPUSHBUTTON", "Resume", 341, 124, 60, 50, 14),
            ("PUSHBUTTON", "Stop", 342, 180, 60, 50, 14),
        ],
    },
    # Disc tray: the texts 31344 and 31345, Continue (IDOK), Stop (IDCANCEL).
    141: {
        "caption": "Disc Tray",
        "size": (230, 80),
        "style": _ALERT_STYLE,
        "controls": [
            ("LTEXT", "", 31344, 10, 10, 210, 20),
            ("LTEXT", "", 31345, 10, 34, 210, 20),
            ("DEFPUSHBUTTON", "Continue", 1, 114, 60, 50, 14),
            ("PUSHBUTTON", "Stop", 2, 170, 60, 50, 14),
        ],
    },
    # ASF tray: the texts 31354 and 31355, Continue (IDOK), Stop (IDCANCEL).
    142: {
        "caption": "Sheet Feeder",
        "size": (230, 80),
        "style": _ALERT_STYLE,
        "controls": [
            ("LTEXT", "", 31354, 10, 10, 210, 20),
            ("LTEXT", "", 31355, 10, 34, 210, 20),
            ("DEFPUSHBUTTON", "Continue", 1, 114, 60, 50, 14),
            ("PUSHBUTTON", "Stop", 2, 170, 60, 50, 14),
        ],
    },
    # Power: the text 153, Stop 151.
    150: {
        "caption": "Printer Power",
        "size": (220, 70),
        "style": _ALERT_STYLE,
        "controls": [
            ("LTEXT", "", 153, 10, 10, 200, 30),
            ("PUSHBUTTON", "Stop", 151, 160, 48, 50, 14),
        ],
    },
    # Roll paper: Stop 357.
    115: {
        "caption": "Roll Paper",
        "size": (220, 70),
        "style": _ALERT_STYLE,
        "controls": [
            ("LTEXT", "Roll paper is selected for this job. Load the roll paper, then the job goes on by itself.",
             1150, 10, 10, 200, 30),
            ("PUSHBUTTON", "Stop", 357, 160, 48, 50, 14),
        ],
    },
    # Scrape notice: the text 31315, the check box 31373, Resume 31310, Stop 31311.
    125: {
        "caption": "Head Scrape",
        "size": (230, 90),
        "style": _ALERT_STYLE + " | WS_VISIBLE",
        "controls": [
            ("LTEXT", "", 31315, 10, 10, 210, 34),
            ("AUTOCHECKBOX", "", 31373, 10, 48, 210, 10),
            ("DEFPUSHBUTTON", "Resume", 31310, 114, 68, 50, 14),
            ("PUSHBUTTON", "Stop", 31311, 170, 68, 50, 14),
        ],
    },
    # Photo paper: Stop 31330.
    127: {
        "caption": "Photo Paper",
        "size": (220, 70),
        "style": _ALERT_STYLE,
        "controls": [
            ("LTEXT", "Photo paper is set for this job. Load photo paper to go on.", 1270, 10, 10, 200, 30),
            ("PUSHBUTTON", "Stop", 31330, 160, 48, 50, 14),
        ],
    },
    # Reel unit: the text 31362, Resume 31361, Stop 31360.
    147: {
        "caption": "Take-up Reel",
        "size": (220, 70),
        "style": _ALERT_STYLE,
        "controls": [
            ("LTEXT", "", 31362, 10, 10, 200, 30),
            ("DEFPUSHBUTTON", "Resume", 31361, 104, 48, 50, 14),
            ("PUSHBUTTON", "Stop", 31360, 160, 48, 50, 14),
        ],
    },
    # Media check: the text 18708, Continue (IDOK and 18718), Stop (IDCANCEL).
    18707: {
        "caption": "Media Check",
        "size": (240, 70),
        "style": _ALERT_STYLE,
        "controls": [
            ("LTEXT", "", 18708, 10, 10, 220, 30),
            ("DEFPUSHBUTTON", "Continue", 1, 68, 48, 50, 14),
            ("PUSHBUTTON", "Continue All", 18718, 124, 48, 50, 14),
            ("PUSHBUTTON", "Stop", 2, 180, 48, 50, 14),
        ],
    },
    # The cartridge check windows: a hidden window the channel threads post to.
    107: {
        "caption": "Cartridge Check",
        "size": (80, 24),
        "style": "DS_SETFONT | WS_POPUP | WS_CAPTION",
        "controls": [],
    },
}

ALERT_STRINGS = {
    # The job alerts.
    152: "The printer is switched off. Switch it on to print the job.",
    30588: "The job needs the other ink set. %s",
    30589: "Change the ink set on the printer, or stop the job.",
    31340: "Open the disc tray and insert the disc tray.",
    31341: "Then press Continue.",
    31350: "Set the paper in the sheet feeder.",
    31351: "Then press Continue.",
    18713: "Check that the media loaded matches the media type of the job, then continue.",
    31317: "The print head may scrape the paper. Flatten the paper, then resume.",
    31318: "The print head may scrape the paper. Flatten the paper or use thicker media, then resume.",
    31363: "The take-up reel is not ready. Fix the paper to the reel core, then resume.",
    31374: "Do not show this message again",
    # Stands for "@" in the cartridge names of the model data file.
    30696: "(R)",
}

# The non-genuine-cartridge warnings: six designs, each with a standard template and (but the
# fifth) a shorter FY11 template. Controls: the title 32110, a hidden spare text 32111, one
# cartridge name per ink slot (32900 + slot, eight slots), texts 3 to 6 (32112-32115), OK 32102,
# Cancel (IDCANCEL), Help 32103 and, in the fourth design, How to buy 32104. The icon is drawn
# into the free space at the left.
_WARN_STYLE = "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU"
_WARN_INK_SLOTS = 8


def _warning(caption, texts, how_to_buy=False):
    controls = [("LTEXT", "", 32110, 40, 8, 220, 18), ("LTEXT", "", 32111, 40, 26, 220, 8)]
    for slot in range(_WARN_INK_SLOTS):
        controls.append(("LTEXT", "", 32900 + slot, 50 + (slot % 2) * 105, 30 + (slot // 2) * 10, 100, 9))
    y = 72
    for i in range(texts):
        controls.append(("LTEXT", "", 32112 + i, 40, y, 220, 18))
        y += 20
    buttons = [("DEFPUSHBUTTON", "OK", 32102), ("PUSHBUTTON", "Cancel", 2), ("PUSHBUTTON", "Help", 32103)]
    if how_to_buy:
        buttons.append(("PUSHBUTTON", "How to Buy", 32104))
    x = 270 - 56 * len(buttons)
    for kind, text, cid in buttons:
        controls.append((kind, text, cid, x, y + 4, 50, 14))
        x += 56
    return {"caption": caption, "size": (270, y + 24), "style": _WARN_STYLE, "controls": controls}


# (standard template, FY11 template or None, texts of each, How to buy)
WARNING_TEMPLATES = [
    (132, 160, 3, 1, False),
    (133, 161, 3, 1, False),
    (134, 162, 4, 2, False),
    (135, 163, 4, 1, True),
    (149, 164, 3, 1, False),
    (143, 165, 3, 1, False),
]
# The FY11 templates: left out of the standard-only form of the module (KV470STMUI06).
FY11_TEMPLATES = [fy11 for _, fy11, _, _, _ in WARNING_TEMPLATES]

for standard, fy11, texts, fy11_texts, buy in WARNING_TEMPLATES:
    ALERT_DIALOGS[standard] = _warning("Ink Cartridges", texts, buy)
    ALERT_DIALOGS[fy11] = _warning("Ink Cartridges", fy11_texts, buy)

ALERT_STRINGS.update({
    32122: "Ink Cartridge Check",
    # CCsicFY06WrDlg: title, texts 3-5; FY11 title and text 3 (which names the cartridges).
    33000: "Non-genuine ink cartridges are installed.",
    33002: "The quality of prints made with them cannot be assured.",
    33003: "Damage caused by them is not covered by the warranty.",
    33004: "Press OK to go on printing, or Cancel to stop.",
    35300: "These ink cartridges are not genuine:",
    35310: "%ink%Printing with them may give poor results. Go on printing?",
    # Its look: icon at x 0, y 12 (a value below 65536), a 24 x 24 icon, title in bold Arial.
    33014: "0000000C",
    33010: "00180018",
    33100: "10",
    33101: "700",
    33102: "Arial",
    33103: "00000080",
    # CCsicFY06WrDlg2: a blue background for the dialog and every styled text.
    33200: "The installed ink cartridges are not genuine.",
    33202: "Genuine cartridges give the best prints.",
    33203: "Repairs needed because of them are charged.",
    33204: "Go on printing?",
    35301: "Ink cartridges that are not genuine:",
    35311: "Printing with them may damage the printer. Go on printing?",
    33211: "00FF0000",
    33310: "9",
    33313: "00FFFFFF",
    33300: "10",
    33303: "00FFFFFF",
    33320: "8",
    33323: "00FFFFFF",
    33330: "8",
    33333: "00FFFFFF",
    33340: "8",
    33343: "00FFFFFF",
    # CCsicFY06WrDlg3: texts 3-6; FY11 names the cartridges in text 4.
    33400: "These cartridges were refilled or made by another maker.",
    33402: "The ink levels shown may not be right.",
    33403: "The printer may not work as it should.",
    33404: "Repairs are not covered by the warranty.",
    33405: "Go on printing?",
    35290: "Refilled or other makers' cartridges:",
    35302: "The printer may not work as it should.",
    35312: "Go on printing with %ink%these cartridges?",
    # CCsicFY06WrDlg4: texts 3-6 and the How-to-buy address.
    33600: "Please use genuine ink cartridges.",
    33602: "The cartridges below are not genuine.",
    33603: "Print quality cannot be assured with them.",
    33604: "Genuine cartridges are sold by your dealer.",
    33605: "Go on printing?",
    35303: "Please use genuine ink cartridges.",
    35313: "Cartridges that are not genuine: %ink%Go on printing?",
    33012: "https://www.norda.example/kv470/buy",
    # CCsicFY06WrDlg5 (the traditional Chinese form of the first display type).
    33800: "The installed ink cartridges are not genuine (Chinese form).",
    33802: "Print quality cannot be assured.",
    33803: "Repairs are not covered by the warranty.",
    33804: "Go on printing?",
    # CCsicFY06WrDlg6 / CCsicFY12WrDlg6 (the information icon at the place of 34019).
    34010: "Non-genuine ink cartridges were found.",
    34012: "Their ink levels cannot be shown.",
    34013: "Print quality cannot be assured.",
    34014: "Go on printing?",
    35305: "Non-genuine ink cartridges were found:",
    35315: "%ink%Go on printing?",
    34020: "11",
    34021: "700",
})

# The black-print-mode alerts: the message (31371 / 31375), Stop 31370 and, in the second form,
# Print in Black 31382.
ALERT_DIALOGS[148] = {
    "caption": "Black Print Mode",
    "size": (230, 74),
    "style": _ALERT_STYLE,
    "controls": [
        ("LTEXT", "", 31371, 10, 10, 210, 34),
        ("PUSHBUTTON", "Stop", 31370, 170, 52, 50, 14),
    ],
}
ALERT_DIALOGS[155] = {
    "caption": "Black Print Mode",
    "size": (230, 74),
    "style": _ALERT_STYLE,
    "controls": [
        ("LTEXT", "", 31375, 10, 10, 210, 34),
        ("DEFPUSHBUTTON", "Print in Black", 31382, 100, 52, 64, 14),
        ("PUSHBUTTON", "Stop", 31370, 170, 52, 50, 14),
    ],
}
ALERT_STRINGS.update({
    31372: "A colour ink cartridge is expended. The job cannot be printed. Stop the job and replace the cartridge.",
    31385: "A colour ink cartridge is expended (loading language form). Stop the job and replace the cartridge.",
    31376: "A colour ink cartridge is expended. You can print this job in black only, or stop it.",
    31386: "A colour ink cartridge is expended (loading language form). Print in black, or stop the job.",
})

# The two-sided printing notice: the rich-edit text 390, the picture 391 (image 30500, drawn by
# make_stm_ui.py: a sheet turned over), Stop 308, Continue 309. Right to left in the
# right-to-left module (RTL_TEMPLATES of make_stm_ui.py).
ALERT_DIALOGS[105] = {
    "caption": "Two-Sided Printing",
    "size": (290, 150),
    "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
    "controls": [
        ('"RichEdit"', "", 390, 10, 8, 270, 52,
         "WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL"),
        ('"Static"', "", 391, 10, 64, 270, 62, "WS_CHILD | WS_VISIBLE"),
        ("PUSHBUTTON", "Stop", 308, 174, 130, 50, 14),
        ("DEFPUSHBUTTON", "Continue", 309, 230, 130, 50, 14),
    ],
}
ALERT_STRINGS.update({
    4000: "The front sides are printed. Take the printed sheets out, turn them over and load them again, "
          "then press Continue to print the back sides.",
    4300: "Load the sheets into: %s",
})

# The cartridge information dialog: a header row (30610-30613, and 30614 whose presence gives
# the dialog its white look), then per cartridge position (eleven rows) the icon (420 + row),
# the production date, the name, the colour and the logo text; Close is IDCANCEL.
_INK_INFO_ROWS = [(30615, 30616, 30618, 30619), (30620, 30621, 30623, 30624), (30625, 30626, 30628, 30629),
                  (30630, 30631, 30633, 30634), (30635, 30636, 30638, 30639), (30640, 30641, 30643, 30644),
                  (30850, 30851, 30853, 30854), (30855, 30856, 30858, 30859), (30860, 30861, 30863, 30864),
                  (30865, 30866, 30868, 30869), (30870, 30871, 30873, 30874)]


def _ink_info():
    controls = [("LTEXT", "Date", 30610, 30, 8, 50, 9), ("LTEXT", "Cartridge", 30611, 84, 8, 90, 9),
                ("LTEXT", "Colour", 30612, 178, 8, 60, 9), ("LTEXT", "Logo", 30613, 242, 8, 70, 9),
                ("LTEXT", "", 30614, 0, 0, 1, 1)]
    for row, (a, b, c, d) in enumerate(_INK_INFO_ROWS):
        y = 22 + row * 14
        controls += [('"Static"', "", 420 + row, 10, y, 12, 12, "WS_CHILD | WS_VISIBLE | SS_ICON"),
                     ("LTEXT", "", a, 30, y + 2, 50, 9), ("LTEXT", "", b, 84, y + 2, 90, 9),
                     ("LTEXT", "", c, 178, y + 2, 60, 9), ("LTEXT", "", d, 242, y + 2, 70, 9)]
    controls.append(("PUSHBUTTON", "Close", 2, 262, 22 + 11 * 14 + 4, 50, 14))
    return {"caption": "Cartridge Information", "size": (322, 22 + 11 * 14 + 24),
            "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU", "controls": controls}


ALERT_DIALOGS[106] = _ink_info()
ALERT_STRINGS.update({
    30690: "N/A",
    30691: "20%02d/%02d",
    30692: "Genuine",
    30780: "Photo Black",
    30781: "Matte Black",
    30800: "Cyan",
    30801: "Magenta",
    30802: "Yellow",
    30803: "Light Cyan",
    30804: "Light Magenta",
})

# The cartridge icons 779-792 of the information dialog: a drop in the ink's colour (drawn by
# make_stm_ui.py). The dialog picks the icon by cartridge code (779 code 1, 781 code 3, 782 code
# 4, 783 code 6, 784 code 7, 785 code 5): the KV470's codes 1 black, 3 cyan, 4 magenta, 5 yellow,
# 6 light cyan, 7 light magenta, as its table module names them.
INK_ICON_COLOURS = {779: (20, 20, 20), 780: (60, 60, 60), 781: (0, 160, 220), 782: (220, 0, 140),
                    783: (120, 200, 240), 784: (240, 130, 200), 785: (240, 220, 0), 786: (90, 90, 90),
                    787: (150, 150, 150), 788: (200, 60, 0), 789: (0, 120, 60), 790: (100, 0, 160),
                    791: (200, 200, 200), 792: (255, 120, 0)}

# The status pop-ups: black print mode (156: the heading 31377, the message 31379, the ink names
# 31384) and initial fill (159: the heading 31435, the message 31436, the icon drawn at 20, 20);
# both with Stop 31370, Replace 31381 and Close 31383.
_POPUP_STYLE = "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU"
ALERT_DIALOGS[156] = {
    "caption": "",
    "size": (250, 120),
    "style": _POPUP_STYLE,
    "controls": [
        ("LTEXT", "", 31377, 10, 8, 230, 10),
        ("LTEXT", "", 31379, 10, 22, 230, 40),
        ("LTEXT", "", 31384, 20, 64, 220, 28),
        ("PUSHBUTTON", "Stop", 31370, 80, 100, 50, 14),
        ("PUSHBUTTON", "Replace", 31381, 136, 100, 50, 14),
        ("DEFPUSHBUTTON", "Close", 31383, 192, 100, 50, 14),
    ],
}
ALERT_DIALOGS[159] = {
    "caption": "",
    "size": (250, 110),
    "style": _POPUP_STYLE,
    "controls": [
        ("LTEXT", "", 31435, 50, 10, 190, 10),
        ("LTEXT", "", 31436, 50, 24, 190, 60),
        ("PUSHBUTTON", "Stop", 31370, 80, 90, 50, 14),
        ("PUSHBUTTON", "Replace", 31381, 136, 90, 50, 14),
        ("DEFPUSHBUTTON", "Close", 31383, 192, 90, 50, 14),
    ],
}
ALERT_STRINGS.update({
    31378: "Black print mode",
    31380: "These inks are expended:\n%ink%\nPrinting goes on in black. Press %btn% to replace them.",
    31387: "These inks are expended (loading language form):\n%ink%\nPrinting goes on in black.",
    35272: "Replace",
    31437: "Initial Ink Charge",
    31438: "Ink Charging",
    31439: "The printer charges its ink for the first time.",
    31440: "The printer is charging ink.",
    31441: "Wait until the charge ends. Inks being charged: %ink%",
    31442: "Wait until the ink charge ends. Inks: %ink%",
})
