"""The stamp pictures of the stamp resource module: one entry per resource identifier, each a
small picture given as rows of colour names (top row first) and the form its BMP file takes."""

COLOURS = {"K": (0, 0, 0), "W": (255, 255, 255), "R": (255, 0, 0), "G": (0, 255, 0), "B": (0, 0, 255)}

# identifier: (bits per pixel, header "info" or "core", rows stored "bottom-up" or "top-down", rows)
PICTURES = {
    101: (24, "info", "bottom-up", ["RG", "BW"]),
    102: (8, "info", "bottom-up", ["RGBW", "WBGR"]),
    103: (1, "core", "bottom-up", ["KWKWKWKW", "WKWKWKWK"]),
    104: (4, "info", "top-down", ["RG", "BW"]),
    105: (32, "info", "bottom-up", ["RG", "BW"]),
}
