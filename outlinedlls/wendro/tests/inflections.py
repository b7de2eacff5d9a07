"""Lists the cubic sections of a glyph dump (the contour checker's
dump_glyphs.py format) that have an inflection, from fontTools' cubic
parameters: the roots of 3 (a x b) t^2 + 3 (a x c) t + (b x c) = 0 (the
cross product of the first and second derivative), none when the leading
coefficient is exactly 0 or there is no real root; of the roots the one in
0..1 (the smaller when both are); an inflection when it lies in 0.1..0.9.

usage: inflections.py DUMP.txt   prints "<character> <point>" per
inflection and "near <character> <point>" for sections whose decision lies
within rounding of a limit (a root within 1e-4 of 0, 0.1, 0.9 or 1 that
changes the outcome, a leading coefficient of 0 or a discriminant near 0),
which a single-precision reckoning may decide the other way.
"""
import math
import sys

from fontTools.misc.bezierTools import calcCubicParameters


def cross(u, v):
    return u[0] * v[1] - u[1] * v[0]


def sections(path):
    glyphs = []
    for line in open(path):
        f = line.split()
        if not f or f[0] == "F":
            continue
        if f[0] == "G":
            glyphs.append((int(f[1]) + 1, []))
        elif glyphs:
            glyphs[-1][1].append((int(f[0]), float(f[1]), float(f[2])))
    for number, pts in glyphs:
        for i in range(len(pts) - 3):
            k = [p[0] for p in pts[i : i + 4]]
            if k[0] != 14 and k[1] == 14 and k[2] == 14 and k[3] not in (12, 14):
                yield number, i + 1, [(p[1], p[2]) for p in pts[i : i + 4]]


def decide(r, lo, hi, flo, fhi):
    inside = [t for t in r if lo <= t <= hi]
    return bool(inside) and flo <= inside[0] <= fhi


def main():
    e = 1e-4
    for number, dig, p in sections(sys.argv[1]):
        a, b, c, _ = calcCubicParameters(*p)
        A, B, C = 3 * cross(a, b), 3 * cross(a, c), cross(b, c)
        scale = max(abs(A), abs(B), abs(C), 1e-30)
        disc = B * B - 4 * A * C
        if A == 0 or abs(A) / scale < 1e-6 or abs(disc) / (scale * scale) < 1e-6:
            print("near", number, dig)
            continue
        if disc < 0:
            continue
        r = sorted(((-B - math.sqrt(disc)) / (2 * A), (-B + math.sqrt(disc)) / (2 * A)))
        votes = {decide(r, lo, hi, flo, fhi) for lo in (-e, e) for hi in (1 - e, 1 + e)
                 for flo in (0.1 - e, 0.1 + e) for fhi in (0.9 - e, 0.9 + e)}
        if len(votes) > 1:
            print("near", number, dig)
        elif decide(r, 0, 1, 0.1, 0.9):
            print(number, dig)
    return 0


if __name__ == "__main__":
    sys.exit(main())
