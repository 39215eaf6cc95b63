"""The pictures of the driver's resource modules: id, size, bits per pixel, background and what
each one shows. Ids and the sizes the property sheets rely on come from the sheets' own code;
the other sizes are ours."""

# Bitmaps drawn with the transparent colour 0xC6C3C6 (more than 8 bits per pixel).
MASK_IDS = [5297, 3100, 3101, 3106, 3111, 3116, 3150, 3151, 3156, 3161, 3166, 3200, 3201, 3206, 3211, 3216, 3250,
            3251, 3256, 3261, 3266, 3300, 3301, 3306, 3311, 3316, 3350, 3351, 3356, 3361, 3366, 3400, 3401, 3411,
            4050, 4051, 4061, 3500, 3501, 3506, 3511, 3516, 3550, 3551, 3556, 3561, 3566, 3600, 3601, 3606, 3611,
            3616, 3650, 3651, 3656, 3661, 3666, 4000, 3450, 3451, 3456, 3461, 3466, 4070, 4071, 4076, 4081, 4086]
MASK_BG = (198, 195, 198)  # the colour 0xC6C3C6
PLAIN_BG = (0, 128, 128)  # the colour value 0x808000: red 0, green 128, blue 128
# The orientation icons of the settings summary: a base id per paper shape and source kind
# (and the same + 400), overlays at base + 1, + 6, + 11, + 16.
ICON_BASES = [3100, 3150, 3200, 3250, 3300, 3350, 3400, 3450, 3500, 3550, 3600, 3650, 4000, 4050, 4070]


def _icon_family():
    ids = set()
    for base in ICON_BASES:
        ids.add(base)
        ids.update(base + k for k in (1, 6, 11, 16))
    return ids


def common_bitmaps():
    """The bitmaps of the common resource module (Taviskimg64 / Taviskimg32)."""
    pictures = {}

    def add(pid, size, kind, bits=8, **extra):
        bg = MASK_BG if pid in MASK_IDS else PLAIN_BG
        if pid in MASK_IDS and bits <= 8:
            bits = 24  # the mask colour is only taken over 8 bits per pixel
        pictures[pid] = dict(size=size, kind=kind, bits=bits, bg=bg, **extra)

    for pid in sorted(_icon_family() | set(i for i in MASK_IDS if i != 5297)):
        last = pid % 50
        add(pid, (32, 32) if last == 0 else (14, 14), 'page' if last == 0 else 'overlay')
    add(5297, (151, 151), 'circle')
    # Print-layout pictures of the summary (orientation x colour x order) and page samples.
    for pid in range(2630, 2654):
        add(pid, (48, 40) if pid % 2 else (40, 48), 'page')
    for pid in range(2654, 2664):
        add(pid, (60, 80) if pid in (2654, 2655, 2656, 2657, 2658) else (80, 60), 'sample', gray=pid in (2655, 2660))
    for pid in range(2362, 2373):
        add(pid, (32, 32), 'printer')
    add(2355, (64, 48), 'swatch')
    add(5040, (120, 24), 'swatch')
    for pid in range(5281, 5287):
        add(pid, (96, 64), 'scene')
    for pid in (5287, 5288, 5289):
        add(pid, (16, 120), 'swatch')
    for pid in (5290, 5291, 5292):
        add(pid, (24, 24), 'swatch')
    for pid in (5293, 5294, 5295, 5296):  # colour previews: 24-bit bottom-up
        add(pid, (120, 90), 'sample', bits=24, gray=pid in (5295, 5296))
    add(5298, (151, 16), 'swatch')
    add(5299, (48, 48), 'printer')
    add(5800, (64, 48), 'page')
    add(5801, (64, 48), 'page')
    return pictures


def ui_bitmaps():
    """Bitmaps of the UI resource module (Taviskres32)."""
    return {16151: dict(size=(24, 26), kind='info', bits=8, bg=PLAIN_BG)}


# The built-in watermark pictures (type 16000, id 16001 + entry); the ink is the entry's colour.
WATERMARK_INKS = [(192, 0, 0), (0, 0, 192), (64, 64, 64), (192, 160, 0)]


def watermark_pictures():
    return {16001 + i: dict(size=(200, 100), kind='watermark', bits=8, bg=(255, 255, 255), ink=ink)
            for i, ink in enumerate(WATERMARK_INKS)}
