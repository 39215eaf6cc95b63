#!/usr/bin/env python3
"""Writes the gray-adjustment resource module's data: for each image of grayres_images.py a
file of 18 header bytes ("KVGRAYRS", the image file's length, width and height as little-endian
32-, 16- and 16-bit numbers, two zero bytes) followed by a 24-bit bitmap file, and the resource
script that names them.

    make_grayres.py OUTPUT_DIR
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import grayres_images  # noqa: E402


def colour_at(colour, x, width):
    if colour[0] == "ramp":
        _, a, b = colour
        t = x / max(width - 1, 1)
        return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))
    return colour


def draw(image):
    width = image["width"]
    rows = []
    for height, cells in image["bands"]:
        if sum(w for w, _ in cells) != width:
            raise ValueError(f"{image['name']}: a band of {sum(w for w, _ in cells)} pixels in {width}")
        row = []
        for w, colour in cells:
            for x in range(w):
                row.append(colour_at(colour, x, w))
        rows.extend([row] * height)
    return width, len(rows), rows


def bmp(width, height, rows):
    pad = (4 - (3 * width) % 4) % 4
    body = bytearray()
    for row in reversed(rows):
        for r, g, b in row:
            body += bytes((b, g, r))
        body += bytes(pad)
    header = b"BM" + struct.pack("<IHHI", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rc = ["// Written by make_grayres.py: the gray-adjustment resource module's images."]
    for image in grayres_images.IMAGES:
        width, height, rows = draw(image)
        data = bmp(width, height, rows)
        head = b"KVGRAYRS" + struct.pack("<IHH", len(data), width, height) + bytes(2)
        assert len(head) == 18
        file = os.path.join(out, image["name"] + ".bin")
        with open(file, "wb") as f:
            f.write(head + data)
        rc.append(f'{image["name"]} RCDATA "{file}"')
    with open(os.path.join(out, "grayres.rc"), "w") as f:
        f.write("\n".join(rc) + "\n")


if __name__ == "__main__":
    main()
