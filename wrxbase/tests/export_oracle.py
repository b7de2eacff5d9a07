"""Judges of WRX Base's exported fonts (fontTools, tx, psautohint).

export_oracle.py t1points OUT.pfb SOURCE LIMIT    every glyph's points against the source's
export_oracle.py cffeq PFB OTF TX                 the CFF's outlines equal the PFB's (tx -dump -6)
export_oracle.py ttcurves TTF SOURCE TOLERANCE     TrueType outlines within a distance of the source's
export_oracle.py kern SOURCE.afm AFM PFM FONT     the source's pairs in the AFM, PFM and GPOS
export_oracle.py hints PFB TX WORKDIR             stems against psautohint on the bare outlines

Each prints its findings, then "ok" when the font passes.
"""
import math
import os
import re
import subprocess
import sys

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont


def glyph_set(path):
    """(glyph set, units per em) of a Type 1, OpenType or TrueType font."""
    with open(path, 'rb') as f:
        head = f.read(4)
    if head[:1] == b'\x80' or head[:2] == b'%!':
        from fontTools.t1Lib import T1Font
        t1 = T1Font(path)
        gs = t1.getGlyphSet()
        matrix = t1.font.get('FontMatrix', [0.001])
        return gs, round(1 / matrix[0])
    font = TTFont(path)
    return font.getGlyphSet(), font['head'].unitsPerEm


def recording(gs, name):
    """The glyph's drawing without contours of a single point (marks that
    draw nothing, which some fonts carry)."""
    pen = DecomposingRecordingPen(gs)
    gs[name].draw(pen)
    out, contour = [], []
    for op, args in pen.value:
        contour.append((op, args))
        if op in ('closePath', 'endPath'):
            if not (len(contour) == 2 and contour[0][0] == 'moveTo'):
                out.extend(contour)
            contour = []
    out.extend(contour)
    return out


def scaled(value, s):
    if s == 1:
        return value
    return [(op, tuple(None if p is None else (p[0] * s, p[1] * s) for p in args)) for op, args in value]


def on_curve_points(value):
    pts = []
    for op, args in value:
        if op in ('moveTo', 'lineTo'):
            pts.append(args[0])
        elif op in ('curveTo', 'qCurveTo') and args and args[-1] is not None:
            pts.append(args[-1])
    return pts


def flatten(value, steps=16):
    """The outline as a list of closed polylines."""
    polys, cur, last = [], [], None
    for op, args in value:
        if op == 'moveTo':
            if cur:
                polys.append(cur)
            cur, last = [args[0]], args[0]
        elif op == 'lineTo':
            cur.append(args[0])
            last = args[0]
        elif op == 'curveTo':
            p0, (p1, p2, p3) = last, args
            for i in range(1, steps + 1):
                t = i / steps
                a, b, c, d = (1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3
                cur.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
            last = p3
        elif op == 'qCurveTo':
            pts = list(args)
            if pts[-1] is None:  # a contour of off-curve points only
                pts = pts[:-1]
                mids = [((pts[i][0] + pts[(i + 1) % len(pts)][0]) / 2, (pts[i][1] + pts[(i + 1) % len(pts)][1]) / 2)
                        for i in range(len(pts))]
                last = mids[-1]
                cur = [last]
                seq = []
                for i in range(len(pts)):
                    seq.append((pts[i], mids[i]))
            else:
                seq = []
                offs, end = pts[:-1], pts[-1]
                for i, off in enumerate(offs):
                    nxt = end if i == len(offs) - 1 else ((off[0] + offs[i + 1][0]) / 2, (off[1] + offs[i + 1][1]) / 2)
                    seq.append((off, nxt))
            for off, nxt in seq:
                p0 = last
                for i in range(1, steps + 1):
                    t = i / steps
                    cur.append(((1 - t) ** 2 * p0[0] + 2 * t * (1 - t) * off[0] + t * t * nxt[0],
                                (1 - t) ** 2 * p0[1] + 2 * t * (1 - t) * off[1] + t * t * nxt[1]))
                last = nxt
        elif op in ('closePath', 'endPath'):
            if cur:
                polys.append(cur)
            cur = []
    if cur:
        polys.append(cur)
    return polys


class Segments:
    """The segments of closed polylines in a grid of cells, for the distance
    of a point to the nearest one; distances beyond `reach` are reported as
    `reach` or more."""

    def __init__(self, polys, reach, cell=16.0):
        self.cell, self.reach, self.grid = cell, reach, {}
        for poly in polys:
            n = len(poly)
            for i in range(n):
                a, b = poly[i], poly[(i + 1) % n]
                x0, x1 = sorted((a[0], b[0]))
                y0, y1 = sorted((a[1], b[1]))
                for gx in range(int(math.floor(x0 / cell)), int(math.floor(x1 / cell)) + 1):
                    for gy in range(int(math.floor(y0 / cell)), int(math.floor(y1 / cell)) + 1):
                        self.grid.setdefault((gx, gy), []).append((a, b))

    def distance(self, p):
        r = int(math.ceil(self.reach / self.cell))
        cx, cy = int(math.floor(p[0] / self.cell)), int(math.floor(p[1] / self.cell))
        best = float('inf')
        for gx in range(cx - r, cx + r + 1):
            for gy in range(cy - r, cy + r + 1):
                for a, b in self.grid.get((gx, gy), ()):
                    dx, dy = b[0] - a[0], b[1] - a[1]
                    ll = dx * dx + dy * dy
                    t = 0 if ll == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / ll))
                    best = min(best, math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy))
        return best if best != float('inf') else self.reach


