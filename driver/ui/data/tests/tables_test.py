#!/usr/bin/env python3
"""The driver data set's generator refuses tables whose paper, source, trim, media or roll-width
records contradict each other, naming the record; the KV470's own tables pass."""
import copy
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))

import kv470_tables as T  # noqa: E402
import make_driverdata as G  # noqa: E402


def tables(**changes):
    t = type('Tables', (), {a: copy.deepcopy(getattr(T, a)) for a in dir(T) if a.isupper()})
    for name, edit in changes.items():
        edit(getattr(t, name))
    return t


def paper(code):
    return lambda papers: next(p for p in papers if p['code'] == code)


class GeneratorChecks(unittest.TestCase):
    def test_the_kv470_tables_pass(self):
        G.check_tables(T)
        self.assertEqual(len(T.SOURCES), 3)
        # Every source has papers, the sheet feed fewer than the rolls.
        on = [sum(1 for p in T.PAPERS if p['avail'] & (3 << (2 * i))) for i in range(len(T.SOURCES))]
        self.assertEqual(on[0], on[1])
        self.assertLess(on[2], on[0])

    def test_contradicting_tables_are_refused_with_the_record_named(self):
        def set_(key, value, pick):
            return lambda rows: pick(rows).__setitem__(key, value)
        cases = [
            ('paper availability names a fourth source', dict(PAPERS=set_('avail', 0xFF, paper(9))),
             'paper 9', 'names sources the model lacks'),
            ('paper on no source', dict(PAPERS=set_('avail', 0, paper(8))), 'paper 8', 'names sources'),
            ('A0 on the 24 in sheet feed', dict(PAPERS=set_('avail', 0x3F, paper(605))),
             'paper 605', 'outside the limits of source 2 (id 4)'),
            ('a bordered paper on the borderless roll', dict(PAPERS=set_('caps', 0, paper(5))),
             'paper 5', 'borderless source 0 (id 257)'),
            ('a paper code twice', dict(PAPERS=lambda rows: rows.append(dict(rows[0]))), 'paper 9', 'given twice'),
            ('a margin set the trim table lacks', dict(PAPERS=set_('trim', (1, 5, 0), paper(1))),
             'paper 1', 'margin set 5'),
            ('a paper without a name', dict(STRINGS=lambda s: s.pop(262)), 'paper 262', 'no name string'),
            ('a source id twice', dict(SOURCES=lambda rows: rows[2].__setitem__('id', 257)), 'source 2 (id 257)',
             'given twice'),
            ('a source smaller than its least paper', dict(SOURCES=lambda rows: rows[1].__setitem__('min', (9999, 1270))),
             'source 1 (id 256)', 'smallest paper'),
            ('a source no paper takes', dict(SOURCES=lambda rows: rows.append(dict(rows[2], id=15))),
             'source 3 (id 15)', 'no paper'),
            ('a media on a missing source', dict(MEDIA=lambda rows: rows[1].__setitem__('avail', 0xFF)),
             'media 701', 'names sources the model lacks'),
            ('a roll wider than the roll source', dict(MODEL=lambda m: m['lfp'].append((3, 0x18, 1118))),
             'roll width 3 (1118 mm)', 'wider than the largest roll paper'),
        ]
        for what, changes, record, why in cases:
            with self.subTest(what):
                with self.assertRaises(G.TableError) as refused:
                    G.check_tables(tables(**changes))
                self.assertIn(record + ':', str(refused.exception))
                self.assertIn(why, str(refused.exception))

    def test_colour_controls_the_window_cannot_offer_are_refused(self):
        cases = [
            ('a mode without a name', dict(COLOUR_CONTROL_MODES=(1, 11)), 'colour-control mode 11', 'no string 1511'),
            ('a start mode not offered', dict(COLOUR_CONTROL_DEFAULT=5), 'colour-control default 5',
             'not one of the offered modes'),
            ('a gamma in tenths', dict(MEDIA_GAMMA=18), 'gamma MEDIA_GAMMA 18', 'not one of the offered values'),
            ('a colour setting 2 gamma in tenths', dict(MEDIA_GAMMA_GRAY_AS_COLOUR=22), 'gamma MEDIA_GAMMA_GRAY_AS_COLOUR 22',
             'not one of the offered values'),
        ]
        for what, values, record, why in cases:
            with self.subTest(what):
                t = tables()
                for name, value in values.items():
                    setattr(t, name, value)
                with self.assertRaises(G.TableError) as refused:
                    G.check_tables(t)
                self.assertIn(record + ':', str(refused.exception))
                self.assertIn(why, str(refused.exception))

    def test_the_kv470_records_offer_the_colour_controls_at_gamma_one_and_a_half(self):
        with tempfile.TemporaryDirectory() as out:
            sys.argv = ['make_driverdata.py', '--out', out]
            G.main()
            with open(os.path.join(out, 'TAV470.DAT'), 'rb') as f:
                data = f.read()
        # Every media and quality's record, as the model file holds it, in each colour sub-block.
        for m in T.MEDIA:
            for q in T.QUALITIES:
                record = G.quality_record(m, q, job_values=True)
                # Colour, grayscale and grayscale printed as a colour job: every mode's default
                # gamma word filled (the modes of the other colour-management modes too), 2.2 in
                # the third as that colour setting's default.
                for sub, gamma in ((0x38, 150), (0x98, 150), (0xF8, 220)):
                    self.assertEqual(struct.unpack_from('<H', record, sub + 0x1C)[0], 0x416)  # modes 1, 2, 4, 10
                    self.assertEqual(struct.unpack_from('<H', record, sub + 0x10)[0], 1)  # sRGB first
                    gammas = struct.unpack_from('<7H', record, sub + 0x40)
                    self.assertEqual(gammas, (gamma,) * 7)
                    self.assertEqual(struct.unpack_from('<H', record, sub + 0x4E)[0], 0xF)
                self.assertIn(record, data)
        # The model header's capability word E: the six-colour heads (0x100) and the records'
        # default gamma (0x80); the synthetic models have neither.
        dat = struct.unpack_from('<I', data, 0x08)[0]
        self.assertEqual(struct.unpack_from('<I', data, dat + 0x20)[0] & 0x180, 0x180)
        self.assertEqual(G.SYNTHETIC_MODEL['caps'][3] & 0x180, 0)

    def test_the_generator_writes_nothing_from_contradicting_tables(self):
        saved = T.PAPERS
        try:
            T.PAPERS = copy.deepcopy(saved)
            next(p for p in T.PAPERS if p['code'] == 605)['avail'] = 0x3F
            with tempfile.TemporaryDirectory() as out:
                sys.argv = ['make_driverdata.py', '--out', out]
                with self.assertRaises(G.TableError) as refused:
                    G.main()
                self.assertIn('paper 605', str(refused.exception))
                self.assertFalse(os.path.exists(os.path.join(out, 'TAV470.DAT')))
        finally:
            T.PAPERS = saved


if __name__ == '__main__':
    unittest.main()
