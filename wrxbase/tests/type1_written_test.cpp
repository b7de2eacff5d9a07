// The Type 1 and OpenType-CFF exports hint only the characters they write,
// and those characters come out as an export of the whole font makes them:
// lmr10 (821 characters, about 230 written with the standard layouts) and
// Cantarell (1,324) converted to BE and exported by the program with the
// standard layout, and again with that layout and a row for every other
// character of the font (which hints every character; the Type 1
// generator takes at most 2,000 rows, so not DejaVu Sans' 6,253). The listing
// names each character the hinting wrote; every glyph of the standard
// export has the whole export's outline, stems and hint replacements, and
// the Private dicts (zones, standard stems, stem snaps) agree
// (tests/export_oracle.py samehints, through tx -dump).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "pipeline/run/pipeline_internal.h"
#include "wrxbase/tests/export_runs.h"

namespace {

namespace fs = std::filesystem;
using namespace orl::wrxbase::test;

const std::string kTx = "/usr/libexec/afdko/tx";

// The characters the hinting step wrote, by the listing's lines
// "wrxfont.be  char N   converted to   wrxfont.zb  char N".
std::set<int> hinted_characters(const std::string& listing) {
  std::set<int> out;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    const std::size_t to = line.find("converted to   wrxfont.zb  char ");
    const std::size_t at = line.find("  char ");
    if (to != std::string::npos && at < to) out.insert(std::atoi(line.c_str() + at + 7));
  }
  return out;
}

// The standard layout of the format with a row for every other character
// of `font`, unencoded, under the name "chN".
std::string whole_font_layout(const std::string& font, int format, const std::string& path) {
  const std::string standard = std::string(ORL_BINARY_DIR) + "/bin/" + (format == 1 ? "glimret.cha" : "brennootf.cha");
  const std::string text = read_file(standard);
  std::set<int> named;
  std::istringstream in(text);
  std::string out, line;
  bool table = false;
  while (std::getline(in, line)) {
    if (line == "Endtable") {
      for (const int n : font_character_numbers(font))
        if (named.count(n) == 0) out += std::to_string(n) + ";;ch" + std::to_string(n) + ";;;;;\n";
    } else if (table && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
      named.insert(std::atoi(line.c_str()));
    } else if (line.rfind("BrennoNum;", 0) == 0) {
      table = true;
    }
    out += line + "\n";
  }
  std::ofstream(path) << out;
  return path;
}

struct Case {
  const char* font;
  int format;  // 1 Type 1, 2 OpenType-CFF
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.font << " " << c.format; }

class Type1Written : public ::testing::TestWithParam<Case> {};

TEST_P(Type1Written, OnlyWrittenCharactersAreHintedAsTheWholeFontHintsThem) {
  const Case& c = GetParam();
  const std::string name = std::string(c.font) + ".be";
  const std::string source = converted(name);
  if (source.empty() || !fs::exists(kTx)) GTEST_SKIP() << c.font << " or tx is not installed";
  const Export& some = exported(name, c.format);
  ASSERT_FALSE(some.path.empty());

  const std::string dir = kRoot + "written/" + c.font + "-" + std::to_string(c.format) + "/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string layout = whole_font_layout(source, c.format, dir + "whole.cha");
  const orl::ChildRun r = run({kProgram, "--export", std::to_string(c.format), "--to", dir, "--layout", layout,
                               "--key", c.format == 1 ? "ANNumLat1" : "ANNum", "--skip-dialog", source});
  ASSERT_EQ(r.exit_code, 0) << tail(r.out, 30) << r.err;
  ASSERT_EQ(r.out.find("*** error"), std::string::npos) << tail(r.out, 30);
  const std::string whole = dir + fs::path(some.path).filename().string();
  ASSERT_TRUE(fs::exists(whole));

  // The standard export hints its rows and the generators' references; the
  // whole export every character.
  const std::vector<int> numbers = font_character_numbers(source);
  const std::set<int> few = hinted_characters(some.listing), all = hinted_characters(r.out);
  EXPECT_EQ(all, std::set<int>(numbers.begin(), numbers.end()));
  EXPECT_GT(few.size(), 200u);
  EXPECT_LT(few.size(), numbers.size() / 2) << "of " << numbers.size();
  for (const int n : few) EXPECT_TRUE(all.count(n) == 1) << n;

  const Verdict v = oracle({"samehints", some.path, whole, kTx});
  std::ofstream(dir + "samehints.txt") << v.text;
  EXPECT_TRUE(v.ok) << tail(v.text, 30);
  std::cout << c.font << " " << c.format << ": " << few.size() << " of " << numbers.size() << " hinted, "
            << tail(v.text, 2);
}

INSTANTIATE_TEST_SUITE_P(Fonts, Type1Written,
                         ::testing::Values(Case{"lmr10", 1}, Case{"lmr10", 2}, Case{"Cantarell-Regular", 1},
                                           Case{"Cantarell-Regular", 2}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string n = i.param.font;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n + (i.param.format == 1 ? "Type1" : "OpenTypeCff");
                         });

}  // namespace
