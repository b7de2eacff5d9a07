# Small fonts for the import tests, built with fontTools' FontBuilder: each
# shows one shape or table the imports must read as the font means it.
#
#   /usr/bin/python3 fb_fonts.py CASE OUT
#
# CASE is one of the names in CASES below; OUT the font file to write.
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen


def rect_tt(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def truetype(path, upem, glyphs, cmap, metrics, names=None, kern=None, descent=-200):
    order = [".notdef"] + [g for g in glyphs if g != ".notdef"]
    fb = FontBuilder(upem, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    all_glyphs = {".notdef": TTGlyphPen(None).glyph()}
    all_glyphs.update(glyphs)
    fb.setupGlyf(all_glyphs)
    m = {".notdef": (upem // 2, 0)}
    m.update(metrics)
    fb.setupHorizontalMetrics(m)
    fb.setupHorizontalHeader(ascent=upem * 4 // 5, descent=descent)
    fb.setupNameTable(names or {"familyName": "Probe", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=upem * 4 // 5, sTypoDescender=descent, usWinAscent=upem * 4 // 5,
                usWinDescent=-descent)
    fb.setupPost()
    if kern:
        from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0, table__k_e_r_n
        k = table__k_e_r_n()
        k.version = 0
        st = KernTable_format_0()
        st.version, st.coverage, st.format = 0, 1, 0
        st.kernTable = kern
        k.kernTables = [st]
        fb.font["kern"] = k
    fb.save(path)


def cff(path, upem, drawings, cmap, widths, descent=-200, names=None):
    order = [".notdef"] + [g for g in drawings if g != ".notdef"]
    fb = FontBuilder(upem, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    charstrings = {}
    for name in order:
        pen = T2CharStringPen(widths.get(name, upem // 2), None)
        if name in drawings:
            drawings[name](pen)
        charstrings[name] = pen.getCharString()
    fb.setupCFF("ProbeCFF-Regular", {"FullName": "Probe CFF"}, charstrings, {})
    lsb = {}
    for name in order:
        bounds = charstrings[name].calcBounds(None)
        lsb[name] = int(bounds[0]) if bounds else 0
    fb.setupHorizontalMetrics({n: (widths.get(n, upem // 2), lsb[n]) for n in order})
    fb.setupHorizontalHeader(ascent=upem * 4 // 5, descent=descent)
    fb.setupNameTable(names or {"familyName": "ProbeCFF", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=upem * 4 // 5, sTypoDescender=descent, usWinAscent=upem * 4 // 5,
                usWinDescent=-descent)
    fb.setupPost()
    fb.save(path)


def box(pen, x0=100, y0=0, x1=400, y1=700):
    pen.moveTo((x0, y0))
    pen.lineTo((x1, y0))
    pen.lineTo((x1, y1))
    pen.lineTo((x0, y1))
    pen.closePath()


# A 2048-unit font whose advance and side bearing fall between whole units
# at 1000 units: 1185 is 578.6 and 30 is 14.6 there.
def tt_metrics(path):
    truetype(path, 2048, {"A": rect_tt(30, 0, 1100, 1400)}, {0x41: "A"}, {"A": (1185, 30)})


# A CFF glyph whose left curve bulges out to x = 55 while its control points
# lie at x = 40, and a font whose descender is 290 of 1000.
def cff_controls(path):
    def o(pen):
        pen.moveTo((100, 0))
        pen.lineTo((500, 0))
        pen.lineTo((500, 700))
        pen.lineTo((100, 700))
        pen.curveTo((40, 500), (40, 200), (100, 0))
        pen.closePath()
    cff(path, 1000, {"O": o, "H": box}, {0x4F: "O", 0x48: "H"}, {"O": 600, "H": 500}, descent=-290)


# More kerning pairs than a format-0 subtable's 16-bit length can count:
# 110 x 110 pairs.
def tt_many_kerns(path):
    names = ["g%03d" % i for i in range(110)]
    glyphs = {n: rect_tt(50, 0, 450, 700) for n in names}
    cmap = {0x100 + i: n for i, n in enumerate(names)}
    cmap.update({0x41: names[0], 0x56: names[1]})
    kern = {(a, b): -((i * 7 + j) % 50) - 1 for i, a in enumerate(names) for j, b in enumerate(names)}
    truetype(path, 1000, glyphs, cmap, {n: (500, 50) for n in names}, kern=kern)


# Name-table texts that hold line breaks, one line beginning with a VTM
# keyword, and a copyright longer than 255 bytes.
def name_lines():
    long_tail = " ".join("word%03d" % i for i in range(60))
    return {
        "familyName": "Probe",
        "styleName": "Regular",
        "copyright": "Copyright first line\nVersion 9.99 is not the version\r\nFontName NotTheName " + long_tail,
        "version": "Version 1.000",
        "psName": "Probe-Regular",
        "fullName": "Probe Regular",
    }


def tt_name_lines(path):
    truetype(path, 1000, {"A": rect_tt(50, 0, 450, 700)}, {0x41: "A"}, {"A": (500, 50)}, names=name_lines())


def cff_name_lines(path):
    cff(path, 1000, {"H": box}, {0x48: "H"}, {"H": 500}, names=name_lines())


# Glyphs whose names are not the layout's: the ligatures as uniFB01 (in
# the cmap) and uniFB02 (not in it), MICRO SIGN as uni00B5 beside the Greek
# mu, INCREMENT as uni2206 beside the Greek Delta. Each has a width of its
# own to tell it by.
def cff_names(path):
    widths = {"uniFB01": 601, "uniFB02": 602, "uni00B5": 603, "uni2206": 604, "mu": 605, "Delta": 606, "H": 500}
    cmap = {0xFB01: "uniFB01", 0xB5: "uni00B5", 0x2206: "uni2206", 0x3BC: "mu", 0x394: "Delta", 0x48: "H"}
    cff(path, 1000, {n: box for n in widths}, cmap, widths)


# Glyphs named by the glyph list's other names for their code points, none
# of them in the cmap: NO-BREAK SPACE as nonbreakingspace, SOFT HYPHEN as
# softhyphen, MICRO SIGN as mu1, INCREMENT as increment. Each has a width of
# its own to tell it by.
def cff_list_names(path):
    widths = {"nonbreakingspace": 611, "softhyphen": 612, "mu1": 613, "increment": 614, "H": 500}
    cff(path, 1000, {n: box for n in widths}, {0x48: "H"}, widths)


# Two strokes drawn across each other, both filling (clockwise, as
# TrueType fills): a wide bar, and a narrower stroke four of whose five
# corners lie inside the bar while its top pokes out above it. Beside it a
# glyph with a true hole (a square counter wholly inside its bowl).
def tt_overlap(path):
    pen = TTGlyphPen(None)
    for contour in ([(0, 0), (0, 600), (1000, 600), (1000, 0)],
                    [(200, 100), (200, 500), (300, 900), (400, 500), (400, 100)]):
        pen.moveTo(contour[0])
        for p in contour[1:]:
            pen.lineTo(p)
        pen.closePath()
    crossed = pen.glyph()
    pen = TTGlyphPen(None)
    for contour in ([(0, 0), (0, 700), (700, 700), (700, 0)], [(200, 200), (500, 200), (500, 500), (200, 500)]):
        pen.moveTo(contour[0])
        for p in contour[1:]:
            pen.lineTo(p)
        pen.closePath()
    holed = pen.glyph()
    truetype(path, 1000, {"A": crossed, "O": holed}, {0x41: "A", 0x4F: "O"}, {"A": (1100, 0), "O": (800, 0)})


def tt_zk_strays(path):
    # Shapes whose ZK labelling strayed from their quadratics before it was
    # refit: a tilde of quadratic bends (as asciitilde, atilde), a
    # guillemet, and the two DejaVu Sans symbols that strayed most (a
    # wheelchair of long quadratic runs, 13.6 units at 1000 an em, and a
    # lightning bolt of near-straight quadratics between sharp corners,
    # 9.0); quadratic contours given as (x, y, on-curve) points.
    def glyph(contours):
        pen = TTGlyphPen(None)
        for contour in contours:
            pen.moveTo(contour[0][:2])
            run = []
            for x, y, on in contour[1:]:
                run.append((x, y))
                if on:
                    if len(run) == 1:
                        pen.lineTo(run[0])
                    else:
                        pen.qCurveTo(*run)
                    run = []
            if run:
                pen.qCurveTo(*run, contour[0][:2])
            pen.closePath()
        return pen.glyph()

    tilde = [[(1499, 817, 1), (1499, 639, 1), (1394, 560, 0), (1215, 492, 0), (1118, 492, 1), (1008, 492, 0),
              (862, 551, 1), (851, 555, 0), (846, 557, 1), (839, 560, 0), (824, 565, 1), (669, 627, 0),
              (575, 627, 1), (487, 627, 0), (315, 550, 0), (217, 467, 1), (217, 645, 1), (322, 724, 0),
              (501, 793, 0), (598, 793, 1), (708, 793, 0), (855, 733, 1), (865, 729, 0), (870, 727, 1),
              (878, 724, 0), (892, 719, 1), (1047, 657, 0), (1141, 657, 1), (1227, 657, 0), (1396, 733, 0)]]
    guillemet = [[(1061, 1059, 1), (1061, 868, 1), (760, 600, 1), (1061, 332, 1), (1061, 141, 1), (592, 559, 1),
                  (592, 641, 1)],
                 [(627, 1059, 1), (627, 868, 1), (326, 600, 1), (627, 332, 1), (627, 141, 1), (158, 559, 1),
                  (158, 641, 1)]]
    wheelchair = [[(666, 1497, 1), (819, 1497, 0), (819, 1355, 1), (818, 1192, 0), (690, 1190, 1), (714, 960, 1),
                   (989, 960, 1), (1001, 960, 0), (1017, 814, 1), (1013, 810, 1), (738, 810, 1), (750, 709, 1),
                   (1195, 709, 1), (1207, 703, 0), (1348, 305, 1), (1482, 345, 1), (1530, 204, 1), (1525, 196, 0),
                   (1251, 107, 1), (1235, 131, 0), (1086, 560, 1), (609, 560, 1), (597, 560, 0), (512, 1364, 1),
                   (512, 1497, 0)],
                  [(1016, 65, 1), (903, 2, 0), (780, 2, 1), (656, 2, 0), (430, 127, 0), (305, 352, 0), (305, 477, 1),
                   (305, 601, 0), (369, 715, 1), (402, 775, 0), (449, 821, 1), (489, 604, 1), (464, 544, 0),
                   (462, 477, 1), (462, 394, 0), (545, 242, 0), (697, 159, 0), (863, 159, 0), (1014, 242, 0),
                   (1056, 318, 1), (1125, 149, 1), (1079, 99, 0)]]
    bolt = [[(1233, 1496, 1), (1247, 1496, 1), (1268, 1475, 1), (1268, 1468, 1), (642, 926, 1), (642, 855, 0),
             (733, 855, 1), (1120, 772, 0), (1120, 758, 1), (1127, 687, 1), (184, 4, 1), (170, 25, 1), (170, 32, 1),
             (817, 631, 0), (817, 644, 1), (817, 715, 0), (698, 715, 1), (333, 789, 0), (317, 806, 1),
             (310, 877, 1)]]
    glyphs = {"asciitilde": glyph(tilde), "guillemotleft": glyph(guillemet), "uni267F": glyph(wheelchair),
              "uni26A1": glyph(bolt)}
    cmap = {0x7E: "asciitilde", 0xAB: "guillemotleft", 0x267F: "uni267F", 0x26A1: "uni26A1"}
    metrics = {"asciitilde": (1716, 217), "guillemotleft": (1300, 158), "uni267F": (1836, 305),
               "uni26A1": (1438, 170)}
    truetype(path, 2048, glyphs, cmap, metrics)


CASES = {
    "tt_zk_strays": tt_zk_strays,
    "tt_overlap": tt_overlap,
    "cff_names": cff_names,
    "cff_list_names": cff_list_names,
    "tt_metrics": tt_metrics,
    "cff_controls": cff_controls,
    "tt_many_kerns": tt_many_kerns,
    "tt_name_lines": tt_name_lines,
    "cff_name_lines": cff_name_lines,
}

if __name__ == "__main__":
    CASES[sys.argv[1]](sys.argv[2])
