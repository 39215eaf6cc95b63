"""An independent model of the colour-adjustment arithmetic, written from its description: the
pixels of a fixed image over a grid of modes and parameters, written as a C++ header that the
tests compare byte for byte. Usage: reference_model.py OUTPUT.h"""
import math
import sys

CURVES = [
    [(0.9631, -1.8606, 1.8977, 0), (0.9631, -1.8606, 1.8977, 0), (-0.9551, 1.8544, 0.1006, 0), (-0.9551, 1.8544, 0.1006, 0)],
    [(-1.0175, 0.9372, 1.1909, 0), (4.3528, -11.956, 11.02, -2.4163), (0.9806, -0.8906, 0.8059, 0), (-6.2314, 16.601, -12.807, 3.4372)],
    [(-0.0824, 0.3291, 0.0303, 0.7232)] * 4,
    [(-1.5101, 0.3422, 1.9059, 0), (1.3267, -3.7487, 3.6008, -0.1787), (1.5101, -0.3422, 0.0941, 0), (-1.3267, 3.7487, -1.6008, 0.1787)],
    None,
    [(0, 0, 0.9608, 0)] * 4,
]

WIDTH, HEIGHT, STRIDE = 15, 9, 48  # format 2 (blue, green, red), 24 bits, rows padded


def rha(v):
    return int(v - 0.5) if v < 0 else int(v + 0.5)


def poly(p, d):
    d2 = d * d
    return ((d2 * d) * p[0] + d2 * p[1]) + d * p[2] + p[3]


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def clamp255(v):
    return 255.0 if v > 255 else 0.0 if v < 0 else v


def curve(t, split, amount, lo, hi, row):
    if amount == 0:
        return t
    out = []
    for d in t:
        f = d
        if 0 <= d <= split:
            f = poly(CURVES[row][0 if amount > 0 else 2], d)
        elif split < d <= 1:
            f = poly(CURVES[row][1 if amount > 0 else 3], d)
        out.append(((f - d) * amount) / hi + d if amount > 0 else ((f - d) * amount) / lo + d)
    return out


def contrast(t, a):
    if a == 0:
        return t
    out = []
    for v in t:
        if a > 0:
            f = v
            if 0 <= v <= 0.5:
                f = poly((2.9941, 0.3343, 0.0833, 0), v)
            elif 0.5 < v <= 1:
                w = 1 - v
                w2 = w * w
                f = (0.0833 * v - ((w2 * w) * 2.9941 + w2 * 0.3343)) + 0.9167
            out.append(((f - v) * a) / 25 + v)
        else:
            d = v - ((poly((0, 0, 0.5, 0.251), v) - v) * a) / 25
            if v < 0.2:
                s = math.asin((0.2 - v) / 0.2) * 2 / 3.14159265358979
                out.append((1 - s * s) * d)
            elif v < 0.8:
                out.append(d)
            else:
                s = math.asin((v - 0.8) / (1 - 0.8)) * 2 / 3.14159265358979
                out.append(s * s * (1 - d) + d)
    return out


def gamma(t, g):
    e = g / 180.0
    return [math.exp(math.log(v) * e) if v > 1e-7 else v for v in t]


def rescale(t, lo, hi):
    return [clamp255((hi - lo) * v + lo) for v in t]


def base(p):
    t = [i / 255.0 for i in range(256)]
    t = [clamp01(v) for v in curve(t, 0.502, p['Brightness'], -25, 25, 3)]
    return contrast(t, p['Contrast'])


def circle_to_offsets(x, y):
    o3 = rha(((-y) / 75.0) * 25)
    o2 = rha((((math.sin(2.0943951023931935) * x + math.cos(2.0943951023931935) * y) * -1) / 75) * 25)
    return -(o2 + o3), o2, o3


def tint_q(a, b):
    fy = (55 + 16) / 116
    fx = ((a * 20) / 75) / 500 + fy
    fz = fy - ((b * 20) / 75) / 200
    X, Y, Z = fx * fx * fx * 0.9643, fy * fy * fy, fz * fz * fz * 0.8251
    e = 0.45454545454545453
    rgb = [math.pow(X * 3.134198998 - Y * 1.617273149 - Z * 0.490662776, e),
           math.pow(Y * 1.916271777 - X * 0.978773813 + Z * 0.033500278, e),
           math.pow(X * 0.071894963 - Y * 0.229042573 + Z * 1.405325194, e)]
    return [(clamp01(c) - 0.512) / (0.512 * 0.512 - 0.512) for c in rgb]


