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
}
