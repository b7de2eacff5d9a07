/*
 * Checks that find_cff_table finds the 'CFF ' entry of an SFNT table directory and gives its
 * offset and length. One group of tests runs on directories written byte by byte into a scratch
 * folder, with no table data behind them, so the expected numbers follow from an entry's position.
 * The other runs on installed fonts and compares the answer with fontTools' reading of the same
 * file. The tests expect status 0 for a found entry, 4 for none and 3 for a missing file, with
 * offset and length 0 after either failure.
 */
#include "import/cff_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string scratch(const std::string& name) {
  std::string dir = std::string(ORL_BINARY_DIR) + "/import_tests.tmp";
  ::mkdir(dir.c_str(), 0700);
  return dir + "/" + name;
}

// Most significant byte first, as SFNT stores numbers: 0x200 becomes 00 00 02 00.
void put32(std::vector<unsigned char>& b, unsigned v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

// An SFNT head with the given table tags; entry i has offset 0x100 * (i + 1)
// and length 0x10 * (i + 1). `cut` drops that many bytes from the end.
std::string write_sfnt(const std::string& name, const std::vector<std::string>& tags, std::size_t cut = 0) {
  std::vector<unsigned char> b = {0x4F, 0x54, 0x54, 0x4F};
  b.push_back(static_cast<unsigned char>(tags.size() >> 8));
  b.push_back(static_cast<unsigned char>(tags.size()));
  // The three search fields stay zero; they fill the header up to its 12 bytes, where the entries
  // begin.
  b.insert(b.end(), 6, 0);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    b.insert(b.end(), tags[i].begin(), tags[i].end());
    put32(b, 0xDEADBEEF);
    put32(b, 0x100 * static_cast<unsigned>(i + 1));
    put32(b, 0x10 * static_cast<unsigned>(i + 1));
  }
  // `cut` must not exceed the size. Two tags make 12 + 2 * 16 = 44 bytes, so a cut of 4 takes just
  // the second entry's length; with no tags a cut of 8 leaves the first four bytes and no table
  // count.
  b.resize(b.size() - cut);
  std::string path = scratch(name);
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // a caller opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return path;
}

struct Case {
  const char* rule;
  std::vector<std::string> tags;
  std::size_t cut;
  int status;
  int offset, length;
};

TEST(FindCffTable, DirectoryCases) {
  const Case cases[] = {
      {"the 'CFF ' entry is found and its offset and length read big-endian",
       {"BASE", "CFF ", "OS/2"}, 0, 0, 0x200, 0x20},
      {"the tag needs its trailing blank: CFF2 and CFFx do not match",
       {"CFF2", "CFFx", "glyf"}, 0, 4, 0, 0},
      {"no tables at all", {}, 0, 4, 0, 0},
      {"a directory cut inside the wanted entry cannot be read", {"head", "CFF "}, 4, 4, 0, 0},
      {"a file shorter than the table count", {}, 8, 4, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    std::string path = write_sfnt("case" + std::to_string(n++) + ".otf", c.tags, c.cut);
    // Starting at -1 shows that a failing call really writes the zeros.
    std::int32_t off = -1, len = -1;
    EXPECT_EQ(find_cff_table(path.c_str(), &off, &len), c.status);
    EXPECT_EQ(off, c.offset);
    EXPECT_EQ(len, c.length);
  }
}

TEST(FindCffTable, MissingFileIsThree) {
  std::int32_t off = 7, len = 7;
  EXPECT_EQ(find_cff_table(scratch("no-such-font.otf").c_str(), &off, &len), 3);
  EXPECT_EQ(off, 0);
  EXPECT_EQ(len, 0);
}

// The offset and length fontTools reads for the 'CFF ' entry, or "none".
std::string fonttools_cff_entry(const char* path) {
  std::string cmd = std::string("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
                                "r = TTFont(sys.argv[1]).reader; e = r.tables.get('CFF '); "
                                "print('%d %d' % (e.offset, e.length) if e else 'none')\" '") +
                    path + "' 2>/dev/null";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return "";
  char buf[64] = {};
  // No output, as when Python or fontTools is not there, gives "", which the caller takes as
  // nothing to compare with.
  std::string out = std::fgets(buf, sizeof buf, p) != nullptr ? buf : "";
  ::pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Real fonts, judged by fontTools' reading of the same directory.
TEST(FindCffTable, RealFonts) {
  struct Font {
    const char* path;
    bool cff;
  } fonts[] = {
      {"/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf", true},
      {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", true},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
  };
  for (const Font& f : fonts) {
    SCOPED_TRACE(f.path);
    std::FILE* probe = std::fopen(f.path, "rb");
    if (probe == nullptr) continue;  // package not installed here
    std::fseek(probe, 0, SEEK_END);
    const long size = std::ftell(probe);
    std::fclose(probe);
    std::int32_t off = 0, len = 0;
    const int status = find_cff_table(f.path, &off, &len);
    const std::string oracle = fonttools_cff_entry(f.path);
    if (!oracle.empty()) {
      // Any failure status counts as "none", the word the script prints for a font without the
      // entry.
      EXPECT_EQ(status == 0 ? std::to_string(off) + " " + std::to_string(len) : std::string("none"), oracle);
    }
    if (f.cff) {
      ASSERT_EQ(status, 0);
      EXPECT_GT(off, 12);
      EXPECT_GT(len, 0);
      // The table must end within the file; this holds even where fontTools gave no answer.
      EXPECT_LE(static_cast<long>(off) + len, size);
    } else {
      EXPECT_EQ(status, 4);
    }
  }
}

}  // namespace
