"""Dumps Type 1 glyphs for the stem width check tests.

Usage: width_glyphs.py FONT.pfb GLYPH...

Prints the font's standard stem widths ("std v StdVW", "std h StdHW") and
then, for every glyph, its stem hints and contours in the form of
glyph_dump.py with whole straight lines (no intermediate corners).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_dump  # noqa: E402
from fontTools.t1Lib import T1Font  # noqa: E402


def main():
    font = T1Font(sys.argv[1])
    font.parse()
    private = font["Private"]
    print("std v", private["StdVW"][0])
    print("std h", private["StdHW"][0])
    sys.stdout.flush()
    sys.argv = [sys.argv[0], "--whole-lines"] + sys.argv[1:]
    glyph_dump.main()


if __name__ == "__main__":
    main()
