"""Judges of WRX Base's exported fonts (fontTools, tx, psautohint).

export_oracle.py t1points OUT.pfb SOURCE LIMIT    every glyph's points against the source's
export_oracle.py cffeq PFB OTF TX                 the CFF's outlines equal the PFB's (tx -dump -6)
export_oracle.py ttcurves TTF SOURCE TOLERANCE     TrueType outlines within a distance of the source's
export_oracle.py kern SOURCE.afm AFM PFM FONT     the source's pairs in the AFM, PFM and GPOS
export_oracle.py hints PFB TX WORKDIR             stems against psautohint on the bare outlines
export_oracle.py hintclass PFB TX WORKDIR [G:K:E:W...]  every stem difference with psautohint classified
export_oracle.py blues PFB SOURCE VTM             the BlueValues by the zone rule, against the source's
export_oracle.py analysis PFB DUMP LAYOUT UNITS SOURCE  the PFB's points are the analysed typeface's
export_oracle.py samehints FONT WHOLE TX           every glyph of FONT has WHOLE's outline and hints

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


def tx_glyph_lines(tx, path):
    """Each glyph's lines of `tx -dump -6` (outline, stems and hint
    replacements in drawing order, subroutines expanded), stripped, without
    its index and code; and tx's status."""
    r = subprocess.run([tx, '-dump', '-6', path], capture_output=True, text=True)
    glyphs, name = {}, None
    for line in r.stdout.splitlines():
        m = re.match(r'^glyph\[\d+\] \{([^,]+),', line)
        if m:
            name = m.group(1)
            glyphs[name] = []
        elif name is not None:
            glyphs[name].append(line.strip())
    return r.returncode, glyphs


def tx_dump(tx, path):
    code, lines = tx_glyph_lines(tx, path)
    glyphs = {}
    for name, glyph_lines in lines.items():
        g = glyphs[name] = {'path': [], 'stems': []}
        for line in glyph_lines:
            s = line.rstrip('}')
            m = re.match(r'^(-?[\d.]+) (-?[\d.]+) ([hv])stem3?$', s)
            if m:
                a, b = float(m.group(1)), float(m.group(2))
                g['stems'].append((m.group(3), min(a, b), abs(b - a)))
            elif re.search(r' (move|line|curve)$', s) or s in ('endchar', 'closepath'):
                path = g['path']
                # A contour of one point draws nothing; a compiler may drop it.
                if path and path[-1].endswith(' move') and (s.endswith(' move') or s == 'endchar'):
                    path.pop()
                path.append(s)
    return code, glyphs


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


def glyph_dumps(tx, path):
    """Each glyph's lines of `tx -dump -6` (tx_glyph_lines) and the lines of
    the Private dict."""
    code, glyphs = tx_glyph_lines(tx, path)
    d = subprocess.run([tx, '-dump', '-0', path], capture_output=True, text=True)
    private, inside = [], False
    for line in d.stdout.splitlines():
        if line.startswith('##'):
            inside = line.startswith('## Private')
        elif inside:
            private.append(line)
    return code or d.returncode, glyphs, private


def samehints(font, whole, tx):
    """Every glyph of `font` is in `whole` with the same outline and hints,
    and the two Private dicts (zones, standard stems, stem snaps) agree."""
    c1, a, pa = glyph_dumps(tx, font)
    c2, b, pb = glyph_dumps(tx, whole)
    if c1 or c2:
        print('tx failed', c1, c2)
        return False
    bad = [n for n in a if n not in b or a[n] != b[n]]
    print('compared %d glyphs of %d' % (len(a), len(b)))
    for n in bad[:20]:
        print('differs', n)
    for x, y in zip(pa, pb):
        if x != y:
            print('private differs: %s | %s' % (x, y))
    return not bad and len(a) > 0 and pa == pb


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


def ours_and_autohinted(pfb, tx, work):
    """The stems of the PFB's glyphs and those psautohint gives the same
    outlines made bare (hints removed): (ours, theirs) as tx_dump reads
    them, or None (with the reason printed) when a tool fails."""
    os.makedirs(work, exist_ok=True)
    bare = os.path.join(work, 'bare.cff')
    auto = os.path.join(work, 'auto.cff')
    for f in (bare, auto):
        if os.path.exists(f):
            os.remove(f)
    r = subprocess.run([tx, '-cff', '-n', pfb, bare], capture_output=True, text=True)
    if r.returncode:
        print('tx -cff failed', r.stderr)
        return None
    r = subprocess.run(['/usr/bin/psautohint', bare, '-o', auto], capture_output=True, text=True)
    if r.returncode or not os.path.exists(auto):
        print('psautohint failed', r.stdout, r.stderr)
        return None
    return tx_dump(tx, pfb)[1], tx_dump(tx, auto)[1]


