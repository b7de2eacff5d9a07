#!/usr/bin/python3
"""What fontTools and tx say about an OpenType-CFF font, for the import's tests.

  cff_oracle.py outline FONT      per glyph: name, tx -mtx width and left edge,
                                  then every contour's points as the import
                                  builds them (a closing corner at the start
                                  when the last point differs; contours of
                                  fewer than 3 points dropped) and the sign
                                  of its AreaPen area
  cff_oracle.py vtm FONT BODY     the VTM lines the import writes
  cff_oracle.py cha FONT          a layout table numbering the glyphs 1..n
"""
import os
import re
import subprocess
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

# The area of a BE contour is the contour checker tests' own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "outside",
                                "contourcheck", "tests"))
from dump_glyphs import be_contour_area  # noqa: E402

TX = "/usr/libexec/afdko/tx"


def nearest(v):
    return int(v + 0.5) if v >= 0 else -int(-v + 0.5)


def tx_metrics(path):
    out = subprocess.run([TX, "-mtx", "-1", path], capture_output=True, text=True, check=True).stdout
    m = {}
    for line in out.splitlines():
        g = re.match(r"glyph\[(\d+)\] \{[^,]*,[^,]*,([-0-9.]+),\{([-0-9.]+),", line)
        if g:
            import math
            m[int(g.group(1))] = (nearest(float(g.group(2))), math.floor(float(g.group(3))))
    return m


def outline(path):
    font = TTFont(path)
    gs = font.getGlyphSet()
    mtx = tx_metrics(path)
    for gid, name in enumerate(font.getGlyphOrder()):
        rec = RecordingPen()
        gs[name].draw(rec)
        contours, cur = [], None
        for op, args in rec.value:
            if op == "moveTo":
                cur = [(12, args[0])]
                contours.append(cur)
            elif op == "lineTo":
                cur.append((13, args[0]))
            elif op == "curveTo":
                cur += [(14, args[0]), (14, args[1]), (15, args[2])]
        kept = []
        for c in contours:
            if len(c) < 3:
                continue
            if c[-1][1] != c[0][1]:
                c.append((13, c[0][1]))
            a = be_contour_area(c)
            kept.append((c, (a > 0) - (a < 0)))
        w, l = mtx[gid]
        print("G", gid, name, w, l, len(kept))
        for c, sign in kept:
            print("C", sign, len(c))
            for code, (x, y) in c:
                print("P", code, repr(float(x)), repr(float(y)))


def name_entry(font, nid):
    t = ""
    if "name" in font:
        for r in font["name"].names:
            if r.platformID == 3 and r.platEncID == 1 and r.langID == 1033 and r.nameID == nid:
                t = "".join(ch if ord(ch) < 0x80 else " " for ch in r.toUnicode())
    return t


