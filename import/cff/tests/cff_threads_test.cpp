// The OpenType-CFF import with its glyphs loaded and improved by several
// threads, and the target's records held in memory until the save, writes
// the same target and tells the same messages as the import on one thread
// writing every record at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontfiles/record_file.h"
#include "import/cff/import_otf.h"
#include "import/cff/tx_dump.h"
#include "import/impimp.h"
#include "import/ordered_work.h"

namespace {

const std::string kCantarell = "/usr/share/fonts/opentype/cantarell/";
const std::string kLm = "/usr/share/texmf/fonts/opentype/public/lm/";

std::vector<std::string> g_told;
void tell(int level, const char* text) { g_told.push_back(std::to_string(level) + " " + (text ? text : "")); }

std::string scratch(const std::string& name) {
  return "/tmp/cff_threads_" + std::to_string(::getpid()) + "_" + name;
}

std::vector<unsigned char> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A layout naming every other glyph of the font: the rest are numbered by
// made-up numbers, each with its warning.
void write_half_layout(const std::string& font, const std::string& cha) {
  orl::cff::TxFont f;
  std::vector<std::string> fatal;
  std::string why;
  ASSERT_EQ(orl::cff::read_tx_font(font, f, fatal, why), 0) << why;
  std::ofstream out(cha);
  out << "Version 002.000\nStarttable\nBrennoNum;PSName\n";
  for (std::size_t g = 0; g < f.glyphs.size(); g += 2)
    out << 3 * g + 7 << ";" << f.info.strings[static_cast<std::size_t>(f.glyphs[g].id)] << "\n";
  out << "Endtable\n";
}

struct Imported {
  std::vector<int> results;
  std::vector<std::string> told;
  std::vector<unsigned char> bytes;
};

Imported import_all(const std::vector<std::string>& fonts, const std::string& cha, const std::string& target,
                    const char* fmt, int bodysize, bool fast) {
  orl::import::set_import_threads(fast ? 4 : 1);
  orl::rws::set_write_back(fast);
  std::remove(target.c_str());
  g_told.clear();
  Imported r;
  for (const std::string& f : fonts)
    r.results.push_back(import_otf_font(f.c_str(), cha.c_str(), target.c_str(), "", fmt, bodysize, tell));
  r.told = g_told;
  r.bytes = bytes_of(target);
  // The change date (header words 53..55) is the save's.
  for (std::size_t b = 2 * 53; b < 2 * 56 && b < r.bytes.size(); ++b) r.bytes[b] = 0;
  std::remove(target.c_str());
  orl::import::set_import_threads(0);
  orl::rws::set_write_back(true);
  return r;
}

TEST(CffImportThreads, SameTargetAndMessagesAsOneThreadWritingAtOnce) {
  struct Case {
    std::vector<std::string> fonts;
    const char* fmt;
    int bodysize;
  };
  impimp_set_identity(0);
  const std::string cha = scratch("half.cha"), target = scratch("target");
  write_half_layout(kCantarell + "Cantarell-Regular.otf", cha);
  // BE and ZK, and an existing target extended by a second font.
  for (const Case& c : {Case{{kCantarell + "Cantarell-Regular.otf"}, "be", 1000},
                        Case{{kLm + "lmroman10-regular.otf"}, "zk", 15000},
                        Case{{kCantarell + "Cantarell-Regular.otf", kCantarell + "Cantarell-Bold.otf"}, "be", 1000}}) {
    const Imported one = import_all(c.fonts, cha, target, c.fmt, c.bodysize, false);
    const Imported many = import_all(c.fonts, cha, target, c.fmt, c.bodysize, true);
    ASSERT_GT(one.bytes.size(), 50000u) << c.fmt;
    EXPECT_EQ(many.results, one.results) << c.fmt;
    ASSERT_GT(one.told.size(), 100u);
    EXPECT_EQ(many.told, one.told) << c.fmt;
    EXPECT_TRUE(many.bytes == one.bytes) << c.fmt << " " << c.fonts.size() << " fonts: " << many.bytes.size()
                                         << " against " << one.bytes.size() << " bytes";
  }
  std::remove(cha.c_str());
}

}  // namespace
