"""The tray-icon program's resources of the status monitor's UI resource module.

Readable source: make_stm_ui.py writes them into the resource scripts beside the strings of
stm_ui_strings.py (an id given in both fails the build). The texts and pictures are ours.

- MENUS: menu 801, the tray's context menu. Its first submenu is shown; the program turns the
  item at position 0 into the printer's item (command 900) and appends the extension items.
- STRINGS: the extension items' texts (one string per command id 920 to 998 that the driver's
  Menu key may name) and the installer-busy text 35277; its caption is string 1100, the status
  monitor's name, in stm_ui_strings.py.
- ICONS: the three tray pictures 700 to 702 (the user's choice, not printer states), 16 x 16:
  a printer body in the listed colour on a transparent ground, with a white paper slot.
- ITEM_BITMAPS: the extension items' pictures (bitmap id = command id), 16 x 16: a tile in the
  listed colour with a dark edge and a white mark, drawn left of the item's text; the tray draws
  the shell's shield over the driver-update item's picture.
"""

MENUS = {
    801: [
        ("Printer", 900),
        ("Monitoring Preferences...", 901),
    ],
}

STRINGS = {
    920: "Nozzle Check",
    921: "Head Cleaning",
    922: "Print Head Alignment",
    923: "Order Ink",
    924: "Driver Update",
    925: "Update Navigator",
    926: "Automatic Head Cleaning",
    927: "Printer Settings",
    928: "Ink Replacement",
    929: "Setup Guide",
    950: "Support Web Site",
    951: "User's Guide",
    35277: "The printer driver is being installed or updated. Try again when the installation has finished.",
}

# Icon id: body colour (r, g, b).
ICONS = {
    700: (40, 96, 200),
    701: (30, 150, 70),
    702: (90, 90, 90),
}

# Bitmap id (= command id): tile colour (r, g, b).
ITEM_BITMAPS = {
    920: (0, 120, 215),
    921: (0, 150, 136),
    922: (121, 85, 72),
    923: (230, 81, 0),
    924: (0, 137, 123),
    925: (63, 81, 181),
    926: (0, 121, 107),
    927: (96, 125, 139),
    928: (156, 39, 176),
    929: (46, 125, 50),
    950: (21, 101, 192),
    951: (109, 76, 65),
}
