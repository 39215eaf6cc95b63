"""The status alerts' part of the status monitor's UI resource module: templates and strings.

Readable source, merged by make_stm_ui.py into the module's DIALOGS and STRINGS (ids of the
alerts' code). Layouts and texts are ours ("Data of our own").
"""

ALERT_DIALOGS = {
    # The cartridge check windows: a hidden window the channel threads post to.
    107: {
        "caption": "Cartridge Check",
        "size": (80, 24),
        "style": "DS_SETFONT | WS_POPUP | WS_CAPTION",
        "controls": [],
    },
}

ALERT_STRINGS = {
    # Stands for "@" in the cartridge names of the model data file.
    30696: "(R)",
}
