// Stem width channels from measured widths, and the hint parameter and stem
// statistics files written from them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cmdsys/hinting/stem_statistics.h"
#include "platform/core/safe_write.h"
#include "stems/list_ops.h"
#include "stems/stem_lists.h"

namespace orl::cmdsys {
namespace {

using namespace orl::stems;

// Owns a value list for the length of a test, so a failed ASSERT that leaves the test early still
// frees it.
struct Values {
  StemValueList l{};
  explicit Values(const std::vector<double>& v) {
    value_list_alloc(l);
    for (double x : v) value_list_push(l, x, 0);
  }
  ~Values() { value_list_free(l); }
};

// Owns a line list in the same way. An entry is channel, tolerance and pixel, kept in the list's
// first, second and third arrays.
struct Lines {
  StemLineList l{};
  Lines() { line_list_alloc(l); }
  Lines(std::initializer_list<std::tuple<double, double, int>> entries) {
    line_list_alloc(l);
    for (auto [c, t, p] : entries) line_list_push(l, c, t, p);
  }
  ~Lines() { line_list_free(l); }
};

// The y step is half the x step, so a mix-up of the axes shows in the pixels. A test that wants
// equal steps must set y_grid_step itself.
StemParams params(int w, double step = 100.0) {
  StemParams p;
  p.job_value = w;
  p.x_grid_step = step;
  p.y_grid_step = step / 2;
  return p;
}

struct Channel {
  double channel, tolerance;
  int pixel;
};

// Runs the statistics on plain vectors and copies the result out before the lists are freed.
// Without a status pointer the return code is dropped, so a test that cares about it must pass
// one.
std::vector<Channel> channels(const std::vector<double>& widths, int w, int axis = 1, int* status = nullptr) {
  Values v(widths);
  Lines r;
  const StemParams p = params(w);
  const int st = stem_width_statistics(v.l, r.l, p, axis);
  if (status) *status = st;
  std::vector<Channel> out;
  for (int k = 0; k < r.l.count; ++k) out.push_back({r.l.first[k], r.l.second[k], r.l.third[k]});
  return out;
}

// Widths fall into bins of 25 units, and channels are in hundreds of units. Widths 1500 and 1525
// are bins 60 and 61, whose middle is 1512.5, so the channel is 15.125. The tolerance is just
// under half the span: three bins are 75 units, half is 37.5, and 0.37 is expected. The pixel is
// the width over the grid step, rounded: 7450 / 100 = 74.5 gives 75.
TEST(StemWidthStatistics, ChannelsOfTheRulesTable) {
  struct Case {
    const char* what;
    std::vector<double> widths;
    int w;
    std::vector<Channel> want;
  } cases[] = {
      {"empty list", {}, 4, {}},
      {"all below 12.5 units", {5, 12.4, 0}, 4, {}},
      {"bin 299 on is not counted", {7462.5, 7500}, 4, {}},
      {"one width, single-bin rule (three bins)", {1500}, 4, {{15.00, 0.37, 15}}},
      {"two neighbour bins fill the whole window", {1500, 1525}, 4, {{15.125, 0.49, 15}}},
      {"bin 298 is still counted", {7450}, 4, {{74.50, 0.37, 75}}},
      {"odd window, one width", {1000}, 3, {{10.00, 0.37, 10}}},
      {"window of one bin", {1000}, 1, {{10.00, 0.12, 10}}},
      {"window of two bins", {1000}, 2, {{10.125, 0.24, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int st = -1;
    const auto got = channels(c.widths, c.w, 1, &st);
    EXPECT_EQ(st, 0);
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the size of
    // one.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(got[k].channel, c.want[k].channel, 1e-9);
      EXPECT_NEAR(got[k].tolerance, c.want[k].tolerance, 1e-9);
      EXPECT_EQ(got[k].pixel, c.want[k].pixel);
    }
  }
}

// The widths 990 to 1010 all lie nearest to bin 40, and 2000 and 2010 to bin 80. The channels may
// therefore be off by one bin, 25 units, but the cluster of six must come before the cluster of
// two.
TEST(StemWidthStatistics, StrongestPeakComesFirstAndEachWidthFindsItsChannel) {
  // A cluster of six widths around 1000 and two around 2000.
  const auto got = channels({990, 1000, 1000, 1010, 1000, 1000, 2000, 2010}, 4);
  ASSERT_GE(got.size(), 2u);
  EXPECT_NEAR(got[0].channel * 100, 1000, 25);
  EXPECT_NEAR(got[1].channel * 100, 2000, 25);
  for (const Channel& c : got) EXPECT_GT(c.tolerance, 0);
}

// Axis 1 uses the x step and axis 0 the y step: 1500 / 100 = 15 and 1500 / 50 = 30.
TEST(StemWidthStatistics, PixelsFollowTheAxisGridStep) {
  // x step 100, y step 50.
  EXPECT_EQ(channels({1500}, 4, 1)[0].pixel, 15);
  EXPECT_EQ(channels({1500}, 4, 0)[0].pixel, 30);
}

TEST(StemWidthStatistics, WideWindowsStayInsideTheBins) {
  // Windows far wider than the ten spare bins (sgr comes from a command
  // file) and every rule's neighbourhood at both ends of the histogram.
  std::vector<double> widths;
  // Fills every seventh bin from 1 to 295. The two pushes after the loop double bin 1 and fill bin
  // 2, so the low end has neighbours and a stronger peak.
  for (int k = 1; k < 300; k += 7) widths.push_back(25.0 * k);
  widths.push_back(25);
  widths.push_back(50);
  // Covers small odd and even windows and sizes up to 5000, far more than the 299 bins that are
  // counted. Only the status and a loose range are checked, as the point is that no window reads
  // or writes out of bounds.
  for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 11, 20, 57, 200, 5000}) {
    SCOPED_TRACE(w);
    int st = -1;
    const auto got = channels(widths, w, 1, &st);
    EXPECT_EQ(st, 0);
    for (const Channel& c : got) {
      EXPECT_GE(c.channel, 0);
      EXPECT_LE(c.channel, 80);
    }
  }
}

// Each list holds one number of its own, so the output shows both source and order. x gets xcm,
// xsm, xbm as 2, 1, 6 and y gets ycm, ysm, ybm as 4, 3, 7; the 5 of slm goes to neither.
TEST(StemWidthStatistics, CollectTakesTheCurvedKindsFirstAndLeavesSerifsOut) {
  Values xsm({1}), xcm({2}), ysm({3}), ycm({4}), slm({5}), xbm({6}), ybm({7});
  Values x({}), y({});
  ASSERT_EQ(collect_stem_widths(xsm.l, xcm.l, ysm.l, ycm.l, slm.l, xbm.l, ybm.l, x.l, y.l), 0);
  ASSERT_EQ(x.l.count, 3);
  ASSERT_EQ(y.l.count, 3);
  EXPECT_EQ(std::vector<double>(x.l.values, x.l.values + 3), (std::vector<double>{2, 1, 6}));
  EXPECT_EQ(std::vector<double>(y.l.values, y.l.values + 3), (std::vector<double>{4, 3, 7}));
}

TEST(HintParameterFile, ExactTextOfTheKindsGiven) {
  Lines xsm{{15.0, 0.37, 15}, {12.5, 0.49, 13}}, ysm{{10.125, 0.24, 10}}, empty;
  // The arguments put the y kinds first while the text puts the x kinds first, so ysm is passed
  // before xsm but printed after it. A kind with an empty list writes no rows at all.
  const std::string text = hint_parameter_text(ysm.l, empty.l, xsm.l, empty.l, empty.l, empty.l, empty.l);
  EXPECT_EQ(text,
            "l\ntvx"
            "\nxsm  15.00, 12.50,"
            "\ntxs   0.37,  0.49,"
            "\nxss    15,    13,"
            "\nysm  10.12,"  // %6.2f of an exact half
            "\ntys   0.24,"
            "\nyss    10,"
            "\nend\n");
  EXPECT_EQ(hint_parameter_text(empty.l, empty.l, empty.l, empty.l, empty.l, empty.l, empty.l), "l\ntvx\nend\n");
}

TEST(HintParameterFile, EveryKindHasItsOwnCommandsInFileOrder) {
  Lines l[7];  // ysm, ycm, xsm, xcm, slm, ybm, xbm as the writer takes them
  // A single entry per kind is enough to bring out its three rows: channels, tolerances, pixels.
  // Seven kinds give 21 rows, and l, tvx and end make 24.
  for (int k = 0; k < 7; ++k) line_list_push(l[k].l, k + 1, 0.5, k + 1);
  const std::string text = hint_parameter_text(l[0].l, l[1].l, l[2].l, l[3].l, l[4].l, l[5].l, l[6].l);
  std::vector<std::string> heads;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) heads.push_back(line.substr(0, 3));
  EXPECT_EQ(heads, (std::vector<std::string>{"l", "tvx", "xsm", "txs", "xss", "xcm", "txc", "xcs", "ysm", "tys",
                                             "yss", "ycm", "tyc", "ycs", "slm", "pts", "sls", "xbm", "txb", "xbs",
                                             "ybm", "tyb", "ybs", "end"}));
}

// A row holds ten values; the eleventh starts a new row that repeats the command. The pixel rows
// must break at the same place as the channel rows.
TEST(HintParameterFile, ElevenChannelsBreakAfterTheTenth) {
  Lines xsm;
  for (int k = 0; k < 11; ++k) line_list_push(xsm.l, 10 + k, 0.5, 10 + k);
  Lines e;
  const std::string text = hint_parameter_text(e.l, e.l, xsm.l, e.l, e.l, e.l, e.l);
  EXPECT_NE(text.find("\nxsm  10.00, 11.00, 12.00, 13.00, 14.00, 15.00, 16.00, 17.00, 18.00, 19.00,\nxsm  20.00,\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nxss    10,    11,    12,    13,    14,    15,    16,    17,    18,    19,\nxss    20,"),
            std::string::npos)
      << text;
}

// Gives each test its own folder and removes it with all its files afterwards.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char t[] = "/tmp/stemstat_XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    dir_ = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir_;
};

