"""Dumps the outlines of a TrueType or Type 1 font as BE points, for the
contour check tests: one line "G <index> <name> <points>" per glyph, then
one line "<code> <x> <y>" per point (12 contour start, 13 anchor after a
line, 14 control point, 15 anchor after a cubic; a closed contour ends with
a copy of its first point). Quadratic sections become the equal cubics.
Contours are written as an import into BE stores them: outer contours
clockwise (TrueType outlines already are, Type 1 outlines are reversed), and
in nesting order, each contour right after the contour around it (TrueType
fonts list holes before or after their outer contours as they come).

After the points of a glyph come its faults as fontTools-based code here
sees them, one line "F <check>" each, for the tests to hold the checks
against: "double point" (a section of length 0), "double contour" (two
contours with the same points), "empty contour" (fewer than two distinct
points), "sense of rotation" (a contour whose signed area has the wrong
sign for its nesting depth).

usage: dump_glyphs.py FONT OUT
"""
import sys

from fontTools.pens.areaPen import AreaPen
from fontTools.pens.basePen import BasePen
from fontTools.pens.reverseContourPen import ReverseContourPen


class BEPen(BasePen):
    def __init__(self, glyphset):
        super().__init__(glyphset)
        self.points = []
        self.start = None

    def _moveTo(self, p):
        self.points.append((12, p))
        self.start = len(self.points) - 1

    def _lineTo(self, p):
        self.points.append((13, p))

    def _curveToOne(self, p1, p2, p3):
        self.points += [(14, p1), (14, p2), (15, p3)]

    def _qCurveToOne(self, q, p3):
        p0 = self._getCurrentPoint()
        c1 = (p0[0] + 2.0 / 3 * (q[0] - p0[0]), p0[1] + 2.0 / 3 * (q[1] - p0[1]))
        c2 = (p3[0] + 2.0 / 3 * (q[0] - p3[0]), p3[1] + 2.0 / 3 * (q[1] - p3[1]))
        self._curveToOne(c1, c2, p3)

    def _closePath(self):
        first = self.points[self.start][1]
        last = self.points[-1][1]
        if len(self.points) - 1 > self.start and last == first:
            return
        self.points.append((13, first))

    def _endPath(self):
        pass


def flat(contour):
    """The contour's ring: anchors and eight points per cubic."""
    ring = []
    i = 0
    while i < len(contour):
        code, p = contour[i]
        if code == 14 and i + 1 < len(contour):
            p0 = ring[-1]
            p1, p2, p3 = contour[i][1], contour[i + 1][1], contour[i + 2][1]
            for k in range(1, 9):
                t = k / 8.0
                s = 1 - t
                ring.append(tuple(s * s * s * a + 3 * t * s * s * b + 3 * t * t * s * c + t * t * t * d
                                  for a, b, c, d in zip(p0, p1, p2, p3)))
            i += 3
            continue
        ring.append(p)
        i += 1
    return ring


def inside(ring, p):
    x, y = p
    c = False
    for i in range(len(ring)):
        a, b = ring[i], ring[i - 1]
        if (a[1] > y) != (b[1] > y) and x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]):
            c = not c
    return c


def area(ring):
    return abs(sum(ring[i - 1][0] * ring[i][1] - ring[i][0] * ring[i - 1][1] for i in range(len(ring)))) / 2


def be_contour_area(contour):
    """The signed area (fontTools' AreaPen) of one BE contour given as
    [(code, (x, y)), ...], its cubics (code 14 control points) exact."""
    pen = AreaPen()
    pen.moveTo(contour[0][1])
    i = 1
    while i < len(contour):
        if contour[i][0] == 14:
            pen.curveTo(contour[i][1], contour[i + 1][1], contour[i + 2][1])
            i += 3
        else:
            pen.lineTo(contour[i][1])
            i += 1
    pen.closePath()
    return pen.value


def nesting_order(points):
    contours = []
    for code, p in points:
        if code == 12:
            contours.append([])
        contours[-1].append((code, p))
    rings = [flat(c) for c in contours]
    areas = [area(r) for r in rings]
    parent = []
    for i, c in enumerate(contours):
        best = -1
        for j, r in enumerate(rings):
            if j != i and areas[j] > areas[i] and inside(r, c[0][1]) and inside(r, rings[i][len(rings[i]) // 2]):
                if best < 0 or areas[j] < areas[best]:
                    best = j
        parent.append(best)
    order = []

    def walk(c):
        order.append(c)
        for k in range(len(contours)):
            if parent[k] == c:
                walk(k)

    for c in range(len(contours)):
        if parent[c] < 0:
            walk(c)
    return [pt for c in order for pt in contours[c]]


def split(points):
    contours = []
    for code, p in points:
        if code == 12:
            contours.append([])
        contours[-1].append((code, p))
    return contours


def signed_area(ring):
    return sum(ring[i - 1][0] * ring[i][1] - ring[i][0] * ring[i - 1][1] for i in range(len(ring))) / 2


def faults(points):
    found = set()
    contours = split(points)
    rings = [flat(c) for c in contours]
    for c in contours:
        anchors = [i for i, (code, _) in enumerate(c) if code != 14]
        if len(set(p for _, p in c)) < 2:
            anchors = []
        for a, b in zip(anchors, anchors[1:]):
            if all(c[k][1] == c[a][1] for k in range(a, b + 1)):
                found.add("double point")
        if len(set(p for _, p in c)) < 2:
            found.add("empty contour")
    keys = [sorted(set(p for _, p in c)) for c in contours]
    for i in range(len(keys)):
        for j in range(i):
            if keys[i] == keys[j]:
                found.add("double contour")
    areas = [abs(signed_area(r)) for r in rings]
    for i, c in enumerate(contours):
        if len(set(p for _, p in c)) < 2 or areas[i] == 0:
            continue
        depth = 0
        for j, r in enumerate(rings):
            if j != i and areas[j] > areas[i] and inside(r, c[0][1]) and inside(r, rings[i][len(rings[i]) // 2]):
                depth += 1
        outer = depth % 2 == 0
        if (signed_area(rings[i]) < 0) != outer:
            found.add("sense of rotation")
    return sorted(found)


def glyphs(path):
    if path.lower().endswith(".pfb"):
        from fontTools.t1Lib import T1Font
        font = T1Font(path)
        font.parse()
        gs = font.getGlyphSet()
        return gs, sorted(gs.keys()), True
    from fontTools.ttLib import TTFont
    font = TTFont(path)
    gs = font.getGlyphSet()
    return gs, font.getGlyphOrder(), False


def main():
    gs, names, reverse = glyphs(sys.argv[1])
    with open(sys.argv[2], "w") as out:
        for i, name in enumerate(names):
            pen = BEPen(gs)
            gs[name].draw(ReverseContourPen(pen) if reverse else pen)
            points = nesting_order(pen.points) if pen.points else []
            out.write("G %d %s %d\n" % (i, name, len(points)))
            for code, (x, y) in points:
                out.write("%d %r %r\n" % (code, float(x), float(y)))
            for f in faults(points) if points else []:
                out.write("F %s\n" % f)


if __name__ == "__main__":
    main()
