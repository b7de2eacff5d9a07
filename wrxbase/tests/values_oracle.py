#!/usr/bin/python3
"""The names and font-wide values of an exported font against its source's.

values_oracle.py SOURCE OUT BODYSIZE [SOURCE_AFM]

SOURCE is the font the export was converted from (TrueType, OpenType CFF or
a Type 1 PFB, whose AFM is SOURCE_AFM); OUT the export: a TrueType or
OpenType font, or a PFB with its AFM and PFM beside it. Every value the
source has is compared with the output's, scaled to the output's units per
em, within the roundings on the way: the output's own, and, when the
source's units per em are not BODYSIZE (the units of the converted font and
its VTM), the one to BODYSIZE. The x-height and cap height are the ones
the source's OS/2 table states (version 2 on), else the tops of its 'x'
and 'H'; an output without them differs. fsSelection is the source's, and
its USE_TYPO_METRICS bit is counted on its own; a TrueType output's .notdef
has the source's advance. Win ascent and descent
must cover every glyph; every advance and Type 1 width must be the source's
within the roundings, AFM and PFM widths the font's, exactly.
Prints one line per value ("=" agrees, "!" differs), then "ok" when all
agree.
"""
import os
import struct
import sys

from fontTools.ttLib import TTFont

bad = []


def check(what, ours, want, tol=0):
    """Compares one value; numbers within tol."""
    if isinstance(want, (int, float)) and isinstance(ours, (int, float)):
        good = abs(ours - want) <= tol + 1e-6
    else:
        good = ours == want
    print('%s %s: ours %r, source %r' % ('=' if good else '!', what, ours, want))
    if not good:
        bad.append(what)


def name(font, i):
    n = font['name'].getName(i, 3, 1, 0x409) or font['name'].getName(i, 1, 0, 0)
    return n.toUnicode() if n else None


def afm_values(path):
    """(header dict, [(code, width, name, box)]) of an AFM."""
    head, chars = {}, []
    in_chars = False
    with open(path, encoding='latin-1') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('StartCharMetrics'):
                in_chars = True
                continue
            if line.startswith('EndCharMetrics'):
                in_chars = False
                continue
            if in_chars:
                fields = {}
                for part in line.split(';'):
                    w = part.split()
                    if w:
                        fields[w[0]] = w[1:]
                chars.append((int(fields['C'][0]), float(fields['WX'][0]), fields['N'][0],
                              [float(v) for v in fields.get('B', [])]))
                continue
            key, _, value = line.partition(' ')
            if key and key not in head:
                head[key] = value.strip()
    return head, chars


def t1_widths(t1):
    """The hsbw width of every glyph of a Type 1 font."""
    from fontTools.pens.basePen import NullPen
    gs = t1.getGlyphSet()
    out = {}
    for g in gs.keys():
        cs = gs[g]
        cs.draw(NullPen())
        out[g] = cs.width
    return out


def source_values(path, afm):
    """The source's values: names 1, 2, 4, 6, units per em and the metrics."""
    v = {}
    with open(path, 'rb') as f:
        start = f.read(2)
    if start[:1] == b'\x80' or start == b'%!':
        from fontTools.t1Lib import T1Font
        t1 = T1Font(path)
        t1.parse()
        fi = t1.font['FontInfo']
        v.update(upem=1000, family=fi.get('FamilyName'), full=fi.get('FullName'), ps=t1.font['FontName'],
                 ulpos=fi.get('UnderlinePosition'), ulthick=fi.get('UnderlineThickness'),
                 angle=float(fi.get('ItalicAngle', 0)))
        v['widths'] = t1_widths(t1)
        if afm:
            h, _ = afm_values(afm)
            for key, k in (('CapHeight', 'cap'), ('XHeight', 'xh'), ('Ascender', 'afmasc'),
                           ('Descender', 'afmdesc')):
                if key in h:
                    v[k] = float(h[key])
        v['type1'] = True
        return v
    f = TTFont(path)
    o, h, p = f['OS/2'], f['hhea'], f['post']
    v.update(upem=f['head'].unitsPerEm, family=name(f, 1), style=name(f, 2), full=name(f, 4), ps=name(f, 6),
             asc=h.ascent, desc=h.descent, gap=h.lineGap, typoasc=o.sTypoAscender, typodesc=o.sTypoDescender,
             typogap=o.sTypoLineGap, winasc=o.usWinAscent, windesc=o.usWinDescent, ulpos=p.underlinePosition,
             ulthick=p.underlineThickness, angle=float(p.italicAngle), fssel=o.fsSelection,
             strikepos=o.yStrikeoutPosition, strikesize=o.yStrikeoutSize)
    if o.version >= 2 and o.sxHeight > 0 and o.sCapHeight > 0:
        v.update(xh=o.sxHeight, cap=o.sCapHeight)
    else:
        # No stated heights: the tops of 'x' and 'H', as the OS/2 table
        # defines them.
        from fontTools.pens.boundsPen import BoundsPen
        gs, cmap = f.getGlyphSet(), f.getBestCmap()
        for key, code in (('xh', 0x78), ('cap', 0x48)):
            if code in cmap:
                pen = BoundsPen(gs)
                gs[cmap[code]].draw(pen)
                if pen.bounds:
                    v[key] = pen.bounds[3]
    v['widths'] = {g: f['hmtx'][g][0] for g in f.getGlyphOrder()}
    return v


