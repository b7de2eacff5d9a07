"""Reads a BE font file on its own, from the record format, and holds its
characters against a glyph dump made with fontTools (the contour checker's
dump_glyphs.py): character number = glyph index + 1, every point's kind the
same, x within 1.5 units and y within 1 (the file stores whole units counted
from the fractional minimum, read back from its stored whole form).

usage: be_reader.py FONT.be DUMP.txt   prints "ok <characters>" or the first
difference and exits 1.
"""
import struct
import sys


def words_of(data, big):
    n = len(data) // 2
    fmt = (">" if big else "<") + "%dh" % n
    w = list(struct.unpack(fmt, data[: 2 * n]))
    return w


def read_font(path):
    data = open(path, "rb").read()
    w = words_of(data, False)
    big = w[1] == 14080
    if big:
        w = words_of(data, True)
    h = w[0] & 0xFFFF
    count = w[58]
    chars = {}
    for e in range(count):
        num, block, word = w[72 + 3 * e : 75 + 3 * e]
        if num < 0:
            num += 65535
        start = (block - 1) * 2048 + word - 1
        r = w[start : start + 17]
        length = r[0] * 2048 + r[1]
        s = r[16]
        h9, h11 = r[12], r[14]
        d = w[start + 17] * 2048 + w[start + 18]
        directory = w[start + 17 : start + 17 + d]
        area = start + 17 + d
        alen = w[area] * 2048 + w[area + 1]
        assert length == 17 + d + alen, "record %d: lengths disagree" % num
        npts = sum(directory[2 + 6 * c + 5] for c in range((d - 2) // 6))
        pts = []
        for i in range(npts):
            X, Y = w[area + 2 + 2 * i], w[area + 3 + 2 * i]
            if X < 0 and Y > 0:
                k = 12
            elif X < 0 and Y < 0:
                k = 13
            elif X > 0 and Y < 0:
                k = 15
            else:
                k = 14
            pts.append((k, (abs(X) - 1 - h9) * s, (abs(Y) - 1 + h11) * s))
        chars[num] = pts
    return h, chars


def read_dump(path):
    glyphs = {}
    cur = None
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == "G":
            cur = glyphs.setdefault(int(f[1]) + 1, [])
        elif f[0] == "F":
            continue
        elif cur is not None:
            cur.append((int(f[0]), float(f[1]), float(f[2])))
    return glyphs


def main():
    _, chars = read_font(sys.argv[1])
    glyphs = read_dump(sys.argv[2])
    if sorted(chars) != sorted(glyphs):
        print("character numbers differ: %d against %d" % (len(chars), len(glyphs)))
        return 1
    for num, want in glyphs.items():
        got = chars[num]
        if len(got) != len(want):
            print("character %d: %d points, the font has %d" % (num, len(want), len(got)))
            return 1
        for i, (g, t) in enumerate(zip(got, want)):
            if g[0] != t[0] or abs(g[1] - t[1]) > 1.5001 or abs(g[2] - t[2]) > 1.0001:
                print("character %d point %d: %r against %r" % (num, i + 1, g, t))
                return 1
    print("ok %d" % len(chars))
    return 0


if __name__ == "__main__":
    sys.exit(main())
