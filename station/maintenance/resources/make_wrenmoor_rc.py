#!/usr/bin/env python3
"""Writes the maintenance tool's resources from the readable tables beside this script.

    make_wrenmoor_rc.py OUTDIR

OUTDIR/WrenmoorResource.h   the ids of the dialogs, controls and strings
OUTDIR/Wrenmoor.rc          the program's resources: icon 128, version, dialogs, string table
OUTDIR/WrenmoorJPN.rc       the test language module: the same with our few Japanese texts
OUTDIR/Wrenmoor.ico         icon 128, drawn here (32 x 32 and 16 x 16, 32-bit)
OUTDIR/DlgInit<id>.bin      the list items of dialog <id> (the class library's initialisation data,
                            resource type 240 under the dialog's id)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wrenmoor_dialogs import DIALOGS as TOOL_DIALOGS, JAPANESE  # noqa: E402
from gray_dialogs import GRAY_DIALOGS  # noqa: E402
from wrenmoor_strings import STRINGS  # noqa: E402

VERSION = (1, 0, 0, 1)
DIALOGS = TOOL_DIALOGS + GRAY_DIALOGS

KINDS = {
    'label': 'LTEXT           "{text}", {id}, {x}, {y}, {w}, {h}',
    'value': 'LTEXT           "{text}", {id}, {x}, {y}, {w}, {h}, SS_NOPREFIX',
    'button': 'PUSHBUTTON      "{text}", {id}, {x}, {y}, {w}, {h}',
    'default': 'DEFPUSHBUTTON   "{text}", {id}, {x}, {y}, {w}, {h}',
    'combo': 'COMBOBOX        {id}, {x}, {y}, {w}, {h}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP',
    'combo_sorted': 'COMBOBOX        {id}, {x}, {y}, {w}, {h}, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP',
    'radio_first': 'AUTORADIOBUTTON "{text}", {id}, {x}, {y}, {w}, {h}, WS_GROUP | WS_TABSTOP',
    'radio': 'AUTORADIOBUTTON "{text}", {id}, {x}, {y}, {w}, {h}',
    'centre': 'CTEXT           "{text}", {id}, {x}, {y}, {w}, {h}',
    'hidden': 'CONTROL         "", {id}, "Static", SS_LEFT | NOT WS_VISIBLE, {x}, {y}, {w}, {h}',
    'progress': 'CONTROL         "", {id}, "msctls_progress32", PBS_MARQUEE | WS_BORDER, {x}, {y}, {w}, {h}',
    'group': 'GROUPBOX        "{text}", {id}, {x}, {y}, {w}, {h}',
    'value_right': 'RTEXT           "{text}", {id}, {x}, {y}, {w}, {h}, SS_NOPREFIX',
    'hidden_button': 'PUSHBUTTON      "{text}", {id}, {x}, {y}, {w}, {h}, NOT WS_VISIBLE',
    'edit_readonly': 'EDITTEXT        {id}, {x}, {y}, {w}, {h}, ES_AUTOHSCROLL | ES_READONLY',
    'report_row': 'CONTROL         "", {id}, "SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, {x}, {y}, {w}, {h}',
    'edit_number': 'EDITTEXT        {id}, {x}, {y}, {w}, {h}, ES_AUTOHSCROLL | ES_NUMBER',
    'spin': 'CONTROL         "", {id}, "msctls_updown32", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, {x}, {y}, {w}, {h}',
    'report': 'CONTROL         "", {id}, "SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, {x}, {y}, {w}, {h}',
    'line': 'CONTROL         "", {id}, "Static", SS_ETCHEDHORZ, {x}, {y}, {w}, {h}',
    'check': 'AUTOCHECKBOX    "{text}", {id}, {x}, {y}, {w}, {h}, WS_TABSTOP',
    'right': 'RTEXT           "{text}", {id}, {x}, {y}, {w}, {h}',
    'slider': 'CONTROL         "", {id}, "msctls_trackbar32", TBS_AUTOTICKS | TBS_BOTH | WS_TABSTOP, {x}, {y}, {w}, {h}',
    'edit': 'EDITTEXT        {id}, {x}, {y}, {w}, {h}, ES_NUMBER | ES_AUTOHSCROLL',
    'updown': 'CONTROL         "", {id}, "msctls_updown32", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, {x}, {y}, {w}, {h}',
    'graph': 'CONTROL         "", {id}, "Static", SS_NOTIFY | WS_BORDER, {x}, {y}, {w}, {h}',
}


STYLES = {'main': ' | WS_SYSMENU | WS_MINIMIZEBOX', 'screen': ' | WS_SYSMENU', 'plain': ''}
CHILD_STYLE = 'STYLE DS_SETFONT | DS_CONTROL | WS_CHILD'  # a pane inside another dialog


def rc_text(text):
    """A text as a quoted resource-script string (UTF-8 script, code page 65001)."""
    return text.replace('\\', '\\\\').replace('"', '""').replace('\r', '\\r').replace('\n', '\\n').replace('\t', '\\t')


def header():
    lines = ['// Written by make_wrenmoor_rc.py from wrenmoor_dialogs.py and wrenmoor_strings.py.', '#pragma once', '',
             '#define IDR_MAINFRAME 128']
    seen = {}
    for d in DIALOGS:
        lines.append('#define %s %d' % (d['name'], d['id']))
        for kind, cid, *_ in d['controls']:
            if cid > 0 and cid not in seen:
                seen[cid] = True
                lines.append('#define IDC_%d %d' % (cid, cid))
    for sid in sorted(STRINGS):
        lines.append('#define IDS_%d %d' % (sid, sid))
    return '\n'.join(lines) + '\n'


def dialog(d, caption):
    w, h = d['size']
    out = ['%d DIALOGEX 0, 0, %d, %d' % (d['id'], w, h),
           CHILD_STYLE if d['style'] == 'child' else
           'STYLE DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION' + STYLES[d['style']],
           'CAPTION "%s"' % rc_text(caption), 'FONT 9, "MS Shell Dlg"', 'BEGIN']
    for kind, cid, text, x, y, cw, ch in d['controls']:
        out.append('    ' + KINDS[kind].format(text=rc_text(text), id=cid, x=x, y=y, w=cw, h=ch))
    out.append('END')
    return '\n'.join(out)


CB_ADDSTRING_ENTRY = 0x0403  # the class library's message word of a combo-box item


def dlginit(d):
    """The initialisation data of a dialog's list items: per item the control id (16 bits), the
    message word, the length (32 bits) and the ANSI text with its zero; a zero word ends it."""
    out = b''
    for cid, texts in d.get('items', {}).items():
        for text in texts:
            data = text.encode('ascii') + b'\0'
            out += struct.pack('<HHI', cid, CB_ADDSTRING_ENTRY, len(data)) + data
    return out + b'\0\0' if out else b''


def script(language, dialog_texts, strings, icon):
    out = ['// Written by make_wrenmoor_rc.py: do not edit.', '#pragma code_page(65001)', '#include <windows.h>',
           '#include <commctrl.h>', '', language, '']
    if icon:
        out.append('128 ICON "Wrenmoor.ico"')
        out.append('')
        out.append('VS_VERSION_INFO VERSIONINFO')
        out.append('FILEVERSION %d,%d,%d,%d' % VERSION)
        out.append('PRODUCTVERSION %d,%d,%d,%d' % VERSION)
        out.append('FILEOS VOS_NT_WINDOWS32')
        out.append('FILETYPE VFT_APP')
        out.append('BEGIN')
        out.append('    BLOCK "StringFileInfo"')
        out.append('    BEGIN')
        out.append('        BLOCK "040904b0"')
        out.append('        BEGIN')
        out.append('            VALUE "FileDescription", "KV470 Printer Maintenance Tool"')
        out.append('            VALUE "FileVersion", "%d.%d.%d.%d"' % VERSION)
        out.append('        END')
        out.append('    END')
        out.append('    BLOCK "VarFileInfo"')
        out.append('    BEGIN')
        out.append('        VALUE "Translation", 0x0409, 0x04B0')
        out.append('    END')
        out.append('END')
        out.append('')
    for d in DIALOGS:
        out.append(dialog(d, dialog_texts.get(d['id'], d['caption'])))
        out.append('')
        if d.get('items'):
            out.append('%d 240 "DlgInit%d.bin"' % (d['id'], d['id']))
            out.append('')
    out.append('STRINGTABLE')
    out.append('BEGIN')
    for sid in sorted(strings):
        out.append('    %d "%s"' % (sid, rc_text(strings[sid])))
    out.append('END')
    return '\n'.join(out) + '\n'


def icon_image(size):
    """A printer drawn in a 32-bit BMP image of the icon file (bottom-up, with its AND mask)."""
    px = []
    for y in range(size - 1, -1, -1):
        for x in range(size):
            u, v = x * 32 // size, y * 32 // size
            colour = (0, 0, 0, 0)
            if 4 <= u < 28 and 10 <= v < 24:
                colour = (0x50, 0x50, 0x58, 0xFF)      # body
            if 8 <= u < 24 and 3 <= v < 10:
                colour = (0xF8, 0xF8, 0xF8, 0xFF)      # paper in
            if 8 <= u < 24 and 20 <= v < 29:
                colour = (0xFF, 0xFF, 0xFF, 0xFF)      # paper out
                if 11 <= u < 21 and v in (23, 25):
                    colour = (0xC0, 0x60, 0x20, 0xFF)  # printed lines
            if 22 <= u < 25 and 13 <= v < 15:
                colour = (0x30, 0xD0, 0x40, 0xFF)      # lamp
            px.append(struct.pack('<BBBB', colour[2], colour[1], colour[0], colour[3]))
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    return info + b''.join(px) + b'\0' * (mask_row * size)


def icon_file():
    images = [icon_image(32), icon_image(16)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b''.join(images)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    ids = [d['id'] for d in DIALOGS]
    if len(ids) != len(set(ids)):
        sys.exit('make_wrenmoor_rc.py: a dialog id is given twice')
    for sid, text in JAPANESE['strings'].items():
        if sid not in STRINGS:
            sys.exit('make_wrenmoor_rc.py: Japanese text %d has no English string' % sid)
    files = {
        'WrenmoorResource.h': header(),
        'Wrenmoor.rc': script('LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US', {}, STRINGS, True),
        'WrenmoorJPN.rc': script('LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT', JAPANESE['dialogs'],
                                 {**STRINGS, **JAPANESE['strings']}, False),
    }
    for name, text in files.items():
        path = os.path.join(outdir, name)
        if not os.path.exists(path) or open(path, encoding='utf-8').read() != text:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
    with open(os.path.join(outdir, 'Wrenmoor.ico'), 'wb') as f:
        f.write(icon_file())
    for d in DIALOGS:
        if d.get('items'):
            with open(os.path.join(outdir, 'DlgInit%d.bin' % d['id']), 'wb') as f:
                f.write(dlginit(d))


if __name__ == '__main__':
    main()
