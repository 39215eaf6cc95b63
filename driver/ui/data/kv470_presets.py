"""The KV470's presets for the settings interface (our data), written as TAV470P.TXT by
make_presetlist.py in the text profile format. Every value is one of the model's own
(kv470_tables.py): media numbers, paper codes, quality levels, preset names (strings 17210 +
resource offset).

Fields: id, section, name (used when the string cannot be loaded), resource offset, type,
colour setting (the colour mode the settings interface's item 8 is set to: 1 colour, 2
grayscale; 3 keeps the current one), paper code, roll length (0.1 mm, 0 none),
colour-management mode (1 the driver's default colour mode, 2 automatic photo correction, 3 the
colour controls' mode 6, 4 no colour adjustment; the KV470's media-quality records offer 1 and
4), source kind (1 sheet, 2 roll), bidirectional (1, 2, 3 keep; None leaves the key out), media
numbers, source options (1-4), cut modes (1-5), priorities (10-19 counted up from the first
recommended quality, 20-29 down from the last recommended, 30-39 up from the first available,
40-49 down from the last available; the KV470's three qualities are all recommended), code
number (None leaves the key out). Sheet presets take source options 1 and 2 (item 4 = 1), roll presets 3 and 4
(item 4 = 2); a preset names a paper of fixed size and no roll length (a length turns the roll's paper into a
user-defined size of the paper's width, which the KV470's borderless roll reads as printed with margins). The
user slot, Custom (10000), is a roll preset like the others: it applies as shipped, and a caller's preset file
lays its own values over its keys.
"""

PRESET_LIST = [
    (1, 'Preset_Standard', 'Standard', 0, 1, 3, 9, 0, 1, 1, None, [700, 701, 702], [1, 2], [1], [11, 10], None),
    (2, 'Preset_PhotoGlossy', 'Photo Glossy', 1, 1, 1, 9, 0, 1, 1, 2, [700], [1, 2], [1], [20, 40], '0x10'),
    (3, 'Preset_PhotoSemigloss', 'Photo Semigloss', 2, 1, 1, 8, 0, 1, 1, 2, [701], [1, 2], [1], [20, 40], '0x11'),
    (4, 'Preset_FineArtMatte', 'Fine Art Matte', 3, 1, 1, 8, 0, 4, 1, 2, [702], [1], [1], [20], '0x12'),
    (5, 'Preset_Draft', 'Draft', 4, 2, 3, 9, 0, 1, 1, 1, [700, 701, 702], [1, 2], [1], [30], None),
    (6, 'Preset_RollProof', 'Proof', 5, 2, 1, 8, 0, 4, 2, 1, [700, 701], [3, 4], [1, 2, 3], [21, 10], '020'),
    (7, 'Preset_RollBorderless', 'Borderless Photo', 6, 1, 1, 9, 0, 1, 2, 2, [700, 701], [4], [1, 2], [20, 40], None),
    (8, 'Preset_Poster', 'Poster', 7, 1, 1, 262, 0, 1, 2, 3, [701, 702], [3, 4], [2, 4, 5], [10, 30], None),
    (9, 'Preset_BlackAndWhite', 'Black and White', 10, 3, 2, 1, 0, 1, 1, 2, [702, 700], [1, 2], [1], [20, 40], None),
    (10000, 'Preset_User', 'Custom', None, 100, 3, 9, 0, 1, 2, None, [700, 701, 702], [3, 4], [1, 2, 3, 4, 5],
     [10, 11, 12], '0'),
]

LIMITS = {'media': 30, 'source_options': 4, 'cut_modes': 6, 'priorities': 4}
