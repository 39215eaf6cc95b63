"""Writes the resource scripts of the status monitor's UI resource module.

Usage: make_stm_ui.py <output folder>
Writes KV470STMUI.rc (left to right) and KV470STMUIR.rc (template 102 with WS_EX_RTLREADING)
from stm_ui_strings.py and stm_ui_dialogs.py beside this file.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stm_ui_dialogs import DIALOGS  # noqa: E402
from stm_ui_strings import STRINGS  # noqa: E402

RTL_TEMPLATE = 102


def quote(text):
    out = []
    for ch in text:
        if ch == '"':
            out.append('""')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\\":
            out.append("\\\\")
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            out.append("\\x%04x" % ord(ch))
    return "L\"" + "".join(out) + "\""


def control_line(control):
    kind, text, cid, x, y, w, h = control[:7]
    style = control[7] if len(control) > 7 else None
    if kind.startswith('"'):
        return "    CONTROL %s, %d, %s, %s, %d, %d, %d, %d" % (
            quote(text), cid, kind, style or "WS_CHILD | WS_VISIBLE", x, y, w, h)
    line = "    %s %s, %d, %d, %d, %d, %d" % (kind, quote(text), cid, x, y, w, h)
    if style:
        line += ", " + style
    return line


def dialog_lines(did, d, rtl):
    ex = d.get("exstyle", "")
    if rtl and did == RTL_TEMPLATE:
        ex = (ex + " | " if ex else "") + "WS_EX_RTLREADING"
    lines = ["%d DIALOGEX 0, 0, %d, %d" % (did, d["size"][0], d["size"][1]), "STYLE " + d["style"]]
    if ex:
        lines.append("EXSTYLE " + ex)
    if d.get("caption") is not None:
        lines.append("CAPTION " + quote(d["caption"]))
    font = d.get("font", (8, "MS Shell Dlg 2"))
    lines.append("FONT %d, %s" % (font[0], quote(font[1])))
    lines.append("BEGIN")
    lines.extend(control_line(c) for c in d["controls"])
    lines.append("END")
    return lines


def script(rtl):
    lines = ["// Written by make_stm_ui.py from stm_ui_strings.py and stm_ui_dialogs.py: do not edit.",
             "#include <windows.h>", "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US", "STRINGTABLE", "BEGIN"]
    for key in sorted(STRINGS):
        lines.append("    %d, %s" % (key, quote(STRINGS[key])))
    lines.append("END")
    for did in sorted(DIALOGS):
        lines.append("")
        lines.extend(dialog_lines(did, DIALOGS[did], rtl))
    return "\n".join(lines) + "\n"


def write(path, text):
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "KV470STMUI.rc"), script(False))
    write(os.path.join(folder, "KV470STMUIR.rc"), script(True))


if __name__ == "__main__":
    main()
