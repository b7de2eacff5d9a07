// Test typefaces of the Type 1 generator, made with our own writers from
// lmr10 (Latin Modern Roman 10, dumped with fontTools by the hint tests):
//
// - a ZB typeface: lmr10's cubic outlines at 15000 units per em, contours
//   in the hinted typefaces' direction (outer ones clockwise), one
//   RELHORIZLINE / RELVERTLINE entry a stem hint of lmr10 (at the points on
//   its edges), RELLINEFOGL entries at the baseline, x-height and cap
//   height, and composites made of two glyphs at an offset;
// - a ZI typeface of the same glyphs from their ZK form (the BE font
//   converted by outline/bezk_convert);
// - a layout (CHA) with composite rows, a VTM file and a job file of the
//   pipeline's form.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"
#include "fontfiles/zi_file.h"
#include "outline/bezk_convert.h"
#include "type1/gen/encoding.h"
#include "type1/gen/job_params.h"
#include "type1/gen/t1gen.h"
#include "cmdsys/type1_hints/tests/hint_support.h"

namespace t1gentest {

using orl::type1::test::DumpGlyph;

constexpr int kUnits = 15;  // 15000 units per em over lmr10's 1000
constexpr int kCap = 683, kXHeight = 431, kDescender = 194;

inline std::vector<DumpGlyph> lmr10_glyphs() {
#ifdef T1_FONT_DIR
  return orl::type1::test::read_dump(std::string(T1_FONT_DIR) + "/lmr10.txt");
#else
  return {};
#endif
}

// The glyphs of the fixture, by name; composites are made of two of them.
inline const std::vector<std::string>& plain_names() {
  static const std::vector<std::string> n = {
      "A", "B", "C", "D", "E", "H", "I", "O", "T", "V", "a", "b", "c", "d", "e", "g", "h", "i", "m", "n", "o",
      "s", "u", "x", "zero", "one", "five", "underscore", "period", "comma", "space", "dieresis", "acute"};
  return n;
}
struct CompositeSpec {
  const char* name;
  const char* base;
  const char* accent;
  int dx, dy;  // where the accent sits (lmr10 units)
};
inline const std::vector<CompositeSpec>& composite_specs() {
  static const std::vector<CompositeSpec> c = {
      {"odieresis", "o", "dieresis", 0, 0}, {"eacute", "e", "acute", 12, 0}, {"Odieresis", "O", "dieresis", 139, 252}};
  return c;
}

// The maker's number of a glyph name (from the built-in table).
inline int number_of(const std::string& name) {
  for (const auto& r : orl::type1::t1_standard_table())
    if (name == r.name && r.code != 252) return r.number;
  return 0;
}

// A contour of BE points reversed: the start stays first, the closing copy
// last; codes follow the segments (14 control, 15 after a cubic, 13 after
// a line).
inline void reverse_contours(std::vector<std::int16_t>& codes, std::vector<float>& x, std::vector<float>& y) {
  const int n = static_cast<int>(codes.size());
  int s = 0;
  while (s < n) {
    int e = s + 1;
    while (e < n && codes[e] != 12) ++e;  // [s, e)
    const int last = e - 1;               // the closing copy
    if (last - s >= 2) {
      std::reverse(x.begin() + s + 1, x.begin() + last);
      std::reverse(y.begin() + s + 1, y.begin() + last);
      std::vector<std::int16_t> seg(codes.begin() + s + 1, codes.begin() + last + 1);  // arrival codes
      // Reversing the path: the point before a control pair becomes its end.
      std::vector<bool> control(static_cast<std::size_t>(last - s - 1));
      for (int k = s + 1; k < last; ++k) control[static_cast<std::size_t>(last - 1 - k)] = codes[k] == 14;
      for (int k = s + 1; k <= last; ++k) {
        const bool c = k < last && control[static_cast<std::size_t>(k - s - 1)];
        const bool after_control = k - 1 > s && control[static_cast<std::size_t>(k - s - 2)];
        codes[k] = c ? 14 : after_control ? 15 : 13;
      }
    }
    s = e;
  }
}

struct Outline {
  std::string name;
  int number = 0, advance = 0;
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;  // lmr10 units, as fontTools gave them
  std::vector<orl::type1::StemHint> h, v;
};

inline std::optional<Outline> outline_of(const std::vector<DumpGlyph>& glyphs, const std::string& name) {
  const DumpGlyph* g = orl::type1::test::find_glyph(glyphs, name);
  if (!g) return std::nullopt;
  Outline o;
  o.name = name;
  o.number = number_of(name);
  o.advance = g->advance;
  o.codes = g->codes;
  o.x = g->x;
  o.y = g->y;
  o.h = g->h;
  o.v = g->v;
  return o;
}

// The composite: the base's outline followed by the accent's, moved.
inline Outline composite_of(const Outline& base, const Outline& accent, const CompositeSpec& c) {
  Outline o = base;
  o.name = c.name;
  o.number = number_of(c.name);
  for (std::size_t k = 0; k < accent.codes.size(); ++k) {
    o.codes.push_back(accent.codes[k]);
    o.x.push_back(accent.x[k] + static_cast<float>(c.dx));
    o.y.push_back(accent.y[k] + static_cast<float>(c.dy));
  }
  o.h.clear();
  o.v.clear();
  return o;
}

// The index of a non-control point whose coordinate lies within `tol` of
// the value (ZB: exact; ZK: the conversion may move points a little).
inline int point_on(const std::vector<std::int16_t>& codes, const std::vector<float>& c, float value, float tol) {
  int best = -1;
  float best_d = tol + 1;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == 14) continue;
    const float d = std::fabs(c[i] - value);
    if (d <= tol && d < best_d) {
      best = static_cast<int>(i);
      best_d = d;
    }
  }
  return best;
}