TEST_F(FileTest, HintParameterFileIsWrittenWholeOrNotAtAll) {
  Lines xsm{{15.0, 0.37, 15}}, e;
  const std::string path = (dir_ / "all.pa").string();
  ASSERT_EQ(write_hint_parameter_file(e.l, e.l, xsm.l, e.l, e.l, e.l, e.l, path), 0);
  EXPECT_EQ(read(path), "l\ntvx\nxsm  15.00,\ntxs   0.37,\nxss    15,\nend\n");
  // A folder that does not exist gives 1002, apart from the 1005 of a write that fails midway.
  EXPECT_EQ(write_hint_parameter_file(e.l, e.l, xsm.l, e.l, e.l, e.l, e.l, (dir_ / "no/such/dir/a.pa").string()),
            1002);
  // A full disk keeps the old file.
  orl::safe_write_fail_after(5);
  // Passes only empty lists, so the new text would differ from the file on disk; finding the old
  // text afterwards proves that the failed write did not replace it.
  EXPECT_EQ(write_hint_parameter_file(e.l, e.l, e.l, e.l, e.l, e.l, e.l, path), 1005);
  // The failure setting outlives the call, so it is switched off before anything else writes.
  orl::safe_write_fail_after(-1);
  EXPECT_EQ(read(path), "l\ntvx\nxsm  15.00,\ntxs   0.37,\nxss    15,\nend\n");
}

