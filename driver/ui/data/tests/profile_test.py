#!/usr/bin/env python3
"""The standard output profile as make_profile.py writes it: an ICC version 2.1 printer profile
whose tag table lies inside the file, whose tables take the printer's RGB to CIELAB as sRGB does
and back, and whose gamut table tells the colours the printer reaches from those it does not."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))

import kv470_profile as P  # noqa: E402
import make_profile as G  # noqa: E402


def tags(data):
    count = struct.unpack_from('>I', data, 128)[0]
    out = {}
    for i in range(count):
        sig, offset, size = struct.unpack_from('>4sII', data, 132 + 12 * i)
        out[sig] = data[offset:offset + size]
    return out


def lut16_entry(element, point):
    """The CLUT entry of a grid point (indices per input axis) of a lut16 element."""
    inputs, outputs, grid = element[8], element[9], element[10]
    in_entries = struct.unpack_from('>H', element, 48)[0]
    at = 52 + 2 * in_entries * inputs
    index = 0
    for p in point:
        index = index * grid + p
    return struct.unpack_from('>' + 'H' * outputs, element, at + 2 * outputs * index)


class StandardProfile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = G.profile()
        cls.tags = tags(cls.data)

    def test_header_and_tag_table(self):
        d = self.data
        self.assertEqual(struct.unpack_from('>I', d, 0)[0], len(d))
        self.assertEqual(d[12:24], b'prtrRGB Lab ')
        self.assertEqual(d[36:40], b'acsp')
        self.assertEqual(struct.unpack_from('>I', d, 8)[0], 0x02100000)
        for sig in (b'desc', b'cprt', b'wtpt', b'A2B0', b'A2B1', b'A2B2', b'B2A0', b'B2A1', b'B2A2', b'gamt', b'drvn'):
            self.assertIn(sig, self.tags)
        count = struct.unpack_from('>I', d, 128)[0]
        for i in range(count):
            _, offset, size = struct.unpack_from('>4sII', d, 132 + 12 * i)
            self.assertEqual(offset % 4, 0)
            self.assertLessEqual(offset + size, len(d))
        self.assertEqual(self.tags[b'drvn'][8:10], struct.pack('>H', len(P.DRIVER_NAMES)))
        self.assertIn(P.DRIVER_NAMES[1].encode(), self.tags[b'drvn'])

    def test_device_corners_go_to_their_srgb_colours(self):
        a2b = self.tags[b'A2B0']
        last = P.GRID_TO_PCS - 1
        white = G.decode_lab(lut16_entry(a2b, (last, last, last)))
        black = G.decode_lab(lut16_entry(a2b, (0, 0, 0)))
        red = G.decode_lab(lut16_entry(a2b, (last, 0, 0)))
        self.assertAlmostEqual(white[0], 100, delta=0.01)
        self.assertAlmostEqual(white[1], 0, delta=0.01)
        self.assertAlmostEqual(white[2], 0, delta=0.01)
        self.assertAlmostEqual(black[0], 0, delta=0.01)
        # sRGB red in D50 CIELAB: about 54.3, 80.8, 69.9.
        self.assertAlmostEqual(red[0], 54.3, delta=0.3)
        self.assertAlmostEqual(red[1], 80.8, delta=0.5)
        self.assertAlmostEqual(red[2], 69.9, delta=0.5)

    def test_pcs_to_device_inverts_device_to_pcs(self):
        # Grid points of the inverse table taken to the device and back to CIELAB.
        b2a = self.tags[b'B2A0']
        n = P.GRID_FROM_PCS
        worst = 0.0
        for i in range(0, n, 4):
            for j in range(0, n, 4):
                for k in range(0, n, 4):
                    point = [i / (n - 1), j / (n - 1), k / (n - 1)]
                    if not all(0 <= v <= 1 for v in G.pcs_linear(point)):
                        continue   # clipped into the cube: no inverse to compare
                    rgb = [v / 65535 for v in lut16_entry(b2a, (i, j, k))]
                    lab = G.decode_lab(G.to_pcs(rgb))
                    want = G.decode_lab([round(p * 65535) for p in point])
                    worst = max(worst, max(abs(a - b) for a, b in zip(lab, want)))
        self.assertLess(worst, 0.5)

    def test_gamut_marks_what_the_printer_cannot_reach(self):
        def out_of_gamut(lab):
            e = G.encode_lab(lab)
            return G.gamut([v / 65535 for v in e])[0] != 0
        self.assertFalse(out_of_gamut((50, 0, 0)), 'a neutral')
        self.assertFalse(out_of_gamut((54.3, 80.0, 69.0)), 'just inside sRGB red')
        self.assertTrue(out_of_gamut((50, 0, -120)), 'a blue beyond the primaries')
        self.assertTrue(out_of_gamut((95, 0, 90)), 'a light yellow beyond them')
        flags = self.tags[b'gamt']
        self.assertEqual(flags[9], 1, 'one output channel')
        self.assertEqual(lut16_entry(flags, (P.GRID_GAMUT // 2, P.GRID_GAMUT // 2, P.GRID_GAMUT // 2))[0], 0)


if __name__ == '__main__':
    unittest.main()
