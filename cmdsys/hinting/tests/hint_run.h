// Hinting runs as the conversion pipeline sets them up: real glyphs (the
// contour check's fontTools dumps of lmr10 and DejaVu Sans) written as a BE
// record font numbered as the pipeline's group files expect (A-Z from 101,
// a-z from 301, every other glyph from 2001), its heights in the header,
// converted to ZK at 15000 units by the outline conversion; the pipeline's
// group files and its two-block command file; iofile and the work buffers
// as the front end provides them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/hinting/hint_programs.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/tests/cmdsys_fixture.h"
#include "cmdsys/units.h"
#include "fontfiles/record_font.h"
#include "fontfiles/zi_char.h"
#include "outline/bezk_convert.h"
#include "outside/contourcheck/tests/real_fonts.h"

namespace orl::cmdsys::testing {

namespace ct = contourcheck::test;

// Entry i of the hint list of the given kind (1-based), as its words.
inline std::vector<int16_t> hint_entry(const ZiChar& c, int kind, int i) {
  const ZiHintList& l = (*c.hints)[kind - 1];
  const int w = l.entry_size / 2;
  return {l.entries.begin() + i * w, l.entries.begin() + (i + 1) * w};
}

inline int pipeline_code(const std::string& name, int index) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return 101 + (name[0] - 'A');
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return 301 + (name[0] - 'a');
  return 2001 + index;
}

struct NumberedGlyph {
  int code;
  std::string name;
  std::vector<std::int16_t> kinds;
  std::vector<float> x, y;
};

// The glyphs of a dump (the first `limit`), numbered for the group files.
inline std::vector<NumberedGlyph> numbered_glyphs(const char* font, int limit) {
  std::vector<NumberedGlyph> out;
  int n = 0;
  for (const ct::Glyph& g : ct::load_dump(ct::font_dump(font))) {
    if (n++ >= limit) break;
    NumberedGlyph o{pipeline_code(g.name, g.index), g.name, {}, {}, {}};
    o.kinds.assign(g.points.kinds.begin(), g.points.kinds.end());
    o.x.assign(g.points.x.begin(), g.points.x.end());
    o.y.assign(g.points.y.begin(), g.points.y.end());
    out.push_back(std::move(o));
  }
  return out;
}

// Heights of a font in its units: cap height from H, x-height from x,
// descender from p.
struct Heights {
  int cap = 0, x_height = 0, descender = 0;
};
inline Heights font_heights(const std::vector<NumberedGlyph>& glyphs) {
  Heights h;
  for (const auto& g : glyphs) {
    if (g.y.empty()) continue;
    const float top = *std::max_element(g.y.begin(), g.y.end()), low = *std::min_element(g.y.begin(), g.y.end());
    if (g.name == "H") h.cap = static_cast<int>(top);
    if (g.name == "x") h.x_height = static_cast<int>(top);
    if (g.name == "p") h.descender = static_cast<int>(-low);
  }
  return h;
}

// Writes the BE font; "" on failure (the reason in why).
inline std::string write_be_font(const std::string& path, const std::vector<NumberedGlyph>& glyphs, int body,
                                 const Heights& h, std::string& why) {
  orl::rws::RecordFont f(ct::kWriteUnit, 400000);
  int st = f.create(path, "wrxfont", "be");
  if (st != 0) return why = "create " + std::to_string(st), "";
  f.header()[59] = static_cast<std::int16_t>(h.cap);
  f.header()[60] = static_cast<std::int16_t>(body);
  f.header()[61] = static_cast<std::int16_t>(h.x_height);
  f.header()[62] = static_cast<std::int16_t>(h.descender);
  if ((st = f.save()) != 0 || (st = f.close()) != 0) return why = "save " + std::to_string(st), "";
  if ((st = f.open(path, false, true)) != 0) return why = "open " + std::to_string(st), "";
  for (const auto& g : glyphs) {
    orl::rws::Character c;
    c.header[orl::rws::kSlotNumber] = static_cast<float>(g.code);
    for (size_t k = 0; k < g.kinds.size(); ++k) c.add(g.kinds[k], g.x[k], g.y[k]);
    int n = g.code;
    if ((st = f.be("NEW  ", &n, c, true)) != 0) return why = "glyph " + g.name + " " + std::to_string(st), "";
  }
  if ((st = f.save()) != 0 || (st = f.close()) != 0) return why = "save " + std::to_string(st), "";
  return path;
}