// A ZiChar from points at 15000 units (x from 0), with stem hints of the
// given stems and FOGL references.
inline std::unique_ptr<ZiChar> hinted_char(int number, int advance, std::vector<std::int16_t> codes,
                                           std::vector<float> x, std::vector<float> y,
                                           const std::vector<orl::type1::StemHint>& h,
                                           const std::vector<orl::type1::StemHint>& v, ZiFile& f, float tol) {
  const int n = static_cast<int>(codes.size());
  auto c = zi_char_new(static_cast<std::uint32_t>(n + 1), static_cast<std::uint32_t>(n + 1));
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (int i = 0; i < n; ++i) {
    if (i == 0 || x[i] < xmin) xmin = x[i];
    if (i == 0 || x[i] > xmax) xmax = x[i];
    if (i == 0 || y[i] < ymin) ymin = y[i];
    if (i == 0 || y[i] > ymax) ymax = y[i];
  }
  const float lsb = n > 0 ? xmin : 0;
  for (int i = 0; i < n; ++i) {
    c->points.code[i] = codes[i];
    c->points.x[i] = x[i] - lsb;
    c->points.y[i] = y[i];
  }
  c->points.count = n;
  int nc = 0;
  for (int i = 1; i <= n; ++i)
    if (i == n || codes[i] == 12) {
      c->contours.last[nc] = i - 1;
      c->contours.orientation[nc] = -1;
      ++nc;
    }
  c->contours.count = n > 0 ? nc : 0;
  c->code = static_cast<std::uint32_t>(number);
  c->scale = 1;
  c->point_count = n;
  c->advance = static_cast<float>(advance);
  c->lsb = lsb;
  c->extent = xmax - xmin;
  c->rsb = c->advance - lsb - c->extent;
  c->xmin = 0;
  c->xmax = xmax - xmin;
  c->ymin = ymin;
  c->ymax = ymax;
  c->pairs = f.pairs.get();
  for (bool vertical : {false, true}) {
    for (orl::type1::StemHint s : vertical ? v : h) {
      const auto& coord = vertical ? x : y;
      const float e0 = static_cast<float>(s.edge * kUnits), e1 = static_cast<float>((s.edge + s.width) * kUnits);
      const int a = point_on(codes, coord, e0, tol), b = point_on(codes, coord, e1, tol);
      if (a < 0 || b < 0) continue;
      std::int32_t index = 0;
      zi_pairs_add(static_cast<std::int16_t>(s.width * kUnits), 0, f.pairs->fort, index);
      const std::int16_t e[3] = {static_cast<std::int16_t>(b), static_cast<std::int16_t>(a),
                                 static_cast<std::int16_t>(index)};
      zi_hint_append((*c->hints)[(vertical ? RELVERTLINE : RELHORIZLINE) - 1], e);
    }
  }
  for (auto [height, line] : {std::pair{0, 2}, {kXHeight, 1}, {kCap, 0}}) {
    const int p = point_on(codes, y, static_cast<float>(height * kUnits), tol);
    if (p < 0) continue;
    const std::int16_t e[2] = {static_cast<std::int16_t>(p), static_cast<std::int16_t>(line)};
    zi_hint_append((*c->hints)[RELLINEFOGL - 1], e);
  }
  return c;
}

inline std::vector<Outline> fixture_outlines() {
  const std::vector<DumpGlyph> glyphs = lmr10_glyphs();
  std::vector<Outline> out;
  for (const std::string& name : plain_names())
    if (auto o = outline_of(glyphs, name)) out.push_back(*o);
  for (const CompositeSpec& c : composite_specs()) {
    auto b = outline_of(glyphs, c.base), a = outline_of(glyphs, c.accent);
    if (b && a) out.push_back(composite_of(*b, *a, c));
  }
  return out;
}

