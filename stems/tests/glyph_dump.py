"""Dumps Type 1 glyphs as point lists for the stem tests.

Usage: glyph_dump.py [--whole-lines] FONT.pfb GLYPH...

For every glyph it prints its stem hints and its contours as points of the
four kinds of the stem library: 13 corner, 14 curve point, 15 tangent point
(a smooth junction of a line and a curve); an on-curve point where two curves
meet smoothly is a curve point too. Curves are sampled at points about 10
units apart and long straight lines are given intermediate corners 10 units
apart, so that edge runs can be cut to the extent two edges share (with
--whole-lines straight lines stay single segments). Lines:

  glyph NAME
  hint v X0 X1          vertical stem hint (x of both edges)
  hint h Y0 Y1          horizontal stem hint
  contour ORIENTATION NESTING   (+1 counter-clockwise, -1 clockwise)
  p CODE X Y            one point; the contour's first point comes first and
                        is not repeated at its end
  end
"""
import math
import sys

from fontTools.misc.psCharStrings import T1OutlineExtractor
from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font

STEP = 10.0
SPLIT_LINES = True


class HintRecorder(T1OutlineExtractor):
    def __init__(self, *args, **kw):
        super().__init__(*args, **kw)
        self.hints = set()
        self.sbx = 0

    def op_hsbw(self, index):
        args = self.popall()
        self.sbx = args[0]
        self.width = args[1]
        self.currentPoint = (args[0], 0)

    def op_hstem(self, index):
        y, dy = self.popall()[:2]
        self.hints.add(("h", y, y + dy))

    def op_vstem(self, index):
        x, dx = self.popall()[:2]
        self.hints.add(("v", self.sbx + x, self.sbx + x + dx))


def cubic(p0, p1, p2, p3, t):
    s = 1 - t
    return tuple(s**3 * a + 3 * s * s * t * b + 3 * s * t * t * c + t**3 * d for a, b, c, d in zip(p0, p1, p2, p3))


def direction(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dy)
    return (dx / n, dy / n) if n else None


def contours_of(rec):
    contours, cur = [], None
    for op, args in rec.value:
        if op == "moveTo":
            cur = {"start": args[0], "segs": []}
            contours.append(cur)
        elif op == "lineTo":
            cur["segs"].append(("line", [args[0]]))
        elif op == "curveTo":
            cur["segs"].append(("curve", list(args)))
        elif op in ("closePath", "endPath"):
            last = cur["segs"][-1][1][-1] if cur["segs"] else cur["start"]
            if last != cur["start"]:
                cur["segs"].append(("line", [cur["start"]]))
    return contours


def zk_points(c):
    start, segs = c["start"], c["segs"]
    n = len(segs)
    begins = [start] + [s[1][-1] for s in segs[:-1]]
    out_dir, in_dir = [], []
    for b, (kind, pts) in zip(begins, segs):
        if kind == "line":
            d = direction(b, pts[0])
            out_dir.append(d)
            in_dir.append(d)
        else:
            out_dir.append(direction(b, pts[0]) or direction(b, pts[1]))
            in_dir.append(direction(pts[1], pts[2]) or direction(pts[0], pts[2]))
    result = []
    for i in range(n):
        # The on-curve point where segment i begins, between segment i-1 and i.
        a, b = in_dir[i - 1], out_dir[i]
        smooth = a and b and abs(a[0] * b[1] - a[1] * b[0]) < 0.035 and a[0] * b[0] + a[1] * b[1] > 0
        curves = segs[i - 1][0] == "curve", segs[i][0] == "curve"
        if smooth and all(curves):
            code = 14
        elif smooth and any(curves):
            code = 15
        else:
            code = 13
        result.append((code, begins[i]))
        kind, pts = segs[i]
        if kind == "curve":
            p0 = begins[i]
            length = sum(math.dist(cubic(p0, *pts, k / 20), cubic(p0, *pts, (k + 1) / 20)) for k in range(20))
            m = max(2, int(math.ceil(length / STEP)))
            for k in range(1, m):
                result.append((14, cubic(p0, *pts, k / m)))
        else:
            p0, p1 = begins[i], pts[0]
            m = max(1, int(math.ceil(math.dist(p0, p1) / STEP))) if SPLIT_LINES else 1
            for k in range(1, m):
                t = k / m
                result.append((13, (p0[0] + t * (p1[0] - p0[0]), p0[1] + t * (p1[1] - p0[1]))))
    return result


def area(pts):
    s = 0.0
    for (_, a), (_, b) in zip(pts, pts[1:] + pts[:1]):
        s += a[0] * b[1] - b[0] * a[1]
    return s / 2


def inside(pt, poly):
    x, y = pt
    c = False
    for (_, a), (_, b) in zip(poly, poly[1:] + poly[:1]):
        if (a[1] > y) != (b[1] > y) and x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]):
            c = not c
    return c


def main():
    global SPLIT_LINES
    args = sys.argv[1:]
    if args and args[0] == "--whole-lines":
        SPLIT_LINES = False
        args = args[1:]
    font = T1Font(args[0])
    font.parse()
    charstrings = font["CharStrings"]
    subrs = font["Private"]["Subrs"]
    for name in args[1:]:
        cs = charstrings[name]
        rec = RecordingPen()
        ex = HintRecorder(rec, subrs)
        ex.execute(cs)
        print("glyph", name)
        for kind, a, b in sorted(ex.hints):
            print("hint", kind, a, b)
        polys = [zk_points(c) for c in contours_of(rec)]
        for i, pts in enumerate(polys):
            nesting = sum(1 for j, q in enumerate(polys) if j != i and inside(pts[0][1], q))
            print("contour", 1 if area(pts) > 0 else -1, nesting)
            for code, (x, y) in pts:
                print("p", code, repr(float(x)), repr(float(y)))
        print("end")


if __name__ == "__main__":
    main()