def tolerance(src, out_upem, body):
    """The roundings between the source's value and the output's."""
    return 0.5 + (0.5 * out_upem / body if src['upem'] != body else 0) + 1e-6


def width_tolerance(src, w, out_upem, body):
    """The roundings between the source's width w and the output's: the
    output's own, and the one to BODYSIZE of a width that is not whole there
    (lmr10's 333.333) unless the output is in BODYSIZE units too."""
    at_body = w * body / src['upem']
    twice = out_upem != body and abs(at_body - round(at_body)) > 1e-6
    return 0.5 + (0.5 * out_upem / body if twice else 0) + 1e-6


def compare_sfnt(src, out, body):
    f = TTFont(out)
    upem = f['head'].unitsPerEm
    s = upem / src['upem']
    tol = tolerance(src, upem, body)
    o, h, p = f['OS/2'], f['hhea'], f['post']
    check('name 1', name(f, 1), src['family'])
    if 'style' in src:
        check('name 2', name(f, 2), src['style'])
    check('name 4', name(f, 4), src['full'])
    check('name 6', name(f, 6), src['ps'])
    for key, ours in (('asc', h.ascent), ('desc', h.descent), ('gap', h.lineGap), ('typoasc', o.sTypoAscender),
                      ('typodesc', o.sTypoDescender), ('typogap', o.sTypoLineGap), ('ulpos', p.underlinePosition),
                      ('ulthick', p.underlineThickness), ('strikepos', o.yStrikeoutPosition),
                      ('strikesize', o.yStrikeoutSize)):
        if key in src:
            check(key, ours, src[key] * s, tol)
    for key, ours in (('xh', getattr(o, 'sxHeight', None)), ('cap', getattr(o, 'sCapHeight', None))):
        if key in src and ours is None:
            check('%s (OS/2 version %d has none)' % (key, o.version), None, src[key] * s)
        elif key in src:
            # lmr10's heights (430.556) are not whole at BODYSIZE either.
            check(key, ours, src[key] * s, width_tolerance(src, src[key], upem, body))
    check('italic angle', float(p.italicAngle), src['angle'], 0.05)
    if 'fssel' in src:
        check('fsSelection USE_TYPO_METRICS', bool(o.fsSelection & 0x80), bool(src['fssel'] & 0x80))
        check('fsSelection', o.fsSelection, src['fssel'])
    # Win ascent and descent: the source's, but never less than the glyphs'.
    top, bottom = f['head'].yMax, -f['head'].yMin
    if 'glyf' in f:
        ys = [(g.yMax, g.yMin) for g in (f['glyf'][n] for n in f.getGlyphOrder()) if hasattr(g, 'yMax')]
        top, bottom = max(y[0] for y in ys), -min(y[1] for y in ys)
    want_asc = max(src['winasc'] * s, top) if 'winasc' in src else top
    want_desc = max(src['windesc'] * s, bottom) if 'windesc' in src else bottom
    check('win ascent', o.usWinAscent, want_asc, tol if want_asc != top else 0)
    check('win descent', o.usWinDescent, want_desc, tol if want_desc != bottom else 0)
    check('win ascent covers the glyphs (%d)' % top, o.usWinAscent >= top, True)
    check('win descent covers the glyphs (%d)' % bottom, o.usWinDescent >= bottom, True)
    # The TrueType generator's .notdef is as wide as the source's (a
    # TrueType or OpenType source; a Type 1 import gives none).
    notdef = f.getGlyphOrder()[0]
    if 'glyf' in f and not src.get('type1') and '.notdef' in src['widths']:
        w = src['widths']['.notdef']
        check('.notdef advance', f['hmtx'][notdef][0], w * s, width_tolerance(src, w, upem, body))
    # Every advance the source's, scaled, within the roundings (.notdef is
    # the generator's own in the OpenType-CFF export, and checked above).
    worst, at, off = 0, None, []
    for g in f.getGlyphOrder():
        if g not in src['widths'] or g == '.notdef':
            continue
        w = src['widths'][g]
        d = abs(f['hmtx'][g][0] - w * s)
        if d > worst:
            worst, at = d, g
        if d > width_tolerance(src, w, upem, body):
            off.append('%s %d (source %g)' % (g, f['hmtx'][g][0], w))
    check('advances beyond the roundings (largest difference %.2f, %s; %d glyphs)' % (worst, at, len(off)),
          off[:8], [])