def distance_to_polys(p, polys, reach=64.0):
    return Segments(polys, reach).distance(p)


def t1points(out, source, limit):
    """Every on-curve point of each source glyph lies within `limit` units
    of the exported glyph's outline, and every on-curve point of the
    exported glyph (extremum points the hinting added included) within
    `limit` of the source's outline; the glyphs within 1 unit are counted."""
    og, ou = glyph_set(out)
    sg, su = glyph_set(source)
    scale = ou / su
    checked, exact, worst_all, bad = 0, 0, 0.0, []
    for name in og.keys():
        if name == '.notdef' or name not in sg:
            continue
        ov, sv = recording(og, name), scaled(recording(sg, name), scale)
        opolys, spolys = flatten(ov, 64), flatten(sv, 64)
        a, b = on_curve_points(ov), on_curve_points(sv)
        if not a and not b:
            continue
        so, ss = Segments(opolys, 4 * limit), Segments(spolys, 4 * limit)
        worst = max([so.distance(p) for p in b] + [ss.distance(p) for p in a] + [0])
        checked += 1
        exact += worst <= 1
        worst_all = max(worst_all, worst)
        if worst > 1:
            print('moved %s %.2f' % (name, worst))
        if worst > limit:
            bad.append(name)
    print('checked %d within 1 unit %d worst %.2f' % (checked, exact, worst_all))
    for b in bad:
        print('outside', b)
    return checked > 0 and not bad


def tx_dump(tx, path):
    r = subprocess.run([tx, '-dump', '-6', path], capture_output=True, text=True)
    glyphs, name = {}, None
    for line in r.stdout.splitlines():
        m = re.match(r'^glyph\[\d+\] \{([^,]+),', line)
        if m:
            name = m.group(1)
            glyphs[name] = {'path': [], 'stems': []}
            continue
        if name is None:
            continue
        s = line.strip().rstrip('}')
        m = re.match(r'^(-?[\d.]+) (-?[\d.]+) ([hv])stem3?$', s)
        if m:
            a, b = float(m.group(1)), float(m.group(2))
            glyphs[name]['stems'].append((m.group(3), min(a, b), abs(b - a)))
        elif re.search(r' (move|line|curve)$', s) or s in ('endchar', 'closepath'):
            path = glyphs[name]['path']
            # A contour of one point draws nothing; a compiler may drop it.
            if path and path[-1].endswith(' move') and (s.endswith(' move') or s == 'endchar'):
                path.pop()
            path.append(s)
    return r.returncode, glyphs