inline std::string convert_to_zk(const std::string& be, const std::string& zk, std::string& why) {
  std::int32_t status = 0;
  orl::outline::BezkConvertArgs a{be.c_str(), zk.c_str(), "be", "zk", 15000, 1, &status, nullptr};
  orl::outline::convert_bezk_font(a);
  if (status != 0) return why = "conversion status " + std::to_string(status), "";
  return zk;
}

// The glyphs at 15000 units per em, as the pipeline brings a font before
// hinting.
inline std::vector<NumberedGlyph> at_15000(std::vector<NumberedGlyph> glyphs, int body) {
  const float f = 15000.0f / static_cast<float>(body);
  for (auto& g : glyphs)
    for (size_t k = 0; k < g.x.size(); ++k) g.x[k] = std::round(g.x[k] * f), g.y[k] = std::round(g.y[k] * f);
  return glyphs;
}

// A made font kept for the whole test process (made once, copied into each
// test's folder): ZK through the outline conversion, BE written at 15000
// units.
inline std::string made_font(const char* font, int limit, bool zk, std::string& why) {
  ct::ScratchFonts& s = ct::ScratchFonts::get();
  const std::string key = std::string("numbered-") + font + "-" + std::to_string(limit) + (zk ? ".zk" : ".be");
  if (auto it = s.made.find(key); it != s.made.end()) return it->second;
  auto glyphs = numbered_glyphs(font, limit);
  if (glyphs.empty()) return why = "no glyph dump of " + std::string(font), "";
  int body = ct::body_size(font);
  if (!zk) glyphs = at_15000(glyphs, body), body = 15000;
  const std::string be = s.file(key + ".be");
  if (write_be_font(be, glyphs, body, font_heights(glyphs), why).empty()) return "";
  std::string path = be;
  if (zk && convert_to_zk(be, s.file(key), why).empty()) return "";
  if (zk) path = s.file(key);
  s.made[key] = path;
  return path;
}

// The pipeline's group files and prep.bf (body size 15000).
inline void write_group_files(const std::filesystem::path& dir) {
  write_file(dir / "groups.da", "typ ,measure.bf,\nrun\ntyp ,white.bf,\nrun\ntyp ,all.bf,\nrun\ntyp ,keychar.bf,\nrun\nend\n");
  write_file(dir / "measure.bf", "chi\nchg 101,126\nchg 304,326\nchg 1701,1794\nend\n");
  write_file(dir / "white.bf", "chi\nchs 313\nend\n");
  write_file(dir / "all.bf", "chi\ncha\nend\n");
  write_file(dir / "keychar.bf", "chi\nchs 101\nend\n");
  write_file(dir / "prep.bf",
             "tvx\nxsm 1.200,30.000\nysm 1.200,30.000\nxcm 1.200,30.000\nycm 1.200,30.000\nslm 1.200,30.000\n"
             "xbm 150.000,200.000\nybm 150.000,200.000\nend\n");
}

// The pipeline's command file of one autohinting run, defaults of the
// record (raster 2048, tolerance 10.0, least stem length 500).
inline std::string hint_command_file(const std::string& source, bool zi, bool truetype, bool ignore_baselines = false) {
  const std::string name = source.substr(0, source.rfind('.'));
  const std::string h = name + (zi ? ".zi" : ".zb");
  const int r = truetype ? 2048 : 1000;
  const std::string common = "sgr 4\npgr " + std::to_string(r) + "," + std::to_string(r) +
                             "\npto  10.0\npsh 1.0\nfli 11\nfst 1\npbm   5.0\n";
  std::string s = "arc 9999,9999,9999\ntyp " + source + ",groups.da," + h + "\nchs 3\nppa 13\n" + common +
                  (ignore_baselines ? "fhl 1\n" : "fhl 0\n") + "run\nchi\n";
  s += "arc 9999,9999,9999\ntyp " + source + ",groups.da," + h + "\nppa " + (truetype ? "25" : "24") + "\nchs 3\n" +
       common + (ignore_baselines ? "fhl 1\n" : "") + "run\nend\n";
  return s;
}

