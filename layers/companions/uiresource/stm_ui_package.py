"""The ink-package pop-up's part of the status monitor's UI resource module.

Readable source, merged by make_stm_ui.py into the module's DIALOGS and STRINGS, with the ink
table RCDATA 31190 written from INK_TABLE. Layouts, texts and the table are ours ("Data of our
own"); the control ids are the pop-up's.
"""

# Shown when made: the pop-up runs modeless.
_BUTTONS = "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU"

# The first form (120): the picture of the ink's package (31143, owner-drawn), the tick box
# "do not show again" (31144), print (31141) and close (31142). The caption is set from 31131.
PACKAGE_DIALOGS = {
    120: {
        "caption": "",
        "size": (200, 160),
        "style": _BUTTONS,
        "controls": [
            ('"Static"', "", 31143, 10, 8, 180, 100, "WS_CHILD | WS_VISIBLE | SS_OWNERDRAW"),
            ("AUTOCHECKBOX", "", 31144, 10, 114, 180, 10),
            ("PUSHBUTTON", "", 31141, 38, 136, 60, 14),
            ("DEFPUSHBUTTON", "", 31142, 102, 136, 60, 14),
        ],
    },
    # The confirmation before printing (121): the question (31153), OK (31151), Cancel (31152).
    # No close box: the question is answered by one of its buttons.
    121: {
        "caption": "",
        "size": (200, 70),
        "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION",
        "controls": [
            ("LTEXT", "", 31153, 10, 10, 180, 28),
            ("DEFPUSHBUTTON", "", 31151, 38, 48, 60, 14),
            ("PUSHBUTTON", "", 31152, 102, 48, 60, 14),
        ],
    },
}
# The second form (129): the first form's picture and tick box, the web button (31145) and the
# print and close buttons moved right to make room for it.
PACKAGE_DIALOGS[129] = {
    "caption": "",
    "size": PACKAGE_DIALOGS[120]["size"],
    "style": _BUTTONS,
    "controls": [c for c in PACKAGE_DIALOGS[120]["controls"] if c[2] in (31143, 31144)] + [
        ("PUSHBUTTON", "", 31145, 6, 136, 60, 14),
        ("PUSHBUTTON", "", 31141, 70, 136, 60, 14),
        ("DEFPUSHBUTTON", "", 31142, 134, 136, 60, 14),
    ],
}

PACKAGE_STRINGS = {
    31131: "Ink Package",
    31132: "Print",
    31133: "Close",
    31134: "Do not show this message again",
    31135: "Print the picture of the ink package? Take the print to your shop to buy the right ink.",
    31136: "Cancel",
    31137: "Print",
    31138: "Order Online",
    # The ordering page: model id, ink text, site number.
    31139: "https://www.example.com/kv470/order?model=%s&ink=%s&site=%s",
}

# The ink table: (ink index, picture id in the image module, string id of the ink text); the
# end record (0xFFFF, 0, 0) is added by make_stm_ui.py. The KV470's six inks; the ink text is
# the package's code that the ordering page takes.
INK_TABLE = [
    (0, 31200, 31170),
    (1, 31201, 31171),
    (2, 31202, 31172),
    (3, 31203, 31173),
    (4, 31204, 31174),
    (5, 31205, 31175),
]
PACKAGE_STRINGS.update({
    31170: "KV47BK",
    31171: "KV47C",
    31172: "KV47M",
    31173: "KV47Y",
    31174: "KV47LC",
    31175: "KV47LM",
})
