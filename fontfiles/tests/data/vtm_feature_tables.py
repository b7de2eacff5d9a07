"""Prints the OS/2, head, name and BASE values of an OpenType font, one
value a line ("TABLE field value"), for the feature-fragment test."""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
os2 = font["OS/2"]
for field in ("sTypoAscender", "sTypoDescender", "sxHeight", "sCapHeight",
              "usWeightClass", "usWidthClass", "fsType"):
    print("OS/2", field, getattr(os2, field))
p = os2.panose
print("OS/2 panose", " ".join(str(getattr(p, f)) for f in (
    "bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast",
    "bStrokeVariation", "bArmStyle", "bLetterForm", "bMidline", "bXHeight")))
print("head fontRevision %.3f" % font["head"].fontRevision)
for rec in font["name"].names:
    if rec.nameID in (9, 11, 14):
        print("name %d %d %d %d %s" % (rec.nameID, rec.platformID, rec.platEncID,
                                       rec.langID, rec.toUnicode()))
base = font["BASE"].table
for axis_name in ("HorizAxis", "VertAxis"):
    axis = getattr(base, axis_name)
    tags = axis.BaseTagList.BaselineTag
    for rec in axis.BaseScriptList.BaseScriptRecord:
        values = rec.BaseScript.BaseValues
        coords = " ".join("%s=%d" % (tags[i], c.Coordinate) for i, c in enumerate(values.BaseCoord))
        print("BASE", axis_name, rec.BaseScriptTag, tags[values.DefaultIndex], coords)
