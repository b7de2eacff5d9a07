"""Writes the glyph list's names and code points as a C++ table.

usage: make_glyph_list.py OUTPUT

The names are those of the full Adobe Glyph List as fontTools carries it
(fontTools.agl.LEGACY_AGL2UV, the list the standard layouts are made from,
pipeline/data/make_layouts.py) that stand for one code point; a name the
list gives a sequence of code points (a ligature) is left out. The entries
are sorted by name (byte order), so the import finds a name by binary
search.
"""
import sys

from fontTools.agl import LEGACY_AGL2UV


def main():
    rows = []
    for name in sorted(LEGACY_AGL2UV, key=lambda n: n.encode("ascii")):
        if len(LEGACY_AGL2UV[name]) == 1:
            rows.append('{"%s", 0x%04X},' % (name, LEGACY_AGL2UV[name][0]))
    text = ("// Made by import/make_glyph_list.py from fontTools' glyph list; do not edit.\n"
            + "\n".join(rows) + "\n")
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as out:
        out.write(text)


if __name__ == "__main__":
    main()
