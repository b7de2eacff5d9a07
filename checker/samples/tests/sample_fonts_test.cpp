// orlisk-samples run as a new user would run it, in a data folder of its
// own: the four sample fonts appear, read back through the record layer
// with a character for every glyph of their sources, and a second run
// leaves them as they are.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "checker/samples/sample_folder.h"
#include "checker/samples/sample_fonts.h"
#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"
#include "import/sfnt/sfnt_file.h"
#include "import/type1/type1_reader.h"
#include "platform/core/child_process.h"

namespace fs = std::filesystem;

namespace {

// The glyph count of the first source of a sample that exists.
int source_glyphs(const orlisk::SampleFont& s) {
  for (const std::string& path : s.sources) {
    if (!fs::exists(path)) continue;
    if (s.truetype) {
      SfntFile* f = nullptr;
      if (open_sfnt_file(&f, path.c_str()) != 0) return -1;
      const int n = f->cache->numGlyphs;
      free_sfnt_file(&f);
      return n;
    }
    std::vector<std::uint8_t> data;
    long length = 0;
    if (load_type1_file(path.c_str(), &data, &length) != 0) return -1;
    data[static_cast<std::size_t>(length) - 1] = 0;
    Type1Font font;
    if (read_type1_dictionaries(data.data(), length, &font) != 0) return -1;
    return static_cast<int>(font.charstrings.size());
  }
  return -1;
}

// Every character of a record font, read one after the other.
int stored_characters(const std::string& path, const char* format) {
  orl::rws::RecordFont font(31);
  if (font.open(path, true) != 0) return -1;
  if (font.format() != format) return -2;
  int n = -1, count = 0;
  orl::rws::Character c;
  const bool zk = std::string(format) == "zk";
  while ((zk ? font.zk("NEXT ", &n, c) : font.be("NEXT ", &n, c, true)) == 0) {
    if (c.size() < 0) return -3;
    ++count;
  }
  return count;
}

timespec modified(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim;
}

TEST(SampleFonts, TheProgramMakesTheFourSamplesOnceAndKeepsThemAfterwards) {
  for (const orlisk::SampleFont& s : orlisk::SampleFonts())
    if (source_glyphs(s) < 0) GTEST_SKIP() << s.sources.front() << " not installed";
  orl::test::ScratchDir root;
  ASSERT_EQ(::setenv("ORL_CONFIG_ROOT", root.file("home").c_str(), 1), 0);
  const std::string dir = orlisk::SampleFontDir();
  EXPECT_EQ(dir, root.file("home") + "/data/TVX Orlisk/samples");
  const std::string program = std::string(ORL_BINARY_DIR) + "/bin/orlisk-samples";

  orl::ChildRun first = orl::run_child({program});
  ASSERT_TRUE(first.ok()) << first.error << first.err;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DejaVuSans.be", "DejaVuSans.zk", "lmr10.be", "lmr10.zk"}));

  std::map<std::string, timespec> made;
  for (const orlisk::SampleFont& s : orlisk::SampleFonts()) {
    const std::string path = dir + "/" + s.name;
    EXPECT_NE(first.out.find("made " + path), std::string::npos) << first.out;
    EXPECT_EQ(stored_characters(path, s.format), source_glyphs(s)) << s.name;
    made[s.name] = modified(path);
  }

  // A second run finds them all and writes nothing.
  orl::ChildRun second = orl::run_child({program});
  ASSERT_TRUE(second.ok()) << second.err;
  EXPECT_EQ(second.out, "");
  for (const orlisk::SampleFont& s : orlisk::SampleFonts()) {
    const timespec t = modified(dir + "/" + s.name);
    EXPECT_TRUE(t.tv_sec == made[s.name].tv_sec && t.tv_nsec == made[s.name].tv_nsec) << s.name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}

// A sample whose import fails leaves no file of it; the others are made.
TEST(SampleFonts, AFailedImportLeavesNoPartialFontAndTheRunReportsIt) {
  orl::test::ScratchDir root;
  const std::string dir = root.file("samples");
  fs::create_directories(dir);
  std::vector<std::string> log;
  // No layout table: nothing can be numbered, nothing is made.
  EXPECT_EQ(orlisk::MakeSampleFonts(dir, root.file("none.cha"), &log), 4);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log[0].find("none.cha"), std::string::npos) << log[0];
  // A table the Type 1 import refuses (no PSName column) is still one the
  // TrueType import reads.
  const std::string cha = root.file("uni.cha");
  {
    std::ofstream(cha) << "Version 002.000\nStarttable\nBrennoNum;UNINum\n108;72\n324;120\nEndtable\n";
  }
  if (source_glyphs(orlisk::SampleFonts()[2]) < 0 || source_glyphs(orlisk::SampleFonts()[0]) < 0)
    GTEST_SKIP() << "sample sources not installed";
  log.clear();
  EXPECT_EQ(orlisk::MakeSampleFonts(dir, cha, &log), 2);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DejaVuSans.be", "DejaVuSans.zk"}));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log[2].find("lmr10.be: import of"), std::string::npos) << log[2];
}

}  // namespace
