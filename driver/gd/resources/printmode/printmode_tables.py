"""Source tables of the print-mode records (resource type 4000 of the halftone resource module).

These tables are our own data, reviewed against the pass-layout rules: every pass plan below
prints every line of a page exactly once per column phase (one full nozzle, or the two
complementary halves of an overlap), which the pass-layout tests check over many page lengths.

Layout of the resources: the print-mode directory (id 256), the colour list (id 257) and one
print-mode record per mode (ids 64, 80, 112). make_printmodes.py serialises them.
"""

DIRECTORY_ID = 256
COLOUR_LIST_ID = 257


def bayer_matrix(size):
    """Ordered-dither threshold matrix, values 0..255, row by row."""
    m = [[0]]
    n = 1
    while n < size:
        m = [[4 * v for v in row] + [4 * v + 2 for v in row] for row in m] + \
            [[4 * v + 3 for v in row] + [4 * v + 1 for v in row] for row in m]
        n *= 2
    levels = size * size
    return [v * 256 // levels for row in m for v in row]


def bit_reversal(bits):
    n = 1 << bits
    return [int(format(i, '0%db' % bits)[::-1], 2) for i in range(n)]


DIRECTORY = {
    'version': 2,
    'ident': b'KVPMDIR1',
    'headResolution': 360,
    'headOffset': -178,
    'headRowCount': 6,
    'nozzlesPerRow': 180,
    'headFlag': 0,
    'headValue': 0,
    'headSpan': 708,
    'headTail': 1,
    'nozzleLimit': 180,
    'headRowOffsets': [776, 560, 496, 280, 216, 0],
    # Dot tables 0..8; only 5 (threshold matrices), 7 (column permutation) and 8 (rank offsets).
    'matrices': [(64, 64, bayer_matrix(64))],
    'permutation': bit_reversal(5),
    'rankOffsets': [0, 16],
    'entries': [(64, 64), (80, 80), (112, 112)],
}

# Plane keys (the halftone engine's plane codes: 0 photo black, 1 cyan, 2 magenta, 3 yellow,
# 4 light cyan, 5 light magenta, 12 matte black) to the printer's colour codes. The head has
# one black row: it prints photo black or matte black, whichever the paper's ink set names, so
# key 12 goes to the black row's code as key 0 does.
COLOUR_LIST = {
    'version': 2,
    'ident': b'KVPMCOL1',
    'keys': [0, 4, 2, 3, 1, 5, 12],
    'codes': [0x00, 0x12, 0x01, 0x04, 0x02, 0x11, 0x00],
}

ROW_COLOUR_CODES = [0x11, 0x02, 0x04, 0x01, 0x12, 0x00]


def rising_levels(count):
    """count levels rising to 254 (the threshold mask of the overlap rows)."""
    return [(254 * (i + 1) + count // 2) // count for i in range(count)]


def group(kind, first, last, feeds, ranges, phases=(1,), tags=(0,), mask_items=None):
    return {'kind': kind, 'firstLine': first, 'lastLine': last, 'feeds': list(feeds),
            'ranges': list(ranges), 'columnPhases': list(phases), 'shareTags': list(tags),
            'maskItems': None if mask_items is None else list(mask_items),
            'passPhase': 0, 'columnPhaseStart': 0, 'tagPhaseStart': 0, 'cycleFeed': sum(feeds)}


def template(pitch, line_offset, groups, extra, b_rows, c_rows, reportable=1):
    return {'pitch': pitch, 'lineOffset': line_offset, 'groups': groups, 'extra': extra,
            'smallField1': 0, 'reportable': reportable, 'smallField2': 0,
            'b': b_rows, 'c': c_rows}


# 720 x 360: pitch 2, one column phase, body feed 91 (two line classes), 89-row overlaps.
T_720x360 = template(2, 2, [
    group(0, 0, 3, [3, 3], [(0, 136), (0, 180)]),
    group(1, 94, 0, [91], [(89, 91)]),
    group(3, 94, 0, [91], [(0, 89)], mask_items=[0]),
    group(4, 94, 0, [91], [(91, 180)], mask_items=[0]),
], extra=[0, 0], b_rows=[(91, 0, 0, 0)], c_rows=[(91, 0, 0)])

# 720 x 720: pitch 4, one column phase, body feed 141 (four line classes), 36-row overlaps.
T_720x720 = template(4, 12, [
    group(0, 0, 15, [5, 5, 5, 5], [(0, 78), (0, 112), (0, 146), (0, 180)]),
    group(1, 160, 0, [141], [(38, 143)]),
    group(3, 160, 0, [141], [(2, 38)], mask_items=[0]),
    group(4, 160, 0, [141], [(143, 179)], mask_items=[0]),
], extra=[0, 0], b_rows=[(141, 0, 0, 0)], c_rows=[(141, 0, 0)])

# 1440 x 720: pitch 4, two column phases, body feeds 70 and 71, 35-row overlaps.
T_1440x720 = template(4, 42, [
    group(0, 0, 45, [6, 7, 6, 7, 6, 7, 6, 7], [(0, 66 + 16 * i) for i in range(8)], phases=(1, 2)),
    group(1, 116, 0, [70, 71], [(37, 143), (37, 143)], phases=(1, 2)),
    group(3, 116, 0, [70, 71], [(2, 37), (2, 37)], phases=(1, 2), mask_items=[0, 0]),
    group(4, 116, 0, [70, 71], [(143, 178), (143, 178)], phases=(1, 2), mask_items=[0, 0]),
], extra=[], b_rows=[(70, 0, 0, 0), (71, 0, 0, 1)], c_rows=[(70, 0, 0), (71, 0, 1), (0, 0, 0)])


def mode_record(ident, h_res, v_res, cycle, pass_span, phases, dot_size, mode_code, variant_offset,
                levels, row_offsets, templ, size):
    variants = [dict(top=0, bottom=0, blankSkip=0, endTemplate=0, firstInkMark=0, passSpan=0,
                     endOffset=0, templateIndex=[-1, -1, -1, -1], variantOffset=0) for _ in range(5)]
    variants[3].update(passSpan=pass_span, templateIndex=[0, -1, -1, -1], variantOffset=variant_offset)
    return {
        'version': 2, 'ident': ident, 'size': size,
        'horizontalResolution': h_res, 'verticalResolution': v_res, 'dotBits': 2,
        'passCycleLength': cycle, 'variants': variants,
        'blankSkipFrom': 0, 'blankSkipTo': 0, 'summaryValue': 0, 'headRowAdjust': 1,
        'pairedRows': 0, 'rowPairs': [0] * 8, 'columnPhaseCount': phases, 'headColumnResolution': 720,
        'dotSizeCode': dot_size, 'modeCode': mode_code, 'runParameter': -3, 'payload': b'',
        'baseUnit': 14400, 'columnResolution': 720, 'rowResolution': 180,
        'maskItems': [{'flags': 0x8040, 'levels': rising_levels(levels), 'threshold': (64, 0, 16)}],
        'rowColourCodes': ROW_COLOUR_CODES, 'rowLineOffsets': row_offsets,
        'templates': [templ],
    }


RECORDS = {
    64: mode_record(b'KVPM0720', 720, 360, 2, 361, 1, 0x21, 64, -708, 89, [1, 0, 1, 0, 1, 0], T_720x360, 893),
    80: mode_record(b'KVPM7272', 720, 720, 4, 719, 1, 0x22, 80, -1416, 36, [2, 0, 2, 0, 2, 0], T_720x720, 799),
    112: mode_record(b'KVPM1472', 1440, 720, 8, 719, 2, 0x23, 112, -1416, 35, [2, 0, 2, 0, 2, 0], T_1440x720, 867),
}
