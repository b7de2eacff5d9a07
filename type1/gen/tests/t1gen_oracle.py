"""fontTools as a judge of the Type 1 generator's files.

usage:
  t1gen_oracle.py bounds PFB AFM   every glyph of the font drawn with a bounds
                                   pen against the AFM's "B" values: one line
                                   "<name> <font box> <afm box>" a glyph that
                                   differs by more than 1 unit, then
                                   "checked <n>"
  t1gen_oracle.py standard         the Adobe StandardEncoding: "<code> <name>"
                                   for every encoded code
"""
import sys

from fontTools.afmLib import AFM
from fontTools.encodings.StandardEncoding import StandardEncoding
from fontTools.pens.boundsPen import BoundsPen
from fontTools.t1Lib import T1Font


def bounds(pfb, afm_path):
    font = T1Font(pfb)
    font.parse()
    glyphs = font.getGlyphSet()
    afm = AFM(afm_path)
    checked = 0
    for name in font.font["CharStrings"].keys():
        pen = BoundsPen(glyphs)
        glyphs[name].draw(pen)
        box = pen.bounds or (0, 0, 0, 0)
        if name not in afm._chars:
            print("%s missing-in-afm" % name)
            continue
        ab = afm._chars[name][2]
        if any(abs(a - b) > 1 for a, b in zip(box, ab)):
            print("%s %s %s" % (name, [round(v) for v in box], list(ab)))
        checked += 1
    print("checked %d" % checked)


def standard():
    for code, name in enumerate(StandardEncoding):
        if name != ".notdef":
            print("%d %s" % (code, name))


if __name__ == "__main__":
    if sys.argv[1] == "bounds":
        bounds(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "standard":
        standard()