// On a tie the entry listed first wins, not the smaller one: 17 is 3 away from both 20 and 14 and
// gives 20, which is listed earlier, while 12 is 2 away from 10 and 14 and gives 10. Values
// outside the range go to the nearest end, and an empty list returns the value unchanged.
TEST(StemStatisticsFile, SnapsToTheNearestListedPixel) {
  Lines ch{{10, 0, 10}, {20, 0, 20}, {14, 0, 14}};
  Lines none;
  struct Case {
    int value, want;
  } cases[] = {{20, 20}, {14, 14}, {16, 14}, {17, 20}, {12, 10}, {15, 14}, {-3, 10}, {99, 20}};
  for (auto c : cases) EXPECT_EQ(snap_to_channel_pixel(c.value, ch.l), c.want) << c.value;
  EXPECT_EQ(snap_to_channel_pixel(7, none.l), 7);
  EXPECT_EQ(statistics_file_path("./wrxfont.zi"), "./wrxfont.st");
}

TEST_F(FileTest, StatisticsFileListsTwelveChannelsAndSnapsToThem) {
  // Thirteen well separated widths in each direction.
  std::vector<double> w;
  // Widths 500 to 6500 at a step of 100 give the pixels 5, 10 and so on to 65, one more than the
  // twelve the file lists.
  for (int k = 0; k < 13; ++k) w.push_back(500.0 + 500.0 * k);
  Values x(w), y(w);
  StemParams p = params(4, 100.0);
  // Replaces the half step that params() sets, so both directions get the same pixels.
  p.y_grid_step = 100.0;
  const std::string target = (dir_ / "wrxfont.zi").string();
  // 65 is the thirteenth channel's pixel: not listed, so it snaps to 60;
  // 20 is listed and stays.
  ASSERT_EQ(write_stem_statistics_file(x.l, y.l, p, target, 65, 20), 0);
  const std::string text = read((dir_ / "wrxfont.st").string());
  EXPECT_EQ(text.substr(0, 25), "stdhw    20,\nstdvw    60,") << text;
  EXPECT_NE(text.back(), '\n');
  for (const char* head : {"hstem", "vstem"}) {
    int values = 0;
    std::string all;
    // Gathers every row with this head, since the values may run over several rows. The offset of
    // 6 skips the newline and the five letters of the head, and the last row has no newline to end
    // it, hence the npos case.
    for (size_t at = text.find(std::string("\n") + head); at != std::string::npos;
         at = text.find(std::string("\n") + head, at + 1)) {
      const size_t end = text.find('\n', at + 1);
      all += text.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
    }
    // A comma follows each value, so the commas count the values.
    for (char c : all) values += c == ',';
    EXPECT_EQ(values, 12) << head << ": " << all;
    EXPECT_EQ(all.find("65"), std::string::npos) << "the thirteenth channel is not listed";
  }
}

}  // namespace
}  // namespace orl::cmdsys
