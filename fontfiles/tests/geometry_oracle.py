# Flattens glyphs of a real font into polygons and prints them with what
# fontTools says about them: the signed area of each contour (AreaPen) and
# even-odd insideness of probe points (PointInsidePen).
#   geometry_oracle.py font.ttf glyph...
# Output lines:  C <area> <n> x0 y0 x1 y1 ...   (one contour, not closed)
#                P <x> <y> <inside 0/1>        (a probe point of the glyph)
#                G <name>                      (a new glyph)
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.pointInsidePen import PointInsidePen

font = TTFont(sys.argv[1])
gs = font.getGlyphSet()

def flatten(ops):
    contours, cur, last = [], [], None
    for op, args in ops:
        if op == "moveTo":
            cur = [args[0]]; last = args[0]
        elif op == "lineTo":
            cur.append(args[0]); last = args[0]
        elif op == "qCurveTo":
            pts = list(args)
            if pts[-1] is None:
                pts = pts[:-1]
            # implied on-curve points between off-curve ones
            segs, p0 = [], last
            for i in range(len(pts) - 1):
                c = pts[i]
                e = pts[i + 1] if i == len(pts) - 2 else ((pts[i][0] + pts[i + 1][0]) / 2, (pts[i][1] + pts[i + 1][1]) / 2)
                segs.append((p0, c, e)); p0 = e
            for a, c, e in segs:
                for k in range(1, 9):
                    t = k / 8.0
                    x = (1 - t) ** 2 * a[0] + 2 * t * (1 - t) * c[0] + t * t * e[0]
                    y = (1 - t) ** 2 * a[1] + 2 * t * (1 - t) * c[1] + t * t * e[1]
                    cur.append((round(x, 3), round(y, 3)))
            last = cur[-1]
        elif op in ("closePath", "endPath"):
            if len(cur) > 1 and cur[-1] == cur[0]:
                cur.pop()
            if cur:
                contours.append(cur)
            cur = []
    return contours

for name in sys.argv[2:]:
    rec = DecomposingRecordingPen(gs)
    gs[name].draw(rec)
    contours = flatten(rec.value)
    print("G", name)
    for c in contours:
        ap = AreaPen()
        ap.moveTo(c[0])
        for p in c[1:]:
            ap.lineTo(p)
        ap.closePath()
        print("C", repr(ap.value), len(c), " ".join("%r %r" % p for p in c))
    xs = [p[0] for c in contours for p in c]; ys = [p[1] for c in contours for p in c]
    for i in range(12):
        for j in range(12):
            px = min(xs) + (max(xs) - min(xs)) * (i + 0.37) / 12
            py = min(ys) + (max(ys) - min(ys)) * (j + 0.61) / 12
            pen = PointInsidePen(None, (px, py), evenOdd=True)
            pen.moveTo(contours[0][0])
            for c in contours:
                pen.moveTo(c[0])
                for p in c[1:]:
                    pen.lineTo(p)
                pen.closePath()
            print("P", repr(px), repr(py), 1 if pen.getResult() else 0)
