#!/usr/bin/env python3
"""Writes TAV470P.TXT, the KV470's preset list file (the driver-information file's "ExportAPI" /
"YOTPreset"), from the source table in kv470_presets.py, checked against kv470_tables.py.

Usage: make_presetlist.py --out DIR
"""
import argparse
import os

import kv470_presets as P
import kv470_tables as T


# The colour-management bits of the media-quality records (option word 4) that a preset's
# colour-management mode needs: 1 takes the driver's default colour mode, 2 automatic photo
# correction (bit 0x2), 4 no colour adjustment (bit 0x100); 3, a colour-control mode, is no mode of
# the KV470's records.
CMS_BITS = {1: 0, 2: 0x2, 4: 0x100}


def check(preset):
    (pid, section, name, offset, ptype, colour, paper, roll, cms, source, bidi, media, options, cuts, prios,
     code) = preset
    media_numbers = {m['number'] for m in T.MEDIA}
    papers = {p['code'] for p in T.PAPERS}
    assert set(media) <= media_numbers, (pid, media)
    assert paper in papers and paper != 256, (pid, paper)
    assert all(10 <= p <= 49 for p in prios), (pid, prios)
    # Each priority counts to a quality the model has: the recommended ones (a kind other than 0)
    # for 10-29, all of them for 30-49.
    recommended = sum(1 for q in T.QUALITIES if q.get('kind', 0))
    assert any(p % 10 < (recommended if p < 30 else len(T.QUALITIES)) for p in prios), (pid, prios, 'no quality')
    assert cms in CMS_BITS and (T.COLOUR_MANAGEMENT_MODES & CMS_BITS[cms]) == CMS_BITS[cms], \
        (pid, cms, 'a colour-management mode the media-quality records do not offer')
    assert all((o <= 2) == (source == 1) for o in options), (pid, 'options of the source kind')
    assert offset is None or (0 <= offset < len(T.PRESETS) and offset <= 13), (pid, offset)
    assert colour in (1, 2, 3) and cms in (1, 2, 3, 4) and source in (1, 2), pid
    assert bidi in (None, 1, 2, 3), pid
    assert set(options) <= {1, 2, 3, 4} and set(cuts) <= {1, 2, 3, 4, 5}, pid
    assert len(media) <= P.LIMITS['media'] and len(options) <= P.LIMITS['source_options'], pid
    assert len(cuts) <= P.LIMITS['cut_modes'] and len(prios) <= P.LIMITS['priorities'], pid
    assert roll == 0, (pid, 'a roll length makes the paper a user-defined size')


def text():
    lines = ['; KV470 preset list of the settings interface.', '; Written by make_presetlist.py; do not edit.', '',
             '[Header]', 'Version = 1', 'Model = "KV470"', '', '[YotPresetList]']
    for preset in P.PRESET_LIST:
        lines.append('%d = %s' % (preset[0], preset[1]))
    for preset in P.PRESET_LIST:
        check(preset)
        (pid, section, name, offset, ptype, colour, paper, roll, cms, source, bidi, media, options, cuts, prios,
         code) = preset
        lines += ['', '[%s]' % section, 'PresetID = %d' % pid, 'PresetName = "%s"' % name.replace('"', '""')]
        if offset is not None:
            lines.append('ResourceOffset = %d' % offset)
        lines.append('PresetType = %d' % ptype)
        if code is not None:
            lines.append('CodeNo = %s' % code)
        lines += ['ColorSetting = %d' % colour, 'PaperID = %d' % paper, 'RollPaperHeight = %d' % roll,
                  'ColorManagementMode = %d' % cms, 'Source = %d' % source]
        if bidi is not None:
            lines.append('Bidirectional = %d' % bidi)
        join = lambda values: ', '.join(str(v) for v in values)
        lines += ['MediaID = ' + join(media), 'SourceOption = ' + join(options), 'AutoCutMode = ' + join(cuts)]
        # The priorities differ between the platforms' builds of the maker's tools; ours is Windows.
        lines += ['#if WIN32', 'Priority = ' + join(prios), '#else', 'Priority = 1', '#endif']
    return '\r\n'.join(lines) + '\r\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    data = text().encode('cp1252')
    path = os.path.join(args.out, 'TAV470P.TXT')
    old = open(path, 'rb').read() if os.path.exists(path) else None
    if old != data:
        with open(path, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
