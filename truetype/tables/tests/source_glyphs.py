"""The glyphs of a source font for the real-font tests, one line each:

    gid advance lsb points contours components depth name codes

points and contours are flattened through components; codes are the BMP
codes of the best Unicode subtable that map to the glyph (hexadecimal,
comma-separated, "-" when none).
"""
import sys

from fontTools.ttLib import TTFont


def main(path):
    f = TTFont(path)
    glyf = f["glyf"]
    order = f.getGlyphOrder()
    codes = {}
    for code, name in sorted(f.getBestCmap().items()):
        if code <= 0xFFFF:
            codes.setdefault(name, []).append(code)

    def depth(name):
        g = glyf[name]
        if not g.isComposite():
            return 0
        return 1 + max(depth(c.glyphName) for c in g.components)

    for gid, name in enumerate(order):
        if gid == 0:
            continue
        g = glyf[name]
        adv, lsb = f["hmtx"][name]
        if g.isComposite():
            coords, ends, _ = g.getCoordinates(glyf)
            pts, cts, comps = len(coords), len(ends), len(g.components)
        elif g.numberOfContours > 0:
            pts, cts, comps = len(g.coordinates), g.numberOfContours, 0
        else:
            pts, cts, comps = 0, 0, 0
        c = ",".join("%x" % x for x in codes.get(name, [])) or "-"
        print(gid, adv, lsb, pts, cts, comps, depth(name), name, c)


main(sys.argv[1])
