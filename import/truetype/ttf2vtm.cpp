// The VTM metrics file of an imported TrueType font (see ttf2vtm.h).
#include "import/truetype/ttf2vtm.h"

#include <cmath>
#include <cstring>

#include "fontfiles/fortran_style.h"
#include "fontfiles/mac_names.h"
#include "import/truetype/metrics_text.h"
#include "import/sfnt/glyph_outline.h"
#include "platform/core/safe_write.h"

namespace {

using orl::ttimport::appendf;

}  // namespace

// Turns an opened font into a text of keyword lines that is gathered in one string and written in
// a single call. The five tables come through a MetricsTableReader, whose bad status decides
// whether anything stands between the first and the last line. Font values pass through the
// scaled, box and height closures of ttf2vtm, which bring them from font units to the body size,
// while text from the name table goes out unscaled through write_name_entry. The table pointers
// belong to ttf2vtm and are freed after the last line that reads them.
void write_name_entry(const NameTable* t, int name_id, const char* key, std::string& out) {
  if (!t) return;
  for (int i = 0; i < t->count; ++i)
    if (is_windows_english_name(t->records[i], name_id))
      out += std::string(key) + " " + blanked_name_text(t->records[i].string) + "\n";
}

void ttf2vtm(const SfntFile* f, const char* path, int body, MsgProcedure cb, int* status) {
  *status = 0;
  // The callback may be null, so each report goes through this wrapper instead of calling cb
  // directly.
  auto say = [&](const std::string& s) {
    if (cb) cb(0, s.c_str());
  };
  if (body < 1) body = 15000;
  const std::string target = orl::ttimport::metrics_target(path ? path : "", "ttf2vtm", cb);
  orl::SafeFileWriter w(target);
  // The empty target is tested first: the || then skips open(), and both cases share one report
  // and status 1.
  if (target.empty() || !w.open()) {
    say("ttf2vtm: failed to open " + target + "\n");
    *status = 1;
    return;
  }
  say("ttf2vtm: created vtm file " + target + "\n");
  std::string out = "StartFontMetrics\n";

  HeadRecord* head = nullptr;
  Os2Record* os2 = nullptr;
  HheaRecord* hhea = nullptr;
  NameTable* name = nullptr;
  PostRecord* post = nullptr;
  orl::ttimport::MetricsTableReader read{f, cb};
  // A reference into read, so the test below sees the status that read_common leaves there.
  TtStatus& bad = read.bad;
  read.read_common(&head, &os2, &hhea, &name, &post);

  if (!bad) {
    const int upem = head && head->unitsPerEm > 0 ? head->unitsPerEm : 2048;
    // Body units per font unit. With body 15000 and 1000 units per em fs is 15, so a descender of
    // -250 is written as -3750.
    const float fs = static_cast<float>(body) / static_cast<float>(upem);
    using orl::ttimport::nearest;
    // The product is rounded once, at the end. At 2048 units and body 15000 fs is 7.32421875, and
    // an x-height of 1082 gives 7924.8, written as 7925.
    auto scaled = [&](double v) { return nearest(v * fs); };
    // yMax (or the box) of a reference character; false when not found.
    auto box = [&](int code, std::int16_t* ymin, std::int16_t* ymax) {
      std::int16_t x0, x1;
      // Starts as a failure, so the character counts as found only if the call sets it to 0. The x
      // extents are required by the call but not used here.
      int failed = 1;
      get_char_glyph_box(f, static_cast<std::uint16_t>(code), &x0, &x1, ymin, ymax, &failed);
      return failed == 0;
    };
    // Top edge of the character in body units. The fallback of two thirds of the body (10000 for
    // 15000) is already in those units and must not go through scaled.
    auto height = [&](int code) {
      std::int16_t y0, y1;
      return box(code, &y0, &y1) ? scaled(y1) : nearest(body * 2.0 / 3.0);
    };
    // The buffers start empty, so the test of full below can tell a missing name 4 from a present
    // one.
    char family[256] = "", subfamily[256] = "", psname[256] = "";
    write_name_entry(name, 0, "Copyright", out);
    write_name_entry(name, 0, "Notice", out);
    if (head) appendf(out, "Version %6.4f\n", fixed_to_double(head->fontRevision));
    write_name_entry(name, 6, "FontName", out);
    // The font's own full name (name 4); without one, family and style.
    char full[256] = "";
    copy_name_entry(name, 4, full, sizeof full);
    copy_name_entry(name, 1, family, sizeof family);
    copy_name_entry(name, 2, subfamily, sizeof subfamily);
    if (*full != '\0') appendf(out, "FullName %s\n", full);
    else appendf(out, "FullName %s %s\n", family, subfamily);
    if (post) appendf(out, "IsFixedPitch %s\n", post->isFixedPitch ? "true" : "false");
    // The ascender is the measured height of 'H'; the typographic ascender of OS/2 goes out
    // further down as FondAscender and TypoAscender.
    appendf(out, "Ascender %d\n", height('H'));
    if (os2) appendf(out, "Descender %d\n", scaled(os2->sTypoDescender));
    if (post) appendf(out, "UnderlinePosition %d\n", scaled(post->underlinePosition));
    if (post) appendf(out, "UnderlineThickness %d\n", scaled(post->underlineThickness));
    appendf(out, "Bodysize %d\n", body);
    // The heights the font states (OS/2 version 2 on), else those of 'H'
    // and 'x'.
    const bool stated = os2 && os2->version >= 2;
    // The > 0 test matters as well as the version: a table that states 0 gets the measured height,
    // not a zero line.
    appendf(out, "CapHeight %d\n", stated && os2->sCapHeight > 0 ? scaled(os2->sCapHeight) : height('H'));
    appendf(out, "FigureSize %d\n", height('5'));
    appendf(out, "XHeight %d\n", stated && os2->sxHeight > 0 ? scaled(os2->sxHeight) : height('x'));
    copy_name_entry(name, 6, psname, sizeof psname);
    appendf(out, "MacFileName %s\n", mac_printer_font_name(psname).c_str());
    copy_name_entry(name, 1, family, sizeof family);
    copy_name_entry(name, 2, subfamily, sizeof subfamily);
    // Family and style are joined without a blank, unlike in the FullName fallback: "Sample" and
    // "Bold" give "SampleBold".
    appendf(out, "FondName %s%s\n", family, subfamily);
    if (head) appendf(out, "MacStyle %d\n", head->macStyle);
    if (os2) {
      appendf(out, "FondAscender %d\n", scaled(os2->sTypoAscender));
      appendf(out, "FondDescender %d\n", scaled(os2->sTypoDescender));
      appendf(out, "FondLeading %d\n", scaled(os2->sTypoLineGap));
    }
    write_name_entry(name, 1, "FaceName", out);
    // Integer division drops the remainder: weight 400 gives 4, and so does 450.
    if (os2) appendf(out, "PCWeight %d\n", os2->usWeightClass / 100);
    out += "PitchAndFamily Dontcare\n";
    if (os2) {
      appendf(out, "SubScript %d\n", scaled(os2->ySubscriptYOffset));
      appendf(out, "SubScriptSize %d\n", scaled(os2->ySubscriptYSize));
      appendf(out, "SubscriptXSize %d\n", scaled(os2->ySubscriptXSize));
      appendf(out, "SuperScript %d\n", scaled(os2->ySuperscriptYOffset));
      appendf(out, "SuperScriptSize %d\n", scaled(os2->ySuperscriptYSize));
      appendf(out, "SuperscriptXSize %d\n", scaled(os2->ySuperscriptXSize));
    }
    // The underscore rows: its box, or defaults with a message.
    struct Underscore {
      const char* key;
      int kind;  // 0 offset (centre), 1 width, 2 lower offset
      // In body units already, so it is rounded but not scaled. At body 15000 the six rows fall
      // back to 10000, 1000, 1591, 792, -5103 and 1000.
      double fallback;
    } rows[] = {{"UnderlineOffset", 0, body * 2.0 / 3.0},
                {"UnderlineWidth", 1, body * 2.0 / 30.0},
                {"DoubleUpperUnderlineOffset", 0, body * 1591.0 / 15000.0},
                {"DoubleUpperUnderlineWidth", 1, body * 792.0 / 15000.0},
                {"DoubleLowerUnderlineOffset", 2, body * -5103.0 / 15000.0},
                {"DoubleLowerUnderlineWidth", 1, body * 2.0 / 30.0}};
    // The box is looked up again for each row, so a font without an underscore gets one message
    // per row, each naming its key.
    for (const auto& r : rows) {
      std::int16_t y0 = 0, y1 = 0;
      int v;
      if (box('_', &y0, &y1)) {
        // With y0 = -200, y1 = -100 and fs = 15, the centre is -150 and the width 100: kind 0
        // gives -2250, kind 1 gives 1500, and kind 2 puts the lower line three widths below the
        // centre, at -450 units or -6750.
        double centre = (static_cast<double>(y1) + y0) / 2.0, width = static_cast<double>(y1) - y0;
        v = r.kind == 0 ? nearest((static_cast<double>(y1) + y0) * fs / 2.0)
            : r.kind == 1 ? scaled(width)
                          : scaled(centre - 3.0 * width);
      } else {
        say(std::string("underscore not found, using default ") + r.key + "\n");
        v = nearest(r.fallback);
      }
      appendf(out, "%s %d\n", r.key, v);
    }
    if (os2) {
      appendf(out, "StrikeOutOffset %d\n", scaled(os2->yStrikeoutPosition));
      appendf(out, "StrikeOutWidth %d\n", scaled(os2->yStrikeoutSize));
      appendf(out, "InternalLeading %d\n", scaled(os2->sTypoLineGap));
      appendf(out, "ExternalLeading %d\n", scaled(os2->sTypoLineGap));
    }
    // The angle is stored in 16.16 fixed point and written in tenths of a degree: -12 degrees is
    // -786432 and comes out as -120. It is an angle, so the body size plays no part.
    if (post) appendf(out, "Slant %d\n", nearest(static_cast<double>(post->italicAngle) * 10.0 / 65535.0));
    write_name_entry(name, 1, "FontFamilyName", out);
    write_name_entry(name, 1, "FamilyName", out);
    write_name_entry(name, 2, "SubfamilyName", out);
    write_name_entry(name, 3, "TrueTypeID", out);
    if (os2) {
      appendf(out, "WidthClass %d\n", os2->usWidthClass);
      // The high byte is the class and the low byte the subclass, so 0x0805 is written as "8 5".
      // The mask keeps a negative value from printing its sign extension.
      appendf(out, "FamilyClass %d %d\n", (os2->sFamilyClass >> 8) & 0xFF, os2->sFamilyClass & 0xFF);
      out += "Panose";
      // Each byte is printed as a signed value: 200 would appear as -56.
      for (std::uint8_t b : os2->panose) appendf(out, " %d", static_cast<std::int8_t>(b));
      out += "\n";
      // The four-byte tag has no terminating zero; the precision in %.4s stops the read at its
      // end.
      appendf(out, "VendID %.4s\n", reinterpret_cast<const char*>(os2->achVendID));
      appendf(out, "TypoAscender %d\n", scaled(os2->sTypoAscender));
      appendf(out, "TypoDescender %d\n", scaled(os2->sTypoDescender));
      appendf(out, "TypoLineGap %d\n", scaled(os2->sTypoLineGap));
    }
    if (hhea) {
      appendf(out, "AscenderHHEA %d\n", scaled(hhea->ascender));
      appendf(out, "DescenderHHEA %d\n", scaled(hhea->descender));
      appendf(out, "LineGapHHEA %d\n", scaled(hhea->lineGap));
    }
    if (head) appendf(out, "LowestRecPpem %d\n", head->lowestRecPPEM);
    if (os2) {
      appendf(out, "XavgCharWidth %d\n", scaled(os2->xAvgCharWidth));
      appendf(out, "WinAscent %d\n", scaled(os2->usWinAscent));
      appendf(out, "WinDescent %d\n", scaled(os2->usWinDescent));
      // Printed as a signed 16-bit number, so a value with the top bit set comes out negative,
      // while fsSelection below is printed as it stands.
      appendf(out, "FsType %d\n", static_cast<std::int16_t>(os2->fsType));
      appendf(out, "FsSelection %d\n", os2->fsSelection);
    }
    std::uint16_t notdef = 0;
    if (glyph0_advance(f, &notdef)) appendf(out, "NotdefWidth %d\n", scaled(notdef));
  }
  // Outside the test of bad, so the closing line is present even when a rejected table has left
  // out all the others.
  out += "EndFontMetrics\n";
  free_head_table(&head);
  free_os2_table(&os2);
  free_hhea_table(&hhea);
  free_name_table(&name);
  free_post_table(&post);
  // commit() is tried only after a complete write. Either failure gives the same report as a
  // failed open and sets status 1.
  if (!w.write(out.data(), out.size()) || !w.commit()) {
    say("ttf2vtm: failed to open " + target + "\n");
    *status = 1;
  }
}
