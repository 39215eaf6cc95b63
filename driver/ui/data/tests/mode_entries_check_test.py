#!/usr/bin/env python3
"""The data-set generator's check of the KV470's mode entries: the shipped tables pass, and a mode
entry that contradicts the media, media-quality, paper-definition or source records is refused
with the entry and the record named."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))

import kv470_tables as T  # noqa: E402
import make_driverdata as G  # noqa: E402


def kv470_records():
    records = [G.quality_record(m, q, job_values=True) for m in T.MEDIA for q in T.QUALITIES]
    levels = G.paper_definition_levels(T)
    return records, levels


def patched(entry, offset, fmt, value):
    b = bytearray(entry)
    struct.pack_into(fmt, b, offset, value)
    return bytes(b)


class ModeEntriesCheck(unittest.TestCase):
    def setUp(self):
        self.records, self.levels = kv470_records()
        groups = G.kv470_mode_entries(T, T.MEDIA)
        self.entries = [e for g in groups for e in g]

    def check(self, entries, records=None):
        G.check_mode_entries(T.MEDIA, records or self.records, self.levels, len(T.SOURCES), entries)

    def test_the_kv470_tables_pass_and_offer_every_media_colour_and_quality(self):
        self.check(self.entries)
        offered = {(struct.unpack_from('<I', e, 0x08)[0], struct.unpack_from('<h', e, 0x0C)[0],
                    struct.unpack_from('<h', e, 0x06)[0]) for e in self.entries}
        for m in T.MEDIA:
            for colour in T.COLOUR_SETTINGS:
                for q in T.QUALITIES:
                    self.assertIn((m['number'], colour, q['quality']), offered)
        defaults = [(struct.unpack_from('<I', e, 0x08)[0], struct.unpack_from('<h', e, 0x0C)[0],
                     struct.unpack_from('<h', e, 0x02)[0]) for e in self.entries
                    if struct.unpack_from('<I', e, 0x6C)[0] & 0x80]
        level = next(q['level'] for q in T.QUALITIES if q['quality'] == T.DEFAULT_QUALITY)
        self.assertEqual(defaults, [(m['number'], T.DEFAULT_COLOUR_SETTING, level) for m in T.MEDIA])

    def test_contradicting_entries_are_refused_with_the_record_named(self):
        first = self.entries[0]          # media 700, grayscale, Speed
        cases = [
            ('a media the model lacks', patched(first, 0x08, '<I', 703), 'media 703 is no media record'),
            ('a mode id no record of the media has', patched(first, 0x06, '<h', 4),
             'media 700 has no media-quality record of mode id 4'),
            ('a colour setting the record does not allow', patched(first, 0x0C, '<h', 3),
             'media-quality record 700/1 does not allow colour setting 3'),
            ('a level other than the record\'s', patched(first, 0x02, '<h', 2),
             'quality level 2, but the media-quality record 700/1 has level 3'),
            ('no source', patched(first, 0x60, '<I', 0), 'source bits 0x0'),
            ('a source the model lacks', patched(first, 0x60, '<I', 0xC0), 'source bits 0xC0'),  # a fourth source
            ('a second default of one media', patched(first, 0x6C, '<I', 0x80), 'has a default print mode already'),
        ]
        for name, entry, message in cases:
            with self.subTest(name):
                with self.assertRaises(G.DataSetError) as refused:
                    self.check([entry] + self.entries[1:])
                self.assertIn('mode entry 0', str(refused.exception))
                self.assertIn(message, str(refused.exception))

    def test_an_entry_on_a_source_its_media_does_not_take_is_refused(self):
        media = [dict(m, avail=0x3) if m['number'] == 700 else m for m in T.MEDIA]
        with self.assertRaises(G.DataSetError) as refused:
            G.check_mode_entries(media, self.records, self.levels, len(T.SOURCES), self.entries)
        self.assertIn('media record 700 does not take (0x3)', str(refused.exception))

    def test_a_record_naming_a_paper_definition_the_model_lacks_is_refused(self):
        records = [patched(r, 0x04, '<h', 7) if i == 0 else r for i, r in enumerate(self.records)]
        with self.assertRaises(G.DataSetError) as refused:
            self.check(self.entries, records)
        self.assertIn('media-quality record 700/1 names paper definition 7', str(refused.exception))


if __name__ == '__main__':
    unittest.main()
