"""Judges the outline functions' results on real glyphs with fontTools pens
and GEOS (shapely), independent of the code under test.

Input file, blocks of lines:
  T <name> <xx> <xy> <yx> <yy> <dx> <dy> <reversed 0|1>   a transform case
  S <points>   the source glyph, then points "<code> <x> <y>" ...
  R <points>   our result
  H <name> <mode> <em> [<needle>]   a hidden-line case: operands A and B,
      result R; the Hausdorff distance leaves out parts narrower than needle
  A / B <points> ...
Output: "checked N", one "BAD ..." line per disagreement and the largest
hidden-line Hausdorff distance ("largest hausdorff <em fraction> <case>").
"""
import math
import sys

from fontTools.pens.areaPen import AreaPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen


def draw(points, pen):
    i, n = 0, len(points)
    while i < n:
        j = i + 1
        while j < n and points[j][0] != 12:
            j += 1
        c = points[i:j]
        pen.moveTo(c[0][1:])
        k = 1
        while k < len(c):
            if c[k][0] == 14 and k + 2 < len(c):
                pen.curveTo(c[k][1:], c[k + 1][1:], c[k + 2][1:])
                k += 3
            else:
                pen.lineTo(c[k][1:])
                k += 1
        closed = len(c) > 1 and abs(c[-1][1] - c[0][1]) <= 0.01 and abs(c[-1][2] - c[0][2]) <= 0.01
        pen.closePath() if closed else pen.endPath()
        i = j


def flat(rec):
    out = []
    for op, args in rec.value:
        out.extend(args)
    return out


def measure(points, matrix=None):
    a, b, r = AreaPen(), BoundsPen(None), RecordingPen()
    for pen in (a, b, r):
        draw(points, TransformPen(pen, matrix) if matrix else pen)
    return a.value, b.bounds, flat(r)


FLAT_TOLERANCE = 0.004


def rings(points, em):
    """Closed contours flattened finely as lists of (x, y)."""
    from fontTools.pens.basePen import BasePen

    class Flat(BasePen):
        def __init__(self):
            super().__init__(None)
            self.rings, self.cur = [], []

        def _moveTo(self, p):
            self.cur = [p]

        def _lineTo(self, p):
            self.cur.append(p)

        def _curveToOne(self, p1, p2, p3):
            p0 = self.cur[-1]
            # Steps enough that no chord lies farther than FLAT_TOLERANCE
            # from its curve (a uniform step h deviates at most |B''| h^2 / 8,
            # |B''| at most 6 times the larger second difference): operands
            # and results, whose curves are parts of the operands', are then
            # cut alike finely and their areas and distances compare.
            d = max(math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
                    math.hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]))
            steps = max(16, int(math.ceil(math.sqrt(6 * d / (8 * FLAT_TOLERANCE)))))
            for s in range(1, steps + 1):
                t = s / steps
                u = 1 - t
                self.cur.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                                 u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))

        def _closePath(self):
            if len(self.cur) >= 3:
                self.rings.append(self.cur)
            self.cur = []

        _endPath = _closePath

    f = Flat()
    draw(points, f)
    return f.rings


def region(rs):
    """The filled area of glyph rings: clockwise rings fill, the others cut."""
    from shapely.geometry import Polygon
    from shapely.ops import unary_union

    fill, cut = [], []
    for r in rs:
        p = Polygon(r)
        signed = sum(r[i][0] * r[(i + 1) % len(r)][1] - r[(i + 1) % len(r)][0] * r[i][1] for i in range(len(r)))
        (fill if signed < 0 else cut).append(p.buffer(0))
    return unary_union(fill).difference(unary_union(cut)) if fill else Polygon()


def solid(geom):
    """The parts of a region wider than a needle (area over perimeter above
    1/64 unit): where two nearly equal edges run side by side either side
    may leave a needle, depending only on how finely the curves were cut."""
    from shapely.geometry import MultiPolygon, Polygon

    parts = list(geom.geoms) if hasattr(geom, "geoms") else [geom]
    keep = [p for p in parts if isinstance(p, Polygon) and p.length > 0 and p.area / p.length >= 1 / 64]
    return MultiPolygon(keep) if keep else Polygon()


def main(path):
    blocks, cur = [], None
    for line in open(path):
        w = line.split()
        if not w:
            continue
        if w[0] in ("T", "H"):
            cur = {"head": w, "S": [], "R": [], "A": [], "B": []}
            blocks.append(cur)
            key = None
        elif w[0] in ("S", "R", "A", "B"):
            key = w[0]
        else:
            cur[key].append((int(w[0]), float(w[1]), float(w[2])))
    checked = 0
    worst = (0.0, "")
    for b in blocks:
        h = b["head"]
        if h[0] == "T":
            name, m, rev = h[1], tuple(float(v) for v in h[2:8]), h[8] == "1"
            area_want, box_want, pts_want = measure(b["S"], m)
            area_got, box_got, pts_got = measure(b["R"])
            if rev:
                area_want = -area_want
            elif len(pts_want) != len(pts_got) or any(
                    abs(p[0] - q[0]) > 0.01 or abs(p[1] - q[1]) > 0.01 for p, q in zip(pts_want, pts_got)):
                print("BAD points", name)
            if box_want is not None and (box_got is None or any(abs(p - q) > 0.01 for p, q in zip(box_want, box_got))):
                print("BAD bounds", name, box_want, box_got)
            if abs(area_want - area_got) > max(1e-5 * abs(area_want), 0.5):
                print("BAD area", name, area_want, area_got)
            checked += 1
        else:
            from shapely.geometry import LinearRing
            name, mode, em = h[1], int(h[2]), float(h[3])
            needle = float(h[4]) if len(h) > 4 else 0.0
            a, bb = region(rings(b["A"], em)), region(rings(b["B"], em))
            want = {3: lambda: a.union(bb), 0: lambda: a.intersection(bb), 1: lambda: a.difference(bb),
                    2: lambda: bb.difference(a)}[mode]()
            got_rings = rings(b["R"], em)
            got = region(got_rings)
            ws, gs = solid(want), solid(got)
            if needle > 0:
                # Letters laid exactly over each other touch along curves
                # that meet at a tangent: the needle between two such curves
                # ends where its width falls below the flattening's error,
                # a place fixed only to that error divided by the angle
                # between the curves (tens of units at a tangent), for the
                # judge's flattening as much as for the result's; along
                # nearly equal curves the needles' area outweighs a small
                # result's. Both are judged on the parts wider than `needle`.
                ws, gs = (g.buffer(-needle / 2).buffer(needle / 2) for g in (ws, gs))
            sym = ws.symmetric_difference(gs).area
            if sym > 0.001 * max(want.area, 1.0):
                print("BAD area", name, mode, want.area, got.area, sym)
            if not ws.is_empty and not gs.is_empty:
                h = ws.boundary.hausdorff_distance(gs.boundary)
                if h > em / 1000:
                    print("BAD hausdorff", name, mode, h)
                if h / em > worst[0]:
                    worst = (h / em, "%s mode %d" % (name, mode))
            for r in got_rings:
                if not LinearRing(r).is_simple:
                    print("BAD not simple", name, mode)
            for i in range(len(got_rings)):
                for j in range(i + 1, len(got_rings)):
                    if LinearRing(got_rings[i]).crosses(LinearRing(got_rings[j])):
                        print("BAD crossing", name, mode, i, j)
            checked += 1
    if worst[1]:
        print("largest hausdorff %.6f em %s" % worst)
    print("checked", checked)


if __name__ == "__main__":
    main(sys.argv[1])
