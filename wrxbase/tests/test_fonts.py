#!/usr/bin/python3
"""Small source fonts for WRX Base's tests (Debian's python3 with fontTools).

test_fonts.py ttf OUT.ttf KEY=VALUE...   a TrueType font (fontBuilder)
test_fonts.py otf OUT.otf KEY=VALUE...   an OpenType CFF font (fontBuilder)
test_fonts.py t1 OUT.pfb KEY=VALUE...    a Type 1 font (t1asm from t1utils)

Every font holds .notdef, space, H, O, d, p, x, underscore and Aacute (whose
top reaches `top`, above every vertical metric), each a box or a box with a
hole, in units of `upem`. Keys (defaults in DEFAULTS): family, style, full,
ps (names 1, 2, 4, 6 or FamilyName, Weight, FullName, FontName), upem,
ascender, descender, linegap (hhea), typoasc, typodesc, typogap, winasc,
windesc, xheight, capheight, ulpos, ulthick, strikepos, strikesize, angle,
fsselection, top (the Aacute's top), width (the H's advance), advances
(glyph:advance pairs, comma-separated, that replace those glyphs' advances).
"""
import os
import subprocess
import sys

DEFAULTS = {
    'family': 'Probe Sans', 'style': 'Regular', 'full': 'Probe Sans Regular', 'ps': 'ProbeSans-Regular',
    'upem': '2048', 'ascender': '1900', 'descender': '-500', 'linegap': '0', 'typoasc': '1500',
    'typodesc': '-500', 'typogap': '400', 'winasc': '1950', 'windesc': '550', 'xheight': '1100',
    'capheight': '1450', 'ulpos': '-150', 'ulthick': '100', 'strikepos': '550', 'strikesize': '100',
    'angle': '0', 'fsselection': '0x40', 'top': '2200', 'width': '1229', 'advances': '',
}


def options(args):
    o = dict(DEFAULTS)
    for a in args:
        k, _, v = a.partition('=')
        if k not in o:
            sys.exit('unknown key ' + k)
        o[k] = v
    return o


def boxes(o):
    """Per glyph: (advance, [contours as lists of (x, y)], unicode)."""
    u = int(o['upem'])
    s = u / 1000.0

    def box(x0, y0, x1, y1, clockwise=True):
        pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        pts = [(round(x * s), round(y * s)) for x, y in pts]
        return pts if clockwise else list(reversed(pts))

    cap = int(o['capheight']) / s
    xh = int(o['xheight']) / s
    desc = int(o['typodesc']) / s
    top = int(o['top']) / s
    w = int(o['width'])
    glyphs = {
        '.notdef': (round(500 * s), [box(50, 0, 450, 700), box(100, 50, 400, 650, False)], None),
        'space': (round(250 * s), [], 0x20),
        'H': (w, [box(80, 0, 520, cap)], 0x48),
        'O': (round(640 * s), [box(60, -10, 580, cap + 10), box(140, 70, 500, cap - 70, False)], 0x4F),
        'd': (round(560 * s), [box(60, -10, 500, cap + 40)], 0x64),
        'p': (round(560 * s), [box(60, desc, 500, xh)], 0x70),
        'x': (round(500 * s), [box(40, 0, 460, xh)], 0x78),
        'underscore': (round(500 * s), [box(0, -125, 500, -75)], 0x5F),
        'Aacute': (round(600 * s), [box(40, 0, 560, cap), box(250, cap + 60, 350, top)], 0xC1),
    }
    for pair in filter(None, o['advances'].split(',')):
        name, _, adv = pair.partition(':')
        glyphs[name] = (int(adv),) + glyphs[name][1:]
    return glyphs


def names(o):
    return {'familyName': o['family'], 'styleName': o['style'], 'fullName': o['full'], 'psName': o['ps'],
            'uniqueFontIdentifier': o['ps'] + '-probe', 'version': 'Version 1.000'}


