"""Dumps the outlines of a Type 1 font as text for the conversion tests.

usage: dump_type1_outlines.py FONT.pfb OUTPUT.txt [GLYPH ...]

One block a glyph, in the order given (all glyphs in font order when none
are named):
    glyph NAME WIDTH
    m X Y | l X Y | c X1 Y1 X2 Y2 X3 Y3 | z
    end
Coordinates are the font's own units (1000 per em for Type 1).
"""
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font


def main(argv):
    font = T1Font(argv[1])
    glyphs = font.getGlyphSet()
    names = argv[3:] or list(font["CharStrings"].keys())
    with open(argv[2], "w") as out:
        for name in names:
            if name not in glyphs:
                continue
            glyph = glyphs[name]
            pen = RecordingPen()
            glyph.draw(pen)
            out.write("glyph %s %r\n" % (name, float(glyph.width)))
            for op, args in pen.value:
                if op == "moveTo":
                    out.write("m %r %r\n" % tuple(map(float, args[0])))
                elif op == "lineTo":
                    out.write("l %r %r\n" % tuple(map(float, args[0])))
                elif op == "curveTo":
                    pts = [float(v) for p in args for v in p]
                    out.write("c " + " ".join(repr(v) for v in pts) + "\n")
                elif op in ("closePath", "endPath"):
                    out.write("z\n")
            out.write("end\n")


if __name__ == "__main__":
    main(sys.argv)
