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
