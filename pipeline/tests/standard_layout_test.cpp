// The standard layout files beside the programs: made by their script,
// readable, checked, and giving the record the code pages' own mapping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fontfiles/cha_table.h"
#include "fontfiles/tests/test_support.h"
#include "outside/tesmor/tesmor.h"
#include "pipeline/font_info.h"
#include "pipeline/layout_check.h"
#include "pipeline/tests/pipeline_test_util.h"

namespace {

const char* kPython = "/usr/bin/python3";

// Drops the messages, as the tests here judge only by the result code.
int no_messages(int, char*) { return 0; }

TEST(StandardLayouts, BesideTheProgramsAndMadeByTheScript) {
  for (const char* name : {"glimret.cha", "brennootf.cha"}) {
    const std::string installed = Tesmor::GetExePath(name).str();
    const std::string source = std::string(ORL_SOURCE_DIR) + "/pipeline/data/" + name;
    EXPECT_EQ(read_text(installed), read_text(source)) << name << " is installed beside the programs";
  }
  // Stands after the comparison of the installed files, so that part is still checked on a machine
  // without Python.
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << "python3 missing";
  orl::test::ScratchDir dir;
  std::string out;
  // Runs the script into a scratch directory and leaves the source tree alone. The comparison
  // below then fails if either the script or a data file was changed without the other.
  ASSERT_TRUE(orl::test::run_capture(
      {kPython, std::string(ORL_SOURCE_DIR) + "/pipeline/data/make_layouts.py", dir.file("")}, &out));
  for (const char* name : {"glimret.cha", "brennootf.cha"})
    EXPECT_EQ(read_text(dir.file(name)), read_text(std::string(ORL_SOURCE_DIR) + "/pipeline/data/" + name))
        << name << " is the script's output";
}

TEST(StandardLayouts, LoadAndPassTheChecksForTheirKeys) {
  struct Case {
    const char* file;
    const char* key;
  } cases[] = {{"glimret.cha", "ANNumLat1"}, {"brennootf.cha", "ANNum"}};
  for (const Case& c : cases) {
    const std::string path = Tesmor::GetExePath(c.file).str();
    // ChaInit has to come before ChaRead and ChaFree after the last use. The checker loads the
    // file again by its path, so this table can be freed before it is called.
    ChaTable t;
    ChaInit(&t);
    ASSERT_EQ(ChaRead(path.c_str(), &t), 0) << c.file;
    EXPECT_GE(ChaGetNoOfEntries(t), 218);
    ChaFree(&t);
    // Mode 2 first, so that a missing column is reported separately from the duplicate and empty
    // values that mode 12 looks for.
    EXPECT_EQ(CheckLayoutFile(path.c_str(), c.key, no_messages, 2), 0) << c.file;
    EXPECT_EQ(CheckLayoutFile(path.c_str(), c.key, no_messages, 12), 0) << c.file << ": unique, none empty";
  }
}

TEST(StandardLayouts, RowsCarryTheMakersNumbersAndNames) {
  ChaTable t;
  ChaInit(&t);
  ASSERT_EQ(ChaRead(Tesmor::GetExePath("brennootf.cha").GetString(), &t), 0);
  // Column ids are looked up by name once. ChaLookup then searches the first column for the key
  // and hands back the value from the second.
  const int uni = ChaGetKeyId(t, "UNINum"), brenno = ChaGetKeyId(t, "BrennoNum"), ps = ChaGetKeyId(t, "PSName"),
            psnum = ChaGetKeyId(t, "PSNum"), qd = ChaGetKeyId(t, "QDNum"), an = ChaGetKeyId(t, "ANNum");
  struct Case {
    std::int32_t unicode;
    // Characters without a number of the maker's get 10000 plus their Unicode value, which for the
    // Euro is 10000 + 8364 = 18364.
    std::int32_t number;   // BrennoNum
    const char* name;
    int ps_code, mac, win;  // -1: absent
  } cases[] = {
      {0x0020, 999, "space", 32, 32, 32},
      {0x0064, 304, "d", 100, 100, 100},          // reference character of the measure
      {0x2019, 609, "quoteright", 39, 213, 146},  // StandardEncoding 39 is quoteright
      {0x0027, 635, "quotesingle", 169, 39, 39},
      {0x00C4, 201, "Adieresis", -1, 128, 196},   // accented: no StandardEncoding code
      {0x20AC, 10000 + 0x20AC, "Euro", -1, 219, 128},  // no number in the maker's tables
      {0x2017, 1155, "underscoredbl", -1, -1, -1},     // measure reference, Windows lacks it
      {0x0141, 233, "Lslash", 232, -1, -1},
  };
  for (const Case& c : cases) {
    std::int16_t found = 0;
    // The variable that receives a value has to match its column: 32 bits for BrennoNum, a char
    // pointer for PSName and 16 bits for the code columns.
    std::int32_t number = -1;
    ChaLookup(t, uni, brenno, &c.unicode, &found, &number, 1);
    ASSERT_EQ(found, 1) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
    char* name = nullptr;
    ChaLookup(t, uni, ps, &c.unicode, &found, &name, 1);
    EXPECT_STREQ(name, c.name);
    std::int16_t v = -1;
    // Cleared before the lookup, since the name lookup has left it at 1 and an absent code must
    // show as not found.
    found = 0;
    ChaLookup(t, uni, psnum, &c.unicode, &found, &v, 1);
    // Goes by the found flag and not by v alone, because -1 stands for an absent code in the table
    // of cases.
    EXPECT_EQ(found ? v : -1, c.ps_code) << c.name;
    found = 0;
    ChaLookup(t, uni, qd, &c.unicode, &found, &v, 1);
    EXPECT_EQ(found ? v : -1, c.mac) << c.name;
    found = 0;
    ChaLookup(t, uni, an, &c.unicode, &found, &v, 1);
    // A character outside the Windows code page still has a value in ANNum, but one of 256 or
    // more, so it cannot be mistaken for a byte code.
    if (c.win >= 0) EXPECT_EQ(v, c.win) << c.name;
    else EXPECT_GE(v, 256) << c.name << ": beyond the Windows code page";
  }
  ChaFree(&t);
}

TEST(StandardLayouts, RecordTablesAreTheCodePagesMapping) {
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << "python3 missing";
  // For each byte: its partner in the other code page, or itself when the
  // character is not in both.
  const char* script =
      "import sys\n"
      "def table(src, dst):\n"
      "    out = []\n"
      "    for b in range(256):\n"
      "        try:\n"
      "            c = bytes([b]).decode(src).encode(dst)\n"
      "            out.append(c[0] if len(c) == 1 and b >= 0x20 else b)\n"
      "        except UnicodeError:\n"
      "            out.append(b)\n"
      "    return out\n"
      "print(' '.join(map(str, table('cp1252', 'mac_roman'))))\n"
      "print(' '.join(map(str, table('mac_roman', 'cp1252'))))\n";
  std::string out;
  ASSERT_TRUE(orl::test::run_capture({kPython, "-c", script}, &out));
  // Both loops read on from this one stream, so their order has to follow that of the two print
  // lines in the script.
  std::istringstream in(out);
  FontInfoRecord r(15000);  // the layout file beside the program
  for (int c = 0; c < 256; ++c) {
    int want;
    in >> want;
    EXPECT_EQ(r.WindowsToMac[c], want) << "Windows code " << c;
  }
  for (int c = 0; c < 256; ++c) {
    int want;
    in >> want;
    EXPECT_EQ(r.MacToWindows[c], want) << "Macintosh code " << c;
  }
  // Checks the string conversion on top of the table: 0xE9 becomes 0x8E, the Euro 0x80 becomes
  // 0xDB (219), and the plain letters and the space stay.
  EXPECT_EQ(r.ToMacCodes("Ren\xE9 \x80"), "Ren\x8E \xDB");
}

}  // namespace
