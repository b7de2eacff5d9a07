"""fontTools' view of a generated font, one fact a line, for the table tests.

    table_oracle.py dump FONT         every table read by fontTools
    table_oracle.py checksums FONT    "ok" or the checksum complaints
    table_oracle.py roundtrip FONT    ttx dump, recompile, compare values
"""
import io
import sys
import warnings

from fontTools.ttLib import TTFont


def dump(path):
    f = TTFont(path, lazy=False)
    order = f.getGlyphOrder()
    gid = {n: i for i, n in enumerate(order)}
    out = []
    p = out.append
    p("tables %s" % " ".join(sorted(f.keys())))
    if "head" in f:
        h = f["head"]
        for k in ("fontRevision", "flags", "unitsPerEm", "xMin", "yMin", "xMax", "yMax", "macStyle",
                  "lowestRecPPEM", "fontDirectionHint", "indexToLocFormat", "created", "modified"):
            p("head.%s %s" % (k, getattr(h, k)))
    if "hhea" in f:
        h = f["hhea"]
        for k in ("ascent", "descent", "lineGap", "advanceWidthMax", "minLeftSideBearing",
                  "minRightSideBearing", "xMaxExtent", "caretSlopeRise", "caretSlopeRun", "numberOfHMetrics"):
            p("hhea.%s %s" % (k, getattr(h, k)))
    if "vhea" in f:
        h = f["vhea"]
        for k in ("ascent", "descent", "lineGap", "advanceHeightMax", "minTopSideBearing",
                  "minBottomSideBearing", "yMaxExtent", "numberOfVMetrics"):
            p("vhea.%s %s" % (k, getattr(h, k)))
    if "vmtx" in f:
        for n in order:
            a, t = f["vmtx"][n]
            p("vmtx %d %d %d" % (gid[n], a, t))
    if "maxp" in f:
        m = f["maxp"]
        for k in ("numGlyphs", "maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours",
                  "maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements", "maxComponentDepth"):
            if hasattr(m, k):
                p("maxp.%s %s" % (k, getattr(m, k)))
    if "hmtx" in f:
        for n in order:
            a, l = f["hmtx"][n]
            p("hmtx %d %d %d" % (gid[n], a, l))
    if "loca" in f:
        p("loca.count %d" % len(f["loca"]))
    if "glyf" in f:
        g = f["glyf"]
        for n in order:
            gl = g[n]
            if gl.isComposite():
                p("glyf %d composite %s" % (gid[n], ",".join(str(gid[c.glyphName]) for c in gl.components)))
            elif gl.numberOfContours > 0:
                p("glyf %d simple %d %d %d %d %d" % (gid[n], gl.numberOfContours, gl.xMin, gl.yMin, gl.xMax, gl.yMax))
    if "cmap" in f:
        for t in f["cmap"].tables:
            p("cmap.subtable %d %d %d" % (t.platformID, t.platEncID, t.format))
            for code, name in sorted(t.cmap.items()):
                p("cmap %d %d %d %d" % (t.platformID, t.platEncID, code, gid[name]))
    if "post" in f:
        t = f["post"]
        p("post.formatType %s" % t.formatType)
        p("post.italicAngle %s" % t.italicAngle)
        p("post.underlinePosition %d" % t.underlinePosition)
        p("post.underlineThickness %d" % t.underlineThickness)
        p("post.isFixedPitch %d" % t.isFixedPitch)
        if t.formatType == 2.0:
            for i, n in enumerate(order):
                p("post.name %d %s" % (i, n))
    if "OS/2" in f:
        o = f["OS/2"]
        for k in ("version", "xAvgCharWidth", "usWeightClass", "usWidthClass", "fsType", "ySubscriptXSize",
                  "ySubscriptYSize", "ySubscriptYOffset", "ySuperscriptXSize", "ySuperscriptYSize",
                  "ySuperscriptYOffset", "yStrikeoutSize", "yStrikeoutPosition", "sFamilyClass", "achVendID",
                  "fsSelection", "usFirstCharIndex", "usLastCharIndex", "sTypoAscender", "sTypoDescender",
                  "sTypoLineGap", "usWinAscent", "usWinDescent", "ulUnicodeRange1", "ulUnicodeRange2",
                  "ulUnicodeRange3", "ulUnicodeRange4"):
            p("OS/2.%s %s" % (k, getattr(o, k)))
        if o.version >= 1:
            p("OS/2.ulCodePageRange1 %d" % o.ulCodePageRange1)
            p("OS/2.ulCodePageRange2 %d" % o.ulCodePageRange2)
        if o.version >= 2:
            for k in ("sxHeight", "sCapHeight", "usDefaultChar", "usBreakChar", "usMaxContext"):
                p("OS/2.%s %d" % (k, getattr(o, k)))
        pan = o.panose
        p("OS/2.panose %s" % " ".join(str(getattr(pan, k)) for k in (
            "bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast", "bStrokeVariation",
            "bArmStyle", "bLetterForm", "bMidline", "bXHeight")))
    if "name" in f:
        for r in f["name"].names:
            try:
                text = r.toUnicode()
            except Exception:
                text = r.string.hex()
            p("name %d %d %d %d %s" % (r.platformID, r.platEncID, r.langID, r.nameID,
                                        text.encode("unicode_escape").decode("ascii")))
    if "kern" in f:
        for t in f["kern"].kernTables:
            p("kern.subtable %d %d" % (t.version, t.coverage))
            for (l, r), v in sorted(t.kernTable.items(), key=lambda x: (gid[x[0][0]], gid[x[0][1]])):
                p("kern %d %d %d" % (gid[l], gid[r], v))
    if "gasp" in f:
        for size, beh in sorted(f["gasp"].gaspRange.items()):
            p("gasp %d %d" % (size, beh))
    if "GSUB" in f:
        for lk in f["GSUB"].table.LookupList.Lookup:
            for st in lk.SubTable:
                for a, b in getattr(st, "mapping", {}).items():
                    p("GSUB %d %d" % (gid[a], gid[b]))
    print("\n".join(out))