def sfnt(path, o, cff):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    g = boxes(o)
    order = list(g)
    fb = FontBuilder(int(o['upem']), isTTF=not cff)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({v[2]: k for k, v in g.items() if v[2] is not None})
    metrics = {}
    drawn = {}
    for name, (adv, contours, _) in g.items():
        pen = T2CharStringPen(adv, None) if cff else TTGlyphPen(None)
        for c in contours:
            pen.moveTo(c[0])
            for p in c[1:]:
                pen.lineTo(p)
            pen.closePath()
        drawn[name] = pen.getCharString() if cff else pen.glyph()
        xs = [p[0] for c in contours for p in c]
        metrics[name] = (adv, min(xs) if xs else 0)
    if cff:
        fb.setupCFF(o['ps'], {'FullName': o['full'], 'FamilyName': o['family'], 'Weight': o['style'],
                              'ItalicAngle': float(o['angle']), 'UnderlinePosition': int(o['ulpos']),
                              'UnderlineThickness': int(o['ulthick'])}, drawn, {})
    else:
        fb.setupGlyf(drawn)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=int(o['ascender']), descent=int(o['descender']), lineGap=int(o['linegap']))
    fb.setupNameTable(names(o))
    fb.setupOS2(sTypoAscender=int(o['typoasc']), sTypoDescender=int(o['typodesc']),
                sTypoLineGap=int(o['typogap']), usWinAscent=int(o['winasc']), usWinDescent=int(o['windesc']),
                sxHeight=int(o['xheight']), sCapHeight=int(o['capheight']), yStrikeoutPosition=int(o['strikepos']),
                yStrikeoutSize=int(o['strikesize']), fsSelection=int(o['fsselection'], 0), version=4,
                achVendID='PRBE')
    fb.setupPost(italicAngle=float(o['angle']), underlinePosition=int(o['ulpos']),
                 underlineThickness=int(o['ulthick']))
    fb.save(path)


def type1(path, o):
    """A Type 1 font in t1asm's text form, assembled to a PFB."""
    g = boxes(o)
    lines = ['%!PS-AdobeFont-1.0: {} 001.000'.format(o['ps']), '11 dict begin', '/FontInfo 9 dict dup begin',
             '/version (001.000) readonly def', '/Notice (Probe font) readonly def',
             '/FullName ({}) readonly def'.format(o['full']), '/FamilyName ({}) readonly def'.format(o['family']),
             '/Weight ({}) readonly def'.format(o['style']), '/ItalicAngle {} def'.format(o['angle']),
             '/isFixedPitch false def', '/UnderlinePosition {} def'.format(o['ulpos']),
             '/UnderlineThickness {} def'.format(o['ulthick']), 'end readonly def',
             '/FontName /{} def'.format(o['ps']), '/PaintType 0 def', '/FontType 1 def',
             '/FontMatrix [0.001 0 0 0.001 0 0] readonly def', '/Encoding 256 array',
             '0 1 255 {1 index exch /.notdef put} for']
    for name, (_, _, code) in g.items():
        if code is not None:
            lines.append('dup {} /{} put'.format(code, name))
    lines += ['readonly def', '/FontBBox {0 -250 1000 1100} readonly def', 'currentdict end',
              'currentfile eexec', 'dup /Private 8 dict dup begin', '/RD {string currentfile exch readstring pop} executeonly def',
              '/ND {noaccess def} executeonly def', '/NP {noaccess put} executeonly def',
              '/BlueValues [-10 0 700 710] def', '/MinFeature {16 16} def', '/password 5839 def',
              '/lenIV 4 def', '/Subrs 0 array', 'ND', '2 index /CharStrings {} dict dup begin'.format(len(g))]
    for name, (adv, contours, _) in g.items():
        cs = ['0 {} hsbw'.format(adv)]
        x, y = 0, 0
        for c in contours:
            (px, py) = c[0]
            cs.append('{} {} rmoveto'.format(px - x, py - y))
            x, y = px, py
            for (px, py) in c[1:]:
                cs.append('{} {} rlineto'.format(px - x, py - y))
                x, y = px, py
            cs.append('closepath')
        cs.append('endchar')
        lines.append('/{} {{\n\t{}\n}} ND'.format(name, '\n\t'.join(cs)))
    lines += ['end', 'end', 'readonly put', 'noaccess put', 'dup /FontName get exch definefont pop',
              'mark currentfile closefile', 'cleartomark']
    src = path + '.txt'
    with open(src, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    subprocess.run(['/usr/bin/t1asm', '-b', src, path], check=True)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    o = options(sys.argv[3:])
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    if kind == 't1':
        # A Type 1 font is in 1000 units.
        o['upem'] = '1000'
        type1(out, o)
    else:
        sfnt(out, o, kind == 'otf')
    print('ok')


if __name__ == '__main__':
    main()
