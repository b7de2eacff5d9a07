// Kerning pairs of AFM and TFM files through a layout table: statuses,
// the units of TFM files, names and lines of any length, and lmr10.afm.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fontfiles/kern_reader.h"
#include "fontfiles/tests/test_support.h"

namespace {

// The name makes a layout line of 209 characters (200, then ";200;7000"), within that limit, and
// the same string is used as a pair's left name, so both readers have to take it whole.
const std::string kLongName(200, 'n');  // the layout reader takes lines up to 255

// Each test runs on its own fixture object, so the layout is written anew every time. A test may
// overwrite it, as RealAfm does, without changing what the others read.
class KernReaderTest : public ::testing::Test {
 protected:
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before a test hands its path on. The two number columns differ only for the long name: 200 in
  // PSNum, 7000 in UNINum.
  void SetUp() override {
    layout = scratch.file("k.cha");
    std::ofstream(layout) << "Version 002.000\nStarttable\nPSName;PSNum;UNINum\n"
                             "A;65;65\nV;86;86\nT;84;84\no;111;111\n" << kLongName << ";200;7000\nEndtable\n";
  }
  // Every call writes the same m.afm, so a path from an earlier call then leads to the newest
  // text: run one text before making the next. Binary mode keeps "\r\n" and lone "\r" exactly as
  // given.
  std::string metric(const std::string& text) {
    const std::string p = scratch.file("m.afm");
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // The vectors are as long as the capacity; only their first count elements are pairs, the rest
  // stay zero.
  struct Result { int32_t count, units; int status; std::vector<int32_t> l, r, v; };
  // A null lay stands for the fixture's layout, while "" is passed on as an empty path, so the two
  // are not interchangeable. Kind 1 is used for AFM files and kind 2 for the units of TFM files.
  Result run(const std::string& path, int kind = 1, const char* column = "PSNum", int32_t capacity = 16,
             const char* lay = nullptr) {
    Result x{};
    x.l.resize(capacity);
    x.r.resize(capacity);
    x.v.resize(capacity);
    afmtfmgetkern(lay ? lay : layout.c_str(), column, kind, path.c_str(), x.l.data(), x.r.data(), x.v.data(),
                  capacity, x.count, x.units, x.status);
    return x;
  }
  orl::test::ScratchDir scratch;
  std::string layout;
};

}  // namespace

TEST_F(KernReaderTest, ReadsPairsFoundInTheLayout) {
  const auto x = run(metric("StartKernPairs 5\r\nKPX A V -80\r\nKPX\tT  o -40 extra\r\nKPX A missing -10\r\n"
                            "KPX " + kLongName + " A 12\r\nKPX A V 40000\r\nEndKernPairs\r\n"));
  EXPECT_EQ(x.status, 0);
  EXPECT_EQ(x.units, 1000) << "AFM is always 1000 units";
  ASSERT_EQ(x.count, 3) << "a pair with a name missing from the layout and a value beyond 16 bits are left out";
  EXPECT_EQ(x.l[0], 65); EXPECT_EQ(x.r[0], 86); EXPECT_EQ(x.v[0], -80);
  EXPECT_EQ(x.l[1], 84); EXPECT_EQ(x.r[1], 111); EXPECT_EQ(x.v[1], -40);
  EXPECT_EQ(x.l[2], 200) << "a 200-character name is read whole";
  const auto u = run(metric("KPX A V -80\n"), 1, "UNINum");
  ASSERT_EQ(u.count, 1);
  EXPECT_EQ(u.r[0], 86) << "32-bit column";
}

// Status 4 has several causes here: a bad value, a missing word, no metric path, an unreadable
// metric file and an absent layout. An absent metric file gives 3. In the first row -8.5 is a
// valid value; reading stops at the x, so the good third line is not counted and count is 1.
TEST_F(KernReaderTest, StatusesAndKeptPairs) {
  struct Row { const char* rule; std::string text; const char* column; int status; int32_t count; };
  const Row rows[] = {
      {"a value that is not a number ends with 4, earlier pairs kept", "KPX A V -8.5\nKPX T o x\nKPX T o 1\n",
       "PSNum", 4, 1},
      {"a missing word ends with 4", "KPX A V -8\nKPX T o\n", "PSNum", 4, 1},
      {"no pairs at all", "StartFontMetrics 2.0\nEndFontMetrics\n", "PSNum", 0, 0},
      {"a column the layout lacks", "KPX A V 1\n", "QDNum", 10, 0},
      {"a line of 1000 characters before the pairs", std::string(1000, 'c') + "\nKPX A V 3\n", "PSNum", 0, 1},
  };
  for (const auto& row : rows) {
    const auto x = run(metric(row.text), 1, row.column);
    EXPECT_EQ(x.status, row.status) << row.rule;
    EXPECT_EQ(x.count, row.count) << row.rule;
  }
  // Dropping pairs is not reported: three pairs with capacity 2 still end with status 0, so a
  // caller can't tell a full array from a cut one by the status.
  const auto capped = run(metric("KPX A V 1\nKPX T o 2\nKPX V A 3\n"), 1, "PSNum", 2);
  EXPECT_EQ(capped.status, 0);
  EXPECT_EQ(capped.count, 2) << "pairs beyond the capacity are dropped";

  // Called directly because run always supplies vectors; with capacity 0 and null arrays the call
  // must still return its status.
  Result x{};
  afmtfmgetkern(layout.c_str(), "PSNum", 1, "", nullptr, nullptr, nullptr, 0, x.count, x.units, x.status);
  EXPECT_EQ(x.status, 4) << "no metric path";
  EXPECT_EQ(run(scratch.file("absent.afm")).status, 3);
  EXPECT_EQ(run(metric("KPX A V 1\n"), 1, "PSNum", 4, "").status, 6) << "no layout path";
  EXPECT_EQ(run(metric("KPX A V 1\n"), 1, "PSNum", 4, scratch.file("absent.cha").c_str()).status, 4);
  const std::string p = metric("KPX A V 1\n");
  // Root can read a file of mode 0, so the check would fail there. It comes last because metric
  // could not reopen the file for writing afterwards.
  if (::geteuid() != 0) {
    ::chmod(p.c_str(), 0);
    EXPECT_EQ(run(p).status, 4) << "no read permission";
  }
}

// Without a UnitsPerEm comment the expected units come from u = 1.5 * CapHeight: 200 gives 300,
// which snaps to 256, as 384 is halfway between 256 and 512. A UnitsPerEm value is taken as it
// stands, so 1000 is not snapped to 1024, and it wins although it follows CapHeight.
TEST_F(KernReaderTest, TfmUnits) {
  struct Row { const char* rule; const char* text; int32_t units; };
  const Row rows[] = {
      {"CapHeight 700: u = 1050 snaps to 1024", "CapHeight 700\nKPX A V 1\n", 1024},
      {"CapHeight 1400: u = 2100 snaps to 2048", "CapHeight 1400\n", 2048},
      {"no CapHeight: 2048", "KPX A V 1\n", 2048},
      {"CapHeight 200: u = 300 below 384", "CapHeight 200\n", 256},
      {"CapHeight 9000: u = 13500 kept", "CapHeight 9000\n", 13500},
      {"CapHeight not a number", "CapHeight high\n", 2048},
      {"a UnitsPerEm comment wins over CapHeight", "CapHeight 700\nComment UnitsPerEm 1000\n", 1000},
  };
  for (const auto& row : rows) {
    const auto x = run(metric(row.text), 2);
    EXPECT_EQ(x.units, row.units) << row.rule;
    EXPECT_EQ(x.status, 0) << row.rule;
  }
  const auto x = run(metric("CapHeight 700\nKPX A V -5\n"), 2);
  EXPECT_EQ(x.count, 1) << "the file is read again from its start after the units";
}

// The calls must follow the order of the lines, since each one reads on from where the last
// stopped. Results are 0 for a pair, 2 for a missing word, 3 for a bad value and 1 at the end of
// the file; the "C" line is passed over, and after 2 or 3 the next call goes on with the next
// line.
TEST_F(KernReaderTest, ReadKpxLineResults) {
  const std::string p = metric("C 1 ; WX 2\nKPX a b -3\nKPX a b -18.5\nKPX a b\nKPX a b 9z\n");
  std::FILE* f = std::fopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string l, r;
  double v = 0;
  EXPECT_EQ(read_kpx_line(f, l, r, v), 0);
  EXPECT_EQ(l, "a"); EXPECT_EQ(r, "b"); EXPECT_EQ(v, -3);
  EXPECT_EQ(read_kpx_line(f, l, r, v), 0);
  EXPECT_EQ(v, -18.5) << "a fraction is kept";
  EXPECT_EQ(read_kpx_line(f, l, r, v), 2);
  EXPECT_EQ(read_kpx_line(f, l, r, v), 3);
  EXPECT_EQ(read_kpx_line(f, l, r, v), 1);
  std::fclose(f);
}

// Values as strtod reads them, to the last bit, whichever way the reader
// takes them; forms strtod reads only in part are bad values.
TEST_F(KernReaderTest, ValuesAsStrtodReadsThem) {
  const char* words[] = {"-80", "+7", "-0", "0", "18.5", "-18.5", ".5", "5.", "-.25", "0.1", "-2.675", "3.14159",
                         "123456789012345", "-12345678.9012345", "1234567890123456", "0.0000000000000001",
                         "1e3", "-1.5E-2", "00000000000000000042"};
  std::string text;
  for (const char* w : words) text += std::string("KPX a b ") + w + "\n";
  // strtod itself would give 16, 1.2 and 7 for these, so a reader that merely called it would
  // accept them. They stand behind the good words because the loop below reads those first.
  text += "KPX a b 0x10\nKPX a b 1.2.3\nKPX a b 7-\n";
  const std::string p = metric(text);
  std::FILE* f = std::fopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string l, r;
  for (const char* w : words) {
    double v = 0;
    ASSERT_EQ(read_kpx_line(f, l, r, v), 0) << w;
    const double want = std::strtod(w, nullptr);
    // Comparing bytes also tells -0 from 0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << w << ": " << v << " against " << want;
  }
  double v = 0;
  EXPECT_EQ(read_kpx_line(f, l, r, v), 3) << "hex";
  EXPECT_EQ(read_kpx_line(f, l, r, v), 3) << "two points";
  EXPECT_EQ(read_kpx_line(f, l, r, v), 3) << "a sign after the digits";
  EXPECT_EQ(read_kpx_line(f, l, r, v), 1);
  std::fclose(f);
}

// A file of pairs among long lines, pairs at every offset around the
// 64 KB blocks the reader takes, and a last line without its end: the
// pairs are those read_kpx_line finds line by line.
TEST_F(KernReaderTest, PairsAcrossReadBlocks) {
  const char* pairs[] = {"KPX A V -1", "KPX\tT o 2", "KPX V A 3.5", "KPXA V 4", " KPX o T -5", "KPX A\rV 6"};
  // This line is longer than two blocks of 65,536 bytes, so the first pair begins in the third.
  std::string text = std::string(150000, 'c') + "\n";
  // The cycles of 6, 7 and 5 drift against each other, which varies the mix of pair form, line end
  // and filler. At i = 35, for example, "KPX A\rV 6" ends in "\r\n" and is followed by a line of
  // 35 blanks.
  for (int i = 0; text.size() < 300000; ++i) {
    text += pairs[i % 6];
    text += i % 7 == 0 ? "\r\n" : "\n";
    if (i % 5 == 0) text += std::string(static_cast<std::size_t>(i % 4000), i % 2 ? ' ' : 'C') + "\n";
  }
  text += "KPX T o 7";  // no line end
  const std::string p = metric(text);
  std::vector<std::tuple<int32_t, int32_t, int32_t>> want;
  {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const std::map<std::string, int32_t> num{{"A", 65}, {"V", 86}, {"T", 84}, {"o", 111}};
    std::string l, r;
    double v = 0;
    // Halves are rounded away from zero, so 3.5 becomes 4; the negative branch mirrors this, where
    // floor(v + 0.5) alone would turn -3.5 into -3.
    while (read_kpx_line(f, l, r, v) == 0)
      want.emplace_back(num.at(l), num.at(r), static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)));
    std::fclose(f);
  }
  ASSERT_GT(want.size(), 500u);
  // Only the last line has the value 7, so this also proves that the loop above did not stop early
  // at one of the odd forms.
  EXPECT_EQ(std::get<2>(want.back()), 7) << "the last line is read without its end";
  // The 8 spare places let surplus pairs show up as a wrong count instead of being dropped at the
  // capacity.
  const auto x = run(p, 1, "PSNum", static_cast<int32_t>(want.size()) + 8);
  EXPECT_EQ(x.status, 0);
  ASSERT_EQ(static_cast<std::size_t>(x.count), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(std::make_tuple(x.l[i], x.r[i], x.v[i]), want[i]) << "pair " << i;
}

