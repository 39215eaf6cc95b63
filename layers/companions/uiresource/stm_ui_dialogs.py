"""The dialog templates of the status monitor's UI resource module (KV470STMUI.dll), by id.

Readable source: make_stm_ui.py writes the resource script from it (the right-to-left module
KV470STMUIR.dll gets the same templates, 102 with WS_EX_RTLREADING). Layouts and texts are ours;
the ids are those the status module's code and the table module's rows name. Each control is
(kind, text, id, x, y, width, height[, style]) in dialog units; kind is a resource-script
control word (LTEXT, PUSHBUTTON, ...) or a window class in quotes for CONTROL.
"""

DIALOGS = {
    # The status window.
    102: {
        "caption": "KV470 Status",
        "size": (300, 190),
        "style": "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX",
        "controls": [
            ("LTEXT", "", 1000, 8, 8, 284, 10),
            ("DEFPUSHBUTTON", "Close", 2, 242, 170, 50, 14),
        ],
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
