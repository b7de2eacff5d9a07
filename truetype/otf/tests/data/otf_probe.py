"""Prints what the OpenType tests compare, one fact per line.

otf_probe.py FONT [GLYPH_COUNT]
  tables T1 T2 ...          table tags in file order
  glyphs N                  glyph count (maxp), when the font has one
  name ID TEXT              name IDs 1 and 2, when the font has a name table
  pair G1 G2 VALUE N1 N2    every GPOS pair adjustment (x advance of the
                            first), GIDs and names
  lig G1 G2 ... -> G        every GSUB ligature
  ligname N1 N2 ... -> N    the same by glyph names
Glyphs are printed as GIDs, and names where said. A font without glyph names (a layout-only
file) gets GLYPH_COUNT names "glyph00000" ... so that GIDs can be read.
"""
import sys

from fontTools.ttLib import TTFont


def subtables(table):
    if table is None or table.table.LookupList is None:
        return
    for lookup in table.table.LookupList.Lookup:
        for st in lookup.SubTable:
            if lookup.LookupType in (7, 9) and hasattr(st, "ExtSubTable"):
                st = st.ExtSubTable
            yield st


def main():
    path = sys.argv[1]
    font = TTFont(path, lazy=False) if len(sys.argv) < 3 else TTFont(path, lazy=True)
    if len(sys.argv) >= 3:
        font.setGlyphOrder(["glyph%05d" % i for i in range(int(sys.argv[2]))])
    print("tables " + " ".join(font.reader.keys()))
    if "maxp" in font:
        print("glyphs %d" % font["maxp"].numGlyphs)
    if "name" in font:
        for nid in (1, 2):
            print("name %d %s" % (nid, font["name"].getDebugName(nid)))
    gid = font.getGlyphID
    gpos = font["GPOS"] if "GPOS" in font else None
    for st in subtables(gpos):
        if getattr(st, "LookupType", None) != 2 and type(st).__name__ != "PairPos":
            continue
        if st.Format == 1:
            for first, ps in zip(st.Coverage.glyphs, st.PairSet):
                for rec in ps.PairValueRecord:
                    v = rec.Value1.XAdvance if rec.Value1 is not None else 0
                    print("pair %d %d %d %s %s" % (gid(first), gid(rec.SecondGlyph), v or 0, first, rec.SecondGlyph))
        elif st.Format == 2:
            c1 = st.ClassDef1.classDefs
            c2 = st.ClassDef2.classDefs
            for first in st.Coverage.glyphs:
                row = st.Class1Record[c1.get(first, 0)]
                for second, k2 in c2.items():
                    v = row.Class2Record[k2].Value1
                    if v is not None and v.XAdvance:
                        print("pair %d %d %d %s %s" % (gid(first), gid(second), v.XAdvance, first, second))
    gsub = font["GSUB"] if "GSUB" in font else None
    for st in subtables(gsub):
        if type(st).__name__ != "LigatureSubst":
            continue
        for first, ligs in st.ligatures.items():
            for lig in ligs:
                comps = [gid(first)] + [gid(c) for c in lig.Component]
                print("lig " + " ".join(str(c) for c in comps) + " -> %d" % gid(lig.LigGlyph))
                print("ligname " + " ".join([first] + list(lig.Component)) + " -> " + lig.LigGlyph)


main()
