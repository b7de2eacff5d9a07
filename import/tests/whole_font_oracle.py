#!/usr/bin/python3
"""What fontTools says about a whole font, for the whole-font import test.

  whole_font_oracle.py FONT UNITS LAYOUT

FONT is a TrueType, OpenType CFF or Type 1 (PFB) font, UNITS the body size
of the import, LAYOUT the standard character layout. Lines:

  K kind                       tt, cff or t1
  G number name advance lsb n  a glyph numbered as the test's own layout
                               numbers it; advance and lsb (the leftmost
                               point of its cubic outline, control points
                               included) scaled to UNITS and rounded; n
                               on-curve points follow (n = 0: no outline)
  P x y                        an on-curve point, scaled, not rounded
  L number code name           a row of the test's own layout (TrueType:
                               number;code, else number;name)
  E number                     a layout row whose character the font has:
                               its code point in the font's cmap (TrueType,
                               CFF), or one of the glyph list's names for it
                               (or uniXXXX) a glyph of the font (Type 1)
"""
import sys

from fontTools.agl import LEGACY_AGL2UV
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont


def nearest(v):
    return int(v + 0.5) if v >= 0 else -int(-v + 0.5)


class PointPen(BasePen):
    """The on-curve points and the control points of the cubic outline the
    import builds (a quadratic section as a cubic, its controls at two
    thirds, or both at the midpoint of a straight section)."""

    def __init__(self, glyphset):
        super().__init__(glyphset)
        self.on, self.controls = [], []

    def _moveTo(self, p):
        self.on.append(p)

    def _lineTo(self, p):
        self.on.append(p)

    def _curveToOne(self, a, b, c):
        self.controls += [a, b]
        self.on.append(c)

    def _qCurveToOne(self, q, p2):
        p0 = self._getCurrentPoint()
        cross = (q[0] - p0[0]) * (p2[1] - p0[1]) - (q[1] - p0[1]) * (p2[0] - p0[0])
        if cross != 0:
            a = (p0[0] + (q[0] - p0[0]) * 2 / 3, p0[1] + (q[1] - p0[1]) * 2 / 3)
            b = (p2[0] + (q[0] - p2[0]) * 2 / 3, p2[1] + (q[1] - p2[1]) * 2 / 3)
        else:
            a = b = ((p0[0] + p2[0]) / 2, (p0[1] + p2[1]) / 2)
        self._curveToOne(a, b, p2)

    def _closePath(self):
        pass


def main():
    path, units, layout = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    out = []
    if path.endswith(".pfb") or path.endswith(".pfa"):
        from fontTools.t1Lib import T1Font
        t1 = T1Font(path)
        t1.parse()
        gs = t1.getGlyphSet()
        order = [n for n in t1.font["CharStrings"].keys() if n != ".notdef"]
        upem = 1 / t1.font["FontMatrix"][0]
        kind, cmap = "t1", {}
    else:
        font = TTFont(path)
        gs = font.getGlyphSet()
        order = font.getGlyphOrder()
        upem = font["head"].unitsPerEm
        kind = "tt" if "glyf" in font else "cff"
        cmap = font.getBestCmap()
    s = units / upem
    out.append("K " + kind)
    numbers = {}
    if kind == "tt":
        # Each glyph a code of the format-4 map reaches is numbered its
        # index + 1; the others follow in glyph order above them.
        t = font["cmap"].getcmap(3, 1)
        reached = {}
        for code, name in (t.cmap.items() if t else []):
            if code != 0xFFFF:
                reached.setdefault(name, code)
        index = {n: i for i, n in enumerate(order)}
        for name, code in sorted(reached.items(), key=lambda e: index[e[0]]):
            out.append("L %d %d %s" % (index[name] + 1, code, name))
        for code, name in sorted(t.cmap.items() if t else []):
            if code != 0xFFFF and reached[name] != code:
                out.append("L %d %d %s" % (index[name] + 1, code, name))
        top = max([index[n] + 1 for n in reached] or [0])
        for i, name in enumerate(order):
            if name in reached:
                numbers[name] = i + 1
            else:
                top += 1
                numbers[name] = top
    else:
        for i, name in enumerate(order):
            numbers[name] = i + 1
            out.append("L %d 0 %s" % (i + 1, name))
    for name in order:
        g = gs[name]
        pen = PointPen(gs)
        g.draw(pen)
        adv = nearest(g.width * s)
        pts = pen.on + pen.controls
        lsb = nearest(min(p[0] for p in pts) * s) if pts else 0
        out.append("G %d %s %d %d %d" % (numbers[name], name, adv, lsb, len(pen.on)))
        for x, y in pen.on:
            out.append("P %r %r" % (x * s, y * s))
    # The standard layout's rows the font has.
    names = set(order)
    by_code = {}
    for n, uvs in LEGACY_AGL2UV.items():
        if len(uvs) == 1:
            by_code.setdefault(uvs[0], []).append(n)
    columns = None
    for line in open(layout, encoding="ascii"):
        line = line.rstrip("\n")
        if line.startswith("BrennoNum"):
            columns = line.split(";")
            continue
        if columns is None or line == "Endtable" or line.startswith("c "):
            continue
        v = dict(zip(columns, line.split(";")))
        if not v.get("UNINum"):
            continue
        uv = int(v["UNINum"])
        if kind == "t1":
            has = any(n in names for n in by_code.get(uv, []) + ["uni%04X" % uv])
        else:
            has = uv in cmap
        if has:
            out.append("E " + v["BrennoNum"])
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
