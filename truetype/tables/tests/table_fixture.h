// Small glyph stores and whole fonts for the table builder tests, and the
// outside judges (fontTools, ots-sanitize, FreeType's validators).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontfiles/byte_cursor.h"
#include "fontfiles/zi_file.h"
#include "import/sfnt/sfnt_file.h"
#include "platform/core/child_process.h"
#include "truetype/job/glyph_store.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype::testing {

inline std::vector<std::uint8_t> be_words(std::initializer_list<int> w) {
  ByteSink s;
  for (int v : w) s.u16be(static_cast<std::uint16_t>(v));
  return s.bytes();
}

// A simple glyph: one rectangle contour (x0, y0)-(x1, y1), no instructions,
// short or long deltas as needed; even length.
inline std::vector<std::uint8_t> box_glyph(int x0, int y0, int x1, int y1) {
  ByteSink s;
  s.u16be(1);
  for (int v : {x0, y0, x1, y1}) s.u16be(static_cast<std::uint16_t>(v));
  s.u16be(3);  // endPts
  s.u16be(0);  // no instructions
  const int xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
  for (int i = 0; i < 4; ++i) s.u8(0x01);  // on-curve, 16-bit deltas
  int last = 0;
  for (int x : xs) s.u16be(static_cast<std::uint16_t>(x - last)), last = x;
  last = 0;
  for (int y : ys) s.u16be(static_cast<std::uint16_t>(y - last)), last = y;
  if (s.size() % 2) s.u8(0);
  return s.bytes();
}

// A composite of the given record numbers, each at offset (0, 0) with byte
// arguments; the references are patched into glyph indices later.
inline std::vector<std::uint8_t> composite_glyph(const std::vector<int>& records, int x1, int y1) {
  ByteSink s;
  s.u16be(0xFFFF);
  for (int v : {0, 0, x1, y1}) s.u16be(static_cast<std::uint16_t>(v));
  for (std::size_t i = 0; i < records.size(); ++i) {
    s.u16be(static_cast<std::uint16_t>(0x0002 | (i + 1 < records.size() ? 0x0020 : 0)));
    s.u16be(static_cast<std::uint16_t>(records[i]));
    s.u8(0);
    s.u8(0);
  }
  return s.bytes();
}

struct Glyph {
  std::int32_t mac = -1, unicode = -1, second = -1, glyind = -1;
  std::string name;
  int advance = 600;
  std::vector<std::uint8_t> data;  // empty: a box of the advance's width
  int components = 0;
  std::uint32_t source_char = 0;
  std::int32_t variant = 0;
  std::int16_t font_number = 0;
  bool empty = false;  // no glyph data at all
};

// Fills a fresh store (freed by the destructor) with records in the order
// given; record numbers are the positions.
class StoreFixture {
 public:
  StoreFixture() = default;
  StoreFixture(const StoreFixture&) = delete;
  StoreFixture& operator=(const StoreFixture&) = delete;
  ~StoreFixture() { free_glyph_store(store); }

