"""Draws every glyph of a Type 1 font with fontTools' t1Lib for the
conversion tests.

    t1_draw.py FONT.pfb BODY OUT.txt LAYOUT.cha [AFM]

LAYOUT.cha numbers the glyphs: H 108, x 324, underscore 1154, every other
glyph 2000 + its position in sorted name order. OUT.txt holds, per glyph,
"G number name advance" (the AFM WX when an AFM is given, else the hsbw
width, × BODY / 1000, rounded half up) and one "P code x y" line a point:
body × FontMatrix, halves rounded upward, x from the original x (the matrix
b term as it stands), moveTo 12, lineTo 13, curveTo 14 14 15, and a closing
13 at the start when the contour ends elsewhere. Names starting with "."
(.notdef) are left out, as the font reader leaves them out. "I key value" lines give
the font's identification entries.
"""
import math
import sys

from fontTools.t1Lib import T1Font
from fontTools.pens.recordingPen import RecordingPen

SPECIAL = {"H": 108, "x": 324, "underscore": 1154}


def rnd(v):
    return int(math.floor(v + 0.5))


def main():
    path, body, out, layout = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    afm = sys.argv[5] if len(sys.argv) > 5 else None
    widths = {}
    if afm:
        for line in open(afm, encoding="latin-1"):
            if line.startswith("C "):
                parts = [p.strip() for p in line.split(";")]
                wx = name = None
                for p in parts:
                    if p.startswith("WX "):
                        wx = float(p[3:])
                    elif p.startswith("N "):
                        name = p[2:].strip()
                if name is not None and wx is not None:
                    widths[name] = wx
    font = T1Font(path)
    font.parse()
    a, b, c, d, e, f = font["FontMatrix"]
    s = body if body else 1000
    gs = font.getGlyphSet()
    names = sorted(font["CharStrings"].keys())
    numbers = {}
    for i, n in enumerate(names):
        numbers[n] = SPECIAL.get(n, 2000 + i)
    with open(layout, "w") as fh:
        fh.write("Version 002.000\nStarttable\nBrennoNum;PSName;\n")
        for n in names:
            fh.write("%d;%s;\n" % (numbers[n], n))
        fh.write("Endtable\n")

    def tr(p):
        x, y = p
        return rnd(s * a * x + s * c * y + s * e), rnd(s * b * x + s * d * y + s * f)

    lines = []
    info = font["FontInfo"] if "FontInfo" in font.font else {}
    for key in ("FontName",):
        lines.append("I %s %s" % (key, font[key]))
    for key in ("FamilyName", "FullName", "Weight", "Notice", "version", "ItalicAngle",
                "UnderlinePosition", "UnderlineThickness"):
        if key in info:
            lines.append("I %s %s" % (key, info[key]))
    for n in names:
        if n.startswith("."):
            continue  # .notdef and the like are not glyphs of the font
        cs = font["CharStrings"][n]
        pen = RecordingPen()
        gs[n].draw(pen)
        cs.draw(RecordingPen())  # sets cs.width
        wx = widths.get(n, cs.width)
        lines.append("G %d %s %d" % (numbers[n], n, rnd(s * wx / 1000.0)))
        start = last = None
        ops = list(pen.value)
        # seac composites arrive as components: draw them in place.
        flat = []
        for op, args in ops:
            if op == "addComponent":
                gname, (xx, xy, yx, yy, dx, dy) = args
                sub = RecordingPen()
                gs[gname].draw(sub)
                for sop, sargs in sub.value:
                    flat.append((sop, tuple((px + dx, py + dy) for px, py in sargs)))
            else:
                flat.append((op, args))
        for op, args in flat:
            if op == "moveTo":
                start = last = args[0]
                lines.append("P 12 %d %d" % tr(start))
            elif op == "lineTo":
                last = args[0]
                lines.append("P 13 %d %d" % tr(last))
            elif op == "curveTo":
                for code, p in zip((14, 14, 15), args):
                    lines.append("P %d %d %d" % ((code,) + tr(p)))
                last = args[-1]
            elif op in ("closePath", "endPath"):
                if start is not None and last != start:
                    lines.append("P 13 %d %d" % tr(start))
                start = last = None
    with open(out, "w") as fh:
        fh.write("\n".join(lines) + "\n")


main()