def adjust_pixel(p, t, c):
    """c: channels 1, 2, 3 of a source pixel."""
    m = p['Mode']
    if m == 2:
        return [int(t[v] + 0.5) for v in c]
    if m == 3:
        q = tint_q(p['CircleX'], p['CircleY'])
        return [int((t[v] * t[v] * q[k] + t[v] * (1 - q[k])) * 255 + 0.5) for k, v in enumerate(c)]
    if c == [255, 255, 255]:
        return c
    o = circle_to_offsets(p['CircleX'], p['CircleY']) if m == 0 else (p['Channel1'], p['Channel2'], p['Channel3'])
    v = [clamp255(o[k] + t[c[k]]) for k in range(3)]
    s = p['Saturation']
    if s != 0:
        k, k3 = s + 100, 0.8 * s + 100
        if v[2] >= v[0] and v[1] >= v[0]:
            v[1], v[2] = rha((v[1] - v[0]) * k / 100 + v[0]), rha((v[2] - v[0]) * k / 100 + v[0])
        elif v[0] >= v[1] and v[2] >= v[1]:
            v[0], v[2] = rha((v[0] - v[1]) * k / 100 + v[1]), rha((v[2] - v[1]) * k / 100 + v[1])
        elif v[0] >= v[2] and v[1] >= v[2]:
            v[0], v[1] = rha((v[0] - v[2]) * k3 / 100 + v[2]), rha((v[1] - v[2]) * k3 / 100 + v[2])
    return [int(clamp255(x)) for x in v]


def table(p):
    t = base(p)
    if p['Mode'] != 3:
        t = [clamp01(v) for v in t]
        if p['Gamma'] != 180:
            t = gamma(t, p['Gamma'])
        return rescale(t, 0, 255)
    t = rescale(t, 0, 255)
    t = rescale(curve([v / 60 for v in t], 0, p['Channel1'], -25, 25, 0), 0, 60)
    t = rescale(curve([(v - 192) / 63 for v in t], 0.6349, p['Channel2'], -25, 25, 1), 192, 255)
    t = [clamp01(v) for v in curve([v / 255 for v in t], 0, p['Channel3'], -50, 0, 2)]
    t = [clamp01(v) for v in curve(t, 0, p['Saturation'], 0, 1, 5)]
    if p['Gamma'] != 180:
        t = [clamp01(v) for v in gamma(t, p['Gamma'])]
    return t


def source_image():
    img = bytearray([0xAB] * (STRIDE * HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            b, g, r = (x * 17 + y * 3) & 255, (y * 29 + x * 5) & 255, (x * y * 7 + 11) & 255
            if (x + y) % 11 == 0:
                b = g = r = 255
            img[y * STRIDE + x * 3:y * STRIDE + x * 3 + 3] = bytes([b, g, r])
    return img


FIELDS = ['Mode', 'CircleX', 'CircleY', 'Gamma', 'Brightness', 'Contrast', 'Channel1', 'Channel2', 'Channel3', 'Saturation']
GRID = [
    (2, 0, 0, 180, 0, 0, 0, 0, 0, 0),
    (1, 0, 0, 180, 0, 0, 0, 0, 0, 0),
    (1, 0, 0, 150, 10, -10, 10, -5, 3, 25),
    (1, 0, 0, 220, -7, 25, -25, 25, 0, -25),
    (0, 30, 45, 180, -20, 0, 0, 0, 0, 10),
    (0, -75, 0, 220, 0, -25, 0, 0, 0, -13),
    (2, 0, 0, 150, 25, 25, 0, 0, 0, 0),
    (3, 20, -30, 240, 0, 0, 10, -10, -50, 1),
    (3, 0, 0, 140, 5, -5, -25, 25, -20, 0),
    (3, -75, 75, 180, 0, 25, 0, 0, 0, 0),
]


def main():
    src = source_image()
    lines = ['// Made by reference_model.py from the description of the arithmetic; do not edit.',
             '#pragma once', '#include <cstdint>', '',
             f'inline constexpr int kRefWidth = {WIDTH}, kRefHeight = {HEIGHT}, kRefStride = {STRIDE};',
             'inline constexpr std::int32_t kRefParams[][10] = {']
    for g in GRID:
        lines.append('    {' + ', '.join(str(v) for v in g) + '},')
    lines.append('};')
    lines.append('inline constexpr std::uint8_t kRefSource[] = {' + ','.join(str(b) for b in src) + '};')
    lines.append('inline constexpr std::uint8_t kRefPixels[][%d] = {' % len(src))
    for g in GRID:
        p = dict(zip(FIELDS, g))
        t = table(p)
        out = bytearray([0xAB] * len(src))
        for y in range(HEIGHT):
            for x in range(WIDTH):
                i = y * STRIDE + x * 3
                c = [src[i + 2], src[i + 1], src[i]]  # channels 1, 2, 3: red, green, blue
                r, gg, b = adjust_pixel(p, t, c)
                out[i:i + 3] = bytes([b, gg, r])
        lines.append('    {' + ','.join(str(b) for b in out) + '},')
    lines.append('};')
    with open(sys.argv[1], 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
