"""Time per glyph of booleanOperations' union (python3-booleanoperations)
on the glyphs of a contour-checker dump (the BE points of a font), the
figure sarvil_bench is set beside.

    /usr/bin/python3 union_reference.py DejaVuSans.txt
"""
import sys
import time

from booleanOperations import BooleanOperationManager
from fontTools.pens.recordingPen import RecordingPointPen


def glyphs(path):
    out, cur = [], None
    with open(path) as f:
        for line in f:
            p = line.split()
            if not p:
                continue
            if p[0] == "G":
                cur = []
                out.append(cur)
            elif p[0] != "F" and cur is not None:
                cur.append((int(p[0]), float(p[1]), float(p[2])))
    return [g for g in out if g]


def contours(points):
    """BE points as point-pen contours: lists of ((x, y), segment type)."""
    result, cur = [], None
    i = 0
    while i < len(points):
        k, x, y = points[i]
        if k == 12:
            cur = []
            result.append(cur)
            cur.append(((x, y), "line"))
        elif cur is not None and k == 14 and i + 2 < len(points):
            cur.append(((x, y), None))
            cur.append(((points[i + 1][1], points[i + 1][2]), None))
            cur.append(((points[i + 2][1], points[i + 2][2]), "curve"))
            i += 2
        elif cur is not None:
            cur.append(((x, y), "line"))
        i += 1
    # The closing copy of the start is not a point of its own.
    for c in result:
        if len(c) > 1 and c[-1][0] == c[0][0]:
            last = c.pop()
            c[0] = (c[0][0], last[1])
    return [c for c in result if len(c) > 2]


class Contour:
    """What booleanOperations reads of a contour: it draws into point pens."""

    def __init__(self, pts):
        self.pts = pts

    def __len__(self):
        return len(self.pts)

    def drawPoints(self, pen):
        pen.beginPath()
        for p, t in self.pts:
            pen.addPoint(p, segmentType=t)
        pen.endPath()


def main(path):
    gs = [[Contour(c) for c in contours(g)] for g in glyphs(path)]
    gs = [g for g in gs if g]
    t0 = time.perf_counter()
    for g in gs:
        BooleanOperationManager.union(g, RecordingPointPen())
    t = time.perf_counter() - t0
    print("booleanOperations union: %d glyphs, %.3f ms a glyph" % (len(gs), 1000 * t / len(gs)))


if __name__ == "__main__":
    main(sys.argv[1])
