"""Dumps every glyph of a TrueType font as point lists for the stem tests and
the stem benchmark, in the form of glyph_dump.py with whole straight lines
(no hints), curves sampled about 10 units apart at 1000 units per em.
Quadratic sections become the equal cubics.

Usage: ttf_glyphs.py FONT.ttf OUT
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_dump  # noqa: E402
from fontTools.pens.basePen import BasePen  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402


class CubicRecorder(BasePen):
    """Records moveTo, lineTo, curveTo and closePath like a RecordingPen."""

    def __init__(self, glyphset):
        super().__init__(glyphset)
        self.value = []

    def _moveTo(self, p):
        self.value.append(("moveTo", (p,)))

    def _lineTo(self, p):
        self.value.append(("lineTo", (p,)))

    def _curveToOne(self, p1, p2, p3):
        self.value.append(("curveTo", (p1, p2, p3)))

    def _qCurveToOne(self, q, p3):
        p0 = self._getCurrentPoint()
        c1 = (p0[0] + 2.0 / 3 * (q[0] - p0[0]), p0[1] + 2.0 / 3 * (q[1] - p0[1]))
        c2 = (p3[0] + 2.0 / 3 * (q[0] - p3[0]), p3[1] + 2.0 / 3 * (q[1] - p3[1]))
        self._curveToOne(c1, c2, p3)

    def _closePath(self):
        self.value.append(("closePath", ()))

    def _endPath(self):
        self.value.append(("endPath", ()))


def main():
    glyph_dump.SPLIT_LINES = False
    font = TTFont(sys.argv[1])
    glyph_dump.STEP = 10.0 * font["head"].unitsPerEm / 1000
    glyphs = font.getGlyphSet()
    with open(sys.argv[2], "w") as out:
        for name in font.getGlyphOrder():
            pen = CubicRecorder(glyphs)
            glyphs[name].draw(pen)
            out.write("glyph %s\n" % name)
            polys = [glyph_dump.zk_points(c) for c in glyph_dump.contours_of(pen) if c["segs"]]
            for i, pts in enumerate(polys):
                nesting = sum(1 for j, q in enumerate(polys) if j != i and glyph_dump.inside(pts[0][1], q))
                out.write("contour %d %d\n" % (1 if glyph_dump.area(pts) > 0 else -1, nesting))
                for code, (x, y) in pts:
                    out.write("p %d %r %r\n" % (code, float(x), float(y)))
            out.write("end\n")


if __name__ == "__main__":
    main()
