#!/usr/bin/env python3
"""Writes the driver data set from the source tables in kv470_tables.py:

  TAV470.DAT      the KV470 model data file
  TAV470.INI      the driver-information file
  TAV470EX.INI    the driver-information file of edition B (the hot-folder queue's driver)
  SYN*.DAT        synthetic models for the tests (device variants, no LFP or extension block,
                  twenty media types, duplex, older and newer block versions, no user watermarks)
  SYNV.INI        driver-information file of the device-variant model
  SYNMARGIN.DAT   the KV470 with paper margins and a borderless roll source, and its
  SYNMARGIN.INI   driver-information file

Usage: make_driverdata.py --out DIR
"""
import argparse
import os
import struct

import kv470_tables as T

# The margin model's margin set (left, top, right, bottom, 1/360 inch) and its roll source's values
# at 0x38 (printable width, 1/360 inch, and a second half), 0x40 and 0x44.
MARGIN_TRIM = (30, 50, 40, 70)
MARGIN_SOURCE_VALUES = (8640, 0x2B, 0x1234, 0x5678)

CFG_VERSION = 0x0900
DAT_VERSION = 0x0900

# The synthetic test models keep media numbers 257-259 of their own: the engine's tests read
# them as plain model media, apart from the print-job SDK's numbering the KV470's own media use.
# They also keep paper and source tables of their own (two sources: a borderless roll, id 257, and
# a manual sheet source, id 4, of no common feed kind; five papers on both), so that a test of a
# variant reads the same small model whatever the KV470's own papers are.
SYNTHETIC_MEDIA = [dict(m, number=257 + i, avail=0xF) for i, m in enumerate(T.MEDIA)]
SYNTHETIC_PAPERS = [
    {'code': 9, 'size': T.size360(210, 297), 'avail': 0xF, 'caps': 0x400, 'trim': (1, 0, 0)},     # A4
    {'code': 8, 'size': T.size360(297, 420), 'avail': 0xF, 'caps': 0x400, 'trim': (1, 0, 0)},     # A3
    {'code': 1, 'size': (3060, 3960), 'avail': 0xF, 'caps': 0x400, 'trim': (1, 0, 0)},           # Letter
    {'code': 17, 'size': (3960, 6120), 'avail': 0xF, 'caps': 0x400, 'trim': (1, 0, 0)},          # 11 x 17
    {'code': 256, 'size': (0, 0), 'avail': 0xF, 'caps': 0x400, 'trim': (1, 0, 0), 'class': 2},   # user-defined
]
SYNTHETIC_SOURCES = [
    {'id': 257, 'name': 0, 'caps': 0x400000, 'caps2': 0x20, 'max': (6096, 180000), 'min': (1016, 1270),
     'roll_modes': 0x3},
    {'id': 4, 'name': 1, 'caps': 0x000000, 'caps2': 0x20, 'max': (6096, 9144), 'min': (1016, 1270)},
]


# The synthetic models' header: the KV470's without media-option flags (the synthetic media
# numbers have no firmware ids in the print-mode file) and without the six-colour heads and the
# records' default gamma of capability word E (bits 0x100 and 0x80): their records carry no head
# colours of the KV470 and their gamma words are small test values (18 and 22).
SYNTHETIC_MODEL = dict(T.MODEL, media_option_flags=0,
                       caps=T.MODEL['caps'][:3] + (T.MODEL['caps'][3] & ~(0x100 | 0x80),))


def synthetic(**changes):
    """The tables of a synthetic model: the KV470's with the synthetic papers, sources and media,
    and the given changes."""
    tables = type('Synthetic', (), {a: getattr(T, a) for a in dir(T) if a.isupper()})
    tables.PAPERS, tables.SOURCES, tables.MEDIA = SYNTHETIC_PAPERS, SYNTHETIC_SOURCES, SYNTHETIC_MEDIA
    tables.MODEL = SYNTHETIC_MODEL
    for name, value in changes.items():
        setattr(tables, name, value)
    return tables


class TableError(SystemExit):
    """A data set whose records contradict each other; the message names the record."""