// lmr10.afm (lmodern) through a layout made of its own C lines: every KPX
// pair is read with its value.
TEST_F(KernReaderTest, RealAfm) {
  const std::string afm = "/usr/share/texmf/fonts/afm/public/lm/lmr10.afm";
  std::ifstream in(afm);
  if (!in) GTEST_SKIP() << "lmodern not installed";
  std::map<std::string, int> codes;
  std::vector<std::tuple<std::string, std::string, double>> pairs;
  std::string line;
  // Each name gets a running number of its own in place of the code on its C line, so a number in
  // the result leads back to one name.
  int next = 300;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string w;
    s >> w;
    if (w == "C") {
      // "; N " is four characters long, so n + 4 is where the name begins; the stream then ends it
      // at the next blank.
      const auto n = line.find("; N ");
      std::istringstream ns(line.substr(n + 4));
      std::string name;
      ns >> name;
      codes[name] = next++;
    } else if (w == "KPX") {
      std::string a, b;
      double v;
      s >> a >> b >> v;
      pairs.emplace_back(a, b, v);
    }
  }
  // Fixes the number of pairs in the installed font first, so that a different lmr10.afm fails
  // here and not in the comparison with the reader.
  ASSERT_EQ(pairs.size(), 9230u);
  std::ofstream lay(layout);
  // The number first: layout lines starting with 'c' are comments.
  lay << "Version 002.000\nStarttable\nBrennoNum;PSName\n";
  for (const auto& [name, code] : codes) lay << code << ';' << name << '\n';
  lay << "Endtable\n";
  // The stream is still in scope when run opens the layout, so without this close the end of the
  // table could still be in its buffer.
  lay.close();
  const auto x = run(afm, 1, "BrennoNum", 65535);
  EXPECT_EQ(x.status, 0);
  ASSERT_EQ(x.count, 9230);
  for (int i = 0; i < x.count; ++i) {
    const auto& [a, b, v] = pairs[i];
    ASSERT_EQ(x.l[i], codes[a]);
    ASSERT_EQ(x.r[i], codes[b]);
    ASSERT_EQ(x.v[i], v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5)) << "rounded half away from zero";
  }
}