def vtm(path, body):
    font = TTFont(path)
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    upem = round(1 / top.FontMatrix[0]) if hasattr(top, "FontMatrix") else 1000
    s = body / upem
    lines = ["StartFontMetrics", "FontName " + cff.fontNames[0]]

    def cff_or(key, attr, fallback):
        v = getattr(top, attr, None)
        if v is not None:
            lines.append(key + " " + v)
        elif fallback:
            lines.append(fallback)

    fam, sub = name_entry(font, 1), name_entry(font, 2)
    cff_or("FamilyName", "FamilyName", fam and "FamilyName " + fam)
    cff_or("FullName", "FullName", fam and sub and "FullName %s %s" % (fam, sub))
    cff_or("Copyright", "Copyright", name_entry(font, 0) and "Copyright " + name_entry(font, 0))
    cff_or("Notice", "Notice", None)
    head = font["head"]
    cff_or("Version", "version", "Version %6.4f" % head.fontRevision)
    lines.append("IsFixedPitch " + ("true" if top.isFixedPitch else "false"))
    lines.append("Slant %d" % nearest(nearest(top.ItalicAngle * 65536) / 65536 * 10))
    lines.append("Bodysize %d" % body)
    lines.append("UnderlinePosition %d" % nearest(top.UnderlinePosition * s))
    lines.append("UnderlineThickness %d" % nearest(top.UnderlineThickness * s))
    f = body / head.unitsPerEm
    sc = lambda v: nearest(v * f)
    os2, hhea, post = font["OS/2"], font["hhea"], font["post"]
    n6 = name_entry(font, 6)
    if sub:
        lines.append("Weight " + sub)
    lines.append("Descender %d" % sc(os2.sTypoDescender))
    # slots 9..27
    if n6:
        lines.append("MacFileName " + mac_name(n6))
    if fam and sub:
        lines.append("FondName " + fam + sub)
    lines.append("MacStyle %d" % head.macStyle)
    lines += ["FondAscender %d" % sc(os2.sTypoAscender), "FondDescender %d" % sc(os2.sTypoDescender),
              "FondLeading %d" % sc(os2.sTypoLineGap)]
    if fam:
        lines.append("FaceName " + fam)
    lines.append("PCWeight %d" % (os2.usWeightClass // 100))
    lines.append("PitchAndFamily Dontcare")
    lines += ["SubScript %d" % sc(os2.ySubscriptYOffset), "SubScriptSize %d" % sc(os2.ySubscriptYSize),
              "SubscriptXSize %d" % sc(os2.ySubscriptXSize), "SuperScript %d" % sc(os2.ySuperscriptYOffset),
              "SuperScriptSize %d" % sc(os2.ySuperscriptYSize), "SuperscriptXSize %d" % sc(os2.ySuperscriptXSize),
              "StrikeOutOffset %d" % sc(os2.yStrikeoutPosition), "StrikeOutWidth %d" % sc(os2.yStrikeoutSize),
              "InternalLeading %d" % sc(os2.sTypoLineGap), "ExternalLeading %d" % sc(os2.sTypoLineGap)]
    if fam:
        lines.append("FontFamilyName " + fam)
    if sub:
        lines.append("SubfamilyName " + sub)
    if name_entry(font, 3):
        lines.append("TrueTypeID " + name_entry(font, 3))
    fc = os2.sFamilyClass & 0xFFFF
    p = os2.panose
    pan = [p.bFamilyType, p.bSerifStyle, p.bWeight, p.bProportion, p.bContrast, p.bStrokeVariation,
           p.bArmStyle, p.bLetterForm, p.bMidline, p.bXHeight]
    lines += ["WidthClass %d" % os2.usWidthClass, "FamilyClass %d %d" % (fc >> 8, fc & 0xFF),
              "Panose " + " ".join(str(v - 256 if v > 127 else v) for v in pan),
              "VendID " + os2.achVendID[:4],
              "TypoAscender %d" % sc(os2.sTypoAscender), "TypoDescender %d" % sc(os2.sTypoDescender),
              "TypoLineGap %d" % sc(os2.sTypoLineGap), "AscenderHHEA %d" % sc(hhea.ascent),
              "DescenderHHEA %d" % sc(hhea.descent), "LineGapHHEA %d" % sc(hhea.lineGap),
              "LowestRecPpem %d" % head.lowestRecPPEM, "XavgCharWidth %d" % sc(os2.xAvgCharWidth),
              "WinAscent %d" % sc(os2.usWinAscent), "WinDescent %d" % sc(os2.usWinDescent),
              "FsType %d" % (os2.fsType - 65536 if os2.fsType > 32767 else os2.fsType),
              "FsSelection %d" % os2.fsSelection]
    # The heights an OS/2 table of version 2 on states.
    if os2.version >= 2 and os2.sxHeight > 0:
        lines.append("XHeight %d" % sc(os2.sxHeight))
    if os2.version >= 2 and os2.sCapHeight > 0:
        lines.append("CapHeight %d" % sc(os2.sCapHeight))
    lines.append("NotdefWidth %d" % sc(font["hmtx"][font.getGlyphOrder()[0]][0]))
    lines.append("EndFontMetrics")
    for line in lines:
        print(line)


def mac_name(ps):
    # 5-3-3: words start at the first character and at capitals and '-'.
    if ps.startswith("ITC-"):
        ps = ps[4:]
    words, cur = [], ""
    for i, ch in enumerate(ps):
        if i > 0 and (ch.isupper() and ch.isascii() or ch == "-"):
            words.append(cur)
            cur = ""
        cur += ch
    if cur:
        words.append(cur)
    out = ""
    for i, w in enumerate(words):
        if w.startswith("-"):
            continue
        out += w[:5] if i == 0 else w[:3]
    return out


def cha(path):
    font = TTFont(path)
    print("Version 002.000\nStarttable\nBrennoNum;PSName")
    for i, name in enumerate(font.getGlyphOrder()):
        print("%d;%s" % (i + 1, name))
    print("Endtable")


if __name__ == "__main__":
    {"outline": lambda: outline(sys.argv[2]), "vtm": lambda: vtm(sys.argv[2], int(sys.argv[3])),
     "cha": lambda: cha(sys.argv[2])}[sys.argv[1]]()
