// Generator jobs as the command system runs them: a ZI typeface and a
// layout table written by the test, a command file, tt1 or zbtt through
// the command system's wrappers, and the judges of the font that comes out
// (fontTools, ots-sanitize, FreeType).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/command_loop.h"
#include "fontfiles/zi_file.h"
#include "platform/core/child_process.h"
#include "truetype/job/generate/tt_generator.h"
#include "truetype/job/tests/tt_fixture.h"

namespace orl::truetype::testing {

// Borrows the character: `ch` has to stay valid until write_typeface returns.
struct TypefaceChar {
  std::uint32_t number;
  const ZiChar* ch;
};

// `cap` is stored as the file's ascent and `x_height` as its second height.
struct TypefaceHeader {
  std::int32_t unit_size = 2048, cap = 1400, descent = 400, x_height = 1000;
};

// Writes a ZI typeface; false on failure.
inline bool write_typeface(const std::string& path, const std::vector<TypefaceChar>& chars,
                           const ZiPairsBlock* lists, const TypefaceHeader& h = {}) {
  ZiFile* f = nullptr;
  std::int32_t fn = 2, size = 0, st = -1;
  zi_file(fn, f, path.c_str(), size, st);
  if (st != 0) return false;
  // The lists go in before the characters, because each character is written while pointing at the
  // file's own copy.
  if (lists != nullptr) *f->pairs = *lists;
  f->fohd.unit_size = h.unit_size;
  f->fohd.ascent = h.cap;
  f->fohd.descent = h.descent;
  f->fohd.second_height = h.x_height;
  for (const auto& c : chars) {
    ZiChar& ch = const_cast<ZiChar&>(*c.ch);  // written as given, unchanged
    // The character's own list pointer is set aside for the call and put back before the status is
    // looked at, so a failed write leaves the caller's character intact too.
    ZiPairsBlock* own = ch.pairs;
    ch.pairs = f->pairs.get();
    std::uint32_t code = c.number;
    const int s = zi_char_access(3, *f, ch, code);
    ch.pairs = own;
    if (s != 0) return false;
  }
  fn = 3;
  zi_file(fn, f, path.c_str(), size, st);
  // The status is taken here because the next call overwrites `st`.
  const bool ok = st == 0;
  fn = 6;
  zi_file(fn, f, path.c_str(), size, st);
  return ok;
}

// fontTools' lines of a font (generated_font.py); empty when it failed.
struct FontFacts {
  std::vector<std::string> lines;
  bool ok = false;
  // Splits each line at blanks and matches the whole first word, which is left out of the row:
  // "hhea ascent 1901" under the key "hhea" gives {"ascent", "1901"}.
  std::vector<std::vector<std::string>> rows(const std::string& key) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& l : lines) {
      std::istringstream in(l);
      std::vector<std::string> w;
      for (std::string x; in >> x;) w.push_back(x);
      if (!w.empty() && w[0] == key) out.emplace_back(w.begin() + 1, w.end());
    }
    return out;
  }
  std::string value(const std::string& key, const std::string& sub) const {
    for (const auto& r : rows(key))
      if (!r.empty() && r[0] == sub) return r.size() > 1 ? r[1] : "";
    return "<none>";
  }
  // Tags are compared as whole words after splitting at blanks, so a tag padded with a blank
  // cannot match; the tests ask for "cvt_".
  bool has_table(const std::string& tag) const {
    for (const auto& r : rows("tables"))
      for (const auto& t : r)
        if (t == tag) return true;
    return false;
  }
};

// `code` is 0 only for a run that was ok. A program that did not start gives -1, and one that
// failed in spite of exit code 0 gives 1, so it cannot pass for a success.
inline std::string run_capture(const std::vector<std::string>& argv, int& code) {
  const ChildRun r = run_child(argv);
  code = r.ok() ? 0 : (r.started ? (r.exit_code == 0 ? 1 : r.exit_code) : -1);
  return r.out + r.err;
}

inline FontFacts font_facts(const std::string& font) {
  int code = -1;
  FontFacts f;
  const std::string text =
      run_capture({"/usr/bin/python3", std::string(ORL_SOURCE_DIR) + "/truetype/job/generate/tests/generated_font.py",
                   font},
                  code);
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) f.lines.push_back(l);
  // The script has to end its output with the line "ok". Error output is appended after standard
  // output, so anything printed there also makes the check fail. The failure is recorded without
  // ending the test, so callers check `ok` before they index rows.
  f.ok = code == 0 && !f.lines.empty() && f.lines.back() == "ok";
  if (!f.ok) ADD_FAILURE() << "fontTools could not read " << font << ":\n" << text;
  return f;
}