// A new ZI file with the header of lmr10 at 15000 units.
inline ZiFile* new_typeface(const std::string& path) {
  ZiFile* f = zi_file_new();
  if (zi_create(*f, path.c_str(), 0) != 0) return nullptr;
  f->fohd.unit_size = 15000;
  f->fohd.ascent = kCap * kUnits;
  f->fohd.second_height = kXHeight * kUnits;
  f->fohd.descent = kDescender * kUnits;
  zi_default_pairs(*f);
  return f;
}

inline bool close_typeface(ZiFile* f) {
  const int st = zi_save(*f);
  zi_file_close(*f);
  delete f;
  return st == 0;
}

// The ZB typeface of the fixture glyphs; the characters named in
// `counters` also get the HORCOUNTER / VERTCOUNTER lists that the ZB
// program's white-stem step makes.
inline bool write_zb(const std::string& path, const std::vector<Outline>& outlines,
                     const std::set<std::string>& counters = {"m", "E"}) {
  ZiFile* f = new_typeface(path);
  if (!f) return false;
  for (const Outline& o : outlines) {
    std::vector<std::int16_t> codes = o.codes;
    std::vector<float> x, y;
    for (float v : o.x) x.push_back(v * kUnits);
    for (float v : o.y) y.push_back(v * kUnits);
    reverse_contours(codes, x, y);
    auto c = hinted_char(o.number, o.advance * kUnits, codes, x, y, o.h, o.v, *f, 0.5f);
    if (counters.count(o.name)) {
      const orl::type1::HintZones zones{kCap * kUnits, kXHeight * kUnits, -kDescender * kUnits, 15000};
      orl::type1::test::run_chain(*c, zones);
    }
    std::uint32_t code = c->code;
    if (zi_char_access(3, *f, *c, code) != 0) return false;
  }
  return close_typeface(f);
}

// The ZI typeface: the glyphs written as a BE font (1000 units), converted
// to ZK at 15000 units, each ZK character stored with hints at the points
// nearest lmr10's stem edges.
inline bool write_zi(const std::string& dir, const std::string& path, const std::vector<Outline>& outlines,
                     std::string* why, std::map<std::string, std::vector<std::pair<float, float>>>* zk_points = nullptr) {
  const std::string be = dir + "/lmr10.be", zk = dir + "/lmr10.zk";
  {
    orl::rws::RecordFont font(41, 400000);
    if (int st = font.create(be, "lmr10", "be"); st != 0) return *why = "create be", false;
    font.header()[60] = 1000;
    if (font.save() != 0 || font.close() != 0 || font.open(be, false, true) != 0) return *why = "reopen be", false;
    for (const Outline& o : outlines) {
      orl::rws::Character c;
      c.header[orl::rws::kSlotNumber] = static_cast<float>(o.number);
      std::vector<std::int16_t> codes = o.codes;
      std::vector<float> x = o.x, y = o.y;
      reverse_contours(codes, x, y);
      for (std::size_t k = 0; k < codes.size(); ++k) c.add(codes[k], x[k], y[k]);
      if (!x.empty()) {
        namespace r = orl::rws;
        const float x0 = *std::min_element(x.begin(), x.end()), x1 = *std::max_element(x.begin(), x.end());
        c.header[r::kSlotAdvance] = static_cast<float>(o.advance);
        c.header[r::kSlotLsb] = x0;
        c.header[r::kSlotBlack] = x1 - x0;
        c.header[r::kSlotRsb] = static_cast<float>(o.advance) - x1;
        c.header[r::kSlotXMin] = x0;
        c.header[r::kSlotXMax] = x1;
        c.header[r::kSlotYMin] = *std::min_element(y.begin(), y.end());
        c.header[r::kSlotYMax] = *std::max_element(y.begin(), y.end());
      } else {
        c.header[orl::rws::kSlotAdvance] = static_cast<float>(o.advance);
      }
      int n = o.number;
      if (int st = font.be("NEW  ", &n, c, true); st != 0) return *why = "write be " + o.name, false;
    }
    if (font.save() != 0 || font.close() != 0) return *why = "save be", false;
  }
  std::int32_t status = 0;
  orl::outline::BezkConvertArgs a{be.c_str(), zk.c_str(), "be", "zk", 15000, 1, &status, nullptr};
  orl::outline::convert_bezk_font(a);
  if (status != 0) return *why = "convert " + std::to_string(status), false;
  orl::rws::RecordFont font(42, 400000);
  if (font.open(zk, true) != 0) return *why = "open zk", false;
  ZiFile* f = new_typeface(path);
  if (!f) return *why = "create zi", false;
  for (const Outline& o : outlines) {
    orl::rws::Character c;
    int n = o.number;
    if (font.zk("READ ", &n, c) != 0) return *why = "read zk " + o.name, false;
    // (The conversion gives an empty character no header values.)
    const int advance =
        c.codes.empty() ? o.advance * kUnits : static_cast<int>(std::lround(c.header[orl::rws::kSlotAdvance]));
    // The ZK record's x starts at its left side bearing.
    std::vector<float> x = c.x;
    const float lsb = c.header[orl::rws::kSlotLsb];
    float xmin = x.empty() ? 0 : *std::min_element(x.begin(), x.end());
    for (float& v : x) v += lsb - xmin;
    if (zk_points)
      for (std::size_t k = 0; k < x.size(); ++k) (*zk_points)[o.name].emplace_back(x[k] / kUnits, c.y[k] / kUnits);
    auto z = hinted_char(o.number, advance, c.codes, x, c.y, o.h, o.v, *f, 20.0f);
    std::uint32_t code = z->code;
    if (zi_char_access(3, *f, *z, code) != 0) return *why = "write zi " + o.name, false;
  }
  font.close();
  if (!close_typeface(f)) return *why = "save zi", false;
  return true;
}

