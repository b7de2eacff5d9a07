"""fontTools' view of a font, in the line format the SFNT reader tests
print from our readers, so that the two can be compared line by line.

  sfnt_oracle.py tables FONT   head, hhea, maxp, post, OS/2, hmtx, name, kern
  sfnt_oracle.py cmap FONT     every BMP code the first format-4 subtable maps
  sfnt_oracle.py glyphs FONT   every glyph's points (composites flattened)
  sfnt_oracle.py check FONT..  opens each font with checksum checking and
                               decompiles every table; prints "ok"
  sfnt_oracle.py sfntedit FONT..  runs `sfntedit -c` on each font and prints
                               what it says (its verdict goes to stderr)
"""
import subprocess
import sys

from fontTools.misc.fixedTools import floatToFixed
from fontTools.ttLib import TTFont


def fixed(v):
    return floatToFixed(v, 16) & 0xFFFFFFFF


def cp1252(u):
    # Codes below 256 stand for themselves; the cp1252 letters and marks of
    # 0x80..0x9F otherwise, except the euro sign and Z caron; the minus sign
    # as a hyphen; '*' for the rest.
    if u < 256:
        return u
    if u == 0x2212:
        return 0x2D
    if u in (0x20AC, 0x17D, 0x17E):
        return 0x2A
    try:
        return chr(u).encode("cp1252")[0]
    except UnicodeEncodeError:
        return 0x2A


def tables(font):
    out = []
    h = font["head"]
    out.append("head %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d" % (
        fixed(h.tableVersion), fixed(h.fontRevision), h.checkSumAdjustment, h.magicNumber, h.flags,
        h.unitsPerEm, h.created & 0xFFFFFFFF, h.modified & 0xFFFFFFFF, h.xMin, h.yMin, h.xMax, h.yMax,
        h.macStyle, h.lowestRecPPEM, h.fontDirectionHint, h.indexToLocFormat, h.glyphDataFormat))
    a = font["hhea"]
    out.append("hhea %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d" % (
        fixed(a.tableVersion) if isinstance(a.tableVersion, float) else a.tableVersion, a.ascent, a.descent,
        a.lineGap, a.advanceWidthMax, a.minLeftSideBearing, a.minRightSideBearing, a.xMaxExtent,
        a.caretSlopeRise, a.caretSlopeRun, a.caretOffset, a.reserved0, a.reserved1, a.reserved2, a.reserved3,
        a.metricDataFormat, a.numberOfHMetrics))
    m = font["maxp"]
    out.append("maxp %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d" % (
        m.tableVersion, m.numGlyphs, m.maxPoints, m.maxContours, m.maxCompositePoints, m.maxCompositeContours,
        m.maxZones, m.maxTwilightPoints, m.maxStorage, m.maxFunctionDefs, m.maxInstructionDefs,
        m.maxStackElements, m.maxSizeOfInstructions, m.maxComponentElements, m.maxComponentDepth))
    p = font["post"]
    out.append("post %d %d %d %d %d %d %d %d %d" % (
        fixed(p.formatType), floatToFixed(p.italicAngle, 16), p.underlinePosition, p.underlineThickness,
        p.isFixedPitch, p.minMemType42, p.maxMemType42, p.minMemType1, p.maxMemType1))
    o = font["OS/2"]
    pan = o.panose
    panose = [pan.bFamilyType, pan.bSerifStyle, pan.bWeight, pan.bProportion, pan.bContrast,
              pan.bStrokeVariation, pan.bArmStyle, pan.bLetterForm, pan.bMidline, pan.bXHeight]
    cp = (o.ulCodePageRange1, o.ulCodePageRange2) if o.version == 1 else (1, 1)
    vals = [o.version, o.xAvgCharWidth, o.usWeightClass, o.usWidthClass, o.fsType, o.ySubscriptXSize,
            o.ySubscriptYSize, o.ySubscriptXOffset, o.ySubscriptYOffset, o.ySuperscriptXSize,
            o.ySuperscriptYSize, o.ySuperscriptXOffset, o.ySuperscriptYOffset, o.yStrikeoutSize,
            o.yStrikeoutPosition, o.sFamilyClass] + panose + [
            o.ulUnicodeRange1, o.ulUnicodeRange2, o.ulUnicodeRange3, o.ulUnicodeRange4] + \
        list(o.achVendID.encode("latin-1")) + [
            o.fsSelection, o.usFirstCharIndex, o.usLastCharIndex, o.sTypoAscender, o.sTypoDescender,
            o.sTypoLineGap, o.usWinAscent, o.usWinDescent, cp[0], cp[1]]
    out.append("OS/2 " + " ".join(str(v) for v in vals))
    order = font.getGlyphOrder()
    hm = font["hmtx"].metrics
    for gid, name in enumerate(order):
        out.append("hmtx %d %d %d" % (gid, hm[name][0], hm[name][1]))
    for n in font["name"].names:
        raw = n.string if isinstance(n.string, bytes) else n.toBytes()
        if n.platformID == 3:
            data = bytes(cp1252((raw[2 * i] << 8) | raw[2 * i + 1]) for i in range(len(raw) // 2))
        else:
            data = raw
        out.append("name %d %d %d %d %s" % (n.platformID, n.platEncID, n.langID, n.nameID, data.hex()))
    if "kern" in font:
        k = font["kern"]
        out.append("kern %d %d" % (k.version, len(k.kernTables)))
        gid = {name: i for i, name in enumerate(order)}
        for s in k.kernTables:
            out.append("kernsub %d %d %d" % (s.format, s.coverage, len(s.kernTable)))
            for (l, r), v in sorted(s.kernTable.items(), key=lambda e: (gid[e[0][0]], gid[e[0][1]])):
                out.append("kp %d %d %d" % (gid[l], gid[r], v))
    return out


def cmap(font):
    sub = next(t for t in font["cmap"].tables if t.format == 4)
    gid = {name: i for i, name in enumerate(font.getGlyphOrder())}
    return ["c %d %d" % (c, gid[n]) for c, n in sorted(sub.cmap.items()) if c < 0x10000 and gid[n] != 0]


def glyphs(font):
    out = []
    glyf = font["glyf"]
    for gid, name in enumerate(font.getGlyphOrder()):
        g = glyf[name]
        coords, ends, flags = g.getCoordinates(glyf)
        pts = " ".join("%d,%d,%d" % (round(x), round(y), f & 1) for (x, y), f in zip(coords, flags))
        out.append("g %d %s | %s" % (gid, " ".join(str(e) for e in ends), pts))
        if g.numberOfContours != 0:
            out.append("box %d %d %d %d %d" % (gid, g.xMin, g.xMax, g.yMin, g.yMax))
    return out


def main():
    mode = sys.argv[1]
    if mode == "sfntedit":
        for path in sys.argv[2:]:
            r = subprocess.run(["/usr/libexec/afdko/sfntedit", "-c", path], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, check=False)
            sys.stdout.write(r.stdout.decode("latin-1"))
        return
    if mode == "check":
        for path in sys.argv[2:]:
            f = TTFont(path, checkChecksums=2, lazy=False)
            f.ensureDecompiled()
        print("ok")
        return
    font = TTFont(sys.argv[2])
    lines = {"tables": tables, "cmap": cmap, "glyphs": glyphs}[mode](font)
    sys.stdout.write("\n".join(lines) + "\n")


main()
