"""The ordering and preferences part of the status monitor's UI resource module.

Readable source, merged by make_stm_ui.py into the module's DIALOGS and STRINGS (ids of the
ordering and preference code). Layouts and texts are ours ("Data of our own").
"""

ORDERING_DIALOGS = {
    # The About box: the versions of the status monitor's parts (289-293), the notice of a
    # plain bidirectional library without its environment query (294, 295), and the labels of
    # the library and receiver versions (296, 297), hidden with them.
    104: {
        "caption": "About KV470 Status Monitor",
        "size": (220, 150),
        "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
        "controls": [
            ("LTEXT", "KV470 Status Monitor", -1, 10, 8, 200, 10),
            ("LTEXT", "Printer driver:", -1, 10, 24, 90, 10),
            ("LTEXT", "-", 289, 104, 24, 106, 10),
            ("LTEXT", "Status window:", -1, 10, 36, 90, 10),
            ("LTEXT", "-", 290, 104, 36, 106, 10),
            ("LTEXT", "Status module:", -1, 10, 48, 90, 10),
            ("LTEXT", "-", 291, 104, 48, 106, 10),
            ("LTEXT", "Communication library:", 296, 10, 60, 90, 10),
            ("LTEXT", "-", 292, 104, 60, 106, 10),
            ("LTEXT", "Receiver program:", 297, 10, 72, 90, 10),
            ("LTEXT", "-", 293, 104, 72, 106, 10),
            ("LTEXT", "The communication library gives no environment", 294, 10, 88, 200, 10),
            ("LTEXT", "information: network printers are not listed.", 295, 10, 98, 200, 10),
            ("DEFPUSHBUTTON", "OK", 1, 85, 126, 50, 14),
        ],
    },
}


_LIST = "WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP"
ORDERING_DIALOGS[100] = {
    # The monitoring preferences: the notification list (200), sound (201, 202), the model's
    # defaults (203), the tray icon (204-207), shared printers (208), simple status (31708).
    "caption": "Monitoring Preferences",
    "size": (260, 250),
    "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
    "controls": [
        ("LTEXT", "Notify me of these printer conditions:", -1, 10, 8, 240, 10),
        ('"SysListView32"', "", 200, 10, 20, 240, 86, _LIST + " | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER"),
        ('"Static"', "", 201, 10, 110, 10, 10, "WS_CHILD | WS_VISIBLE | SS_ICON"),
        ("AUTOCHECKBOX", "Sound a notification", 202, 24, 110, 140, 10),
        ("PUSHBUTTON", "Default", 203, 190, 108, 60, 14),
        ("AUTOCHECKBOX", "Simple status display", 31708, 24, 124, 140, 10),
        ('"Static"', "", 204, 10, 142, 10, 10, "WS_CHILD | WS_VISIBLE | SS_ICON"),
        ("AUTOCHECKBOX", "Show the tray icon", 206, 24, 142, 140, 10),
        ('"SysListView32"', "", 205, 10, 156, 170, 44, _LIST + " | LVS_ICON | LVS_SINGLESEL"),
        ('"Static"', "", 207, 190, 156, 60, 44, "WS_CHILD | WS_VISIBLE | SS_BITMAP"),
        ("AUTOCHECKBOX", "Monitor shared printers", 208, 10, 206, 160, 10),
        ("DEFPUSHBUTTON", "OK", 1, 84, 228, 50, 14),
        ("PUSHBUTTON", "Cancel", 2, 140, 228, 50, 14),
        ("PUSHBUTTON", "Help", 9, 196, 228, 50, 14),
    ],
}

# The extended preferences: template 100's controls moved up to make room for the ink-order
# pop-up (31036), the promotion banner (31037), the ink-package check (31038) and the usage
# information (31039).
ORDERING_DIALOGS[101] = {
    "caption": "Monitoring Preferences",
    "size": (260, 300),
    "style": ORDERING_DIALOGS[100]["style"],
    "controls": [c for c in ORDERING_DIALOGS[100]["controls"] if c[2] not in (1, 2, 9)] + [
        ("AUTOCHECKBOX", "Show the ink-order pop-up", 31036, 10, 220, 240, 10),
        ("AUTOCHECKBOX", "", 31037, 10, 234, 240, 10),
        ("AUTOCHECKBOX", "", 31038, 10, 248, 240, 10),
        ("AUTOCHECKBOX", "", 31039, 10, 262, 240, 10),
        ("DEFPUSHBUTTON", "OK", 1, 84, 280, 50, 14),
        ("PUSHBUTTON", "Cancel", 2, 140, 280, 50, 14),
        ("PUSHBUTTON", "Help", 9, 196, 280, 50, 14),
    ],
}

# The print notification: the message (253), Close (257, ends with IDCLOSE) and Cancel; the
# information icon is drawn at the place string 34019 gives.
ORDERING_DIALOGS[168] = {
    "caption": "",
    "size": (220, 80),
    "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
    "controls": [
        ("LTEXT", "", 253, 40, 12, 170, 36),
        ("DEFPUSHBUTTON", "Close", 257, 104, 58, 50, 14),
        ("PUSHBUTTON", "Cancel", 2, 160, 58, 50, 14),
    ],
}

