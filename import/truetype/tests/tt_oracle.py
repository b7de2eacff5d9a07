"""fontTools' quadratic sections of every glyph of a font (composites
flattened, implied on-curve points made explicit), one line a section:

  q GID P0x P0y Qx Qy P2x P2y
"""
import sys

from fontTools.pens.basePen import BasePen, decomposeQuadraticSegment
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph


class Sections(BasePen):
    def __init__(self, glyphset, gid, out):
        super().__init__(glyphset)
        self.gid, self.out = gid, out

    def _moveTo(self, p):
        pass

    def _lineTo(self, p):
        pass

    def _curveToOne(self, p1, p2, p3):
        raise ValueError("cubic in a TrueType glyph")

    def _qCurveToOne(self, q, p2):
        p0 = self._getCurrentPoint()
        self.out.append("q %d %r %r %r %r %r %r" % (self.gid, p0[0], p0[1], q[0], q[1], p2[0], p2[1]))


def main():
    font = TTFont(sys.argv[1])
    glyf = font["glyf"]
    out = []
    # The glyph's own coordinates (a glyph set would move the outline by
    # the difference of its hmtx side bearing and xMin).
    # Composites are flattened into a simple glyph first.
    for gid, name in enumerate(font.getGlyphOrder()):
        coords, ends, flags = glyf[name].getCoordinates(glyf)
        flat = Glyph()
        flat.numberOfContours = len(ends)
        flat.coordinates, flat.endPtsOfContours, flat.flags = coords, ends, flags
        flat.draw(Sections(None, gid, out), glyf)
    sys.stdout.write("\n".join(out) + "\n")


main()
