"""Makes the standard character layout files "glimret.cha" and "brennootf.cha".

usage: make_layouts.py OUTPUT_DIR

Both tables are built from public tables only: the Windows code page 1252
and the Macintosh Roman code page (Python's codecs cp1252 and mac_roman),
the Adobe Glyph List and the Adobe StandardEncoding (fontTools), and the
maker's character numbers (BrennoNum) that the suite itself fixes: the rows
of the built-in Type 1 standard encoding table and the reference characters
of the Type 1 generator and of the header measure.

Columns:
  BrennoNum  the maker's number; a character no table numbers gets
             10000 + its Unicode value
  PSNum      its StandardEncoding code (empty when StandardEncoding has none)
  PSName     its glyph name (the built-in table's, else the AGLFN name,
             else the one name the full Adobe Glyph List gives for it alone,
             as Type 1 fonts name it (twosuperior, nbspace), else uniXXXX)
  QDNum      its Macintosh Roman code (empty when the code page lacks it)
  ANNum      its Windows code; in brennootf.cha a character the Windows code
             page lacks gets 256 + its position among those characters
  UNINum     its Unicode value
  ANNumLat1, QDNumLat1  the Windows and Macintosh codes again, for the
             characters of the Windows code page only

glimret.cha holds one row for every character of the Windows code page
(codes 0x20..0xFF that cp1252 defines, 0x7F left out); brennootf.cha holds
those rows and then the characters of the built-in table, of the reference
characters and of Macintosh Roman that cp1252 lacks (the Apple logo, a
private character of that code page, left out).

The output is deterministic; the committed files are this script's output
(a test runs it again and compares).
"""
import os
import sys

from fontTools.agl import LEGACY_AGL2UV, UV2AGL, toUnicode
from fontTools.encodings.StandardEncoding import StandardEncoding

# The built-in Type 1 standard encoding table: (number, code, name); the
# .notdef row is not a character.
STANDARD_TABLE = """
999 32 space; 614 33 exclam; 636 34 quotedbl; 638 35 numbersign; 512 36 dollar; 698 37 percent;
630 38 ampersand; 609 39 quoteright; 626 40 parenleft; 627 41 parenright; 634 42 asterisk; 640 43 plus;
607 44 comma; 623 45 hyphen; 601 46 period; 622 47 slash; 510 48 zero; 501 49 one; 502 50 two;
503 51 three; 504 52 four; 505 53 five; 506 54 six; 507 55 seven; 508 56 eight; 509 57 nine;
602 58 colon; 608 59 semicolon; 1111 60 less; 644 61 equal; 1112 62 greater; 616 63 question; 637 64 at;
101 65 A; 102 66 B; 103 67 C; 104 68 D; 105 69 E; 106 70 F; 107 71 G; 108 72 H; 109 73 I; 110 74 J;
111 75 K; 112 76 L; 113 77 M; 114 78 N; 115 79 O; 116 80 P; 117 81 Q; 118 82 R; 119 83 S; 120 84 T;
121 85 U; 122 86 V; 123 87 W; 124 88 X; 125 89 Y; 126 90 Z; 628 91 bracketleft; 700 92 backslash;
629 93 bracketright; 1151 94 asciicircum; 1154 95 underscore; 610 96 quoteleft; 301 97 a; 302 98 b;
303 99 c; 304 100 d; 305 101 e; 306 102 f; 307 103 g; 308 104 h; 309 105 i; 310 106 j; 311 107 k;
312 108 l; 313 109 m; 314 110 n; 315 111 o; 316 112 p; 317 113 q; 318 114 r; 319 115 s; 320 116 t;
321 117 u; 322 118 v; 323 119 w; 324 120 x; 325 121 y; 326 122 z; 655 123 braceleft; 1152 124 bar;
656 125 braceright; 1337 126 asciitilde; 202 209 Aacute; 204 229 Acircumflex; 201 128 Adieresis;
203 210 Agrave; 208 129 Aring; 207 211 Atilde; 210 130 Ccedilla; 217 131 Eacute; 219 230 Ecircumflex;
216 212 Edieresis; 218 213 Egrave; 227 214 Iacute; 229 215 Icircumflex; 226 236 Idieresis;
228 237 Igrave; 236 132 Ntilde; 238 238 Oacute; 240 239 Ocircumflex; 237 133 Odieresis; 239 218 Ograve;
241 219 Otilde; 247 220 Scaron; 252 242 Uacute; 254 243 Ucircumflex; 251 134 Udieresis; 253 244 Ugrave;
268 217 Ydieresis; 259 221 Zcaron; 795 160 copyright; 796 224 registered; 650 226 trademark;
402 135 aacute; 404 137 acircumflex; 401 138 adieresis; 615 161 exclamdown; 513 162 cent;
511 163 sterling; 677 164 fraction; 516 165 yen; 514 166 florin; 631 167 section; 652 168 currency;
635 169 quotesingle; 612 170 quotedblleft; 619 171 guillemotleft; 621 172 guilsinglleft;
620 173 guilsinglright; 337 174 fi; 338 175 fl; 403 136 agrave; 624 177 endash; 632 178 dagger;
633 179 daggerdbl; 645 180 periodcentered; 408 140 aring; 651 182 paragraph; 1016 183 bullet;
653 184 quotesinglbase; 613 185 quotedblbase; 611 186 quotedblright; 618 187 guillemotright;
606 188 ellipsis; 699 189 perthousand; 407 139 atilde; 617 191 questiondown; 413 141 ccedilla;
755 193 grave; 754 194 acute; 756 195 circumflex; 759 196 tilde; 764 197 macron; 758 198 breve;
752 199 dotaccent; 751 200 dieresis; 417 142 eacute; 753 202 ring; 761 203 cedilla; 419 144 ecircumflex;
760 205 hungarumlaut; 763 206 ogonek; 757 207 caron; 625 208 emdash; 416 145 edieresis; 418 143 egrave;
427 146 iacute; 429 148 icircumflex; 426 149 idieresis; 428 147 igrave; 435 150 ntilde; 437 151 oacute;
439 153 ocircumflex; 436 154 odieresis; 438 152 ograve; 440 155 otilde; 446 222 scaron; 450 156 uacute;
452 158 ucircumflex; 449 159 udieresis; 127 225 AE; 451 157 ugrave; 657 227 ordfeminine;
461 216 ydieresis; 457 223 zcaron; 1117 201 logicalnot; 920 204 minus; 233 232 Lslash; 129 233 Oslash;
128 234 OE; 658 235 ordmasculine; 327 241 ae; 331 245 dotlessi; 432 248 lslash; 329 249 oslash;
328 250 oe; 330 251 germandbls
"""

