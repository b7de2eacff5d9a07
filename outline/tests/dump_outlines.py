"""Dumps the outlines of a Type 1 or TrueType font as text for the
conversion tests.

usage: dump_outlines.py FONT OUTPUT.txt [GLYPH ...]

FONT is a Type 1 font (.pfb) or a TrueType font (.ttf); composite glyphs are
drawn decomposed and quadratic segments are written as the equal cubics.
One block a glyph, in the order given (all glyphs in font order when none
are named):
    units UPEM                      (once, first)
    glyph NAME WIDTH
    m X Y | l X Y | c X1 Y1 X2 Y2 X3 Y3 | z
    end
Coordinates are the font's own units (UPEM per em).
"""
import sys

from fontTools.pens.basePen import BasePen


class CubicPen(BasePen):
    """Records moves, lines and cubics; BasePen turns quadratics into cubics."""

    def __init__(self, glyphset):
        super().__init__(glyphset)
        self.lines = []

    def _moveTo(self, p):
        self.lines.append("m %r %r" % (float(p[0]), float(p[1])))

    def _lineTo(self, p):
        self.lines.append("l %r %r" % (float(p[0]), float(p[1])))

    def _curveToOne(self, p1, p2, p3):
        self.lines.append("c " + " ".join(repr(float(v)) for v in (*p1, *p2, *p3)))

    def _closePath(self):
        self.lines.append("z")

    def _endPath(self):
        self.lines.append("z")


def main(argv):
    path = argv[1]
    if path.lower().endswith(".pfb"):
        from fontTools.t1Lib import T1Font
        font = T1Font(path)
        glyphs = font.getGlyphSet()
        order = list(font["CharStrings"].keys())
        upem = 1000
    else:
        from fontTools.ttLib import TTFont
        font = TTFont(path)
        glyphs = font.getGlyphSet()
        order = font.getGlyphOrder()
        upem = font["head"].unitsPerEm
    names = argv[3:] or order
    with open(argv[2], "w") as out:
        out.write("units %d\n" % upem)
        for name in names:
            if name not in glyphs:
                continue
            glyph = glyphs[name]
            pen = CubicPen(glyphs)
            glyph.draw(pen)  # a Type 1 glyph knows its width once drawn
            out.write("glyph %s %r\n" % (name, float(glyph.width)))
            for line in pen.lines:
                out.write(line + "\n")
            out.write("end\n")


if __name__ == "__main__":
    main(sys.argv)
