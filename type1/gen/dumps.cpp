/*
 * Renders a packed hint stream or a ZiChar as readable text. Both dump functions return early when
 * there is no sink and dumps are disabled; otherwise they build one string and hand it to emit,
 * which appends it to the sink or prints it. The stream dump works out the length of each entry to
 * find the next one, while the character dump bounds its loops by the stored sizes as well as by
 * the counts.
 */
#include "type1/gen/dumps.h"

#include <cstdio>
#include <string_view>

#include "fontfiles/zi_char.h"
#include "stems/stem_utils.h"

namespace orl::type1 {

namespace {

constexpr const char* kKindNames[26] = {
    "ABSHORIZLINE", "ABSVERTLINE", "RELLINEFOGL", "RELHORIZLINE", "RELVERTLINE", "HORCURVEXTR", "VERTCURVEXTR",
    "RELCURVFOGL",  "RELHORCURVE", "RELVERTCURVE", "RELHORPOINT", "RELVERTPOINT", "HORPEAK",    "VERTPEAK",
    "HORIZSERIF",   "SPUR",        "FLEX",         "HORCOUNTER",  "VERTCOUNTER", "LEFTSPOT",   "RIGHTSPOT",
    "DIAGONAL",     "GENCUR",      "HORLGENCUR",   "VERTLGENCUR", "DIAGLGENCUR"};

// The widths are minimums, so a longer text widens its row, up to 255 characters. A row whose
// texts fit has 83 characters with its newline, like the rule lines of the header; widths and
// rules must change together.
std::string fmt_row(const char* range, const std::string& contents, const std::string& comment) {
  char b[256];
  std::snprintf(b, sizeof b, "| %-12s | %-24s | %-36s |\n", range, contents.c_str(), comment.c_str());
  return b;
}

void emit(std::string* sink, const std::string& text) {
  if (sink) *sink += text;
  else std::fputs(text.c_str(), stdout);
}

}  // namespace

std::string t1_dump_table_header() {
  const std::string rule = "+" + std::string(14, '-') + "+" + std::string(26, '-') + "+" + std::string(38, '-') + "+\n";
  return rule + fmt_row("byte", "contents", "comment") + rule;
}

// The two values of a zone differ by 256: 252 is -4 read as an unsigned byte.
std::string t1_zone_name(int r) {
  switch (r) {
    case 252: case -4: return "descender";
    case 253: case -3: return "x-height";
    case 254: case -2: return "cap height";
    case 255: case -1: return "baseline";
    default: return "";
  }
}

// The first of 0x40, 0x20 and 0x10 found set decides, and 0x04 picks the variant. 0x4C gives
// "vertical curve extremum, relative"; 0x34 gives "serif end", its 0x10 ignored.
std::string t1_flag_name(int f) {
  if (f & 0x40) {
    std::string s = (f & 0x04) ? "vertical curve extremum" : "horizontal curve extremum";
    if (f & 0x08) s += ", relative";
    return s;
  }
  if (f & 0x20) return (f & 0x04) ? "serif end" : "serif start";
  if (f & 0x10) return (f & 0x04) ? "vertical peak" : "horizontal peak";
  return "no flag";
}

const char* t1_hint_kind_name(int kind) { return kind >= 1 && kind <= 26 ? kKindNames[kind - 1] : "UNKNOWN "; }

void t1_debug_dump(const std::uint8_t* stream, std::int32_t n, std::string* sink) {
  if (sink == nullptr && !kT1DumpsEnabled) return;
  if (stream == nullptr) return;
  // The length does not count its own two bytes, hence length + 2 as the end below. The unsigned
  // cast keeps lengths above 32767 positive.
  const int length = static_cast<std::uint16_t>(orl::stems::peek_short(stream));
  std::string out = "number of points: " + std::to_string(n) + ", invisible horizontal lines: 0\n";
  out += t1_dump_table_header();
  out += fmt_row("0-1", std::to_string(length), "length of the image information");
  if (n <= 0 || length <= 2) {
    out += fmt_row("", "", "no digitizations");
  } else {
    // One row per entry: 255 marks a white vector before a contour start.
    int point = 0;
    for (int pos = 2; pos < length + 2 && point <= n;) {
      const std::uint8_t b = stream[pos];
      // Tested before the flag bits, because this entry is a single byte without coordinates.
      if (b == 255) {
        out += fmt_row(std::to_string(pos).c_str(), "255", "white vector: a contour starts");
        ++pos;
        continue;
      }
      // 0x01 and 0x02 drop the x or y bytes; otherwise 0x04 and 0x08 choose two bytes instead of
      // one. Flag 70 (0x46) at byte 2 has two x bytes and no y byte, so its hint byte is at 5 and
      // the row reads 2-5.
      const int dxb = (b & 0x01) ? 0 : (b & 0x04) ? 2 : 1;
      const int dyb = (b & 0x02) ? 0 : (b & 0x08) ? 2 : 1;
      int len = 1 + dxb + dyb;
      std::string comment = "point " + std::to_string(++point);
      if (b & 0x80) comment += ", curve control point";
      if (b & 0x40) {
        const std::uint8_t h = pos + len < length + 2 ? stream[pos + len] : 0;
        comment += ", hint " + t1_flag_name(h);
        ++len;
      }
      char range[32];
      std::snprintf(range, sizeof range, "%d-%d", pos, pos + len - 1);
      out += fmt_row(range, "flag " + std::to_string(b), comment);
      pos += len;
    }
  }
  out += t1_dump_table_header().substr(0, 81);
  emit(sink, out);
}

void t1_char_dump(const ZiChar& c, std::string* sink) {
  if (sink == nullptr && !kT1DumpsEnabled) return;
  char b[512];
  std::snprintf(b, sizeof b,
                "character %u  unit %d  points %d\n advance %.1f  lsb %.1f  extent %.1f  rsb %.1f\n"
                " x min %.1f  x max %.1f  y min %.1f  y max %.1f\n",
                c.code, c.scale, c.points.count, c.advance, c.lsb, c.extent, c.rsb, c.xmin, c.xmax, c.ymin, c.ymax);
  std::string out = b;
  out += "contours: " + std::to_string(c.contours.count) + "\n";
  for (int k = 0; k < c.contours.count && static_cast<std::uint32_t>(k) < c.contours.capacity; ++k) {
    std::snprintf(b, sizeof b, " %3d end %5d direction %2d level %2d storage %d\n", k + 1, c.contours.last[k],
                  c.contours.orientation[k], c.contours.nesting[k], c.contours.reserved[k]);
    out += b;
  }
  out += "outline:\n";
  for (int i = 0; i < c.points.count && static_cast<std::uint32_t>(i) < c.points.capacity; ++i) {
    std::snprintf(b, sizeof b, " %5d code %2d  %8.1f %8.1f\n", i, c.points.code[i], c.points.x[i], c.points.y[i]);
    out += b;
  }
  bool any = false;
  if (c.hints) {
    for (int k = 0; k < kZiHintKinds; ++k) {
      const ZiHintList& l = (*c.hints)[static_cast<std::size_t>(k)];
      if (l.count <= 0) continue;
      any = true;
      std::snprintf(b, sizeof b, "list %d  code %d  %s  bytes per entry %d  count %d  capacity %d\n", k + 1, l.kind,
                    t1_hint_kind_name(k + 1), l.entry_size, l.count, l.capacity);
      out += b;
      // Each entry takes one element of `entries` per two bytes. With 8 bytes per entry, count 3
      // and 10 elements stored, two entries are printed, as the third would need 12.
      const std::size_t words = l.entry_size / 2u;
      for (int e = 0; words > 0 && e < l.count && static_cast<std::size_t>(e + 1) * words <= l.entries.size(); ++e) {
        out += "  ";
        for (std::size_t w = 0; w < words; ++w) out += " " + std::to_string(l.entries[e * words + w]);
        out += "\n";
      }
    }
  }
  if (!any) out += "no instructions\n";
  emit(sink, out);
}

}  // namespace orl::type1
