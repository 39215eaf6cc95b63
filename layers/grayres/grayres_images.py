"""The two images of the gray-adjustment resource module, as readable rows.

Each image is a list of bands from top to bottom; a band is (height, cells), and each cell is
(width, colour) with colour an (r, g, b) tuple or a ("ramp", (r, g, b), (r, g, b)) pair drawn
from left to right. make_grayres.py draws them and wraps each in the module's 18-byte header.
"""

WHITE = (255, 255, 255)

# Eleven gray steps from black to white, then a continuous gray ramp.
GRAY_STEPS = [(60, (round(255 * i / 10),) * 3) for i in range(11)]

# The six primaries and their mixtures, in the order of the direction names
# R, RY, Y, YG, G, GC, C, CB, B, BM, M, MR.
HUES = [
    (255, 0, 0), (255, 128, 0), (255, 255, 0), (128, 255, 0), (0, 255, 0), (0, 255, 128),
    (0, 255, 255), (0, 128, 255), (0, 0, 255), (128, 0, 255), (255, 0, 255), (255, 0, 128),
]

# Light tints of the same hues (half-way to white), as a gray balance shows first in them.
TINTS = [tuple((c + 255) // 2 for c in hue) for hue in HUES]

CHECK_CHART = {
    "name": "GrayCheckChart.bmp",
    "width": 660,
    "bands": [
        (20, [(660, WHITE)]),
        (80, GRAY_STEPS),
        (20, [(660, WHITE)]),
        (60, [(660, ("ramp", (0, 0, 0), (255, 255, 255)))]),
        (20, [(660, WHITE)]),
        (80, [(55, hue) for hue in HUES]),
        (20, [(660, WHITE)]),
        (80, [(55, tint) for tint in TINTS]),
        (20, [(660, WHITE)]),
        (40, [(220, ("ramp", (0, 0, 0), (255, 0, 0))), (220, ("ramp", (0, 0, 0), (0, 255, 0))),
              (220, ("ramp", (0, 0, 0), (0, 0, 255)))]),
        (20, [(660, WHITE)]),
    ],
}

# A neutral mid-gray patch: the pattern charts correct it once per candidate setting.
SAMPLE_BASE = {
    "name": "GraySampleBase.bmp",
    "width": 200,
    "bands": [(150, [(200, (128, 128, 128))])],
}

IMAGES = [CHECK_CHART, SAMPLE_BASE]
