"""The status window's own icons in the UI resource module (data of our own), for a printer
whose profile names no bitmap module: the window then takes them from this module by id.

WINDOW_ICONS: id -> (sizes in pixels, shape, colour (r, g, b)). Every size is one 32-bit image
of the icon group. Shapes:
- "printer": a printer body with a white paper slot (the window's small and big icon);
- "notice": a round mark with a white bar (the status message's notice icon);
- "tank": an ink tank, full (its body filled) or empty (only its outline).
"""

WINDOW_ICONS = {
    621: ((32, 16, 48), "printer", (40, 70, 160)),
    631: ((32,), "notice", (0, 120, 215)),
    31705: ((24, 48, 32), "tank full", (30, 30, 30)),
    31706: ((24, 48, 32), "tank empty", (30, 30, 30)),
}