// The layout: every fixture glyph with its number, PSNum (its standard
// code) and ANNum, composites with their two parts.
inline std::string layout_text(const std::vector<Outline>& outlines, bool with_notdef = true) {
  std::string t = "Version 002.000\nStarttable\nBrennoNum;BrennoComp;BrennoComp;PSNum;PSName;ANNum\n";
  for (const Outline& o : outlines) {
    int p1 = 0, p2 = 0;
    for (const CompositeSpec& c : composite_specs())
      if (o.name == c.name) p1 = number_of(c.base), p2 = number_of(c.accent);
    int code = -1;
    for (const auto& r : orl::type1::t1_standard_table())
      if (o.name == r.name) code = r.code;
    t += std::to_string(o.number) + ";" + (p1 ? std::to_string(p1) : "") + ";" + (p2 ? std::to_string(p2) : "") +
         ";" + std::to_string(code) + ";" + o.name + ";" + std::to_string(code) + "\n";
  }
  if (with_notdef) t += "999;;;-1;.notdef;-1\n";
  return t + "Endtable\n";
}

inline std::string vtm_text() {
  return "StartFontMetrics 2.0\n"
         "Bodysize 15000\n"
         "FontName LMRoman10-Regular\n"
         "FullName LM Roman 10 Regular\n"
         "FamilyName LM Roman 10\n"
         "Weight Normal\n"
         "Copyright (c) the Latin Modern fonts\n"
         "Notice test font\n"
         "Version 2.004\n"
         "IsFixedPitch false\n"
         "CapHeight 10245\n"
         "XHeight 6465\n"
         "UniqueID 5012345\n"
         "EndFontMetrics\n";
}

// The job file of the pipeline's Type 1 step.
inline std::string job_text(const std::string& source, const std::string& second, const std::string& output,
                            int fli, const std::string& key = "PSNum") {
  char cto[32];
  std::snprintf(cto, sizeof cto, "cto %5.1f\n", 70.0);
  return "l\narc 9999,9999,9999\ntyp " + source + "," + second + "," + output + "\n" + cto +
         "fli " + std::to_string(fli) + "\ncin " + key + "\nrun\nend\n";
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Collects the messages of a run.
inline std::vector<std::string>& messages() {
  static std::vector<std::string> m;
  return m;
}
inline void collect(int, const char* text) { messages().push_back(text); }
inline int count_of(const std::string& text) {
  return static_cast<int>(std::count(messages().begin(), messages().end(), text));
}

// Runs t1gen on a job file in `dir` (the current directory while it runs)
// with the layout as the parameter path.
inline void run_t1gen(const std::string& dir, const std::string& job, const std::string& layout,
                      std::string* terminal = nullptr) {
  namespace cs = orl::cmdsys;
  messages().clear();
  std::string sink;
  cs::terminal_capture(terminal ? terminal : &sink);
  char cwd[4096];
  const bool have_cwd = ::getcwd(cwd, sizeof cwd) != nullptr;
  EXPECT_EQ(::chdir(dir.c_str()), 0);
  std::memset(&cs::iofile, ' ', sizeof cs::iofile);
  std::memcpy(cs::iofile.title, "T1 Processing", 13);
  std::memcpy(cs::iofile.command, job.c_str(), std::min<std::size_t>(job.size(), cs::kPathLength - 1));
  std::memcpy(cs::iofile.parameter, layout.c_str(), std::min<std::size_t>(layout.size(), cs::kPathLength - 1));
  cs::iofile.unit_digits[0] = ' ';
  cs::init_units();
  cs::init_command_tables();
  cs::init_stem_capacity();
  orl::type1::t1gen(collect);
  if (have_cwd) EXPECT_EQ(::chdir(cwd), 0);
  cs::terminal_reset();
}

}  // namespace t1gentest
