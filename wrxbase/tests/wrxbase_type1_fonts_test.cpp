// Type 1 exports of whole fonts through the WRX Base program: DejaVu Sans,
// Liberation Serif, Cantarell and lmr10 are converted to BE, their VTM's
// FullName and Copyright set to texts holding "eexec" (Cantarell's body
// size to -5 besides), and exported with
// `wrxbase --export 1`. FreeType opens every PFB and loads every glyph;
// t1disasm, tx and fontTools (tests/type1_font_check.py) find the zones
// ascending and disjoint, a BlueScale tx accepts, an Encoding of glyphs the
// font has, no contour that draws nothing, and the two texts whole. One
// test per font, so CTest runs them side by side; the files stay under
// test-output/wrxbase-type1/<font> for a look.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TYPE1_TABLES_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/child_process.h"
#include "type1/files/pfb.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(ORL_BINARY_DIR) + "/bin/wrxbase";
const std::string kCheck = TYPE1_FONT_CHECK;
const std::string kFullName = "Test eexec Sans";
const std::string kCopyright = "eexec not required";

struct FontCase {
  const char* name;
  std::vector<const char*> files;  // the source font first, then its companions
  std::vector<std::pair<const char*, const char*>> vtm = {};  // further VTM keys the user set
};
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

orl::ChildRun run(const std::vector<std::string>& argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the batch needs no display
  orl::ChildOptions o;
  o.time_limit_ms = 240000;
  return orl::run_child(argv, o);
}

std::string tail(const std::string& text, std::size_t lines = 20) {
  if (text.empty()) return text;
  std::size_t at = text.size();
  for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

// The VTM text with `key`'s line set to `value` (added when absent).
std::string with_key(std::string vtm, const std::string& key, const std::string& value) {
  const std::regex line("(^|\n)" + key + " [^\n]*");
  if (std::regex_search(vtm, line)) return std::regex_replace(vtm, line, "$1" + key + " " + value);
  const std::size_t at = vtm.find('\n');
  return vtm.insert(at == std::string::npos ? vtm.size() : at + 1, key + " " + value + "\n");
}

// FreeType's FullName of the font ("" when it cannot tell).
std::string freetype_full_name(const std::string& font) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return "";
  std::string name;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, font.c_str(), 0, &face) == 0) {
    PS_FontInfoRec info{};
    if (FT_Get_PS_Font_Info(face, &info) == 0 && info.full_name != nullptr) name = info.full_name;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return name;
}

class WrxBaseType1Font : public ::testing::TestWithParam<FontCase> {};

TEST_P(WrxBaseType1Font, ExportsAWholeType1Font) {
  const FontCase& c = GetParam();
  for (const char* f : c.files)
    if (!fs::exists(f)) GTEST_SKIP() << f << " is not installed";
  const std::string dir = std::string(ORL_BINARY_DIR) + "/test-output/wrxbase-type1/" + c.name + "/";
  fs::remove_all(dir);
  for (const char* sub : {"src", "be", "t1"}) fs::create_directories(dir + sub);
  for (const char* f : c.files) fs::copy_file(f, dir + "src/" + fs::path(f).filename().string());
  const std::string source = dir + "src/" + fs::path(c.files[0]).filename().string();
  const std::string stem = fs::path(source).stem().string();

  orl::ChildRun r = run({kProgram, "--convert", "be", "--to", dir + "be/", "--standard", source});
  ASSERT_EQ(r.exit_code, 0) << tail(r.out) << r.err << r.error;
  const std::string vtm = dir + "be/" + stem + ".vtm";
  ASSERT_TRUE(fs::exists(vtm));
  std::string edited = with_key(with_key(read_file(vtm), "FullName", kFullName), "Copyright", kCopyright);
  for (const auto& [key, value] : c.vtm) edited = with_key(edited, key, value);
  std::ofstream(vtm, std::ios::binary) << edited;

  r = run({kProgram, "--export", "1", "--to", dir + "t1/", "--standard", "--skip-dialog", dir + "be/" + stem + ".be"});
  std::ofstream(dir + "listing.txt") << r.out << r.err;
  ASSERT_EQ(r.exit_code, 0) << tail(r.out) << r.err;
  EXPECT_EQ(r.out.find("*** error"), std::string::npos) << tail(r.out);
  EXPECT_NE(r.out.find("successful completion"), std::string::npos) << tail(r.out);
  const std::string pfb = dir + "t1/" + stem + ".pfb";
  ASSERT_TRUE(fs::exists(pfb));

  std::string why;
  EXPECT_EQ(check_pfb(pfb, &why), 0) << why;
  EXPECT_EQ(freetype_full_name(pfb), kFullName);

  const orl::ChildRun v = run({"/usr/bin/python3", kCheck, pfb, orl::afdko_tool("tx"), kFullName, kCopyright});
  std::ofstream(dir + "check.txt") << v.out << v.err;
  EXPECT_EQ(v.exit_code, 0) << v.err;
  EXPECT_TRUE(v.out.size() >= 3 && v.out.compare(v.out.size() - 3, 3, "ok\n") == 0) << v.out << v.err;
  std::cout << c.name << ": " << tail(v.out, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, WrxBaseType1Font,
    ::testing::Values(FontCase{"DejaVuSans", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
                      FontCase{"LiberationSerif", {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"}},
                      // A body size below 1 once put the figure zone after the cap zone.
                      FontCase{"Cantarell", {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"},
                               {{"Bodysize", "-5"}}},
                      FontCase{"lmr10", {"/usr/share/fonts/X11/Type1/lmr10.pfb", "/usr/share/fonts/X11/Type1/lmr10.afm"}}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

}  // namespace
