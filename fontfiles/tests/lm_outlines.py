# Prints the outlines of every glyph of a Type 1 font, coordinates rounded
# to whole units, for the record-file tests:
#   G <number> <advance>   then   M x y | L x y | C x1 y1 x2 y2 x3 y3 | Z
import sys
from fontTools.t1Lib import T1Font
from fontTools.pens.recordingPen import RecordingPen

font = T1Font(sys.argv[1])
gs = font.getGlyphSet()
for number, name in enumerate(sorted(gs.keys()), start=1):
    pen = RecordingPen()
    gs[name].draw(pen)
    print("G", number, round(gs[name].width))
    for op, args in pen.value:
        pts = " ".join("%d %d" % (round(x), round(y)) for x, y in args)
        if op == "moveTo":
            print("M", pts)
        elif op == "lineTo":
            print("L", pts)
        elif op == "curveTo":
            print("C", pts)
        elif op in ("closePath", "endPath"):
            print("Z")
