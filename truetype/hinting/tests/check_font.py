#!/usr/bin/python3
"""Reads a generated TrueType font with fontTools for the hinting tests.

usage: check_font.py FONT SAMPLES.txt

Decompiles every table, every glyph and the instructions of the font
programs and glyphs (raising on any error), and writes for every glyph
"glyph GID", then "p X Y" for points sampled along its outline (each
quadratic segment at 8 steps, lines at their ends), then "end". Prints
"ok GLYPHS" when everything was read.
"""
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont


class SamplePen(BasePen):
    def __init__(self, glyphset, out):
        super().__init__(glyphset)
        self.out = out

    def _moveTo(self, p):
        self.cur = p
        self.out.append("p %r %r" % (float(p[0]), float(p[1])))

    def _lineTo(self, p):
        self.cur = p
        self.out.append("p %r %r" % (float(p[0]), float(p[1])))

    def _qCurveToOne(self, p1, p2):
        a = self.cur
        for i in range(1, 9):
            t = i / 8.0
            u = 1 - t
            x = u * u * a[0] + 2 * u * t * p1[0] + t * t * p2[0]
            y = u * u * a[1] + 2 * u * t * p1[1] + t * t * p2[1]
            self.out.append("p %r %r" % (x, y))
        self.cur = p2

    def _curveToOne(self, p1, p2, p3):
        raise ValueError("cubic segment in a glyf font")


def main():
    font = TTFont(sys.argv[1])
    for tag in font.keys():
        font[tag]  # decompiles
    glyf = font["glyf"]
    for name in ("fpgm", "prep"):
        if name in font:
            font[name].program.getAssembly()
    out = []
    order = font.getGlyphOrder()
    for gid, name in enumerate(order):
        g = glyf[name]
        if g.numberOfContours > 0:
            g.program.getAssembly()
        out.append("glyph %d" % gid)
        glyf[name].draw(SamplePen(None, out), glyf) if g.numberOfContours else None
        out.append("end")
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")
    print("ok %d" % len(order))


main()