// ots-sanitize's verdict: "" when it passes without a warning.
inline std::string ots_verdict(const std::string& font) {
  int code = -1;
  const std::string text = run_capture({"/usr/bin/ots-sanitize", font, "ots_out.ttf"}, code);
  if (code != 0) return "exit " + std::to_string(code) + ": " + text;
  // Warnings can come with exit code 0, so the text is searched as well.
  if (text.find("WARNING") != std::string::npos) return text;
  return "";
}

// Loads every glyph at 8..72 ppem under interpreters 35 and 40, pedantic;
// the first failure ("" when none).
inline std::string freetype_verdict(const std::string& font) {
  for (FT_UInt version : {35u, 40u}) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) return "no FreeType";
    // The interpreter version is a setting of the library, made before the face is opened; each
    // version therefore gets a library of its own.
    FT_Property_Set(lib, "truetype", "interpreter-version", &version);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, font.c_str(), 0, &face)) {
      FT_Done_FreeType(lib);
      return "cannot open";
    }
    std::string bad;
    // Both loops stop at the first failure instead of returning, so the face and then the library
    // are still released below.
    for (FT_UInt ppem = 8; ppem <= 72 && bad.empty(); ++ppem) {
      FT_Set_Pixel_Sizes(face, 0, ppem);
      // Pedantic loading turns errors in the glyph programs into load errors, and ruling out the
      // autohinter keeps the font's own programs in use.
      for (FT_Long g = 0; g < face->num_glyphs && bad.empty(); ++g)
        if (FT_Error e = FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_PEDANTIC | FT_LOAD_NO_AUTOHINT))
          bad = "v" + std::to_string(version) + " glyph " + std::to_string(g) + " at " + std::to_string(ppem) +
                " ppem: error " + std::to_string(e);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!bad.empty()) return bad;
  }
  return "";
}

// The metrics file beside a test typeface.
constexpr const char* kTestVtm =
    "StartFontMetrics\n"
    "FontName TestSans-Bold\n"
    "Version 2.5\n"
    "FontFamilyName Test Sans\n"
    "SubfamilyName Bold\n"
    "UnderlinePosition -200\n"
    "UnderlineThickness 100\n"
    "FsType 8\n"
    "WinAscent 1900\n"
    "AscenderHHEA 1901\n"
    "DescenderHHEA -483\n"
    "LineGapHHEA 0\n"
    "EndFontMetrics\n";

// Installs the generator on top of the base fixture and removes it before the base is torn down. A
// test writes its typeface, metrics and layout first and then calls run_job, as often as it likes.
class GeneratorTest : public TtJobTest {
 protected:
  void SetUp() override {
    TtJobTest::SetUp();
    install_tt_job();
  }
  void TearDown() override {
    cmdsys::remove_tt_generator();
    TtJobTest::TearDown();
  }
  void vtm(const std::string& path, const char* text = kTestVtm) { std::ofstream(dir_ / path) << text; }
  // Writes the table and also names it in the job's parameter field. A second call replaces the
  // table for the jobs that follow.
  void layout(const std::string& rows) {
    std::ofstream(dir_ / "layout.cha") << "Version 002.000\nStarttable\n" << rows << "Endtable\n";
    cmdsys::testing::set_field(cmdsys::iofile.parameter, "layout.cha", false);
  }
  // One job of the command file through the command system's wrapper; the
  // standard output it printed.
  std::string run_job(const std::string& commands, bool zb = false) {
    command_file(commands);
    // Cleared for each job, so afterwards the list holds the texts of the latest one only.
    callback_texts().clear();
    ::testing::internal::CaptureStdout();
    if (zb)
      cmdsys::call_zbtt(&GeneratorTest::callback);
    else
      cmdsys::call_tt1(&GeneratorTest::callback);
    return ::testing::internal::GetCapturedStdout();
  }
  // Static because the wrappers take a plain function, which has no fixture object to store the
  // texts in.
  static std::vector<std::string>& callback_texts() {
    static std::vector<std::string> v;
    return v;
  }
  static void callback(int level, const char* text) {
    EXPECT_EQ(level, 0);
    callback_texts().push_back(text);
  }
};

}  // namespace orl::truetype::testing
