#!/usr/bin/env python3
"""Writes the correction tool's test picture: a 320 x 240 street scene with a gradient, texture
and a warm patch (the formulas of the engine's picture tests), as a binary PPM.

Usage: make_test_picture.py OUT.ppm
"""
import sys


def main():
    w, h = 320, 240
    px = bytearray()
    for y in range(h):
        for x in range(w):
            n = (x * 31 + y * 17) % 23
            r = 60 + x * 150 // w + n
            g = 55 + y * 140 // h + n
            b = 50 + (x + y) * 100 // (w + h) + n
            if (x - w // 2) ** 2 + (y - h // 2) ** 2 < 900:
                r, g, b = 225, 170, 140
            px += bytes((r, g, b))
    with open(sys.argv[1], 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (w, h) + bytes(px))


if __name__ == '__main__':
    main()