# The tray-icon offer: the pictures 501 and 500 in turn (245), the question (246), OK, Cancel.
ORDERING_DIALOGS[145] = {
    "caption": "Tray Icon",
    "size": (220, 110),
    "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
    "controls": [
        ('"Static"', "", 245, 10, 10, 70, 54, "WS_CHILD | WS_VISIBLE"),
        ("LTEXT", "", 246, 88, 10, 124, 54),
        ("DEFPUSHBUTTON", "OK", 1, 104, 88, 50, 14),
        ("PUSHBUTTON", "Cancel", 2, 160, 88, 50, 14),
    ],
}

# The promotion dialogs. 17600: two styled texts (17604, 17606) under their plain lines (17605,
# 17607), the offer's web address as a link (17707) after its lead (17708), the preferences link
# (17709), the check box (17603), accept and decline. 17671, the worldwide form: four plain
# lines (17604-17607), the check box, accept and decline. Captions are set by the dialogs.
ORDERING_DIALOGS[17600] = {
    "caption": "Special Offer",
    "size": (260, 170),
    "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
    "controls": [
        ("LTEXT", "", 17604, 10, 8, 240, 14),
        ("LTEXT", "", 17605, 10, 24, 240, 20),
        ("LTEXT", "", 17606, 10, 48, 240, 14),
        ("LTEXT", "", 17607, 10, 64, 240, 20),
        ("LTEXT", "", 17708, 10, 88, 80, 10),
        ('"Static"', "", 17707, 92, 88, 158, 10, "WS_CHILD | WS_VISIBLE | SS_NOTIFY"),
        ('"Static"', "", 17709, 10, 102, 240, 10, "WS_CHILD | WS_VISIBLE | SS_NOTIFY"),
        ("AUTOCHECKBOX", "Do not show this again", 17603, 10, 124, 240, 10),
        ("DEFPUSHBUTTON", "", 17601, 70, 146, 56, 14),
        ("PUSHBUTTON", "No, thanks", 17602, 134, 146, 56, 14),
    ],
}
ORDERING_DIALOGS[17671] = {
    "caption": "Offers for your Printer",
    "size": (260, 150),
    "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
    "controls": [
        ("LTEXT", "", 17604, 10, 8, 240, 16),
        ("LTEXT", "", 17605, 10, 28, 240, 16),
        ("LTEXT", "", 17606, 10, 48, 240, 16),
        ("LTEXT", "", 17607, 10, 68, 240, 16),
        ("AUTOCHECKBOX", "", 17603, 10, 104, 240, 10),
        ("DEFPUSHBUTTON", "", 17601, 70, 126, 56, 14),
        ("PUSHBUTTON", "", 17602, 134, 126, 56, 14),
    ],
}

# The wait dialog of the shared-printer switch: its text (222) is string 3003 (a status text of
# stm_ui_strings.py, shared), its title 1360.
ORDERING_DIALOGS[111] = {
    "caption": "Please wait",
    "size": (200, 50),
    "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX",
    "controls": [
        ("LTEXT", "", 222, 10, 18, 180, 20),
    ],
}


ORDERING_STRINGS = {
    17610: "Get offers for ink and paper",
    17611: "Receive news and special offers for your printer from the maker.",
    17612: "Help improve the printer",
    17613: "Send anonymous usage information about the printer to the maker.",
    17615: "Yes, please",
    17710: "https://www.example.com/kv470/offers",
    17711: "Details on the web:",
    17712: "Change this later in the monitoring preferences",
    17713: "10",
    17714: "700",
    17672: "Your printer can receive news and special offers from the maker.",
    17673: "The maker may also ask for anonymous usage information.",
    17674: "You can change your choice in the monitoring preferences.",
    17675: "Do you want to take part?",
    17676: "Do not ask me again",
    17678: "Take part",
    17679: "Not now",
    247: "Show the printer's status as an icon in the notification area?",
    254: "The printer has finished printing. Collect your prints.",
    34019: "0028000C",
    250: "Show offers and news of the maker",
    251: "Send usage information to the maker",
    260: "Check the ink package at start",
    1120: "Printer condition",
    1121: "Notify",
    1122: "On",
    1123: "Off",
    1360: "Monitoring Preferences",
}

# Pictures of the preferences (drawn by make_stm_ui.py): bitmap 400, the notification list's two
# 16 x 16 state images side by side (off: an empty box; on: a box with a green tick) on the mask
# colour 0x800000 (BGR: navy); bitmaps 500-503, the tray-icon preview (500: the icon switched
# off, grey; 501-503 in the colours of tray icons 700-702); icons 611 (tray) and 612 (sound).
PREVIEW_COLOURS = {500: (160, 160, 160), 501: (30, 90, 200), 502: (30, 150, 60), 503: (110, 110, 110)}
ICON_COLOURS = {611: (30, 90, 200), 612: (220, 140, 0)}
