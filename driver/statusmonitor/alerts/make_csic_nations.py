"""Writes CsicNationTables.inc: the two nation tables of the cartridge warnings, one row of four
32-bit values (nation, display type, timing type, help flag) per nation, from the grouped form
in csic_nation_groups.py. Usage: make_csic_nations.py OUTPUT_FOLDER"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import csic_nation_groups  # noqa: E402


def rows(column):
    out = []
    seen = set()
    for first, second, nations in csic_nation_groups.GROUPS:
        values = (first, second)[column]
        for nation in nations:
            if nation in seen:
                raise SystemExit("nation %d is listed twice" % nation)
            seen.add(nation)
            out.append((nation,) + tuple(values))
    out.append(csic_nation_groups.OTHER_NATIONS)
    return out


def table(name, column):
    lines = ["const int32_t %s[][4] = {" % name]
    for row in rows(column):
        lines.append("    {%d, %d, %d, %d}," % row)
    lines.append("};")
    return lines


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    lines = ["// Written by make_csic_nations.py from csic_nation_groups.py; do not edit.", ""]
    lines += table("g_dwCsicWrTypeGrp", 0) + [""] + table("g_dwCsicWrTypeGrp2", 1)
    lines.append("constexpr size_t kCsicWrTypeRowCount = %d;" % len(rows(0)))
    text = "\n".join(lines) + "\n"
    path = os.path.join(folder, "CsicNationTables.inc")
    if not os.path.exists(path) or open(path).read() != text:
        with open(path, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
