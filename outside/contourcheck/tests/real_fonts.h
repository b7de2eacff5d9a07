// Real fonts for the check tests, taken the way the drivers take a font.
//
// The glyph dumps made at build time by dump_glyphs.py (Debian's fontTools)
// are written, once per test process, as a BE record font through the
// record-file layer (fontfiles/record_font.h, points as they are, character
// number = glyph index + 1). The BE checks read that font back into
// ZKCharData records through Zeprin; the ZK checks read the ZK font that
// convert_bezk_font makes of it, through Krastel. Both fonts live in a
// scratch folder that goes when the process ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "outline/bezk_convert.h"
#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/outline.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/krastel/krastel.h"
#include "outside/zeprin/zeprin.h"

namespace contourcheck::test {

struct Glyph {
  int index;
  std::string name;
  PointArrays points;            // as read back from the record font
  std::set<std::string> faults;  // "F" lines: the faults fontTools-based code sees
  int number() const { return index + 1; }
};

// The glyphs of a dump, with the points as fontTools gave them.
inline std::vector<Glyph> load_dump(const std::string& path) {
  std::vector<Glyph> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == 'G') {
      std::istringstream s(line.substr(2));
      Glyph g;
      int n = 0;
      s >> g.index >> g.name >> n;
      out.push_back(std::move(g));
      continue;
    }
    if (out.empty()) continue;
    if (line[0] == 'F') {
      out.back().faults.insert(line.substr(2));
      continue;
    }
    std::istringstream s(line);
    int k;
    double x, y;
    s >> k >> x >> y;
    out.back().points.kinds.push_back(static_cast<int16_t>(k));
    out.back().points.x.push_back(static_cast<float>(x));
    out.back().points.y.push_back(static_cast<float>(y));
  }
  return out;
}

inline std::string font_dump(const char* name) { return std::string(CHECK_FONT_DIR) + "/" + name + ".txt"; }

// Units per body of the test fonts (the TrueType font's em, the Type 1
// fonts' 1000).
inline int body_size(const std::string& font) { return font.rfind("DejaVu", 0) == 0 ? 2048 : 1000; }

// Record-file units of the tests; convert_bezk_font takes 10 and 11.
constexpr int kWriteUnit = 41, kReadUnitBE = 42, kReadUnitZK = 43;

// The scratch folder of this process, removed at exit.
class ScratchFonts {
 public:
  static ScratchFonts& get() {
    static ScratchFonts s;
    return s;
  }
  ~ScratchFonts() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  std::map<std::string, std::string> made;  // font name + format -> path

 private:
  ScratchFonts() {
    std::string t = (std::filesystem::temp_directory_path() / "contourcheck-XXXXXX").string();
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) dir_ = buf.data();
  }
  std::string dir_;
};

// The BE record font of a dump, written through the record-file layer; ""
// when it could not be written (the reason in *why).
inline std::string be_font(const char* font, std::string* why = nullptr) {
  ScratchFonts& s = ScratchFonts::get();
  const std::string key = std::string(font) + ".be";
  if (auto it = s.made.find(key); it != s.made.end()) return it->second;
  auto fail = [&](const std::string& what, int st) {
    if (why) *why = what + " (status " + std::to_string(st) + ")";
    return std::string();
  };
  const std::string path = s.file(key);
  const std::vector<Glyph> glyphs = load_dump(font_dump(font));
  if (glyphs.empty()) return fail("no glyph dump for " + std::string(font), 0);
  {
    orl::rws::RecordFont f(kWriteUnit, 30000);
    int st = f.create(path, font, "be");
    if (st != 0) return fail("create " + path, st);
    f.header()[60] = static_cast<std::int16_t>(body_size(font));
    if ((st = f.save()) != 0 || (st = f.close()) != 0) return fail("save " + path, st);
    if ((st = f.open(path, false, true)) != 0) return fail("open " + path, st);
    for (const Glyph& g : glyphs) {
      orl::rws::Character c;
      c.header[orl::rws::kSlotNumber] = static_cast<float>(g.number());
      for (size_t k = 0; k < g.points.kinds.size(); ++k) c.add(g.points.kinds[k], g.points.x[k], g.points.y[k]);
      int n = g.number();
      if ((st = f.be("NEW  ", &n, c, true)) != 0) return fail("write glyph " + g.name, st);
    }
    if ((st = f.save()) != 0 || (st = f.close()) != 0) return fail("save " + path, st);
  }
  s.made[key] = path;
  return path;
}

