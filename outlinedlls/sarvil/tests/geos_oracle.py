"""Judges Sarvil's outlines with GEOS (shapely), independent of Clipper.

Input lines: "C <name> <em>" opens a case; "S x y x y ..." is a ring of
the sources (letters without overlaps of their own: their rings are
combined even-odd, the letters united), "T x y ..." a ring of the target.
A case with source rings is compared: the Hausdorff distance between the
boundaries of the union of the sources and of the target. Every target is
checked: each ring simple, no two rings crossing or sharing an edge, and
the even-odd area equal to the area of the signed rings (non-zero and
even-odd fills agree). "P x y ..." is a ring of the source of a target
that is not compared: a source ring that is not simple itself leaves the
case unjudged ("SKIP").
Output: "BAD <name> <reason>", "H <name> <distance>", "CHECKED <n>".
"""
import sys

from shapely.geometry import LinearRing, LineString, Polygon
from shapely.ops import unary_union


def ring_of(values):
    pts = list(zip(values[0::2], values[1::2]))
    if len(pts) > 1 and pts[0] == pts[-1]:
        pts = pts[:-1]
    return pts


def signed_area(r):
    s = 0.0
    for i in range(len(r)):
        x0, y0 = r[i]
        x1, y1 = r[(i + 1) % len(r)]
        s += x0 * y1 - x1 * y0
    return s / 2


def even_odd(rings):
    g = Polygon()
    for r in rings:
        if len(r) >= 3:
            g = g.symmetric_difference(Polygon(r))
    return g


def judge(name, em, letters, target, plain, out):
    # A source whose own rings are not simple (a curve looping back on
    # itself) keeps that curve where nothing overlaps it: not judged.
    if any(len(r) >= 3 and not LinearRing(r).is_simple for r in plain):
        out.append("SKIP %s source ring not simple" % name)
        return
    for i, r in enumerate(target):
        if len(r) < 3:
            out.append("BAD %s ring %d has %d points" % (name, i, len(r)))
            continue
        if not LinearRing(r).is_simple:
            out.append("BAD %s ring %d not simple" % (name, i))
    # Rings may meet at single points; they must not share an edge nor
    # cross (one ring partly inside and partly outside another).
    rings = [r for r in target if len(r) >= 3]
    lines = [LineString(r + [r[0]]) for r in rings]
    polys = [Polygon(r) for r in rings]
    for i in range(len(rings)):
        for j in range(i + 1, len(rings)):
            if not lines[i].intersects(lines[j]) and not polys[i].intersects(polys[j]):
                continue
            x = lines[i].intersection(lines[j])
            if not x.is_empty and x.length > 1e-9:
                out.append("BAD %s rings %d and %d share an edge" % (name, i, j))
                continue
            if not polys[i].is_valid or not polys[j].is_valid:
                continue
            common = polys[i].intersection(polys[j]).area
            smaller = min(polys[i].area, polys[j].area)
            if common > 1e-6 * smaller and common < smaller * (1 - 1e-6):
                out.append("BAD %s rings %d and %d cross" % (name, i, j))
    geom = even_odd(target)
    signed = abs(sum(signed_area(r) for r in target if len(r) >= 3))
    if abs(geom.area - signed) > 1e-6 * max(1.0, signed):
        out.append("BAD %s fills differ: even-odd %.3f signed %.3f" % (name, geom.area, signed))
    if letters:
        union = unary_union([even_odd(rs) for rs in letters])
        if union.is_empty or geom.is_empty:
            if union.is_empty != geom.is_empty:
                out.append("BAD %s one side empty" % name)
        else:
            out.append("H %s %.6f" % (name, union.boundary.hausdorff_distance(geom.boundary) / em))


def main(path):
    out = []
    checked = 0
    name, em, letters, target, plain = None, 1.0, [], [], []
    last_tag = None

    def flush():
        nonlocal checked
        if name is not None:
            judge(name, em, letters, target, plain, out)
            checked += 1

    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            tag = parts[0]
            if tag == "C":
                flush()
                name, em, letters, target, plain = parts[1], float(parts[2]), [], [], []
                last_tag = None
            elif tag == "N":
                # The rings of a further source letter follow.
                letters.append([])
            elif tag == "S":
                if not letters:
                    letters.append([])
                letters[-1].append(ring_of([float(v) for v in parts[1:]]))
            elif tag == "P":
                plain.append(ring_of([float(v) for v in parts[1:]]))
            elif tag == "T":
                target.append(ring_of([float(v) for v in parts[1:]]))
    flush()
    for line in out:
        print(line)
    print("CHECKED %d" % checked)


if __name__ == "__main__":
    main(sys.argv[1])
