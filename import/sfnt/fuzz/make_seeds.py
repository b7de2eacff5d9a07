"""Builds the small seed fonts of the SFNT fuzz targets with fontTools:
nested composites, cmap formats 0, 2, 4, 6 and 12, kern version 0 and 1,
and a hand-made 'mort' with a noncontextual and a contextual subtable.

  /usr/bin/python3 make_seeds.py OUTPUT_DIR
"""
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import _c_m_a_p, _k_e_r_n
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent


def square(size, off=0):
    pen = TTGlyphPen(None)
    pen.moveTo((off, 0))
    pen.lineTo((off, size))
    pen.qCurveTo((off + size // 2, size + 40), (off + size, size))
    pen.lineTo((off + size, 0))
    pen.closePath()
    return pen.glyph()


def composite(parts):
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for name, dx, dy, scale in parts:
        c = GlyphComponent()
        c.glyphName = name
        c.x, c.y = dx, dy
        c.flags = 0
        if scale is not None:
            c.transform = [[scale, 0], [0, scale]]
        g.components.append(c)
    return g


def mort_bytes():
    # One chain: a format-6 noncontextual subtable (unitSize 4) mapping
    # glyph 1 to 2, then a contextual subtable with 4 states of 5 classes.
    lookup = struct.pack(">H5H", 6, 4, 1, 4, 0, 0) + struct.pack(">HH", 1, 2)
    sub4 = struct.pack(">HHI", 8 + len(lookup), 0x8004, 1) + lookup
    state = struct.pack(">5H", 5, 10, 16, 36, 44) + struct.pack(">HH", 1, 2) + bytes([1, 2])
    state += bytes(i % 5 for i in range(20)) + struct.pack(">4H", 0, 0, 1, 0x8000) + struct.pack(">4H", 7, 8, 9, 10)
    sub1 = struct.pack(">HHI", 8 + len(state), 0x0001, 1) + state
    body = struct.pack(">IIHH", 1, 0, 1, 2) + struct.pack(">HHII", 3, 0, 1, 0) + sub4 + sub1
    body = body[:4] + struct.pack(">I", len(body)) + body[8:]
    return struct.pack(">II", 0x00010000, 1) + body


def build(path, cmap_formats, kern_version, with_mort):
    names = [".notdef", "a", "b", "ab", "abb", "scaled"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41: "a", 0x42: "b", 0x43: "ab", 0x44: "abb", 0x10000: "scaled"})
    glyphs = {".notdef": square(500), "a": square(400), "b": square(300, 50),
              "ab": composite([("a", 0, 0, None), ("b", 500, 0, None)]),
              "abb": composite([("ab", 0, 0, None), ("b", 0, 600, None)]),
              "scaled": composite([("abb", 10, 10, 0.5)])}
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (1000, 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Seed", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    font = fb.font
    cmap = font["cmap"]
    base = {0x41: "a", 0x42: "b", 0x43: "ab", 0x44: "abb"}
    tables = []
    for fmt, pid, eid in cmap_formats:
        t = _c_m_a_p.CmapSubtable.newSubtable(fmt)
        t.platformID, t.platEncID, t.language = pid, eid, 0
        t.cmap = dict(base)
        if fmt == 12:
            t.cmap[0x10000] = "scaled"
        if fmt == 2:
            t.cmap = {0x41: "a", 0x8140: "b", 0x8141: "ab"}
        tables.append(t)
    cmap.tables = tables
    if kern_version is not None:
        kern = newTable("kern")
        kern.version = kern_version
        sub = _k_e_r_n.KernTable_format_0(apple=kern_version == 1.0)
        sub.coverage = 1 if kern_version == 0 else 0
        sub.version = 0
        sub.format = 0
        sub.tupleIndex = 0
        sub.kernTable = {("a", "b"): -50, ("b", "a"): -20, ("ab", "abb"): 10}
        kern.kernTables = [sub]
        font["kern"] = kern
    if with_mort:
        mort = DefaultTable("mort")  # raw bytes: fontTools does not compile this one
        mort.data = mort_bytes()
        font["mort"] = mort
    font.save(path)


def main():
    out = sys.argv[1]
    build(out + "/formats_0_4_12_kern0.ttf", [(0, 1, 0), (4, 3, 1), (12, 3, 10)], 0, False)
    build(out + "/formats_2_6_kern1_mort.ttf", [(2, 3, 2), (6, 1, 0), (4, 0, 3)], 1.0, True)
    with open(out + "/mort_table.bin", "wb") as f:
        f.write(mort_bytes())


main()
