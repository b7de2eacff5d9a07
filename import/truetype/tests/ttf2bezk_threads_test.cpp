// The TrueType import on several threads, with the target's records held in
// memory until the save, writes the same files and tells the same messages
// as the import on one thread writing every record at once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fontfiles/record_file.h"
#include "fontfiles/tests/test_support.h"
#include "import/impimp.h"
#include "import/ordered_work.h"
#include "import/truetype/ttf2bezk.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::vector<std::string> g_told;
void tell(int level, const char* text) { g_told.push_back(std::to_string(level) + " " + text); }

struct Imported {
  std::vector<unsigned char> bytes;
  std::vector<std::string> told;
  std::vector<int> results;
};

// Imports each source in turn into one target; the target's bytes without
// the change date (header words 53..55, stamped by the save).
Imported import_all(const std::vector<std::string>& sources, const char* fmt, int units, bool fast,
                    const std::string& cha = "") {
  orl::import::set_import_threads(fast ? 4 : 1);
  orl::rws::set_write_back(fast);
  orl::test::ScratchDir dir;
  const std::string target = dir.file(std::string("t.") + fmt);
  Imported r;
  g_told.clear();
  for (const std::string& s : sources) {
    char format[3] = {fmt[0], fmt[1], 0};
    r.results.push_back(ttf2bezk(s.c_str(), target.c_str(), cha.c_str(), "", "", units, format, tell));
  }
  r.told = g_told;
  r.bytes = orl::test::read_bytes(target);
  for (std::size_t b = 2 * 53; b < 2 * 56 && b < r.bytes.size(); ++b) r.bytes[b] = 0;
  orl::import::set_import_threads(0);
  orl::rws::set_write_back(true);
  return r;
}

TEST(Ttf2bezkThreads, SameTargetAndMessagesAsOneThreadWritingAtOnce) {
  struct Case {
    std::vector<std::string> sources;
    const char* fmt;
    int units;
  };
  impimp_set_identity(0);
  // New BE and ZK targets, and an existing target extended by a second font
  // (record mode from the first write on, stored copies compared).
  for (const Case& c : {Case{{kDejaVu}, "be", 2048}, Case{{kLiberation}, "zk", 15000},
                        Case{{kLiberation, kDejaVu, kDejaVu}, "be", 2048}}) {
    const Imported one = import_all(c.sources, c.fmt, c.units, false);
    const Imported many = import_all(c.sources, c.fmt, c.units, true);
    ASSERT_GT(one.bytes.size(), 100000u);
    EXPECT_EQ(many.results, one.results) << c.fmt;
    EXPECT_EQ(many.told, one.told) << c.fmt;
    EXPECT_TRUE(many.bytes == one.bytes) << c.fmt << " " << c.sources.size() << " sources: " << many.bytes.size()
                                         << " against " << one.bytes.size() << " bytes";
  }
}

TEST(Ttf2bezkThreads, GlyphsRefusedForWantOfNumbersAreToldInGlyphOrder) {
  // A layout whose numbers end at 65000: 534 glyphs take the numbers left
  // above it, every later glyph is refused with a message, in glyph order.
  orl::test::ScratchDir dir;
  const std::string cha = dir.file("high.cha");
  {
    std::ofstream out(cha);
    out << "Version 002.000\nStarttable\nBrennoNum;UNINum\n65000;65\n65001;66\nEndtable\n";
  }
  impimp_set_identity(0);
  const Imported one = import_all({kLiberation}, "be", 2048, false, cha);
  const Imported many = import_all({kLiberation}, "be", 2048, true, cha);
  int refused = 0;
  for (const std::string& t : one.told) refused += t.find("no character number left for glyph") != std::string::npos;
  EXPECT_GT(refused, 1500);  // the glyphs after those numbered 65002..65534
  EXPECT_EQ(many.results, one.results);
  EXPECT_EQ(many.told, one.told);
  EXPECT_TRUE(many.bytes == one.bytes);
}

}  // namespace