def cffeq(pfb, otf, tx):
    c1, a = tx_dump(tx, pfb)
    c2, b = tx_dump(tx, otf)
    if c1 or c2:
        print('tx failed', c1, c2)
        return False
    bad = [n for n in a if n not in b or a[n]['path'] != b[n]['path']]
    print('compared', len(a))
    for n in bad:
        print('differs', n)
    return not bad and len(a) > 0


def ttcurves(ttf, source, tolerance):
    tg, tu = glyph_set(ttf)
    sg, su = glyph_set(source)
    scale = tu / su
    checked, worst_all, bad = 0, 0.0, []
    for name in tg.keys():
        if name in ('.notdef', '.null', 'nonmarkingreturn') or name not in sg:
            continue
        tv, sv = recording(tg, name), recording(sg, name)
        tpolys = flatten(tv)
        spolys = flatten(sv)
        spoints = [(x * scale, y * scale) for poly in spolys for (x, y) in poly]
        if not spoints and not tpolys:
            continue
        checked += 1
        if not tpolys or not spoints:
            bad.append('%s empty' % name)
            continue
        tpoints = [p for poly in tpolys for p in poly]
        scaled = [[(x * scale, y * scale) for (x, y) in poly] for poly in spolys]
        st, ss = Segments(tpolys, 4 * tolerance), Segments(scaled, 4 * tolerance)
        worst = max(max(st.distance(p) for p in spoints), max(ss.distance(p) for p in tpoints))
        worst_all = max(worst_all, worst)
        if worst > tolerance:
            bad.append('%s %.2f' % (name, worst))
    print('checked %d worst %.2f' % (checked, worst_all))
    for b in bad:
        print('outside', b)
    return checked > 0 and not bad


def afm_pairs(path):
    pairs = {}
    with open(path, encoding='latin-1') as f:
        for line in f:
            m = re.match(r'^KPX\s+(\S+)\s+(\S+)\s+(-?[\d.]+)', line)
            if m:
                pairs[(m.group(1), m.group(2))] = float(m.group(3))
    return pairs


def afm_codes(path):
    codes = {}
    with open(path, encoding='latin-1') as f:
        for line in f:
            m = re.match(r'^C\s+(-?\d+)\s*;.*?N\s+(\S+)\s*;', line)
            if m and int(m.group(1)) >= 0:
                codes[m.group(2)] = int(m.group(1))
    return codes


def pfm_pairs(path):
    import struct
    data = open(path, 'rb').read()
    offset = struct.unpack_from('<I', data, 117 + 2 + 4 + 4 + 4)[0]
    if offset == 0:
        return {}
    n = struct.unpack_from('<H', data, offset)[0]
    out = {}
    for i in range(n):
        a, b, v = struct.unpack_from('<BBh', data, offset + 2 + 4 * i)
        out[(a, b)] = v
    return out


def gpos_pairs(path):
    font = TTFont(path)
    if 'GPOS' not in font:
        return {}, font['head'].unitsPerEm
    out = {}
    for lookup in font['GPOS'].table.LookupList.Lookup:
        for st in lookup.SubTable:
            if getattr(st, 'Format', None) != 1 or not hasattr(st, 'PairSet'):
                continue
            for first, ps in zip(st.Coverage.glyphs, st.PairSet):
                for r in ps.PairValueRecord:
                    out[(first, r.SecondGlyph)] = r.Value1.XAdvance if r.Value1 else 0
    return out, font['head'].unitsPerEm