# Reference characters of the header measure (and of the Type 1 generator,
# whose O, o, five, zero and underscore the table above already numbers)
# that the table does not hold: (number, Unicode).
REFERENCES = [(1155, 0x2017), (596, 0x2080), (584, 0x2070), (701, 0xEA11)]

COLUMNS = ["BrennoNum", "PSNum", "PSName", "QDNum", "ANNum", "UNINum", "ANNumLat1", "QDNumLat1"]


def legacy_names():
    """Unicode -> the first name of the full glyph list that stands for that
    character alone (the Greek duplicates such as Omegagreek left out)."""
    names = {}
    for name, uvs in LEGACY_AGL2UV.items():
        if len(uvs) == 1 and not name.endswith("greek"):
            names.setdefault(uvs[0], name)
    return names


LEGACY = legacy_names()


def standard_rows():
    rows = []
    for entry in STANDARD_TABLE.replace("\n", " ").split(";"):
        number, _code, name = entry.split()
        rows.append((int(number), name))
    return rows


def unicode_of(name):
    text = toUnicode(name)
    assert len(text) == 1, name
    return ord(text)


def code_of(ch, codec):
    try:
        b = ch.encode(codec)
    except UnicodeEncodeError:
        return None
    return b[0] if len(b) == 1 else None


def main(argv):
    out_dir = argv[1]
    numbers = {}  # Unicode -> (BrennoNum, name)
    for number, name in standard_rows():
        numbers[unicode_of(name)] = (number, name)
    for number, uv in REFERENCES:
        numbers.setdefault(uv, (number, None))
    standard_code = {name: code for code, name in enumerate(StandardEncoding) if name != ".notdef"}

    def row(uv, an=None, lat1=False):
        number, name = numbers.get(uv, (10000 + uv, None))
        name = name or UV2AGL.get(uv) or LEGACY.get(uv) or "uni%04X" % uv
        ch = chr(uv)
        qd = code_of(ch, "mac_roman")
        if qd is not None and qd < 0x20:
            qd = None
        win = code_of(ch, "cp1252") if an is None else an
        values = {
            "BrennoNum": number,
            "PSNum": standard_code.get(name),
            "PSName": name,
            "QDNum": qd,
            "ANNum": win,
            "UNINum": uv,
            "ANNumLat1": win if lat1 else None,
            "QDNumLat1": qd if lat1 else None,
        }
        return ";".join("" if values[c] is None else str(values[c]) for c in COLUMNS)

    windows = []
    for code in range(0x20, 0x100):
        if code == 0x7F:
            continue
        try:
            ch = bytes([code]).decode("cp1252")
        except UnicodeDecodeError:
            continue
        windows.append(ord(ch))
    in_windows = set(windows)

    extras = []
    for number, name in standard_rows():
        extras.append(unicode_of(name))
    extras += [uv for _number, uv in REFERENCES]
    for code in range(0x80, 0x100):
        extras.append(ord(bytes([code]).decode("mac_roman")))
    seen = set(in_windows)
    extra_rows = []
    for uv in extras:
        if uv in seen or uv == 0xF8FF:
            continue
        seen.add(uv)
        extra_rows.append(row(uv, an=256 + len(extra_rows)))

    head = [
        "Version 002.000",
        "c Standard character layout, made by pipeline/data/make_layouts.py from the",
        "c code pages cp1252 and mac_roman, the Adobe Glyph List and StandardEncoding.",
        "c Do not edit: run the script again.",
        "Starttable",
        ";".join(COLUMNS),
    ]
    glimret = head + [row(uv, lat1=True) for uv in windows] + ["Endtable"]
    brennootf = head + [row(uv, lat1=True) for uv in windows] + extra_rows + ["Endtable"]
    for name, lines in (("glimret.cha", glimret), ("brennootf.cha", brennootf)):
        with open(os.path.join(out_dir, name), "w", newline="\n", encoding="ascii") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv)