// What a run left: result, callback texts, target buffer.
struct RunResult {
  int result = -99;
  std::vector<std::string> callbacks;
  std::string target;
};

inline std::vector<std::string>*& callback_sink() {
  static std::vector<std::string>* sink = nullptr;
  return sink;
}
inline void collect_callback(int level, const char* text) {
  if (callback_sink() && level == 0) callback_sink()->push_back(text);
}

// The front end's set-up of a run (the prerequisites of the programs) and
// the call. The buffers are those a front end allocates.
struct FrontEndBuffers {
  std::vector<std::int16_t> source = std::vector<std::int16_t>(1000000), target = std::vector<std::int16_t>(300000);
  std::vector<std::int16_t> record = std::vector<std::int16_t>(15600);
  std::vector<std::int16_t> codes = std::vector<std::int16_t>(30000);
  std::vector<float> x = std::vector<float>(30000), y = std::vector<float>(30000), header = std::vector<float>(17);
  std::vector<std::int16_t> be_codes = std::vector<std::int16_t>(30000);
  std::vector<float> be_x = std::vector<float>(30000), be_y = std::vector<float>(30000);
};

inline RunResult run_program(bool zb, const std::string& command_file, bool with_callback = true) {
  static FrontEndBuffers b;
  std::memset(&iofile, ' ', sizeof iofile);
  set_field(iofile.title, zb ? "ZB Processing" : "ZI Processing", true);
  set_field(iofile.command, command_file, true);
  set_field(iofile.unit_digits, " ", true);
  init_units();
  init_command_tables();
  init_stem_capacity();
  HintTypefaces& t = hint_typefaces;
  t.source_header = b.source.data();
  t.source_capacity = static_cast<int>(b.source.size());
  t.target_header = b.target.data();
  t.target_capacity = static_cast<int>(b.target.size());
  t.contour_directory = b.record.data();
  t.directory_capacity = static_cast<int>(b.record.size());
  t.point_codes = b.codes.data();
  t.x = b.x.data();
  t.y = b.y.data();
  t.char_header = b.header.data();
  t.point_capacity = static_cast<int>(b.codes.size());
  be_work = {b.be_codes.data(), b.be_x.data(), b.be_y.data(), static_cast<int>(b.be_codes.size())};
  init_zi_maxalloc();
  init_be_maxalloc();
  RunResult r;
  std::vector<char> buffer(kPathLength, 'x');
  buffer[kPathLength - 1] = '\0';
  char* target = buffer.data();
  callback_sink() = &r.callbacks;
  r.result = zb ? bezb(with_callback ? collect_callback : nullptr, target)
                : zi1(with_callback ? collect_callback : nullptr, target);
  callback_sink() = nullptr;
  r.target = target;
  return r;
}

// A ZI (or ZB) typeface read back through the ZI file layer.
class ZiReader {
 public:
  explicit ZiReader(const std::string& path) {
    std::int32_t fn = 4, size = 300000, st = 0;
    zi_file(fn, f_, path.c_str(), size, st);
    if (st != 0) f_ = nullptr;
  }
  ~ZiReader() {
    if (!f_) return;
    std::int32_t fn = 6, size = 0, st = 0;
    zi_file(fn, f_, "", size, st);
  }
  bool ok() const { return f_ != nullptr; }
  ZiFile& file() { return *f_; }
  // The character, or null.
  std::unique_ptr<ZiChar> read(std::uint32_t code) {
    auto c = zi_char_new(1, 1);
    if (!c || zi_char_access(1, *f_, *c, code) != 0) return nullptr;
    return c;
  }
  std::vector<std::uint32_t> codes() {
    std::vector<std::uint32_t> out;
    std::uint32_t code = 0;
    ZiCharEntry e;
    if (zi_find_char(*f_, 0, e) == 0) out.push_back(0);
    while (zi_next_char(*f_, code, e) == 0) out.push_back(code);
    return out;
  }

 private:
  ZiFile* f_ = nullptr;
};

}  // namespace orl::cmdsys::testing