def kern(source_afm, afm, pfm, font):
    src = afm_pairs(source_afm)
    ok = True
    if afm != '-':
        got = afm_pairs(afm)
        codes = afm_codes(afm)
        want = {k: v for k, v in src.items() if k[0] in codes and k[1] in codes}
        missing = [k for k, v in want.items() if k not in got or abs(got[k] - v) > 1]
        print('afm pairs %d of %d, missing %d' % (len(got), len(want), len(missing)))
        ok = ok and len(want) > 0 and not missing
        if pfm != '-':
            pp = pfm_pairs(pfm)
            wantc = {(codes[a], codes[b]): v for (a, b), v in want.items()
                     if 0 <= codes[a] < 256 and 0 <= codes[b] < 256}
            pmissing = [k for k, v in wantc.items() if k not in pp or abs(pp[k] - v) > 1]
            print('pfm pairs %d of %d, missing %d' % (len(pp), len(wantc), len(pmissing)))
            ok = ok and len(wantc) > 0 and not pmissing
    if font != '-':
        gp, upem = gpos_pairs(font)
        names = set(TTFont(font).getGlyphOrder())
        want = {k: v for k, v in src.items() if k[0] in names and k[1] in names}
        scale = upem / 1000.0
        # One unit of the AFM (its fractions are cut) at the font's scale.
        missing = [k for k, v in want.items() if k not in gp or abs(gp[k] - v * scale) > scale + 0.5]
        print('gpos pairs %d of %d, missing %d' % (len(gp), len(want), len(missing)))
        ok = ok and len(want) > 0 and not missing
    return ok


def hints(pfb, tx, work, scope='all'):
    os.makedirs(work, exist_ok=True)
    bare = os.path.join(work, 'bare.cff')
    auto = os.path.join(work, 'auto.cff')
    for f in (bare, auto):
        if os.path.exists(f):
            os.remove(f)
    r = subprocess.run([tx, '-cff', '-n', pfb, bare], capture_output=True, text=True)
    if r.returncode:
        print('tx -cff failed', r.stderr)
        return False
    r = subprocess.run(['/usr/bin/psautohint', bare, '-o', auto], capture_output=True, text=True)
    if r.returncode or not os.path.exists(auto):
        print('psautohint failed', r.stdout, r.stderr)
        return False
    _, ours = tx_dump(tx, pfb)
    _, theirs = tx_dump(tx, auto)
    ok = True
    totals = [0, 0, 0]
    report = []
    for name in sorted(ours):
        a = set((k, round(e), round(w)) for k, e, w in ours[name]['stems'])
        b = set((k, round(e), round(w)) for k, e, w in theirs.get(name, {'stems': []})['stems'])

        def near(s, pool):
            return any(s[0] == t[0] and abs(s[1] - t[1]) <= 2 and abs(s[2] - t[2]) <= 2 for t in pool)
        matched = sum(1 for s in b if near(s, a))
        missing = len(b) - matched
        extra = sum(1 for s in a if not near(s, b))
        totals[0] += matched
        totals[1] += missing
        totals[2] += extra
        report.append('%s matched %d missing %d extra %d' % (name, matched, missing, extra))
        if name in ('I', 'l', 'H', 'n', 'E'):
            # Every stem psautohint finds in these glyphs is one of ours;
            # with the scope 'main', every vertical stem of a main-stem
            # width (60 to 110 units: lmr10's StemSnapV from 66 to 107),
            # where stems on one edge are the alternatives of one stem
            # (psautohint's hint replacement: n's left stem is 63 at the
            # arch and 67 below) and one of them is to be ours.
            if scope == 'all':
                lost = [s for s in b if not near(s, a)]
            else:
                wanted = [s for s in b if s[0] == 'v' and 60 <= s[2] <= 110]
                if not wanted:
                    ok = False
                    print('key glyph', name, 'has no stem to compare')
                lost = [s for s in wanted
                        if not any(near(t, a) for t in wanted if abs(t[1] - s[1]) <= 2)]
            if lost:
                ok = False
                print('key glyph', name, 'ours', sorted(a), 'psautohint', sorted(b))
    for line in report:
        print(line)
    print('total matched %d missing %d extra %d' % tuple(totals))
    return ok


def main():
    cmd = sys.argv[1]
    if cmd == 't1points':
        ok = t1points(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    elif cmd == 'cffeq':
        ok = cffeq(sys.argv[2], sys.argv[3], sys.argv[4])
    elif cmd == 'ttcurves':
        ok = ttcurves(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    elif cmd == 'kern':
        ok = kern(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    elif cmd == 'hints':
        ok = hints(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] if len(sys.argv) > 5 else 'all')
    else:
        print('unknown command', cmd)
        ok = False
    if ok:
        print('ok')


if __name__ == '__main__':
    main()
