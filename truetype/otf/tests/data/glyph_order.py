"""Writes the glyph order of a font as a name-to-GID file: glyph_order.py FONT OUT."""
import sys

from fontTools.ttLib import TTFont

order = TTFont(sys.argv[1]).getGlyphOrder()
with open(sys.argv[2], "w") as out:
    out.write("C character mapping file ;;\nVersion 002.000;;\nStarttable;;\nGlyInd;PSName\n")
    for gid, name in enumerate(order):
        out.write("%d; %s\n" % (gid, name))
    out.write("Endtable;;\n")
