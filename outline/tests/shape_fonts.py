#!/usr/bin/python3
"""Builds the small CFF font of the curve conversion tests (Debian's python3
with fontTools): shapes drawn with fontTools' pen that real fonts carry and
the conversions once bent or lost.

usage: shape_fonts.py OUT.otf

Glyphs, 1000 units an em:
  bowl      the bowl of a serif "a": the cubic (244, 38) (252, 38)
            (261, -14) (318, -14), whose end tangents are parallel, closed
            by two lines
  Abreve    a capital with a small thin breve above it
  guillemotleft  two curved chevrons
  hook      one cubic bending back through a half turn, (361, 135) (109, 152)
            (41, 288) (364, 44), closed by a line: sampled at 16 parameters
            only, its quadratics once cut the bend by 19 units
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen


def bowl(pen):
    pen.moveTo((244, 38))
    pen.curveTo((252, 38), (261, -14), (318, -14))
    pen.lineTo((318, -60))
    pen.lineTo((244, -60))
    pen.closePath()


def abreve(pen):
    # the capital: a triangle with a counter
    pen.moveTo((20, 0))
    pen.lineTo((330, 680))
    pen.lineTo((370, 680))
    pen.lineTo((680, 0))
    pen.lineTo((610, 0))
    pen.lineTo((350, 580))
    pen.lineTo((90, 0))
    pen.closePath()
    # the breve: a thin crescent, its ends cut square
    pen.moveTo((268, 862))
    pen.curveTo((276, 812), (306, 786), (350, 786))
    pen.curveTo((394, 786), (424, 812), (432, 862))
    pen.lineTo((420, 862))
    pen.curveTo((410, 826), (386, 806), (350, 806))
    pen.curveTo((314, 806), (290, 826), (280, 862))
    pen.closePath()


def guillemot(pen):
    for dx in (0, 230):
        pen.moveTo((60 + dx, 260))
        pen.curveTo((120 + dx, 300), (190 + dx, 370), (240 + dx, 450))
        pen.lineTo((280 + dx, 430))
        pen.curveTo((240 + dx, 360), (190 + dx, 300), (150 + dx, 260))
        pen.curveTo((190 + dx, 220), (240 + dx, 160), (280 + dx, 90))
        pen.lineTo((240 + dx, 70))
        pen.curveTo((190 + dx, 150), (120 + dx, 220), (60 + dx, 260))
        pen.closePath()


def hook(pen):
    pen.moveTo((361, 135))
    pen.curveTo((109, 152), (41, 288), (364, 44))
    pen.closePath()


def main(out):
    shapes = {"bowl": bowl, "Abreve": abreve, "guillemotleft": guillemot, "hook": hook}
    order = [".notdef"] + list(shapes)
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x61: "bowl", 0x102: "Abreve", 0xAB: "guillemotleft"})
    charstrings = {}
    for name in order:
        pen = T2CharStringPen(700, None)
        if name in shapes:
            shapes[name](pen)
        charstrings[name] = pen.getCharString()
    fb.setupCFF("ShapeTest", {"FullName": "Shape Test"}, charstrings, {})
    fb.setupHorizontalMetrics({name: (700, 0) for name in order})
    fb.setupHorizontalHeader(ascent=900, descent=-200)
    fb.setupNameTable({"familyName": "Shape Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(out)


if __name__ == "__main__":
    main(sys.argv[1])