  GlyphStore* make(const std::vector<Glyph>& glyphs) {
    free_glyph_store(store);
    EXPECT_EQ(new_glyph_store(store, static_cast<int>(glyphs.size())), 0);
    for (const Glyph& g : glyphs) add(g);
    return store;
  }
  void add(const Glyph& g) {
    GlyphRecord& r = store->records[store->record_counter];
    r.record_number = store->record_counter++;
    r.mac_code = g.mac;
    r.unicode = g.unicode;
    r.second_code = g.second;
    r.glyph_index = g.glyind;
    r.source_char = g.source_char;
    r.variant = g.variant;
    r.font_number = g.font_number;
    r.ps_name = static_cast<char*>(std::malloc(g.name.size() + 1));
    std::memcpy(r.ps_name, g.name.c_str(), g.name.size() + 1);
    std::vector<std::uint8_t> d = g.data;
    if (d.empty() && g.components == 0 && !g.empty) d = box_glyph(50, 0, g.advance - 50, 700);
    r.glyph_length = static_cast<std::int32_t>(d.size());
    if (!d.empty()) {
      r.glyph_data = static_cast<std::uint8_t*>(std::malloc(d.size()));
      std::memcpy(r.glyph_data, d.data(), d.size());
      ByteCursor c(d);
      const std::int16_t contours = c.i16be();
      r.x_min = c.i16be();
      r.y_min = c.i16be();
      r.x_max = c.i16be();
      r.y_max = c.i16be();
      if (contours > 0) {
        r.contour_count = static_cast<std::uint16_t>(contours);
        c.skip(2 * static_cast<std::size_t>(contours - 1));
        r.point_count = static_cast<std::uint16_t>(c.u16be() + 1);
      }
    }
    r.advance_width = static_cast<std::uint16_t>(g.advance);
    r.lsb = r.x_min;
    r.component_count = static_cast<std::uint16_t>(g.components);
    r.component_depth = g.components ? 1 : 0;
    r.char_class = 1;
  }

  GlyphStore* store = nullptr;
};

// A new output container with a fixed clock.
inline SfntFile* new_font() {
  SfntFile* f = nullptr;
  EXPECT_EQ(new_sfnt_file(&f, "test.ttf", [] { return std::int64_t(1700000000); }), 0);
  return f;
}

inline const SfntTable* table(const SfntFile* f, const char (&tag)[5]) {
  SfntTable* t = nullptr;
  return find_sfnt_table(f, sfnt_tag(tag), &t) ? t : nullptr;
}
inline std::vector<std::uint8_t> table_bytes(const SfntFile* f, const char (&tag)[5]) {
  const SfntTable* t = table(f, tag);
  if (t == nullptr) return {};
  return {t->data, t->data + t->length};
}

// Font information items: numbers and texts by keyword.
inline void set_number(FontInfoTable& t, int keyword, std::int32_t v) {
  zi_info_grow(t, static_cast<std::uint32_t>(keyword));
  FontInfoItem& it = t.items[static_cast<std::size_t>(keyword - 1)];
  it.keyword = static_cast<std::uint16_t>(keyword);
  it.kind = 0;
  it.number = static_cast<std::uint32_t>(v);
  it.data_length = 4;
}
inline void set_text(FontInfoTable& t, int keyword, const std::string& text) {
  zi_info_grow(t, static_cast<std::uint32_t>(keyword));
  FontInfoItem& it = t.items[static_cast<std::size_t>(keyword - 1)];
  it.keyword = static_cast<std::uint16_t>(keyword);
  it.kind = keyword == item::TTName ? 2 : 1;
  it.bytes.assign(text.begin(), text.end());
  it.data_length = static_cast<std::uint16_t>(text.size());
}

// A scratch folder removed at the end of the test.
class Scratch {
 public:
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orl_tttab_XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~Scratch() {
    if (std::getenv("ORL_KEEP_SCRATCH") == nullptr) std::filesystem::remove_all(path_);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Debian's Python with fontTools.
inline ChildRun python(const std::string& script, const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_child(argv);
}
inline std::string oracle_script() { return std::string(ORL_TEST_DIR) + "/table_oracle.py"; }
// Runs the oracle script on a font: its standard output, empty on failure
// (the failure is recorded).
inline std::string oracle(const std::string& command, const std::string& font,
                          const std::vector<std::string>& more = {}) {
  std::vector<std::string> argv{"/usr/bin/python3", oracle_script(), command, font};
  argv.insert(argv.end(), more.begin(), more.end());
  ChildRun r = run_child(argv);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.exit_code == 0 ? r.out : std::string();
}

// ots-sanitize: passes with no WARNING line.
inline void expect_ots_clean(const std::string& font, const std::string& out_copy) {
  ChildRun r = run_child({"/usr/bin/ots-sanitize", font, out_copy});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ((r.out + r.err).find("WARNING"), std::string::npos) << r.out << r.err;
}

}  // namespace orl::truetype::testing