def hints(pfb, tx, work, scope='all'):
    both = ours_and_autohinted(pfb, tx, work)
    if both is None:
        return False
    ours, theirs = both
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


# ---- Stems classified against psautohint ---------------------------------

DRAWING_OPS = {'rmoveto', 'hmoveto', 'vmoveto', 'rlineto', 'hlineto', 'vlineto', 'rrcurveto', 'hhcurveto',
               'hvcurveto', 'rcurveline', 'rlinecurve', 'vhcurveto', 'vvcurveto', 'flex', 'hflex', 'hflex1',
               'flex1', 'endchar'}


def cff_hints(path):
    """Per glyph of a bare CFF font: its stems as (kind, lower edge, width,
    ghost) with ghost None, or 'top' / 'bottom' with the hinted edge as the
    lower edge and width 0 (the -20 / -21 forms), and its hint sets (the
    stem indexes active from each hint mask on)."""
    from fontTools.cffLib import CFFFontSet
    import io
    fs = CFFFontSet()
    with open(path, 'rb') as f:
        fs.decompile(io.BytesIO(f.read()), None)
    cs = fs[fs.fontNames[0]].CharStrings
    out = {}
    for name in cs.keys():
        c = cs[name]
        c.decompile()
        prog = c.program
        if 'callsubr' in prog or 'callgsubr' in prog:
            raise ValueError('%s: subroutines are not read here' % name)
        stems, sets, stack, pos = [], [], [], {'h': 0, 'v': 0}
        i = 0
        while i < len(prog):
            tok = prog[i]
            if not isinstance(tok, str):
                stack.append(tok)
                i += 1
                continue
            if tok in ('hstem', 'hstemhm', 'vstem', 'vstemhm') or (tok in ('hintmask', 'cntrmask') and stack):
                args = stack[1:] if len(stack) % 2 else stack
                kind = 'h' if tok in ('hstem', 'hstemhm') else 'v'
                for j in range(0, len(args), 2):
                    y = pos[kind] + args[j]
                    dy = args[j + 1]
                    pos[kind] = y + dy
                    if dy == -20:
                        stems.append((kind, round(y), 0, 'top'))
                    elif dy == -21:
                        stems.append((kind, round(y + dy), 0, 'bottom'))
                    else:
                        stems.append((kind, round(min(y, y + dy)), round(abs(dy)), None))
            if tok == 'hintmask':
                mask = prog[i + 1]
                sets.append({j for j in range(len(stems)) if mask[j // 8] & (0x80 >> (j % 8))})
            if tok in ('hintmask', 'cntrmask'):
                i += 1
            elif tok in DRAWING_OPS and not sets:
                sets.append(set(range(len(stems))))
            stack = []
            i += 1
        out[name] = {'stems': stems, 'sets': sets or [set(range(len(stems)))]}
    return out


def t1_zones(pfb):
    """(bottom zones, top zones) of a Type 1 font's Private dictionary."""
    from fontTools.t1Lib import T1Font
    t1 = T1Font(pfb)
    t1.parse()
    priv = t1.font['Private']
    blues = list(priv.get('BlueValues', []))
    other = list(priv.get('OtherBlues', []))
    pairs = [(blues[i], blues[i + 1]) for i in range(0, len(blues) - 1, 2)]
    bottom = pairs[:1] + [(other[i], other[i + 1]) for i in range(0, len(other) - 1, 2)]
    return bottom, pairs[1:]


def contours_of(path_lines):
    """The contours of a tx dump path: per contour its on-curve points, each
    with the kind of the segment that reaches it ('line' or 'curve') and the
    curve's control points; the closing line back to the start included."""
    contours, cur = [], None
    for s in path_lines:
        parts = s.split()
        if not parts or parts[-1] not in ('move', 'line', 'curve'):
            continue
        v = [float(t) for t in parts[:-1]]
        if parts[-1] == 'move':
            cur = [((v[0], v[1]), 'move', [])]
            contours.append(cur)
        elif cur is not None and parts[-1] == 'line':
            cur.append(((v[0], v[1]), 'line', []))
        elif cur is not None:
            cur.append(((v[4], v[5]), 'curve', [(v[0], v[1]), (v[2], v[3])]))
    for c in contours:
        c[0] = (c[0][0], 'line', [])  # the closing line reaches the start
    return contours


def edge_shape(contours, z, side):
    """How a glyph's outline meets the height z of a zone, seen from the
    stem's side ('bottom': the ink above z, 'top': below): 'flat' when a
    horizontal line lies on z; 'cupped' when the outline leaves z by at most
    6 units and comes back to it (a curve between two points on z, or a
    shallow dip of lines); 'slanted' when a line leaves z at less than 27
    degrees; otherwise 'other'."""
    def inner(p):
        return p[1] - z if side == 'bottom' else z - p[1]

    def on(p):
        return abs(p[1] - z) <= 1
    slope = math.tan(math.radians(27))
    shapes = set()
    for c in contours:
        n = len(c)
        if n < 2:
            continue
        for i in range(n):
            p, (q, kind, ctrls) = c[i - 1][0], c[i]
            if on(p) and on(q) and abs(q[0] - p[0]) >= 3:
                if kind == 'line':
                    return 'flat'
                if all(0 <= inner(k) <= 6 for k in ctrls):
                    shapes.add('cupped')
            if kind == 'line' and (on(p) != on(q)):
                a, b = (p, q) if on(p) else (q, p)
                if inner(b) > 1 and abs(b[1] - a[1]) <= abs(b[0] - a[0]) * slope:
                    shapes.add('slanted')
            if on(c[i][0]):
                # A dip: from this point on z through points at most 6
                # units inside back to z.
                j, inside = (i + 1) % n, 0
                while j != i and not on(c[j][0]) and 0 < inner(c[j][0]) <= 6:
                    j, inside = (j + 1) % n, inside + 1
                if inside and j != i and on(c[j][0]) and abs(c[j][0][0] - c[i][0][0]) >= 3:
                    shapes.add('cupped')
    for shape in ('cupped', 'slanted'):
        if shape in shapes:
            return shape
    return 'other'


def classify_glyph(ours, theirs, contours, zones):
    """Classifies psautohint's stems of one glyph against ours.

    Each of psautohint's stems is 'matched' (one of ours within 2 units),
    'ghost' (its ghost of a zone edge, where ours is a 20-unit ghost stem of
    the same edge), '<shape> serif <side> tied to zone' (a real stem of
    which one edge is the edge of one of our ghost stems, where the outline
    meets the zone in a cupped or slanted edge: we tie it to the zone,
    psautohint pairs it with the serif's other line), 'replacement of ...'
    (a stem psautohint uses only in some of its hint sets, sharing an edge
    with or overlapping a classified stem that it replaces there), or
    'missing'. Our stems that none of psautohint's explains are 'extra'."""
    bottom, top = zones

    def within(e, zs):
        return any(lo <= e <= hi for lo, hi in zs)

    def our_ghost(s):
        if s[0] != 'h' or s[2] != 20:
            return None
        if within(s[1], bottom):
            return ('bottom', s[1])
        if within(s[1] + 20, top):
            return ('top', s[1] + 20)
        return None

    def near(a, b):
        return a[0] == b[0] and abs(a[1] - b[1]) <= 2 and abs(a[2] - b[2]) <= 2

    stems, sets = theirs['stems'], theirs['sets']
    cls, used = {}, set()
    for i, t in enumerate(stems):
        if t[3] is None and any(near(t, a) for a in ours):
            cls[i] = 'matched'
            continue
        for a in ours:
            g = our_ghost(a)
            if g is None or t[0] != 'h':
                continue
            side, edge = g
            if t[3] is not None:
                if t[3] == side and abs(t[1] - edge) <= 2:
                    cls[i] = 'ghost'
                    used.add(a)
                    break
                continue
            shared = t[1] if side == 'bottom' else t[1] + t[2]
            if abs(shared - edge) <= 2:
                shape = edge_shape(contours, edge, side)
                if shape in ('cupped', 'slanted'):
                    cls[i] = '%s serif %s tied to zone' % (shape, side)
                    used.add(a)
                    break
    changed = True
    while changed:
        changed = False
        for i, t in enumerate(stems):
            if i in cls or all(i in s for s in sets):
                continue
            lo, hi = t[1], t[1] + t[2]
            for j in list(cls):
                u = stems[j]
                ulo, uhi = u[1], u[1] + u[2]
                replaces = any(j in s and i not in s for s in sets)
                touches = min(abs(lo - ulo), abs(hi - uhi), abs(lo - uhi), abs(hi - ulo)) <= 2 or (lo < uhi and ulo < hi)
                if u[0] == t[0] and replaces and touches:
                    cls[i] = 'replacement of %s %d %d' % (u[0], u[1], u[2])
                    changed = True
                    break
    for i in range(len(stems)):
        cls.setdefault(i, 'missing')
    extra = [a for a in sorted(ours)
             if a not in used and not any(t[3] is None and near(a, t) for t in stems)]
    return [(stems[i], cls[i]) for i in range(len(stems))], extra


KEY_GLYPHS = ('I', 'l', 'H', 'n', 'E')


def hintclass(pfb, tx, work, known):
    """Our stems against psautohint's on the same outlines made bare: per
    glyph the count of each class; the key glyphs stem by stem. The key
    glyphs pass when every difference is a ghost, a serif edge tied to a
    zone, one of psautohint's replacements, or one of the `known`
    differences (G:K:E:W, 'missing' or 'extra' stems named by glyph, kind,
    edge and width)."""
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
    theirs = cff_hints(auto)
    zones = t1_zones(pfb)
    known = set(tuple(k.split(':')) for k in known)
    names = ('matched', 'ghost', 'tied', 'replacement', 'missing', 'extra')
    totals = dict.fromkeys(names, 0)
    ok, seen_known, lines, details = True, set(), [], []
    for name in sorted(ours):
        a = set((k, round(e), round(w)) for k, e, w in ours[name]['stems'])
        t = theirs.get(name, {'stems': [], 'sets': [set()]})
        result, extra = classify_glyph(a, t, contours_of(ours[name]['path']), zones)
        counts = dict.fromkeys(names, 0)
        for _, c in result:
            counts['tied' if 'tied' in c else 'replacement' if c.startswith('replacement') else c] += 1
        counts['extra'] = len(extra)
        for k in names:
            totals[k] += counts[k]
        lines.append(name + ' ' + ' '.join('%s %d' % (k, counts[k]) for k in names))
        if name not in KEY_GLYPHS:
            continue
        details.append('%s:' % name)
        for s, c in result:
            stem = '%s %d %s' % (s[0], s[1], ('ghost ' + s[3]) if s[3] else s[2])
            details.append('  psautohint %s: %s' % (stem, c))
            if c == 'missing':
                key = (name, s[0], str(s[1]), str(s[2]))
                if key in known:
                    seen_known.add(key)
                else:
                    ok = False
                    details.append('  *** differs: psautohint %s is not ours' % stem)
        for s in extra:
            details.append('  ours %s %d %d: extra' % s)
            key = (name, s[0], str(s[1]), str(s[2]))
            if key in known:
                seen_known.add(key)
            else:
                ok = False
                details.append('  *** differs: ours %s %d %d is not psautohint\'s' % s)
    for k in sorted(known - seen_known):
        details.append('known difference no longer seen: %s' % ':'.join(k))
    for line in lines + details:
        print(line)
    print('total ' + ' '.join('%s %d' % (k, totals[k]) for k in names))
    return ok


# ---- Alignment zones ------------------------------------------------------

def vtm_numbers(path):
    out = {}
    with open(path, encoding='latin-1') as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                try:
                    out[parts[0]] = float(parts[1])
                except ValueError:
                    pass
    return out


def zone_rule(b, B, X, x, C, c, F, f):
    """The BlueValues the Type 1 writer makes of the alignment values
    (baseline B and overshoot b, x-height X and x, cap height C and c,
    figure height F and f), and the reason of every zone it drops."""
    dropped = []
    if X == 0:
        x = 0
    if C == 0:
        c = 0
    if F == 0:
        f = 0
    if b >= B:
        b = 0
    if X >= x:
        x = 0
    if C >= c:
        c = 0
    if F >= f and f:
        dropped.append('figure zone: FigureSize %d is not below the top of zero %d' % (F, f))
        f = 0
    b = max(b, B - 25) if b else 0
    x = min(x, X + 25) if x else 0
    c = min(c, C + 25) if c else 0
    f = min(f, F + 25) if f else 0
    if f and ((f >= C - 3 and c + 3 >= F) or (x + 3 >= F and f >= X - 3)):
        dropped.append('figure zone: within 3 units of the cap or x zone')
        F = f = 0
    out = []
    if b:
        out += [b, B]
    if x:
        out += [X, x]
    if c:
        out += [C, c]
    if f:
        out += [F, f]
    return out, dropped


def blues(pfb, source, vtm):
    """Our BlueValues are the zone rule's result for the alignment values
    of our font (bottoms and tops of the reference characters O, o and zero;
    x-height, cap height and figure size of the VTM), every zone of ours is
    one of the source's, and every zone of the source's that we lack is one
    the rule drops, for the reason it gives."""
    from fontTools.t1Lib import T1Font
    from fontTools.pens.boundsPen import ControlBoundsPen
    t1 = T1Font(pfb)
    gs = t1.getGlyphSet()
    t1s = T1Font(source)
    t1s.parse()

    def box(name):
        pen = ControlBoundsPen(gs)
        gs[name].draw(pen)
        return pen.bounds
    v = vtm_numbers(vtm)
    scale = 1000.0 / (v.get('Bodysize') or 1000.0)
    X, C, F = (round(v.get(k, 0) * scale) for k in ('XHeight', 'CapHeight', 'FigureSize'))
    b, c = round(box('O')[1]), round(box('O')[3])
    x, f = round(box('o')[3]), round(box('zero')[3])
    want, dropped = zone_rule(b, 0, X, x, C, c, F, f)
    got = list(t1.font['Private'].get('BlueValues', []))
    src = list(t1s.font['Private'].get('BlueValues', []))
    print('alignment values: b %d x %d/%d c %d/%d figure %d/%d' % (b, X, x, C, c, F, f))
    print('ours', got, 'by the rule', want, 'source', src)
    ok = got == want

    def pairs(z):
        return [(z[i], z[i + 1]) for i in range(0, len(z) - 1, 2)]
    for z in pairs(got):
        if z not in pairs(src):
            print('zone %d %d is not the source\'s' % z)
            ok = False
    lacking = [z for z in pairs(src) if z not in pairs(got)]
    for z in lacking:
        print('source zone %d %d dropped' % z)
    for d in dropped:
        print('dropped by the rule:', d)
    # Each zone we lack is the figure zone (it starts at FigureSize) that
    # the rule dropped.
    if len(lacking) != len(dropped) or any(z[0] != F for z in lacking):
        print('the lacking zones are not the ones the rule drops')
        ok = False
    return ok


# ---- Points against the analysed typeface --------------------------------

def read_typeface_dump(path):
    """{code: (points [(point code, x, y)], contour ends)} of a dump of the
    hinted typeface (point code 14: a Bezier control point); x is counted
    from the character's left side bearing, the offset the generator adds."""
    chars, cur = {}, None
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == 'char':
                cur = (int(parts[1]), [], [], float(parts[3]))
                chars[cur[0]] = (cur[1], cur[2])
            elif parts[0] == 'ends':
                cur[2].extend(int(v) for v in parts[1:])
            else:
                cur[1].append((int(parts[0]), float(parts[1]) + cur[3], float(parts[2])))
    return chars


def layout_names(path):
    """{glyph name: character number} of a layout file (BrennoNum, PSName)."""
    out, header = {}, None
    with open(path, encoding='latin-1') as f:
        for line in f:
            line = line.strip()
            if header is None:
                if line.startswith('BrennoNum;'):
                    header = line.split(';')
                continue
            cols = line.split(';')
            if len(cols) == len(header):
                try:
                    out.setdefault(cols[header.index('PSName')], int(cols[header.index('BrennoNum')]))
                except ValueError:
                    pass
    return out


def analysed_outline(points, ends, scale):
    """The character as a drawing: per contour, a cubic for every point
    followed by two control points (code 14) and a fourth point, a line
    otherwise, closed back to its start."""
    value, start = [], 0
    for end in ends:
        pts = [(c, x * scale, y * scale) for c, x, y in points[start:end + 1]]
        start = end + 1
        if not pts:
            continue
        value.append(('moveTo', ((pts[0][1], pts[0][2]),)))
        i, n = 0, len(pts)
        while i < n:
            nxt = [pts[(i + k) % n] for k in (1, 2, 3)]
            if nxt[0][0] == 14 and nxt[1][0] == 14:
                value.append(('curveTo', tuple((p[1], p[2]) for p in nxt)))
                i += 3
            else:
                value.append(('lineTo', ((nxt[0][1], nxt[0][2]),)))
                i += 1
        value.append(('closePath', ()))
    return value


def analysis(pfb, dump, layout, units, source):
    """Each glyph of the PFB against its character of the analysed typeface
    at 1000 units: every analysed point (control points apart) within the
    rounding to whole units (0.75) of the glyph's outline and every
    on-curve point of the glyph within 0.75 of the analysed outline; and how
    far the analysis moved the source's points."""
    og, _ = glyph_set(pfb)
    sg, su = glyph_set(source)
    chars = read_typeface_dump(dump)
    codes = layout_names(layout)
    scale = 1000.0 / float(units)
    checked, worst, moved, worst_moved, bad = 0, (0.0, ''), 0, (0.0, ''), []
    for name in og.keys():
        if name == '.notdef':
            continue
        ov = recording(og, name)
        ours = on_curve_points(ov)
        code = codes.get(name)
        if code not in chars:
            if ours:
                bad.append('%s: no character %s in the analysed typeface' % (name, code))
            continue
        pts, ends = chars[code]
        av = analysed_outline(pts, ends, scale)
        theirs = [(x * scale, y * scale) for c, x, y in pts if c != 14]
        if not ours and not theirs:
            continue
        checked += 1
        so, sa = Segments(flatten(ov, 64), 8), Segments(flatten(av, 64), 8)
        d = max([so.distance(p) for p in theirs] + [sa.distance(p) for p in ours] + [0])
        worst = max(worst, (d, name))
        if d > 0.75:
            bad.append('%s: %.2f from the analysed outline' % (name, d))
        if name in sg:
            sv = scaled(recording(sg, name), 1000.0 / su)
            ss = Segments(flatten(sv, 64), 28)
            m = max([ss.distance(p) for p in theirs] + [sa.distance(p) for p in on_curve_points(sv)] + [0])
            moved += m > 1
            worst_moved = max(worst_moved, (m, name))
    for b in bad:
        print(b)
    print('checked %d glyphs: worst %.2f from the analysed outline (%s)' % (checked, worst[0], worst[1]))
    print('the analysis moved points of %d glyphs by more than 1 unit, worst %.2f (%s)'
          % (moved, worst_moved[0], worst_moved[1]))
    return checked > 200 and not bad


def hintrate(pfb, tx, work, least, most_ghosts):
    """Every glyph's stems against psautohint's on the same outlines made
    bare: the share of psautohint's stems that are ours within 2 units, and
    each ghost of ours (a 20- or 21-unit stem with an edge in an alignment
    zone) standing where psautohint pairs that edge with a real one. ok when the share is at least `least`
    per cent and at most `most_ghosts` ghosts stand at a real pair."""
    both = ours_and_autohinted(pfb, tx, work)
    if both is None:
        return False
    ours, theirs = both
    bottom, top = t1_zones(pfb)

    def in_zone(e, w):
        # A ghost holds an edge in an alignment zone: the lower edge in a
        # bottom zone or the upper one in a top zone (a 21-unit stem
        # elsewhere is a real one).
        return (any(lo <= e <= hi for lo, hi in bottom) or any(lo <= e + w <= hi for lo, hi in top))
    matched = total = 0
    ghosts = []
    for name in sorted(ours):
        a = set((k, round(e), round(w)) for k, e, w in ours[name]['stems'])
        b = set((k, round(e), round(w)) for k, e, w in theirs.get(name, {'stems': []})['stems'])

        def near(s, pool):
            return any(s[0] == t[0] and abs(s[1] - t[1]) <= 2 and abs(s[2] - t[2]) <= 2 for t in pool)
        matched += sum(1 for s in b if near(s, a))
        total += len(b)
        real = [t for t in b if t[0] == 'h' and t[2] not in (20, 21)]
        for k, e, w in a:
            if k != 'h' or w not in (20, 21) or not in_zone(e, w):
                continue
            # The ghost's edge: its lower edge at a bottom zone, its upper at
            # a top zone; either way an edge of a real stem of psautohint's
            # that our hints do not have.
            for t in real:
                if (abs(t[1] - e) <= 2 or abs(t[1] + t[2] - (e + w)) <= 2) and not near(t, a):
                    ghosts.append('%s: ghost h %d %d where psautohint has h %d %d' % (name, e, w, t[1], t[2]))
                    break
    share = 100.0 * matched / total if total else 0.0
    for g in ghosts:
        print(g)
    print('psautohint stems among ours: %d of %d (%.1f %%), ghosts at real pairs %d' % (matched, total, share, len(ghosts)))
    return share >= least and len(ghosts) <= most_ghosts


# ---- zi1's horizontal stems against a CFF font's own ---------------------

def zistems(otf, dump, known):
    """The horizontal stems of the ZI hint lists of the sample letters
    (dump: "char C", "stem KIND Y0 Y1", "zone Y" at 15000 units) against the
    OpenType CFF font's own hstems (ghosts left out): a stem is placed when
    both edges are one of our stems' within 2 units, an edge tied to a zone
    standing for an edge in a blue zone within 4 units. ok when every stem
    not named in known (GLYPH:Y0:Y1) is placed."""
    import tempfile
    from fontTools.ttLib import TTFont
    font = TTFont(otf)
    cff = font['CFF '].cff
    cff.desubroutinize()
    with tempfile.NamedTemporaryFile(suffix='.cff', delete=False) as bare:
        cff.compile(bare, font)
    try:
        theirs = cff_hints(bare.name)
    finally:
        os.remove(bare.name)
    scale = font['head'].unitsPerEm / 15000.0
    private = cff.topDictIndex[0].Private
    blues = list(getattr(private, 'BlueValues', None) or []) + list(getattr(private, 'OtherBlues', None) or [])
    zones = [(blues[i], blues[i + 1]) for i in range(0, len(blues) - 1, 2)]
    ours, char = {}, None
    with open(dump) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == 'char':
                char = w[1]
                ours[char] = {'stems': [], 'zoned': set()}
            elif w[0] == 'stem' and char:
                ours[char]['stems'].append((float(w[2]) * scale, float(w[3]) * scale))
            elif w[0] == 'zone' and char:
                ours[char]['zoned'].add(round(float(w[1]) * scale, 3))
    cmap = font.getBestCmap()
    excused = set(known)
    ok, placed, total = True, 0, 0
    for char in ours:
        name = cmap.get(ord(char))
        mine = ours[char]

        def near(p, a):
            if abs(p - a) <= 2:
                return True
            return round(p, 3) in mine['zoned'] and abs(p - a) <= 4 and any(lo <= a <= hi for lo, hi in zones)
        for kind, low, width, ghost in theirs.get(name, {'stems': []})['stems']:
            if kind != 'h' or ghost:
                continue
            a, b = low, low + width
            total += 1
            hit = any((near(p, a) and near(q, b)) or (near(p, b) and near(q, a)) for p, q in mine['stems'])
            key = '%s:%d:%d' % (char, a, b)
            placed += hit
            if hit:
                print('%s h %d %d: placed%s' % (char, a, b, ' (a stated difference)' if key in excused else ''))
            elif key in excused:
                print('%s h %d %d: not placed (stated)' % (char, a, b))
            else:
                ok = False
                print('%s h %d %d: *** not placed; ours %s' % (
                    char, a, b, sorted((round(p), round(q)) for p, q in mine['stems'])))
    print('placed %d of %d' % (placed, total))
    return ok and total > 0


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
    elif cmd == 'hintclass':
        ok = hintclass(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    elif cmd == 'analysis':
        ok = analysis(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
    elif cmd == 'hintrate':
        ok = hintrate(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]), int(sys.argv[6]))
    elif cmd == 'zistems':
        ok = zistems(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif cmd == 'samehints':
        ok = samehints(sys.argv[2], sys.argv[3], sys.argv[4])
    elif cmd == 'blues':
        ok = blues(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        print('unknown command', cmd)
        ok = False
    if ok:
        print('ok')


if __name__ == '__main__':
    main()