def check_tables(tables):
    """Refuses (TableError) a data set where a paper, source, trim, media or roll-width record
    contradicts another."""
    def fail(what, why):
        raise TableError('driver data set refused: %s: %s' % (what, why))
    sources, papers, media = tables.SOURCES, tables.PAPERS, tables.MEDIA
    every_source = (1 << (2 * len(sources))) - 1
    if len(sources) > 16:
        fail('paper sources', '%d sources, at most 16 have availability bits' % len(sources))
    ids = set()
    for i, s in enumerate(sources):
        what = 'source %d (id %d)' % (i, s['id'])
        if s['id'] in ids:
            fail(what, 'its id is given twice')
        ids.add(s['id'])
        if 1530 + s['name'] not in tables.STRINGS:
            fail(what, 'no name string %d' % (1530 + s['name']))
        if s['min'][0] > s['max'][0] or s['min'][1] > s['max'][1]:
            fail(what, 'its smallest paper %s exceeds its largest %s' % (s['min'], s['max']))
        if not any(p['avail'] & (3 << (2 * i)) for p in papers):
            fail(what, 'no paper is available on it')
    codes = set()
    for p in papers:
        what = 'paper %d' % p['code']
        if p['code'] in codes:
            fail(what, 'its code is given twice')
        codes.add(p['code'])
        if p['code'] not in tables.STRINGS:
            fail(what, 'no name string %d' % p['code'])
        if not p['avail'] or p['avail'] & ~every_source:
            fail(what, 'availability 0x%X names sources the model lacks (%d sources)' % (p['avail'], len(sources)))
        for t in p['trim'] + ((p['trim0'],) if p.get('trim0', -1) >= 0 else ()):
            if not 0 <= t < len(tables.TRIMS):
                fail(what, 'margin set %d is not in the trim table (%d sets)' % (t, len(tables.TRIMS)))
        if p.get('class', 0) == 2:
            continue  # the user-defined size has no size of its own
        size = tuple((v * 254 + 180) // 360 for v in p['size'])  # 0.1 mm, as the provider reads it
        for i, s in enumerate(sources):
            if not p['avail'] & (3 << (2 * i)):
                continue
            if s['caps'] & 0x400000 and not p['caps'] & 0x400:
                fail(what, 'a paper without borderless printing (capability 0x400) on the borderless source %d (id %d)'
                     % (i, s['id']))
            if size[0] > s['max'][0] or size[1] > s['max'][1] or size[0] < s['min'][0] or size[1] < s['min'][1]:
                fail(what, '%d x %d (0.1 mm) is outside the limits of source %d (id %d), which it names'
                     % (size[0], size[1], i, s['id']))
    for m in media:
        what = 'media %d' % m['number']
        if not m['avail'] or m['avail'] & ~every_source:
            fail(what, 'availability 0x%X names sources the model lacks (%d sources)' % (m['avail'], len(sources)))
    # The colour controls: modes the colour-correction window names (strings 1500 + mode), the
    # mode colour controls start on among them, and a gamma of the three the window offers.
    modes = getattr(tables, 'COLOUR_CONTROL_MODES', ())
    for mode in modes:
        if mode not in (0, 1, 2, 4, 5, 10, 14) or 1500 + mode not in tables.STRINGS:
            fail('colour-control mode %d' % mode, 'no mode the colour controls name (no string %d)' % (1500 + mode))
    if modes and getattr(tables, 'COLOUR_CONTROL_DEFAULT', None) not in modes:
        fail('colour-control default %r' % getattr(tables, 'COLOUR_CONTROL_DEFAULT', None),
             'not one of the offered modes %s' % (modes,))
    for name in ('MEDIA_GAMMA', 'MEDIA_GAMMA_GRAY_AS_COLOUR', 'MODE_GAMMA'):
        if getattr(tables, name, 150) not in (150, 180, 220):
            fail('gamma %s %r' % (name, getattr(tables, name)), 'not one of the offered values 150, 180, 220')
    widest = max((s['max'][0] for s in sources if s['caps'] & 0x400000 or s['caps2'] & T.FEED_ROLL), default=0)
    for value, flags, width in tables.MODEL.get('lfp', []):
        if width * 10 > widest:
            fail('roll width %d (%d mm)' % (value, width), 'wider than the largest roll paper %d (0.1 mm)' % widest)


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def s16(v):
    return struct.pack('<h', v)


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def record(size, fields):
    """A zeroed record of size bytes with (offset, bytes) fields written in."""
    b = bytearray(size)
    for off, data in fields:
        assert off + len(data) <= size, (off, len(data), size)
        b[off:off + len(data)] = data
    return bytes(b)


def paper_record(p):
    w, h = p['size']
    t1, t2, t3 = p['trim']
    return record(56, [(0x00, s16(p['code'])), (0x02, s16(p.get('alt', -1))), (0x04, u16(p.get('region', 0))),
                       (0x06, u16(p.get('class', 0))), (0x08, u32(w) + u32(h)), (0x10, u32(p['avail'])),
                       (0x14, u32(p['caps'])), (0x18, u32(p.get('flags', 0))), (0x1C, s16(t1)), (0x1E, s16(t2)),
                       (0x20, s16(p.get('trim0', -1))), (0x2E, bytes([p.get('hint', 1), p.get('bclass', 0)])),
                       (0x30, u16(t3))])


def source_record(s):
    return record(80, [(0x00, s16(s['id'])), (0x02, s16(s['name'])), (0x06, u16(s.get('roll_modes', 0))),
                       (0x08, u32(s['caps'])),
                       (0x0C, u32(s.get('caps2', 0))), (0x20, u32(s['max'][0]) + u32(s['max'][1])),
                       (0x28, u32(s['min'][0]) + u32(s['min'][1]))] +
                  ([(0x38, u32(s['values'][0]) + u32(s['values'][1])), (0x40, u32(s['values'][2])),
                    (0x44, u32(s['values'][3]))] if 'values' in s else []))


def media_record(m, index, default_source=0):
    # 0x28: the id of the source the media's print modes start on; 0x2C, 0x2D: its default quality
    # for colour setting 1 and for the others.
    return record(56, [(0x00, u32(m['number'])), (0x04, u32(m['avail'])), (0x08, u32(m['flags8'])),
                       (0x0C, u32(m.get('flagsC', 0))), (0x10, s16(m['name'])), (0x12, bytes([m['ink_set'], m['thornbury']])),
                       (0x28, s16(m.get('default_source', default_source))),
                       (0x2C, bytes(m.get('default_quality', (2, 2))))])


# The bit of a colour sub-block's word 0x4E that makes a colour-control mode's gamma selectable
# (its gamma words 0x40 + 2 x slot: 1, 4, 2, 10, 11 slots 0-4, 14 slot 6, every other mode the
# common word of slot 5).
GAMMA_BITS = {1: 0, 4: 1, 2: 2, 10: 3, 11: 4, 14: 5}


def sub_block(q, gamma, mode_value=None, media_gamma=None):
    h, v = q['res']
    b = bytearray(96)
    # 0x00, 0x04: the mode values the job-parameter builder hands band output (its colour mode:
    # six planes, or black alone for the grayscale sub-block).
    mode = q['printmode'] if mode_value is None else mode_value
    b[0x00:0x04] = u32(mode)
    b[0x04:0x08] = u32(mode if mode_value is not None else 0)
    if mode_value is not None:
        # Option word 1 (0x22) 3: quality option 0x2 is off and cannot be chosen; band output's
        # print modes of the KV470 have mode bit 0x2 clear.
        b[0x22:0x24] = u16(3)
        # Option word 4 (0x28): the colour-management modes the record allows.
        b[0x28:0x2A] = u16(T.COLOUR_MANAGEMENT_MODES)
        # 0x08: the quality's kind (a recommended quality of the settings interface).
        b[0x08:0x0A] = s16(q.get('kind', 0))
    b[0x0C:0x0E] = s16(h)
    b[0x0E:0x10] = s16(v)
    b[0x3C:0x3E] = u16(q['quality'])
    # 0x3E: the finest-detail state (0 the option is free, 1 fixed on, other fixed off).
    b[0x3E:0x40] = u16(q.get('finest_state', 0))
    if mode_value is not None:
        # The KV470's colour controls: its colour-control modes, the one colour controls start
        # on, the default gamma of every mode (each word, the common one at 0x4A too: the other
        # colour-management modes set modes the records do not offer) and which of them let the
        # user choose the gamma.
        b[0x1C:0x1E] = u16(sum(1 << m for m in T.COLOUR_CONTROL_MODES))
        b[0x10:0x12] = u16(T.COLOUR_CONTROL_DEFAULT)
        b[0x40:0x4E] = u16(T.MEDIA_GAMMA if media_gamma is None else media_gamma) * 7
        b[0x4E:0x50] = u16(sum(1 << GAMMA_BITS[m] for m in T.COLOUR_CONTROL_MODES if m in GAMMA_BITS))
        return bytes(b)
    # The synthetic models: default gamma words 18 for mode codes 1, 4 and 2, 22 for the others,
    # every code's gamma selectable.
    for i, g in enumerate((18, 18, 18, 22, 22, 22, 22)):
        b[0x40 + 2 * i:0x42 + 2 * i] = u16(g if gamma else 0)
    b[0x4E:0x50] = u16(0x3F if gamma else 0)
    return bytes(b)


def quality_record(m, q, colour_modes=0x0B, job_values=False):
    """A media-quality record. With job_values (the KV470's own records) its colour-mode sub-blocks
    carry band output's colour modes, 0x08 the media word (the print resolution, horizontal in the
    low half) and 0x18 media flag 0x4000 (two bits per dot)."""
    h, v = q['res']
    colour = sub_block(q, True, T.BAND_COLOUR_MODE if job_values else None)
    gray = sub_block(q, True, T.BAND_GRAY_MODE if job_values else None)
    # Colour setting 2 (grayscale printed as a colour job): the colour sub-block at that colour
    # setting's default gamma.
    gray_as_colour = sub_block(q, True, T.BAND_COLOUR_MODE if job_values else None, T.MEDIA_GAMMA_GRAY_AS_COLOUR)
    # 0x32, 0x34, 0x36: the mode ids of the records serving colour settings 1, 0 and 2 (the record
    # itself: one record per media and quality serves every colour setting).
    fields = [(0x00, s16(q['quality'])), (0x06, s16(q['quality'])), (0x0C, u32(m['number'])),
              (0x10, u32(m['avail'])), (0x30, u16(colour_modes)),
              (0x32, s16(q['quality']) * 3), (0x38, colour), (0x98, gray), (0xF8, gray_as_colour)]
    if job_values:
        # 0x04: the paper definition whose level is the quality's (definition n has level n + 1).
        fields += [(0x04, s16(q['level'] - 1)), (0x08, u32(h | (v << 16))), (0x18, u32(T.MEDIA_FLAG_TWO_BITS))]
    return record(344, fields)


def mode_entry(m, colour_mode, quality, mode_id=None, level=None, sources=0, default=False, value=0):
    # 0x02: the quality level of the record it prints with; 0x06: that record's mode id (the
    # quality's record); 0x18: the entry's quality value (the settings' dwQuality); 0x60: the
    # sources the entry is offered on (two bits a source, as the media's availability word); 0x6C
    # flag 0x80: the media's default print mode.
    return record(128, [(0x00, s16(quality)), (0x02, s16(quality if level is None else level)),
                        (0x06, s16(quality if mode_id is None else mode_id)), (0x08, u32(m['number'])),
                        (0x0C, s16(colour_mode)), (0x10, u16(0)), (0x18, u32(value)), (0x60, u32(sources)),
                        (0x6C, u32(0x80 if default else 0)), (0x7C, s16(0))])


def kv470_mode_entries(tables, media):
    """The KV470's mode entries: group A an entry for every media, colour setting and quality (media
    by media, then colour setting, then quality, so that an entry's neighbours are the next
    qualities of its media and colour), each offered on the sources that take its media, the
    media's default print mode flagged; groups B and C the first media's colour qualities and its
    Speed entry in grayscale printed as colour."""
    def entry(m, cm, q, default=False):
        block = mode_entry(m, cm, q['quality'], mode_id=q['quality'], level=q['level'], sources=m['avail'],
                           default=default, value=q['level'])
        # 0x12 the colour-control mode and 0x16 the gamma (x 100) a chosen entry gives the settings:
        # the driver's colour controls in sRGB at gamma 1.5, as a new queue starts, so choosing a
        # print mode again gives the queue's settings back byte for byte.
        b = bytearray(block)
        b[0x12:0x14] = u16(tables.MODE_CONTROL_MODE)
        b[0x16:0x18] = u16(tables.MODE_GAMMA)
        return bytes(b)
    default = (tables.DEFAULT_COLOUR_SETTING, tables.DEFAULT_QUALITY)
    group_a = [entry(m, cm, q, (cm, q['quality']) == default)
               for m in media for cm in tables.COLOUR_SETTINGS for q in tables.QUALITIES]
    group_b = [entry(media[0], 1, q) for q in tables.QUALITIES]
    group_c = [entry(media[0], 2, tables.QUALITIES[0])]
    return group_a, group_b, group_c


class DataSetError(SystemExit):
    pass


def paper_definition_levels(tables):
    """The levels of the paper definitions, definition n of level n + 1: one for each quality's
    level (a media-quality record names the definition of its level at 0x04)."""
    return tuple(sorted(q['level'] for q in tables.QUALITIES))


def check_mode_entries(media, quality_records, levels, source_count, entries):
    """Refuses mode entries that contradict the media, media-quality, paper-definition and source
    records: an entry must name a media of the model, a media-quality record of that media by its
    mode id whose colour bits allow the entry's colour setting, its quality level must be the level
    of that record's paper definition, and it must be offered on sources that take its media (and
    on no source the model lacks). Each media has one default entry at most. The message names the
    entry and the record."""
    by_number = {m['number']: m for m in media}
    records = {}
    for r in quality_records:
        mode_id = struct.unpack_from('<h', r, 0x00)[0]
        number = struct.unpack_from('<I', r, 0x0C)[0]
        records[(number, mode_id)] = r
    colour_bit = {0: 0x1, 1: 0x2, 2: 0x8}
    all_sources = (1 << (2 * source_count)) - 1
    defaults = {}
    for i, e in enumerate(entries):
        name = 'mode entry %d' % i
        number = struct.unpack_from('<I', e, 0x08)[0]
        colour = struct.unpack_from('<h', e, 0x0C)[0]
        mode_id = struct.unpack_from('<h', e, 0x06)[0]
        level = struct.unpack_from('<h', e, 0x02)[0]
        sources = struct.unpack_from('<I', e, 0x60)[0]
        if number not in by_number:
            raise DataSetError('%s: media %d is no media record of the model' % (name, number))
        m = by_number[number]
        r = records.get((number, mode_id))
        if r is None:
            raise DataSetError('%s: media %d has no media-quality record of mode id %d' % (name, number, mode_id))
        if colour not in colour_bit or not struct.unpack_from('<H', r, 0x30)[0] & colour_bit[colour]:
            raise DataSetError('%s: the media-quality record %d/%d does not allow colour setting %d'
                               % (name, number, mode_id, colour))
        definition = struct.unpack_from('<h', r, 0x04)[0]
        if not 0 <= definition < len(levels):
            raise DataSetError('%s: the media-quality record %d/%d names paper definition %d, which the model lacks'
                               % (name, number, mode_id, definition))
        if level != levels[definition]:
            raise DataSetError('%s: quality level %d, but the media-quality record %d/%d has level %d (paper definition %d)'
                               % (name, level, number, mode_id, levels[definition], definition))
        if sources == 0 or sources & ~all_sources:
            raise DataSetError('%s: source bits 0x%X name no source or a source the model lacks' % (name, sources))
        if sources & ~m['avail']:
            raise DataSetError('%s: source bits 0x%X offer sources the media record %d does not take (0x%X)'
                               % (name, sources, number, m['avail']))
        if struct.unpack_from('<I', e, 0x6C)[0] & 0x80:
            if number in defaults:
                raise DataSetError('%s: media %d has a default print mode already (mode entry %d)'
                                   % (name, number, defaults[number]))
            defaults[number] = i


def quality_record_of(m, mode_id, quality, definition, colour_modes, kind=0, hidden=False, control_modes=0x3F):
    """A media-quality record of the synthetic quality model: its mode id, the quality id its
    sub-blocks print with, its paper definition (the quality level), colour-mode bits, kind value and
    hidden flag (0x80 at 0x18)."""
    b = bytearray(quality_record(m, {'quality': quality, 'res': (720, 720), 'printmode': 80}, colour_modes))
    b[0x00:0x02] = s16(mode_id)
    b[0x04:0x06] = s16(definition)
    b[0x06:0x08] = s16(1)
    b[0x18:0x1C] = u32(0x80 if hidden else 0)
    b[0x32:0x38] = s16(mode_id) * 3
    for sub in (0x38, 0x98, 0xF8):
        b[sub + 0x08:sub + 0x0A] = s16(kind)
        b[sub + 0x1C:sub + 0x1E] = u16(control_modes)
        # Option word 4: every colour-management mode allowed (ICM for each sub-mode, 2, 6, 7).
        b[sub + 0x28:sub + 0x2A] = u16(0x063E)
    return bytes(b)


def build_model(tables, variants=None, lfp=True, ext=True, media=None, cfg_version=None, dat_version=None,
                qualities=None, levels=None, groups=None, job_values=False):
    model = tables.MODEL
    media = media if media is not None else tables.MEDIA
    papers = b''.join(paper_record(p) for p in tables.PAPERS)
    trims = b''.join(b''.join(u32(v) for v in t) for t in tables.TRIMS)
    sources = b''.join(source_record(s) for s in tables.SOURCES)
    fourth = record(16, [(0x04, u32(1))])
    # The paper definitions: the KV470's give its qualities' levels; the synthetic models keep one
    # definition of level 1 unless they name theirs.
    if levels is None:
        levels = paper_definition_levels(tables) if job_values else (1,)
    level = b''.join(record(8, [(0x00, s16(0)), (0x04, bytes([v]))]) for v in levels)
    medias = b''.join(media_record(m, i, getattr(tables, 'MEDIA_DEFAULT_SOURCE', 0)) for i, m in enumerate(media))
    quality_records = qualities if qualities is not None else \
        [quality_record(m, q, job_values=job_values) for m in media for q in tables.QUALITIES]
    qualities = b''.join(quality_records)
    if groups is None and job_values:
        groups = kv470_mode_entries(tables, media)
        check_mode_entries(media, quality_records, levels, len(tables.SOURCES), [e for g in groups for e in g])
    elif groups is None:
        groups = ([mode_entry(m, cm, 2) for m in media for cm in (0, 1, 2)],
                  [mode_entry(media[0], 1, q['quality']) for q in tables.QUALITIES],
                  [mode_entry(media[0], 2, 1)])
    group_a, group_b, group_c = groups
    entries = group_a + group_b + group_c

    variants = variants or [model['ink_key']]
    var_records = b''.join(record(40, [(0x08, k[:16].ljust(16, b'\0')), (0x1C, u32(0x0F if i == 0 else 0))])
                           for i, k in enumerate(variants))

    dat_header = record(156, [
        (0x02, u16(dat_version or DAT_VERSION)), (0x0C, u32(model['model_value'])),
        (0x14, u32(model['caps'][0])), (0x18, u32(model['caps'][1])), (0x1C, u32(model['caps'][2])),
        (0x20, u32(model['caps'][3])), (0x24, u32(model['device_key'])), (0x28, u32(model['flags28'])),
        (0x2C, u16(len(variants))), (0x2E, u16(len(tables.PAPERS))), (0x30, u16(len(tables.TRIMS))),
        (0x32, u16(len(tables.SOURCES))), (0x34, u16(1)), (0x36, u16(len(levels))), (0x38, u16(len(media))),
        (0x3A, u16(0)), (0x3C, u16(len(quality_records))), (0x3E, u16(model['value3e'])),
        (0x40, s16(-2)), (0x42, s16(3)), (0x44, u32(model.get('media_option_flags', 0))), (0x48, u32(0x11)),
        (0x4C, bytes([model.get('iwf_length', 0), model.get('printer_id_length', 0), 3, model.get('color_count', 0)])),
        (0x50, bytes([1, model.get('color_kind', 0)])),
        (0x58, bytes(range(1, 17))), (0x68, bytes(range(0x21, 0x31))), (0x78, u16(7)),
        (0x7A, u16(model.get('default_variant', 0))), (0x7C, u32(model['key_mask'])), (0x81, bytes([1])), (0x82, bytes([1])),
        (0x88, u32(0x100)), (0x8C, u32(model.get('caps_d', 0x200))),
    ])
    cfg = u16(cfg_version or CFG_VERSION) + u16(len(group_a)) + u16(len(group_b)) + u16(len(group_c)) + \
        u16(model['favorites']) + u16(model['user_papers']) + bytes(4) + b''.join(entries)
    dat = dat_header + var_records + papers + trims + sources + fourth + level + medias + qualities
    lfp_block = b''
    if lfp:
        rows = b''.join(record(16, [(0x00, u16(v)), (0x02, u16(f)), (0x04, u32(round(w * T.MM)))])
                        for v, f, w in model['lfp'])
        lfp_block = u16(16) + u16(5) + u32(0x3) + u16(len(model['lfp'])) + bytes(6) + rows
    ext_block = b''
    if ext:
        rows_a = b''.join(record(16, [(2 + 2 * i, u16(v)) for i, v in enumerate(r)]) for r in model['ext_a'])
        rows_b = b''.join(record(16, [(2 + 2 * i, u16(v)) for i, v in enumerate(r)]) for r in model['ext_b'])
        ext_block = u16(8) + u16(len(model['ext_a'])) + u16(len(model['ext_b'])) + u16(0) + rows_a + rows_b

    cfg_off = 32
    dat_off = cfg_off + len(cfg)
    lfp_off = dat_off + len(dat) if lfp else 0
    ext_off = dat_off + len(dat) + len(lfp_block) if ext else 0
    header = u16(32) + bytes(6) + u32(dat_off) + u32(cfg_off) + u32(lfp_off) + u32(0) + u32(ext_off) + u32(0)
    return header + cfg + dat + lfp_block + ext_block


def build_quality_model(T):  # noqa: N803 (the tables of a synthetic model)
    """The synthetic quality model: media 257 with records of quality levels 1 and 3 (one hidden,
    quality ids used twice), media 258 printed in grayscale only, media 259 in colour only; mode
    entries of one media and quality in grayscale before colour."""
    m257, m258, m259 = (dict(SYNTHETIC_MEDIA[0], default_quality=(1, 1)), dict(SYNTHETIC_MEDIA[1], default_quality=(5, 5)),
                        dict(SYNTHETIC_MEDIA[2], default_quality=(6, 6)))
    records = [
        quality_record_of(m257, 1, 1, 0, 0x0B, kind=1),            # 0: level 1, quality 1
        quality_record_of(m257, 2, 2, 2, 0x0B, kind=1),            # 1: level 3, quality 2
        quality_record_of(m257, 3, 2, 2, 0x0B, kind=1, hidden=True),  # 2: hidden
        quality_record_of(m257, 4, 1, 0, 0x0B, kind=3),            # 3: level 1, quality 1 again, kind 3
        quality_record_of(m258, 1, 5, 1, 0x01),                    # 4: grayscale only, level 2
        quality_record_of(m259, 1, 6, 1, 0x02),                    # 5: colour only
    ]
    group_a = [mode_entry(m257, 0, 1, mode_id=1, level=1), mode_entry(m257, 1, 1, mode_id=1, level=1),
               mode_entry(m257, 1, 2, mode_id=2, level=3), mode_entry(m258, 0, 5, mode_id=1, level=2),
               mode_entry(m259, 1, 6, mode_id=1, level=2)]
    group_b = [mode_entry(m257, 1, 1, mode_id=4, level=1)]
    group_c = [mode_entry(m257, 2, 1, mode_id=1, level=1)]
    return build_model(T, media=[m257, m258, m259], qualities=records, levels=(1, 2, 3),
                       groups=(group_a, group_b, group_c))


def write_printmode(path, tables):
    """The print-mode definition file of the KV470 (media and quality ids in every unit)."""
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<printmode>', '  <definition>', '    <media>']
    for i, m in enumerate(tables.MEDIA):
        lines.append('      <media_def sys_id="%d" drv_id="%d" htm_id="%d" fw_id="%d"/>'
                     % (i + 1, m['number'], m['band'], tables.FIRMWARE_MEDIA[m['number']]))
    lines += ['    </media>', '    <quality>']
    for q in tables.QUALITIES:
        lines.append('      <quality_def sys_id="%d" drv_id="%d" htm_id="%d" fw_id="%d"/>'
                     % (q['quality'], q['quality'], q['printmode'], q['quality']))
    lines += ['    </quality>', '    <custom_media>',
              '      <range_min sys_id="1000" drv_id="1000" fw_id="100"/>',
              '      <range_max sys_id="1099" drv_id="1099" fw_id="199"/>',
              '    </custom_media>', '  </definition>', '</printmode>', '']
    with open(path, 'w', newline='\r\n') as f:
        f.write('\n'.join(lines))


def write_strings_rc(path, strings):
    """The string table of the UI resource module, as a resource script."""
    def quote(text):
        return '"' + text.replace('\\', '\\\\').replace('"', '""').replace('\n', '\\n') + '"'
    lines = ['// Written by make_driverdata.py from kv470_tables.py.', 'LANGUAGE 9, 1', 'STRINGTABLE', 'BEGIN']
    for sid in sorted(strings):
        lines.append('  %d, %s' % (sid, quote(strings[sid])))
    lines += ['END', '']
    with open(path, 'w') as f:
        f.write('\n'.join(lines))


def for_arch(sections, arch):
    """The driver-information sections as the driver of one architecture ships them."""
    if arch != 'x86':
        return sections
    return {name: [(k, T.X86_MODULE_NAMES.get(v, v) if k in T.X86_MODULE_KEYS else v) for k, v in keys]
            for name, keys in sections.items()}


def edition_b(sections):
    """The driver-information sections of edition B: its own configuration module as the UI module."""
    return {name: [(k, T.EDITION_B_MODULES.get(v, v) if k in T.EDITION_B_KEYS else v) for k, v in keys]
            for name, keys in sections.items()}


def write_ini(path, sections):
    with open(path, 'w', newline='\r\n') as f:
        for name, keys in sections.items():
            f.write('[%s]\n' % name)
            for k, v in keys:
                f.write('%s=%s\n' % (k, v))
            f.write('\n')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', required=True)
    ap.add_argument('--arch', choices=('x64', 'x86', 'native'), default='x64')
    args = ap.parse_args()
    out, arch = args.out, args.arch
    os.makedirs(out, exist_ok=True)

    def put(name, data):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

    check_tables(T)
    put('TAV470.DAT', build_model(T, job_values=True))
    write_ini(os.path.join(out, 'TAV470.INI'), for_arch(T.DRIVER_INFO, arch))
    write_ini(os.path.join(out, T.EDITION_B_INFO_FILE), for_arch(edition_b(T.DRIVER_INFO), arch))
    write_printmode(os.path.join(out, 'PrintMode.xml'), T)
    write_strings_rc(os.path.join(out, 'taviskres_strings.rc'), T.STRINGS)

    # Synthetic models (the synthetic papers, sources and media; see SYNTHETIC_PAPERS).
    put('SYNNOLFP.DAT', build_model(synthetic(), lfp=False, ext=False))
    twenty = [dict(SYNTHETIC_MEDIA[i % 3], number=300 + i, name=i) for i in range(20)]
    put('SYNMED20.DAT', build_model(synthetic(MEDIA=twenty)))

    V = synthetic(MODEL=dict(SYNTHETIC_MODEL, device_key=0x03, key_mask=0b101, default_variant=1))
    keys = [bytes([0x0A, 0xFF, 0x03]), bytes([0x0B, 0x00, 0x04]), bytes([0x0C, 0x00, 0x05])]
    put('SYNV.DAT', build_model(V, variants=keys))
    for k in keys:
        code = '%02X%02X' % (k[0], k[2])
        put('SYNV%s.DAT' % code, build_model(synthetic(MODEL=dict(V.MODEL, model_value=int(code, 16))), variants=keys))
    # Duplex: capability word A bit 0x400 (kind 1), word E bits 0x4 and 0x8 (kinds 2 and 3), word D
    # bit 0x80; the sheet source takes duplex (bits 0x30 of its capability word 2).
    caps = SYNTHETIC_MODEL['caps']
    D = synthetic(MODEL=dict(SYNTHETIC_MODEL, caps=(caps[0] | 0x400, caps[1], caps[2] | 0x0C, caps[3]),
                             caps_d=0x200 | 0x80),
                  SOURCES=[SYNTHETIC_SOURCES[0], dict(SYNTHETIC_SOURCES[1], caps2=0x30)])
    put('SYNDUPLEX.DAT', build_model(D))
    # Block versions on either side of the current one, and a model without user watermarks.
    put('SYNV0800.DAT', build_model(synthetic(), cfg_version=0x0800, dat_version=0x0800))
    put('SYNV0A00.DAT', build_model(synthetic(), cfg_version=0x0A00, dat_version=0x0A00))
    put('SYNNOWM.DAT', build_model(synthetic(MODEL=dict(SYNTHETIC_MODEL, value3e=0))))
    put('SYNQUAL.DAT', build_quality_model(synthetic()))

    # Margins: the KV470's media on the synthetic papers and sources, every paper's trim-mode-0
    # margin entry a margin set of four distinct values, and the roll source a borderless one
    # (capabilities 0x4000, 0x40000 and 0x80000: no side margins, paper margins at top and bottom)
    # with the values of capability 0x2 (its printable width and three values at 0x38-0x47). Its
    # driver-information file names it.
    M = synthetic(MEDIA=[dict(m, avail=0xF) for m in T.MEDIA], TRIMS=T.TRIMS + [MARGIN_TRIM],
                  PAPERS=[dict(p, trim0=len(T.TRIMS)) for p in SYNTHETIC_PAPERS],
                  SOURCES=[dict(SYNTHETIC_SOURCES[0], caps=0x2 | 0x4000 | 0x40000 | 0x80000, values=MARGIN_SOURCE_VALUES)]
                  + SYNTHETIC_SOURCES[1:])
    put('SYNMARGIN.DAT', build_model(M))
    margin_info = {s: [(k, {'TAV470.DAT': 'SYNMARGIN.DAT', 'TAV470.UCF': 'SYNMARGIN.UCF'}.get(v, v)) for k, v in keys]
                   for s, keys in T.DRIVER_INFO.items()}
    write_ini(os.path.join(out, 'SYNMARGIN.INI'), for_arch(margin_info, arch))

    syn_info = {s: list(k) for s, k in T.DRIVER_INFO.items()}
    main_keys = [(k, v) for k, v in syn_info['User Mode Printer Driver Information'] if k not in ('CfgFileI', 'UcfFileI')]
    main_keys += [('CfgFileI', 'SYNV.DAT'), ('CfgFileI0A03', 'SYNV0A03.DAT'), ('CfgFileI0B04', 'SYNV0B04.DAT'),
                  ('CfgFileI0C05', 'SYNV0C05.DAT'), ('UcfFileI', 'SYNV.UCF'), ('UcfFileI0A03', 'SYNV0A03.UCF')]
    syn_info['User Mode Printer Driver Information'] = main_keys
    write_ini(os.path.join(out, 'SYNV.INI'), for_arch(syn_info, arch))


if __name__ == '__main__':
    main()
