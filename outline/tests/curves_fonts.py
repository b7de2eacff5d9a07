#!/usr/bin/python3
"""Font helper of the curve conversion tests (Debian's python3 with fontTools).

dump FONT OUT GLYPH...      writes the outlines of the named glyphs (composites
                            decomposed) of a TrueType or Type 1 (.pfb) font as
                            text: "glyph NAME ADVANCE", then per contour
                            "M x y", "L x y", "Q x1 y1 x y", "C x1 y1 x2 y2 x y"
                            and "Z", then "end". A glyph name "*composites"
                            lists the composite glyphs of a TrueType font
                            instead: "composite NAME" then one line
                            "component NAME DX DY T" per component (T 1 when
                            it is also scaled or turned).
build KIND UPEM IN OUT      builds a font from converted points: IN holds
                            "glyph NAME ADVANCE", "contour", "P CODE X Y" lines
                            (12 start, 15 on-curve, 14 control) and "end".
                            KIND tt makes a glyf font (code 14 = quadratic
                            off-curve point), cff a CFF font (two code-14 points
                            = the controls of one cubic).
"""
import sys

from fontTools.pens.basePen import BasePen


class SegmentPen(BasePen):
    """Writes single segments; quadratic runs are split into single quads."""

    def __init__(self, out):
        super().__init__(None)
        self.out = out
        self.start = None
        self.cur = None

    def _moveTo(self, p):
        self.out.append("M %r %r" % (float(p[0]), float(p[1])))
        self.start = p
        self.cur = p

    def _lineTo(self, p):
        self.out.append("L %r %r" % (float(p[0]), float(p[1])))
        self.cur = p

    def _qCurveToOne(self, p1, p2):
        self.out.append("Q %r %r %r %r" % (float(p1[0]), float(p1[1]), float(p2[0]), float(p2[1])))
        self.cur = p2

    def _curveToOne(self, p1, p2, p3):
        self.out.append("C %r %r %r %r %r %r" % tuple(float(v) for v in (*p1, *p2, *p3)))
        self.cur = p3

    def _closePath(self):
        if self.cur is not None and self.start is not None and tuple(self.cur) != tuple(self.start):
            self._lineTo(self.start)
        self.out.append("Z")
        self.start = None

    def _endPath(self):
        self._closePath()


def dump(font_path, out_path, names):
    lines = []
    if font_path.lower().endswith(".pfb"):
        from fontTools.t1Lib import T1Font
        font = T1Font(font_path)
        gs = font.getGlyphSet()
        for n in names:
            if n not in gs:
                continue
            g = gs[n]
            seg = []
            g.draw(SegmentPen(seg))
            lines.append("glyph %s %d" % (n, round(g.width)))
            lines.extend(seg)
            lines.append("end")
    else:
        from fontTools.ttLib import TTFont
        from fontTools.pens.recordingPen import DecomposingRecordingPen
        font = TTFont(font_path)
        gs = font.getGlyphSet()
        if names == ["*composites"]:
            glyf = font["glyf"]
            for n in font.getGlyphOrder():
                g = glyf[n]
                if g.isComposite():
                    lines.append("composite %s" % n)
                    for c in g.components:
                        moved_only = not hasattr(c, "transform")
                        lines.append("component %s %d %d %d" % (c.glyphName, c.x, c.y, 0 if moved_only else 1))
        else:
            for n in names:
                if n not in gs:
                    continue
                rec = DecomposingRecordingPen(gs)
                gs[n].draw(rec)
                lines.append("glyph %s %d" % (n, font["hmtx"][n][0]))
                rec.replay(SegmentPen(lines))
                lines.append("end")
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


def read_points(in_path):
    glyphs = []
    cur = None
    for line in open(in_path):
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "glyph":
            cur = {"name": parts[1], "advance": int(parts[2]), "contours": []}
            glyphs.append(cur)
        elif parts[0] == "contour":
            cur["contours"].append([])
        elif parts[0] == "P":
            cur["contours"][-1].append((int(parts[1]), round(float(parts[2])), round(float(parts[3]))))
    return glyphs


def draw_points(pen, contours, cubic):
    for pts in contours:
        # The closing point repeats the start: TrueType and CFF close implicitly.
        if len(pts) > 1 and pts[-1][1:] == pts[0][1:] and pts[-1][0] != 14:
            pts = pts[:-1]
        if not pts:
            continue
        pen.moveTo(pts[0][1:])
        offs = []
        for code, x, y in pts[1:]:
            if code == 14:
                offs.append((x, y))
                continue
            if not offs:
                pen.lineTo((x, y))
            elif cubic:
                pen.curveTo(offs[0], offs[1], (x, y))
            else:
                pen.qCurveTo(*offs, (x, y))
            offs = []
        if offs:
            if cubic:
                pen.curveTo(offs[0], offs[1], pts[0][1:])
            else:
                pen.qCurveTo(*offs, pts[0][1:])
        pen.closePath()


def build(kind, upem, in_path, out_path):
    from fontTools.fontBuilder import FontBuilder
    glyphs = read_points(in_path)
    order = [".notdef"] + [g["name"] for g in glyphs if g["name"] != ".notdef"]
    by_name = {g["name"]: g for g in glyphs}
    fb = FontBuilder(upem, isTTF=(kind == "tt"))
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    metrics = {}
    if kind == "tt":
        from fontTools.pens.ttGlyphPen import TTGlyphPen
        out = {}
        for n in order:
            pen = TTGlyphPen(None)
            if n in by_name:
                draw_points(pen, by_name[n]["contours"], False)
            out[n] = pen.glyph()
        fb.setupGlyf(out)
        glyf = fb.font["glyf"]
        for n in order:
            g = glyf[n]
            g.recalcBounds(glyf)
            adv = by_name[n]["advance"] if n in by_name else upem // 2
            metrics[n] = (adv, getattr(g, "xMin", 0))
    else:
        from fontTools.pens.t2CharStringPen import T2CharStringPen
        from fontTools.pens.boundsPen import BoundsPen
        charstrings = {}
        for n in order:
            adv = by_name[n]["advance"] if n in by_name else upem // 2
            pen = T2CharStringPen(adv, None)
            bp = BoundsPen(None)
            if n in by_name:
                draw_points(pen, by_name[n]["contours"], True)
                draw_points(bp, by_name[n]["contours"], True)
            charstrings[n] = pen.getCharString()
            metrics[n] = (adv, bp.bounds[0] if bp.bounds else 0)
        fb.setupCFF("CurvesTest-Regular", {"FullName": "CurvesTest Regular"}, charstrings, {})
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=upem, descent=-(upem // 4))
    fb.setupNameTable({"familyName": "CurvesTest", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=upem, usWinAscent=upem, usWinDescent=upem // 4)
    fb.setupPost()
    fb.save(out_path)


def main(argv):
    if len(argv) >= 4 and argv[1] == "dump":
        dump(argv[2], argv[3], argv[4:])
    elif len(argv) == 6 and argv[1] == "build":
        build(argv[2], int(argv[3]), argv[4], argv[5])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
