"""The whole-font checks of a Type 1 export: its zones, BlueScale, Encoding,
charstrings and clear-text names, judged by t1disasm, tx and fontTools.

    type1_font_check.py FONT.pfb TX FULLNAME COPYRIGHT

Prints one line per finding and a summary; the last line is "ok" when every
check holds.
"""
import re
import subprocess
import sys

from fontTools.encodings.StandardEncoding import StandardEncoding
from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font


def zone_lists(text):
    """The blues arrays of the Private dictionary as written."""
    lists = {}
    for key in ("BlueValues", "OtherBlues", "FamilyBlues", "FamilyOtherBlues"):
        m = re.search(r"/%s \[([^\]]*)\]" % key, text)
        if m:
            lists[key] = [int(v) for v in m.group(1).split()]
    return lists


def zone_faults(key, values):
    """Pairs lower edge first, in ascending order, none touching the next."""
    faults = []
    if len(values) % 2:
        faults.append("%s has an odd count: %s" % (key, values))
    pairs = [values[i:i + 2] for i in range(0, len(values) - 1, 2)]
    for lo, hi in pairs:
        if lo > hi:
            faults.append("%s pair %d %d is upside down" % (key, lo, hi))
    for (lo1, hi1), (lo2, hi2) in zip(pairs, pairs[1:]):
        if lo2 <= hi1:
            faults.append("%s pairs %d %d and %d %d are not ascending and disjoint" % (key, lo1, hi1, lo2, hi2))
    return faults


def contour_faults(name, glyph_set):
    """Contours that draw nothing: every point of the contour at its start."""
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    faults = []
    start, points = None, []
    for op, args in pen.value:
        if op == "moveTo":
            start, points = args[0], []
        elif op in ("lineTo", "curveTo", "qCurveTo"):
            points.extend(args)
        elif op in ("closePath", "endPath"):
            if start is not None and all(p == start for p in points):
                faults.append("%s: a contour at %s draws nothing" % (name, start))
            start = None
    return faults


def main():
    pfb, tx, full_name, copyright_text = sys.argv[1:5]
    faults = []
    text = subprocess.run(["/usr/bin/t1disasm", pfb], capture_output=True, text=True,
                          errors="replace", check=True).stdout

    lists = zone_lists(text)
    if "BlueValues" not in lists:
        faults.append("no BlueValues")
    for key, values in lists.items():
        print("%s %s" % (key, values))
        faults += zone_faults(key, values)

    run = subprocess.run([tx, "-dump", "-0", pfb], capture_output=True, text=True, errors="replace")
    if run.returncode != 0:
        faults.append("tx fails: " + run.stderr.strip())
    # tx reads the font without a warning (a BlueScale it does not accept
    # would be "/BlueScale too large/small (ignored)").
    for line in run.stderr.splitlines():
        if not line.startswith("tx: --- "):
            faults.append("tx: " + line)
    m = re.search(r"/BlueScale ([0-9.]+)", text)
    print("BlueScale %s" % (m.group(1) if m else "absent"))

    font = T1Font(pfb)
    font.parse()
    glyph_set = font.getGlyphSet()
    names = set(glyph_set.keys())
    encoding = font["Encoding"]
    if encoding == StandardEncoding or encoding == "StandardEncoding":
        encoded = [n for n in StandardEncoding if n != ".notdef"]
    else:
        encoded = [n for n in encoding if n != ".notdef"]
    missing = sorted(set(encoded) - names)
    if missing:
        faults.append("the Encoding names %d glyphs the font lacks: %s" % (len(missing), " ".join(missing[:20])))
    print("glyphs %d, encoded %d" % (len(names), len(encoded)))

    empty = []
    for name in sorted(names):
        empty += contour_faults(name, glyph_set)
    if empty:
        faults.append("%d contours draw nothing, as %s" % (len(empty), "; ".join(empty[:5])))

    info = font["FontInfo"]
    for key, want in (("FullName", full_name), ("Copyright", copyright_text)):
        got = info.get(key)
        if want not in (got or ""):
            faults.append("FontInfo %s is %r, not one holding %r" % (key, got, want))
        if want not in text:
            faults.append("t1disasm shows no %s %r" % (key, want))

    for f in faults:
        print("FAULT " + f)
    print("ok" if not faults else "%d faults" % len(faults))
    return 0


if __name__ == "__main__":
    sys.exit(main())
