"""fontTools' view of a TrueType font for the import tests.

  tt_oracle.py FONT            the quadratic sections of every glyph
                               (composites flattened, implied on-curve
                               points made explicit), one line a section:
                               q GID P0x P0y Qx Qy P2x P2y
  tt_oracle.py vtm FONT BODY   the VTM lines the import writes for the font
  tt_oracle.py areas FONT      the sign (1, -1, or 0 below half a square
                               unit) of each contour's AreaPen area:
                               a GID s1 s2 ...
  tt_oracle.py cha FONT        a layout table: PSName and UNINum of every
                               code of the first format-4 subtable
  tt_oracle.py tfm FONT        the KPX lines (names from the glyph order) of
                               every format-0 kern subtable, then the C lines
                               (name and box) of every glyph with a BMP code
"""
import re
import sys

from fontTools.misc.fixedTools import floatToFixed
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


def nearest(v):
    return int(v + 0.5) if v >= 0 else -int(-v + 0.5)


def vtm(font, body):
    import struct
    f = struct.unpack("f", struct.pack("f", body / font["head"].unitsPerEm))[0]  # single precision
    sc = lambda v: nearest(v * f)
    head, os2, hhea, post = font["head"], font["OS/2"], font["hhea"], font["post"]
    names = [n for n in font["name"].names if (n.platformID, n.platEncID, n.langID) == (3, 1, 1033)]

    def text(n):
        raw = n.string
        out = []
        for i in range(len(raw) // 2):
            u = (raw[2 * i] << 8) | raw[2 * i + 1]
            b = u if u < 256 else 0x2D if u == 0x2212 else 0x2A
            if 256 <= u and u not in (0x2212, 0x20AC, 0x17D, 0x17E):
                try:
                    b = chr(u).encode("cp1252")[0]
                except UnicodeEncodeError:
                    b = 0x2A
            out.append(" " if b >= 0x80 or (b < 0x20 and b not in (10, 13)) else chr(b))
        # One line: each run of line breaks one blank, none at the end.
        return re.sub(r"[\r\n]+", " ", "".join(out).rstrip("\r\n"))

    def entry(nid, key):
        return ["%s %s" % (key, text(n)) for n in names if n.nameID == nid]

    def last(nid):
        v = ""
        for n in names:
            if n.nameID == nid:
                v = text(n)
        return v

    sub = next(t for t in font["cmap"].tables if t.format == 4)
    glyf = font["glyf"]

    def box(code):
        g = glyf[sub.cmap.get(code, font.getGlyphOrder()[0])]
        return (g.yMin, g.yMax) if g.numberOfContours else (0, 0)

    def five33(ps):
        # The 5-3-3 printer file name.
        if ps.startswith("ITC-"):
            ps = ps[4:]
        words, i = [], 0
        while i < len(ps):
            j = i + 1
            while j < len(ps) and not (ps[j].isupper() and ps[j].isascii() or ps[j] == "-"):
                j += 1
            words.append(ps[i:j])
            i = j
        return "".join(w[: 5 if k == 0 else 3] for k, w in enumerate(words) if not w.startswith("-"))

    def stated(key):
        """A height the OS/2 table states (version 2 on), 0 when none."""
        return getattr(os2, key, 0) if os2.version >= 2 and getattr(os2, key, 0) > 0 else 0

    ul0, ul1 = box(0x5F)
    c, w = (ul1 + ul0), (ul1 - ul0)
    rev = head.fontRevision
    lines = ["StartFontMetrics"] + entry(0, "Copyright") + entry(0, "Notice") + [
        "Version %6.4f" % (floatToFixed(rev, 16) / 65536.0)] + entry(6, "FontName") + [
        ("FullName %s" % last(4)) if last(4) else "FullName %s %s" % (last(1), last(2)),
        "IsFixedPitch %s" % ("true" if post.isFixedPitch else "false"),
        "Ascender %d" % sc(box(0x48)[1]), "Descender %d" % sc(os2.sTypoDescender),
        "UnderlinePosition %d" % sc(post.underlinePosition), "UnderlineThickness %d" % sc(post.underlineThickness),
        "Bodysize %d" % body, "CapHeight %d" % (sc(stated("sCapHeight")) if stated("sCapHeight") else sc(box(0x48)[1])),
        "FigureSize %d" % sc(box(0x35)[1]),
        "XHeight %d" % (sc(stated("sxHeight")) if stated("sxHeight") else sc(box(0x78)[1])), "MacFileName %s" % five33(last(6)), "FondName %s%s" % (last(1), last(2)),
        "MacStyle %d" % head.macStyle, "FondAscender %d" % sc(os2.sTypoAscender),
        "FondDescender %d" % sc(os2.sTypoDescender), "FondLeading %d" % sc(os2.sTypoLineGap)] + entry(1, "FaceName") + [
        "PCWeight %d" % (os2.usWeightClass // 100), "PitchAndFamily Dontcare",
        "SubScript %d" % sc(os2.ySubscriptYOffset), "SubScriptSize %d" % sc(os2.ySubscriptYSize),
        "SubscriptXSize %d" % sc(os2.ySubscriptXSize), "SuperScript %d" % sc(os2.ySuperscriptYOffset),
        "SuperScriptSize %d" % sc(os2.ySuperscriptYSize), "SuperscriptXSize %d" % sc(os2.ySuperscriptXSize),
        "UnderlineOffset %d" % nearest(c * f / 2), "UnderlineWidth %d" % sc(w),
        "DoubleUpperUnderlineOffset %d" % nearest(c * f / 2), "DoubleUpperUnderlineWidth %d" % sc(w),
        "DoubleLowerUnderlineOffset %d" % sc(c / 2 - 3 * w), "DoubleLowerUnderlineWidth %d" % sc(w),
        "StrikeOutOffset %d" % sc(os2.yStrikeoutPosition), "StrikeOutWidth %d" % sc(os2.yStrikeoutSize),
        "InternalLeading %d" % sc(os2.sTypoLineGap), "ExternalLeading %d" % sc(os2.sTypoLineGap),
        "Slant %d" % nearest(floatToFixed(post.italicAngle, 16) * 10 / 65535)] + entry(1, "FontFamilyName") + \
        entry(1, "FamilyName") + entry(2, "SubfamilyName") + entry(3, "TrueTypeID") + [
        "WidthClass %d" % os2.usWidthClass, "FamilyClass %d %d" % ((os2.sFamilyClass >> 8) & 0xFF, os2.sFamilyClass & 0xFF),
        "Panose " + " ".join(str(b - 256 if b > 127 else b) for b in [
            os2.panose.bFamilyType, os2.panose.bSerifStyle, os2.panose.bWeight, os2.panose.bProportion,
            os2.panose.bContrast, os2.panose.bStrokeVariation, os2.panose.bArmStyle, os2.panose.bLetterForm,
            os2.panose.bMidline, os2.panose.bXHeight]),
        "VendID %s" % os2.achVendID, "TypoAscender %d" % sc(os2.sTypoAscender),
        "TypoDescender %d" % sc(os2.sTypoDescender), "TypoLineGap %d" % sc(os2.sTypoLineGap),
        "AscenderHHEA %d" % sc(hhea.ascent), "DescenderHHEA %d" % sc(hhea.descent), "LineGapHHEA %d" % sc(hhea.lineGap),
        "LowestRecPpem %d" % head.lowestRecPPEM, "XavgCharWidth %d" % sc(os2.xAvgCharWidth),
        "WinAscent %d" % sc(os2.usWinAscent), "WinDescent %d" % sc(os2.usWinDescent),
        "FsType %d" % (os2.fsType - 65536 if os2.fsType > 32767 else os2.fsType),
        "FsSelection %d" % os2.fsSelection,
        "NotdefWidth %d" % sc(font["hmtx"][font.getGlyphOrder()[0]][0]), "EndFontMetrics"]
    return lines


def cha(font):
    sub = next(t for t in font["cmap"].tables if t.format == 4)
    # The code first: a line that starts with 'c' is a comment.
    rows = ["%d;%s" % (c, n) for c, n in sorted(sub.cmap.items()) if 0 < c < 0xFFFF]
    return ["Version 002.000", "Starttable", "UNINum;PSName"] + rows + ["Endtable"]


def tfm(font):
    sub = next(t for t in font["cmap"].tables if t.format == 4)
    out = []
    mapped = {n for c, n in sub.cmap.items() if 0 < c < 0xFFFF}
    # A glyph no code reaches is named by code 0.
    nm = lambda n: n if n in mapped else "UNI0000"
    if "kern" in font:
        for s in font["kern"].kernTables:
            out += sorted("KPX %s %s %d" % (nm(l), nm(r), v) for (l, r), v in s.kernTable.items())
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        if name in mapped:
            g = glyf[name]
            b = (g.xMin, g.yMin, g.xMax, g.yMax) if g.numberOfContours else (0, 0, 0, 0)
            out.append("C -1 ; WX %d ; N %s ; B %d %d %d %d;" % ((b[2] - b[0],) + (name,) + b))
    return out


def areas(font):
    from fontTools.pens.areaPen import AreaPen
    glyf = font["glyf"]
    out = []
    for gid, name in enumerate(font.getGlyphOrder()):
        coords, ends, flags = glyf[name].getCoordinates(glyf)
        signs, start = [], 0
        for e in ends:
            one = Glyph()
            one.numberOfContours = 1
            one.coordinates = coords[start:e + 1]
            one.endPtsOfContours = [e - start]
            one.flags = flags[start:e + 1]
            pen = AreaPen()
            one.draw(pen, glyf)
            signs.append(0 if abs(pen.value) < 0.5 else (1 if pen.value > 0 else -1))
            start = e + 1
        out.append("a %d %s" % (gid, " ".join(str(v) for v in signs)))
    return out


def main():
    if sys.argv[1] == "areas":
        sys.stdout.write("\n".join(areas(TTFont(sys.argv[2]))) + "\n")
        return
    if sys.argv[1] in ("cha", "tfm"):
        lines = (cha if sys.argv[1] == "cha" else tfm)(TTFont(sys.argv[2]))
        sys.stdout.write("\n".join(lines) + "\n")
        return
    if sys.argv[1] == "vtm":
        sys.stdout.write("\n".join(vtm(TTFont(sys.argv[2]), int(sys.argv[3]))) + "\n")
        return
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
