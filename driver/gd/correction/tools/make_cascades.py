#!/usr/bin/env python3
"""Converts openly licensed 20 x 20 stump Haar cascades (OpenCV's XML form, from Debian's
opencv-data) into the face detector's constant tables.

    make_cascades.py OUT.inc FRONTAL.xml PROFILE.xml EYE.xml

Each cascade becomes rectangles, weights, weak classifiers (threshold, vote, accept threshold)
and feature entries. A weak classifier's vote is its left leaf minus its right leaf, the stage's
final threshold the stage threshold minus the sum of its right leaves, both in 2^20 units;
thresholds are in the detector's feature units (1024 x the XML's normalising window of 18 x 18
pixels). Trees, tilted or non-zero-sum features and weights the detector's table does not hold
are refused: such a cascade is left out and its pass with it (a missing file likewise).
"""
import math
import sys
import xml.etree.ElementTree as ET

WEIGHTS = [0, -1023, 2048, 3072, 1024, 9216, 1792]   # 1024ths, index 0 unused
WEIGHT_INDEX = {2.0: 2, 3.0: 3, 1.0: 4, 9.0: 5, 1.75: 6, -1.0: 1}
VOTE_SCALE = 1 << 20
FACE_SCALES = [6555, 5444, 4522, 3756, 3119, 2591, 2152, 1787, 1484, 1233, 1024, 870]
FACE_SCAN = [225, 40, 4, 2, 80, 360, 1331, 256, 6]
EYE_SCAN = [200, 55, 4, 2, 0, 100, 1536, 408, 50]


class Refused(Exception):
    pass


def numbers(text):
    return [float(v) for v in text.split()]


def convert(path, eyes):
    root = ET.parse(path).getroot()
    cascade = root.find("cascade")
    if cascade is None or cascade.findtext("featureType", "").strip() != "HAAR":
        raise Refused("not a Haar cascade")
    width, height = int(cascade.findtext("width")), int(cascade.findtext("height"))
    if width != 20 or height != 20:
        raise Refused(f"window {width} x {height}, not 20 x 20")
    norm = (width - 2) * (height - 2)
    features = []
    for f in cascade.find("features"):
        if (f.findtext("tilted") or "0").strip() not in ("0", ""):
            raise Refused("tilted feature")
        rects = [numbers(r.text) for r in f.find("rects")]
        if not 2 <= len(rects) <= 3:
            raise Refused("feature of %d rectangles" % len(rects))
        if abs(sum(r[2] * r[3] * r[4] for r in rects)) > 1e-6:
            raise Refused("non-zero-sum feature")
        for r in rects[1:]:
            if r[4] not in WEIGHT_INDEX:
                raise Refused("weight %g outside the table" % r[4])
        features.append(rects)
    rect_table, rect_index = [], {}
    entries, weak, stage_sizes = [], [], []
    for stage in cascade.find("stages"):
        stage_threshold = float(stage.findtext("stageThreshold"))
        records = []
        right_sum = 0.0
        for w in stage.find("weakClassifiers"):
            nodes = w.findtext("internalNodes").split()
            leaves = numbers(w.findtext("leafValues"))
            if len(nodes) != 4 or len(leaves) != 2 or int(nodes[0]) > 0 or int(nodes[1]) > 0:
                raise Refused("tree classifier")
            feature = features[int(nodes[2])]
            threshold = float(nodes[3])
            left, right = leaves
            right_sum += right
            first = len(entries)
            for k, r in enumerate(feature):
                key = tuple(int(v) for v in r[:4])
                if key not in rect_index:
                    rect_index[key] = len(rect_table)
                    rect_table.append(key)
                top = len(feature) if k == 0 else WEIGHT_INDEX[r[4]]
                entries.append((top << 13) | rect_index[key])
            del first
            records.append([int(round(threshold * 1024 * norm)), int(round((left - right) * VOTE_SCALE))])
        final = int(math.floor((stage_threshold - right_sum) * VOTE_SCALE))
        accept = final
        for rec in reversed(records):
            rec.append(accept)
            if rec[1] < 0:
                accept += abs(rec[1]) + 1
        # accept thresholds run from the last record back to the first
        for i in range(len(records) - 1):
            nxt = records[i + 1]
            records[i][2] = nxt[2] + (abs(nxt[1]) + 1 if nxt[1] < 0 else 0)
        records[-1][2] = final
        weak.extend(records)
        stage_sizes.append(len(records))
    if len(rect_table) >= 1 << 13:
        raise Refused("too many rectangles")
    scales = [922, 819, 717, 614, 563] if eyes else FACE_SCALES
    return {
        "rects": rect_table, "entries": entries, "weak": weak, "stages": stage_sizes,
        "scales": scales, "scan": EYE_SCAN if eyes else FACE_SCAN,
    }


def emit(out, name, cid, c):
    if c is None:
        out.append(f"const AcCascadeData* {name}() {{ return nullptr; }}")
        return
    p = f"k{name[2:]}"
    out.append(f"namespace {{\nconst std::uint8_t {p}Rects[] = {{" + ", ".join("%d, %d, %d, %d" % r for r in c["rects"]) + "};")
    out.append(f"const std::uint16_t {p}Entries[] = {{" + ", ".join(str(e) for e in c["entries"]) + "};")
    out.append(f"const std::int32_t {p}Weak[] = {{" + ", ".join("%d, %d, %d" % tuple(w) for w in c["weak"]) + "};")
    out.append(f"const std::int16_t {p}Stages[] = {{" + ", ".join(str(s) for s in c["stages"]) + "};")
    out.append(f"const std::int32_t {p}Scales[] = {{" + ", ".join(str(s) for s in c["scales"]) + "};")
    out.append(f"const std::int32_t {p}Weights[] = {{" + ", ".join(str(w) for w in WEIGHTS) + "};")
    first_block = min(9, len(c["stages"]))
    out.append(f"const AcCascadeData {p}Data = {{{cid}, {p}Rects, {len(c['rects'])}, {p}Weights, 7, 20, 20, {p}Weak, "
               f"{len(c['weak'])}, {p}Entries, {len(c['entries'])}, {p}Stages, {len(c['stages'])}, {first_block}, "
               f"{p}Scales, {len(c['scales'])}, {{{', '.join(str(v) for v in c['scan'])}}}}};\n}}  // namespace")
    out.append(f"const AcCascadeData* {name}() {{ return &{p}Data; }}")


def main():
    out_path, files = sys.argv[1], sys.argv[2:5]
    out = ["// Generated by driver/gd/correction/tools/make_cascades.py from opencv-data's cascades."]
    for (name, cid, eyes), path in zip((("AcFrontalCascade", 0, False), ("AcProfileCascade", 1, False),
                                        ("AcEyeCascade", 2, True)), files):
        try:
            c = convert(path, eyes)
        except (Refused, OSError, ET.ParseError, AttributeError, TypeError, ValueError) as e:
            print(f"make_cascades: {path}: left out ({e})", file=sys.stderr)
            c = None
        emit(out, name, cid, c)
    with open(out_path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
