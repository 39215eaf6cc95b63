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

ORDERING_STRINGS = {}