// The ZK font convert_bezk_font makes of the BE font, at the same body
// size; "" when the conversion failed (its messages in *why).
inline std::string zk_font(const char* font, std::string* why = nullptr) {
  ScratchFonts& s = ScratchFonts::get();
  const std::string key = std::string(font) + ".zk";
  if (auto it = s.made.find(key); it != s.made.end()) return it->second;
  const std::string be = be_font(font, why);
  if (be.empty()) return "";
  const std::string path = s.file(key);
  static thread_local std::string* messages = nullptr;
  std::string text;
  messages = &text;
  std::int32_t status = 0;
  orl::outline::BezkConvertArgs a{be.c_str(), path.c_str(), "be", "zk", 0, 1, &status,
                                  [](int, const char* m) {
                                    if (messages) *messages += std::string(m) + "\n";
                                  }};
  orl::outline::convert_bezk_font(a);
  messages = nullptr;
  if (status != 0) {
    if (why) *why = "conversion status " + std::to_string(status) + ":\n" + text;
    return "";
  }
  s.made[key] = path;
  return path;
}

// A record font open for reading through Zeprin (BE) or Krastel (ZK).
class FontReader {
 public:
  FontReader(const std::string& path, bool zk) : zk_(zk) {
    acc_.m_nFileKind = zk ? kFileKindZK : kFileKindBE;
    std::strncpy(acc_.m_szFilePath, path.c_str(), sizeof acc_.m_szFilePath - 1);
    acc_.m_nUnit = zk ? kReadUnitZK : kReadUnitBE;
    acc_.m_nFlag = 4;  // read only
    std::memcpy(acc_.m_szMode, "read ", 5);
    if (path.empty() || !acc_.AllocIOBuffer()) return;
    open_ = (zk ? Krastel_OpenFont(&acc_, nullptr) : Zeprin_OpenFont(&acc_, nullptr)) == 0;
  }
  ~FontReader() {
    if (open_) zk_ ? Krastel_CloseFont(&acc_) : Zeprin_CloseFont(&acc_);
  }
  FontReader(const FontReader&) = delete;
  FontReader& operator=(const FontReader&) = delete;

  bool is_open() const { return open_; }
  // Reads character `number` into ch; the status of the read.
  int read(int number, ZKCharData& ch) {
    if (!open_) return -1;
    return zk_ ? Krastel_GetCharKXY(&acc_, number, &ch) : Zeprin_GetCharKXY(&acc_, number, &ch);
  }

 private:
  BrennoFileAccessParam acc_;
  bool zk_;
  bool open_ = false;
};

// The glyphs of a font with the points as the record font gives them back
// (BE through Zeprin, or ZK through Krastel); the glyphs that read with a
// status other than 0 are left out and counted in *unread.
inline std::vector<Glyph> font_glyphs(const char* font, bool zk, int* unread = nullptr, std::string* why = nullptr) {
  std::vector<Glyph> glyphs = load_dump(font_dump(font));
  const std::string path = zk ? zk_font(font, why) : be_font(font, why);
  if (path.empty()) return {};
  FontReader r(path, zk);
  if (!r.is_open()) {
    if (why) *why = "cannot open " + path;
    return {};
  }
  std::vector<Glyph> out;
  int missing = 0;
  for (Glyph& g : glyphs) {
    ZKCharData ch;
    g.points = PointArrays();
    if (r.read(g.number(), ch) != 0 || !load_points(ch, g.points)) {
      ++missing;
      continue;
    }
    out.push_back(std::move(g));
  }
  if (unread) *unread = missing;
  return out;
}

// What a check function (Jastro_ImproveBEPoints1, Molvar_ImproveBEPoints1)
// reports on the glyph as the reader gives it, without correcting. A glyph
// that cannot be read gives the one message "not read (status n)", which no
// check gives.
template <class Tol, class Opt>
Collected check_glyph(FontReader& reader, const Glyph& g, const Tol& tol, const Opt& opt,
                      int (*check)(ZKCharData*, const Tol*, const Opt*, float*, float*, std::int32_t*,
                                   std::int32_t*, std::int32_t, MsgProcedure)) {
  Collected r;
  ZKCharData ch;
  if (int st = reader.read(g.number(), ch); st != 0) {
    r.messages.push_back("not read (status " + std::to_string(st) + ")");
    return r;
  }
  g_run = &r;
  check(&ch, &tol, &opt, nullptr, nullptr, nullptr, nullptr, 0, collect);
  g_run = nullptr;
  return r;
}

}  // namespace contourcheck::test