def pfm_widths(path):
    data = open(path, 'rb').read()
    first, last = data[95], data[96]
    ext = struct.unpack_from('<I', data, 123)[0]
    return {c: struct.unpack_from('<H', data, ext + 2 * (c - first))[0] for c in range(first, last + 1)}, data


def compare_type1(src, out, body):
    tol = tolerance(src, 1000, body)
    from fontTools.t1Lib import T1Font
    t1 = T1Font(out)
    t1.parse()
    font = t1.font
    fi = font['FontInfo']
    check('FontName', font['FontName'], src['ps'])
    check('FamilyName', fi.get('FamilyName'), src['family'])
    check('FullName', fi.get('FullName'), src['full'])
    s = 1000 / src['upem']
    check('FontInfo UnderlinePosition', fi.get('UnderlinePosition'), src['ulpos'] * s, tol)
    check('FontInfo UnderlineThickness', fi.get('UnderlineThickness'), src['ulthick'] * s, tol)
    check('FontInfo ItalicAngle', float(fi.get('ItalicAngle', 0)), src['angle'], 0.05)
    base = os.path.splitext(out)[0]
    head, chars = afm_values(base + '.afm')
    check('AFM FontName', head.get('FontName'), font['FontName'])
    check('AFM FamilyName', head.get('FamilyName'), fi.get('FamilyName'))
    check('AFM FullName', head.get('FullName'), fi.get('FullName'))
    check('AFM UnderlinePosition', float(head.get('UnderlinePosition', 'nan')), fi.get('UnderlinePosition'))
    check('AFM UnderlineThickness', float(head.get('UnderlineThickness', 'nan')), fi.get('UnderlineThickness'))
    check('AFM ItalicAngle', float(head.get('ItalicAngle', 'nan')), float(fi.get('ItalicAngle', 0)), 0.05)
    for key, k in (('CapHeight', 'cap'), ('XHeight', 'xh'), ('Ascender', 'afmasc'), ('Descender', 'afmdesc')):
        if k in src:
            check('AFM ' + key, float(head.get(key, 'nan')), src[k] * s, tol)
    # Every glyph once, with the font's width; codes are the Encoding's.
    widths = t1_widths(t1)
    listed = {c[2]: c for c in chars}
    check('glyphs of the font missing in the AFM', sorted(set(widths) - set(listed))[:8], [])
    check('AFM glyphs not in the font', sorted(set(listed) - set(widths))[:8], [])
    check('AFM lists each glyph once', len(listed), len(chars))
    encoding = font['Encoding']
    wrong_width = [c[2] for c in chars if c[2] in widths and c[1] != widths[c[2]]]
    check('AFM widths that are not the font\'s', wrong_width[:8], [])
    wrong_code = [(c[0], c[2]) for c in chars
                  if c[0] > 255 or (c[0] >= 0 and encoding[c[0]] != c[2]) or c[0] < -1]
    check('AFM codes that are not the Encoding\'s', wrong_code[:8], [])
    encoded = {encoding[c]: c for c in range(256) if encoding[c] != '.notdef'}
    unencoded = [c[2] for c in chars if c[0] == -1 and c[2] in encoded]
    check('encoded glyphs written as C -1', unencoded[:8], [])
    pfm, _ = pfm_widths(base + '.pfm')
    wrong_pfm = [(c[0], c[2], pfm.get(c[0])) for c in chars if 0 <= c[0] <= 255 and pfm.get(c[0]) != c[1]]
    check('PFM widths that are not the AFM\'s', wrong_pfm[:8], [])
    shared = [g for g in widths if g in src['widths'] and g != '.notdef']
    worst = max((abs(widths[g] - src['widths'][g] * s) for g in shared), default=0)
    off = ['%s %g (source %g)' % (g, widths[g], src['widths'][g]) for g in shared
           if abs(widths[g] - src['widths'][g] * s) > width_tolerance(src, src['widths'][g], 1000, body)]
    check('widths beyond the roundings (largest difference %.2f; %d glyphs)' % (worst, len(off)), off[:8], [])


def main():
    source, out, body = sys.argv[1], sys.argv[2], int(sys.argv[3])
    src = source_values(source, sys.argv[4] if len(sys.argv) > 4 else None)
    if out.endswith('.pfb'):
        compare_type1(src, out, body)
    else:
        compare_sfnt(src, out, body)
    if bad:
        print('differs:', ', '.join(bad))
    else:
        print('ok')


if __name__ == '__main__':
    main()
