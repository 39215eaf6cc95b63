"""Writes the resource script of the status monitor's UI resource module stand-in.

Usage: make_stm_ui.py <output folder>  (writes KvStmUi.rc from stm_ui_strings.py beside this file)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stm_ui_strings import STRINGS  # noqa: E402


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


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    lines = ["// Written by make_stm_ui.py from stm_ui_strings.py: do not edit.", "STRINGTABLE", "BEGIN"]
    for key in sorted(STRINGS):
        lines.append("    %d, %s" % (key, quote(STRINGS[key])))
    lines.append("END")
    path = os.path.join(folder, "KvStmUi.rc")
    text = "\n".join(lines) + "\n"
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
