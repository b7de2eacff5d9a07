"""fontTools as the judge of the Type 1 hint routines' output.

usage:
  t1_oracle.py charstring FILE   decrypt (key 4330, 4 leading bytes) and
                                 decompile; one token a line
  t1_oracle.py eexec FILE        decrypt with key 55665; the bytes in hex
  t1_oracle.py glyphs FONT OUT   the outlines as BE points: "G <name> <n>",
                                 then "<code> <x> <y>" a point (12 start, 13
                                 anchor after a line, 14 control, 15 anchor
                                 after a cubic; a closed contour ends with a
                                 copy of its first point); for a Type 1 font
                                 "W <advance>" first; then "H <edge> <width>" and "V <edge> <width>"
                                 for every stem hint of the glyph (vertical
                                 edges absolute, subroutines followed)
  t1_oracle.py extremes DUMP     for every glyph of a "glyphs" dump whose
                                 cubic sections pass both of their ends by
                                 more than 3 units at an x or y extreme:
                                 "<name> <number of such extremes>"
  t1_oracle.py areas FILE        FILE holds contours as "C" lines followed by
                                 "<code> <x> <y>" points; prints the signed
                                 area of each contour (fontTools AreaPen)
"""
import math
import os
import sys

from fontTools.misc import eexec
from fontTools.misc.psCharStrings import T1CharString, T1OutlineExtractor

# The pen that writes outlines as BE points is the contour checker tests' own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "outside",
                                "contourcheck", "tests"))
from dump_glyphs import BEPen, be_contour_area  # noqa: E402


def charstring(path):
    data = open(path, "rb").read()
    plain, _ = eexec.decrypt(data, 4330)
    cs = T1CharString(plain[4:])
    cs.decompile()
    for tok in cs.program:
        print(tok)


def eexec_bytes(path):
    data = open(path, "rb").read()
    plain, _ = eexec.decrypt(data, 55665)
    print(plain.hex())


class StemExtractor(T1OutlineExtractor):
    def reset(self):
        super().reset()
        self.stems = []

    def _stems(self, kind, values):
        for i in range(0, len(values) - 1, 2):
            edge, width = values[i], values[i + 1]
            if kind == "V":
                edge += self.sbx
            if width < 0:
                edge, width = edge + width, -width
            self.stems.append((kind, edge, width))

    def op_hstem(self, index):
        self._stems("H", self.popall())

    def op_vstem(self, index):
        self._stems("V", self.popall())

    def op_hstem3(self, index):
        self._stems("H", self.popall())

    def op_vstem3(self, index):
        self._stems("V", self.popall())


def glyphs(path, out_path):
    out = open(out_path, "w")
    if path.lower().endswith(".pfb"):
        from fontTools.t1Lib import T1Font
        font = T1Font(path)
        font.parse()
        subrs = font.font["Private"]["Subrs"]
        chars = font.font["CharStrings"]
        for name in sorted(chars.keys()):
            pen = BEPen(None)
            ext = StemExtractor(pen, subrs)
            ext.execute(chars[name])
            write_glyph(out, name, pen.points, sorted(set(ext.stems)), ext.width)
    else:
        from fontTools.ttLib import TTFont
        font = TTFont(path)
        gs = font.getGlyphSet()
        for name in font.getGlyphOrder():
            pen = BEPen(gs)
            gs[name].draw(pen)
            write_glyph(out, name, pen.points, [], font["hmtx"][name][0])


def write_glyph(out, name, points, stems, advance):
    out.write("G %s %d\n" % (name, len(points)))
    out.write("W %d\n" % advance)
    for code, (x, y) in points:
        out.write("%d %r %r\n" % (code, float(x), float(y)))
    for kind, edge, width in stems:
        out.write("%s %d %d\n" % (kind, edge, width))


def areas(path):
    contours = []
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == "C":
            contours.append([])
        else:
            contours[-1].append((int(f[0]), (float(f[1]), float(f[2]))))
    for c in contours:
        print(be_contour_area(c))


def extremes(path):
    glyphs = []
    for line in open(path):
        f = line.split()
        if f[0] == "G":
            glyphs.append((f[1], []))
        elif f[0] not in ("W", "H", "V"):
            glyphs[-1][1].append((int(f[0]), float(f[1]), float(f[2])))
    for name, pts in glyphs:
        found = 0
        for i in range(len(pts) - 3):
            if pts[i + 1][0] != 14 or pts[i + 2][0] != 14:
                continue
            for axis in (1, 2):
                a, b, c, d = [pts[i + k][axis] for k in range(4)]
                # Roots of the derivative, a quadratic in t.
                qa, qb, qc = (b - a) - 2 * (c - b) + (d - c), 2 * ((c - b) - (b - a)), b - a
                ts = []
                if abs(qa) < 1e-12:
                    if abs(qb) > 1e-12:
                        ts = [-qc / qb]
                elif qb * qb - 4 * qa * qc >= 0:
                    r = math.sqrt(qb * qb - 4 * qa * qc)
                    ts = [(-qb + r) / (2 * qa), (-qb - r) / (2 * qa)]
                for t in ts:
                    if not 0 < t < 1:
                        continue
                    s = 1 - t
                    v = s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d
                    if (v - a) * (v - d) > 0 and min(abs(v - a), abs(v - d)) > 3:
                        found += 1
        if found:
            print(name, found)


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "charstring":
        charstring(sys.argv[2])
    elif mode == "eexec":
        eexec_bytes(sys.argv[2])
    elif mode == "glyphs":
        glyphs(sys.argv[2], sys.argv[3])
    elif mode == "extremes":
        extremes(sys.argv[2])
    elif mode == "areas":
        areas(sys.argv[2])
