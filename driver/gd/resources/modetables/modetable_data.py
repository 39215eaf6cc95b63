"""The mode tables of the KV470 (resource type 3000 of the halftone resource module).

Every resource is a list of 16-bit values. Three record kinds:

    chain(key, value, next)                          one entry, or (key 0) a conditional table
    cond(params, outputs, rows, lead=(-1, 0))        first matching row wins; ANY matches all
    selector(default, dims, results)                 not used by the shipped tables

The chains and what they decide:

    20000  media -> halftone media code (10000), LB media value (10002)
    20050  print resolution pair -> resolution code (10100); 10102
    20500  colour jobs: print-mode key (11025), media (11014), command flags (11002..11009)
    20520  colour mode 0 jobs: as 20500, with the ESC ( e dot value (11000) of each mode
    21000  page values: 12000 .. 12003, feed value 12103
    25000  media code (PRTSTRUCT bytes 88..91) -> printer media number (20000)
"""

ANY = -1

TABLES = {}


def chain(rid, key, value, nxt):
    TABLES[rid] = ('chain', (key, value, nxt))


def cond(rid, params, outputs, rows, lead=(-1, 0)):
    for row in rows:
        cells, outs = row
        assert len(cells) == len(params), (rid, row)
        assert len(outs) == len(outputs), (rid, row)
    TABLES[rid] = ('cond', (lead, params, outputs, rows))


# ---- 20000: media ---------------------------------------------------------------------------
chain(20000, 0, 20001, 20010)
cond(20001, [1, 2, 5], [10000], [
    ((1, ANY, ANY), (18,)),
    ((2, ANY, ANY), (18,)),
    ((3, ANY, ANY), (23,)),
])
chain(20010, 0, 20011, -1)
cond(20011, [1, 10101], [10002, 10003], [
    ((1, ANY), (0, -1)),
    ((2, ANY), (1, -1)),
    ((3, ANY), (34, -1)),
])

# ---- 20050: print resolution ----------------------------------------------------------------
chain(20050, 0, 20051, 20060)
cond(20051, [3, 4, 8, 51], [10100], [
    ((120, 120, ANY, ANY), (514,)),
    ((180, 180, ANY, ANY), (771,)),
    ((360, 120, ANY, ANY), (1538,)),
    ((360, 180, 0, ANY), (1779,)),
    ((360, 180, 1, ANY), (1539,)),
    ((360, 360, ANY, 0), (1542,)),
    ((360, 360, ANY, 1), (1782,)),
    ((360, 720, ANY, ANY), (1548,)),
    ((480, 240, ANY, ANY), (2052,)),
    ((720, 360, ANY, ANY), (3078,)),
    ((720, 540, ANY, ANY), (3081,)),
    ((720, 720, ANY, ANY), (3084,)),
    ((1440, 720, ANY, ANY), (6156,)),
    ((1440, 1440, ANY, ANY), (6168,)),
    ((2880, 720, ANY, ANY), (12300,)),
    ((2880, 1440, ANY, ANY), (12312,)),
])
chain(20060, 0, 20061, -1)
cond(20061, [2], [10102], [((ANY,), (0,))])

# ---- 20500 / 20520: print-mode keys and command flags ----------------------------------------
MODE_KEYS = [((720, 360), 64), ((720, 720), 80), ((1440, 720), 112)]


def mode_rows(dot_values):
    rows = []
    for media in (1, 2, 3):
        for (h, v), key in MODE_KEYS:
            # media, 5, 10102, 49, h, v, first flag bit 0, first flag bit 1, 55, bits per dot
            cells = (media, ANY, ANY, ANY, h, v, 1, 0, ANY, 2)
            rows.append((cells, (1, key, -1, 0, dot_values[key])))
    return rows


MODE_PARAMS = [1, 5, 10102, 49, 3, 4, 7, 8, 55, 6]
MODE_OUTPUTS = [11001, 11025, 11026, 11014, 11000]
FLAG_OUTPUTS = [11002, 11003, 11004, 11005, 11006, 11007, 11008, 11009]
FLAG_ROW = ((), (24, 5, 16, 36, 0, 0, 40, 4))

chain(20500, 0, 20501, 20510)
cond(20501, MODE_PARAMS, MODE_OUTPUTS, mode_rows({64: -1, 80: -1, 112: -1}), lead=(0, 0))
chain(20510, 0, 20511, -1)
cond(20511, [], FLAG_OUTPUTS, [FLAG_ROW], lead=(0, 0))

chain(20520, 0, 20521, 20530)
cond(20521, MODE_PARAMS, MODE_OUTPUTS, mode_rows({64: 33, 80: 34, 112: 35}), lead=(0, 0))
chain(20530, 0, 20531, -1)
cond(20531, [], FLAG_OUTPUTS, [FLAG_ROW], lead=(0, 0))

# ---- 21000: page values ---------------------------------------------------------------------
chain(21000, 0, 21001, 21010)
cond(21001, [50], [12000], [((0,), (2,)), ((1,), (7,)), ((ANY,), (1,))])
chain(21010, 12001, 2, 21020)
chain(21020, 0, 21021, 21030)
cond(21021, [], [12002, 12003], [((), (0, 1))])
chain(21030, 12103, 1, -1)

# ---- 25000: media code -> printer media number -----------------------------------------------
MEDIA_NUMBERS = [
    (9, 0), (1, 1), (5, 2), (11, 3), (260, 4), (13, 5), (7, 6), (266, 7), (270, 8), (269, 9),
    (285, 10), (267, 11), (268, 12), (278, 13), (279, 14), (281, 15), (263, 16), (264, 17),
    (272, 22), (273, 23), (274, 24), (275, 25), (276, 26), (277, 27), (284, 28), (20, 29),
    (31, 30), (27, 31), (271, 32), (282, 33), (297, 35), (298, 36), (300, 37), (299, 38),
    (303, 39), (304, 40), (302, 41), (301, 42), (306, 43), (258, 61), (8, 62), (12, 63),
    (262, 64), (286, 65), (259, 66), (257, 67), (261, 68), (305, 69), (307, 70), (623, 128),
    (619, 129), (606, 130), (612, 131), (605, 132), (604, 133), (611, 134), (610, 135),
    (603, 136), (602, 137), (652, 137), (601, 138), (600, 139), (609, 140), (622, 141),
    (608, 142), (607, 143), (653, 144), (654, 145), (655, 146), (656, 147), (657, 148),
    (658, 149), (620, 150), (617, 151), (616, 152), (624, 153), (625, 154), (626, 155),
    (627, 131), (628, 156), (524, 157), (280, 10), (283, 15), (256, 99), (ANY, 99),
]
assert len(MEDIA_NUMBERS) == 85
chain(25000, 0, 25001, -1)
cond(25001, [2], [20000], [((code,), (number,)) for code, number in MEDIA_NUMBERS])

assert len(TABLES) == 24, len(TABLES)