def checksums(path):
    with warnings.catch_warnings(record=True) as w:
        warnings.simplefilter("always")
        f = TTFont(path, checkChecksums=2)
        for tag in f.keys():
            if tag != "GlyphOrder":
                f[tag]
    print("ok")


def roundtrip(path):
    f = TTFont(path)
    buf = io.StringIO()
    f.saveXML(buf)
    g = TTFont(recalcBBoxes=False, recalcTimestamp=False)
    buf.seek(0)
    g.importXML(buf)
    out = io.BytesIO()
    g.save(out)
    out.seek(0)
    sys.stdout.flush()
    # The recompiled font must read back with the same values.
    before = io.StringIO()
    after = io.StringIO()
    TTFont(path).saveXML(before)
    TTFont(out).saveXML(after)
    # fontTools stores trailing equal advances once: the metrics stay the same.
    # post keeps every name in its own list; fontTools uses the standard
    # indices where it can: the glyph names stay the same.
    skip = ("<checkSumAdjustment", "<modified", "<ttFont ", "<numberOfHMetrics", "<psName ", "<!-- following are")
    a = [l for l in before.getvalue().splitlines() if not l.strip().startswith(skip)]
    b = [l for l in after.getvalue().splitlines() if not l.strip().startswith(skip)]
    if a != b:
        import difflib
        print("\n".join(list(difflib.unified_diff(a, b, lineterm=""))[:40]))
        sys.exit(1)
    print("same")


def recalc(path):
    """The values fontTools computes itself from the glyphs."""
    f = TTFont(path)
    f["maxp"].recalc(f)
    m = f["maxp"]
    for k in ("maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours", "maxComponentElements",
              "maxComponentDepth"):
        print("maxp.%s %s" % (k, getattr(m, k)))
    f["hhea"].recalc(f)
    h = f["hhea"]
    for k in ("advanceWidthMax", "minLeftSideBearing", "minRightSideBearing", "xMaxExtent"):
        print("hhea.%s %s" % (k, getattr(h, k)))
    glyf = f["glyf"]
    boxes = []
    for n in f.getGlyphOrder():
        g = glyf[n]
        if g.numberOfContours:  # the boxes the glyph headers hold
            boxes.append((g.xMin, g.yMin, g.xMax, g.yMax))
    print("head.xMin %d" % min(b[0] for b in boxes))
    print("head.yMin %d" % min(b[1] for b in boxes))
    print("head.xMax %d" % max(b[2] for b in boxes))
    print("head.yMax %d" % max(b[3] for b in boxes))


# The code pages of the OS/2 table as Python's own codecs give them, with the
# differences the generator applies (bit: codec, bytes set to 0, bytes set).
CODE_PAGES = [
    (0, "cp1252", [0x80, 0x8E, 0x9E], {}),
    (1, "cp1250", [0x80], {}),
    (2, "cp1251", [0x88], {}),
    (3, "cp1253", [0x80], {0xAA: 0x00AA, 0xAF: 0x2212, 0xB4: 0x00B4, 0xDA: 0x00CF, 0xDB: 0x0178}),
    (4, "cp1254", [0x80], {}),
    (7, "cp1257", [0x80, 0x8D, 0x8E, 0x8F, 0x9D, 0x9E, 0xB4, 0xFF], {}),
    (29, "mac_roman", [], {0xBD: 0x2126, 0xCA: 0x20, 0xDA: 0x2215, 0xDB: 0x00A4, 0xDE: 0xF001, 0xDF: 0xF002,
                           0xE1: 0x2219, 0xF0: 0x20, 0xF8: 0x02C9}),
]


def code_page_values(codec, zero, extra):
    out = {}
    for b in range(0x20, 0x100):
        if b == 0x7F:
            continue
        try:
            u = ord(bytes([b]).decode(codec))
        except UnicodeDecodeError:
            u = 0
        out[b] = u
    for b in zero:
        out[b] = 0
    out.update(extra)
    return out


def codepages(path):
    """Bits of the code pages whose every character the first format-4
    subtable maps to a glyph other than 0."""
    f = TTFont(path)
    sub = [t for t in f["cmap"].tables if t.format == 4][0]
    bits = []
    for bit, codec, zero, extra in CODE_PAGES:
        vals = code_page_values(codec, zero, extra)
        if all(u == 0 or (u in sub.cmap and sub.cmap[u] != ".notdef") for u in vals.values()):
            bits.append(bit)
    print(" ".join(str(b) for b in bits))


def codepage_table(name):
    bit, codec, zero, extra = [c for c in CODE_PAGES if c[1] == name][0]
    vals = code_page_values(codec, zero, extra)
    print(" ".join("%d" % vals.get(b, 0) for b in range(256)))


if __name__ == "__main__":
    {"dump": dump, "checksums": checksums, "roundtrip": roundtrip, "recalc": recalc, "codepages": codepages,
     "codepage_table": codepage_table}[sys.argv[1]](sys.argv[2])
