#!/usr/bin/python3
"""fontTools' view of a generated TrueType font, one fact per line.

usage: generated_font.py FONT

Lines: "tables TAG ..." (every table decompiled, the TSI texts read raw),
"len TAG N" (table lengths), "upem N", "glyphs N", "order GID NAME",
"cmap CODE GID" (the Windows Unicode subtable), "adv GID N",
"comp GID CGID DX DY", "rawcomp GID FLAGS" (as stored) (components), "contours GID N", "maxp KEY N",
"name ID TEXT", "os2 KEY N", "hhea KEY N", "post KEY N", "tsi5 GID CLASS",
"tsi KEY ..." (decoded TSI0, TSI2, TSI3 entries), and "ok" at the end.
"""
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    raw = font.reader
    tags = sorted(font.keys())
    for tag in tags:
        if tag in ("GlyphOrder", "TSI1"):
            continue
        font[tag]
    print("tables " + " ".join(t.replace(" ", "_") for t in tags if t != "GlyphOrder"))
    for tag in raw.keys():
        print("len %s %d" % (tag.replace(" ", "_"), len(raw[tag])))
    print("upem %d" % font["head"].unitsPerEm)
    print("head yMax %d" % font["head"].yMax)
    print("head yMin %d" % font["head"].yMin)
    order = font.getGlyphOrder()
    print("glyphs %d" % len(order))
    for gid, name in enumerate(order):
        print("order %d %s" % (gid, name))
    cmap = font["cmap"].getcmap(3, 1)
    if cmap is not None:
        for code, name in sorted(cmap.cmap.items()):
            print("cmap %d %d" % (code, font.getGlyphID(name)))
    glyf = font["glyf"]
    # Component flags as stored (fontTools rewrites some on reading).
    raw_glyf = raw["glyf"]
    loca = font["loca"]
    for gid in range(len(order)):
        data = raw_glyf[loca[gid]:loca[gid + 1]]
        if len(data) >= 10 and int.from_bytes(data[0:2], "big", signed=True) == -1:
            pos = 10
            while pos + 4 <= len(data):
                flags = int.from_bytes(data[pos:pos + 2], "big")
                print("rawcomp %d %d" % (gid, flags))
                pos += 8 if flags & 1 else 6
                if not flags & 0x20:
                    break
    for gid, name in enumerate(order):
        print("adv %d %d" % (gid, font["hmtx"][name][0]))
        g = glyf[name]
        if g.isComposite():
            for c in g.components:
                print("comp %d %d %d %d" % (gid, font.getGlyphID(c.glyphName), c.x, c.y))
        else:
            print("contours %d %d" % (gid, max(g.numberOfContours, 0)))
    for key in ("maxFunctionDefs", "maxZones", "maxTwilightPoints", "maxStorage", "maxStackElements",
                "maxSizeOfInstructions"):
        print("maxp %s %d" % (key, getattr(font["maxp"], key)))
    for rec in font["name"].names:
        if rec.platformID == 3:
            print("name %d %s" % (rec.nameID, rec.toUnicode()))
    os2 = font["OS/2"]
    for key in ("version", "sTypoAscender", "sTypoDescender", "usWinAscent", "usWinDescent", "fsType"):
        print("os2 %s %d" % (key, getattr(os2, key)))
    for key in ("ascent", "descent", "lineGap"):
        print("hhea %s %d" % (key, getattr(font["hhea"], key)))
    for key in ("underlinePosition", "underlineThickness", "isFixedPitch"):
        print("post %s %d" % (key, getattr(font["post"], key)))
    if "TSI5" in font:
        for name, cls in font["TSI5"].glyphGrouping.items():
            print("tsi5 %d %d" % (font.getGlyphID(name), cls))
    if "TSI0" in font:
        t0 = font["TSI0"]
        print("tsi TSI0 glyphs %d extra %d" % (len(t0.indices), len(t0.extra_indices)))
    if "TSI3" in font:
        t3 = font["TSI3"]
        for name, text in t3.glyphPrograms.items():
            print("tsi3 %d %d" % (font.getGlyphID(name), len(text)))
    print("ok")


main()
