// The character steps: the selection's reading order through a ZI source,
// tangent points normalised, and the analysis driver's outline rules.
#include <gtest/gtest.h>

#include <cmath>

#include "cmdsys/command_loop.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/hinting/char_steps.h"
#include "cmdsys/tests/cmdsys_fixture.h"
#include "cmdsys/typeface.h"
#include "stems/char_analysis.h"
#include "stems/job_setup.h"
#include "stems/stem_lists.h"
#include "stems/work_records.h"

namespace orl::cmdsys {
namespace {

using namespace orl::stems;
using testing::CmdsysTest;

// A square of n points (n - 1 distinct and the closing one) in the job's
// arrays, written as character `code` of a ZI file.
void square_into_job(int code, float x0) {
  // Fills the arrays of the global hint_typefaces, so each call overwrites the character before
  // it; the caller writes it to the file before making the next.
  HintTypefaces& t = hint_typefaces;
  // The outline goes up the left edge, across the top and down the right edge; the fifth point
  // repeats the first to close the contour.
  const float xs[5] = {x0, x0, x0 + 3000, x0 + 3000, x0}, ys[5] = {0, 8000, 8000, 0, 0};
  for (int k = 0; k < 5; ++k) {
    t.point_codes[k] = k == 0 ? 12 : 13;
    t.x[k] = xs[k];
    t.y[k] = ys[k];
  }
  std::int16_t* d = t.contour_directory;
  d[0] = 0, d[1] = 8, d[4] = -1, d[5] = 0, d[6] = 0, d[7] = 5;
  // Word 3 is the character code, word 7 the point count, which must agree with d[7], and words 12
  // to 15 are the box. With x0 = 0 the box is 0 to 3000 by 0 to 8000, and word 8 is 3000 + 600.
  const float h[17] = {0, 0, 3, float(code), 0, 12, 1, 5, x0 + 3600, x0, 3000, 600, x0, x0 + 3000, 0, 8000, 1};
  std::copy(h, h + 17, t.char_header);
}

class CharSteps : public CmdsysTest {
 protected:
  void SetUp() override {
    CmdsysTest::SetUp();
    init_hint_job(job_);
    // The name is padded with blanks to ten characters, and the terminal line checked below shows
    // it with this padding.
    std::memcpy(tfsel.job.name[0], "src       ", 10);
    std::memcpy(tfsel.job.ext[0], "zi", 2);
    std::memcpy(tfsel.job.archive[0], "9999", 4);
    std::int32_t fn = 2, size = 300000, st = 0;
    zi_file(fn, zi_, (dir_ / "src.zi").c_str(), size, st);
    ASSERT_EQ(st, 0);
    // The codes have gaps on purpose: 41 and 55 are asked for by the tests and do not exist, and
    // 71, 90 and 96 lie between the two ranges of the selection test.
    for (int code : {40, 65, 66, 67, 70, 71, 90, 96, 97, 98, 99, 100, 120}) {
      square_into_job(code, 0);
      std::uint32_t c = static_cast<std::uint32_t>(code);
      rwbzi("write", 5, zi_, c, hint_typefaces.char_header, hint_typefaces.contour_directory, 15600,
            hint_typefaces.point_codes, hint_typefaces.x, hint_typefaces.y, 30000, st);
      ASSERT_EQ(st, 0);
    }
    hint_typefaces.zi_source = zi_;
  }
  void TearDown() override {
    std::int32_t fn = 6, size = 0, st = 0;
    // SetUp may have stopped before the file was made. The pointer in the global record is cleared
    // too, since that record outlives the fixture.
    if (zi_) zi_file(fn, zi_, "", size, st);
    hint_typefaces.zi_source = nullptr;
    CmdsysTest::TearDown();
  }
  // The codes read in a group with the current selection, until -1.
  std::vector<std::uint32_t> read_group() {
    // Setting the position to 0 starts the selection afresh. Mode 0 asks for the next character
    // and also carries the answer back, where any other value ends the group; the guard turns a
    // selection that never ends into a failed comparison and not a hang.
    hint_typefaces.loop_position = 0;
    std::vector<std::uint32_t> out;
    std::uint32_t code = 0;
    for (int guard = 0; guard < 100; ++guard) {
      int mode = 0;
      next_zi_character(code, mode);
      if (mode != 0) break;
      out.push_back(code);
    }
    return out;
  }
  HintJob job_;
  ZiFile* zi_ = nullptr;
};

TEST_F(CharSteps, SelectionStatesChooseTheCharactersRead) {
  struct Case {
    const char* what;
    int state;
    std::vector<int> list;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {"ranges: from after 64, past 70 on after 96, ended after 99", 4, {65, 70, 97, 99}, {65, 66, 67, 70, 97, 98, 99}},
      {"listed codes in list order, a missing one passed over", 1, {98, 41, 65}, {98, 65}},
      {"every character", 0, {}, {40, 65, 66, 67, 70, 71, 90, 96, 97, 98, 99, 100, 120}},
      {"every character but the excluded", 2, {66, 90}, {40, 65, 67, 70, 71, 96, 97, 98, 99, 100, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cmdpar.selection_mode = c.state;
    charsel.main_count = static_cast<int>(c.list.size());
    std::copy(c.list.begin(), c.list.end(), charsel.main);
    out_.clear();
    EXPECT_EQ(read_group(), c.want);
    // Each character read is named on the terminal; only a missing listed
    // code is reported as an error, the end of the typeface never.
    EXPECT_EQ(out_.find("char 41 : character not found") != std::string::npos, c.state == 1) << out_;
    EXPECT_NE(out_.find("typeface  src       .zi    character     65"), std::string::npos) << out_;
  }
}

TEST_F(CharSteps, TheKeyCharacterIsReadByCodeAndAMissingOneSaysNothing) {
  std::uint32_t code = 97;
  // Mode 999 reads the character whose code is passed in, whatever the selection; the answer is 0
  // when found and -1 when not.
  int mode = 999;
  next_zi_character(code, mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(hint_typefaces.char_header[3], 97.0f);
  out_.clear();
  code = 55;
  mode = 999;
  next_zi_character(code, mode);
  EXPECT_EQ(mode, -1);
  EXPECT_TRUE(out_.empty()) << out_;
}

// One contour of the given point flags (the last closing it) on a circle.
StemOutline outline_of(const std::vector<uint32_t>& flags) {
  StemOutline o;
  const int n = static_cast<int>(flags.size());
  o.points.count = n;
  o.points.capacity = n;
  o.points.flags = new uint32_t[n];
  o.points.x = new double[n];
  o.points.y = new double[n];
  for (int k = 0; k < n; ++k) {
    o.points.flags[k] = flags[k];
    // The step is a full turn divided by n - 1, so the last point falls back nearly on the first:
    // seven flags give points 60 degrees apart. At least two flags are needed, as one would divide
    // by zero.
    o.points.x[k] = 1000 * std::cos(k * 6.283 / (n - 1));
    o.points.y[k] = 1000 * std::sin(k * 6.283 / (n - 1));
  }
  o.contours.contour_count = 1;
  o.contours.contour_last = new int32_t[1]{n - 1};
  return o;
}
// Matches the allocations of outline_of only; outlines from stem_load_outline go to
// stem_free_outline. The pointers are not reset, so call it once for each outline.
void free_outline(StemOutline& o) {
  delete[] o.points.flags;
  delete[] o.points.x;
  delete[] o.points.y;
  delete[] o.contours.contour_last;
}

TEST(NormaliseTangentPoints, ANeighbourhoodDecidesTheKind) {
  constexpr uint32_t S = pf::kStart, C = pf::kCorner, V = pf::kCurve, T = pf::kTangent;
  struct Case {
    const char* what;
    std::vector<uint32_t> in;  // the closing point last
    std::vector<uint32_t> want;
  } cases[] = {
      {"between curve points: a curve point", {S, C, V, T, V, C, C}, {S, C, V, V, V, C, C}},
      {"between corners: a corner", {S, C, T, C, V, V, C}, {S, C, C, C, V, V, C}},
      {"one curve neighbour: kept", {S, C, T, V, V, C, C}, {S, C, T, V, V, C, C}},
      {"the second point looks back at the closing point", {S, T, V, V, V, V, V}, {S, V, V, V, V, V, V}},
      {"the closing point looks on at the second point", {S, V, V, V, C, V, T}, {S, V, V, V, C, V, V}},
      {"three points or fewer: unchanged", {S, T, V, C}, {S, T, V, C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StemOutline o = outline_of(c.in);
    normalise_tangent_points(o);
    std::vector<uint32_t> got(o.points.flags, o.points.flags + c.in.size());
    EXPECT_EQ(got, c.want);
    free_outline(o);
  }
}

TEST(CheckCharacterOutline, DamagedDirectoriesAreRefused) {
  constexpr uint32_t S = pf::kStart, C = pf::kCorner, T = pf::kTangent;
  StemOutline good = outline_of({S, C, C, C, C});
  EXPECT_EQ(check_character_outline(good), 0);
  free_outline(good);
  StemOutline tangent_start = outline_of({T, C, C, C, C});
  EXPECT_EQ(check_character_outline(tangent_start), 1012);
  free_outline(tangent_start);
  // One outline serves both damaged values. Only the last index of the contour is changed, so the
  // arrays can still be freed as they were allocated.
  StemOutline empty = outline_of({S, C, C, C});
  empty.contours.contour_last[0] = -1;  // a contour without points
  EXPECT_EQ(check_character_outline(empty), 1012);
  empty.contours.contour_last[0] = 9;  // past the points
  EXPECT_EQ(check_character_outline(empty), 1012);
  free_outline(empty);
}

TEST_F(CharSteps, AnalysedOutlinesStartAtXZeroAndLargeOnesSkipTheClassification) {
  // The job values of the pipeline's second block.
  testing::write_file(dir_ / "job.bef",
                      "arc 9999,9999,9999\ntyp src.zi,groups.da,\nppa 24\nchs 1\npgr 2048,2048\npto  10.0\n"
                      "psh 1.0\nfli 11\nfst 1\npbm   5.0\ntvx\nxsm 1.2,30.0\nysm 1.2,30.0\nrun\nend\n");
  testing::set_field(iofile.command, (dir_ / "job.bef").string(), true);
  int state = 0;
  command_loop(state);
  ASSERT_EQ(state, 2);
  std::int16_t* h = hint_typefaces.source_header;
  // Heights and body size are set by hand before the zones are built; word 60 and
  // stempar.body_size get the same 15000.
  h[59] = 10245, h[60] = 15000, h[61] = 6465, h[62] = 2910;
  stempar.body_size = 15000;
  StemParams p;
  stem_clear_params(p);
  stem_set_params(p, job_);
  ASSERT_EQ(stem_build_zones(p, job_, nullptr), 0);
  StemLineList kind[7] = {}, lines[7] = {};
  ASSERT_EQ(stem_build_reference_lists(p, kind, job_), 0);
  // Only lines is freed at the end of the test, so the reference lists are released through it and
  // not through kind as well.
  reference_lists_in_analysis_order(kind, lines);
  StemValueList values[7] = {};
  ASSERT_EQ(stem_alloc_value_lists(values), 0);
  PointWork pw;
  clear_point_work(pw);
  struct Case {
    int points;
    bool be;
    bool classified;
  } cases[] = {{5, false, true}, {1200, false, false}, {1200, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + (c.be ? " BE" : " ZI"));
    // A bar standing left of x = 0, its edges cut into the given points.
    HintTypefaces& t = hint_typefaces;
    const int n = c.points;
    for (int k = 0; k < n; ++k) {
      // The share of the edge done, counted anew for each half. With n = 5 the left edge gets y =
      // 0 and 4000, the right edge 8000, 4000 and 0.
      const double a = k < n / 2 ? k / double(n / 2) : (k - n / 2) / double(n - 1 - n / 2);
      t.point_codes[k] = k == 0 ? 12 : 13;
      t.x[k] = k < n / 2 ? -700.0f : 2300.0f;
      t.y[k] = static_cast<float>(k < n / 2 ? 8000 * a : 8000 * (1 - a));
    }
    // The loop leaves the last point at the foot of the right edge, so it is moved onto the first
    // to close the contour.
    t.x[n - 1] = t.x[0], t.y[n - 1] = t.y[0];
    std::int16_t* d = t.contour_directory;
    d[0] = 0, d[1] = 8, d[4] = -1, d[5] = 0, d[6] = 0, d[7] = static_cast<std::int16_t>(n);
    const float hd[17] = {0, 0, 3, 65, 0, 12, 1, float(n), 3600, -700, 3000, 600, -700, 2300, 0, 8000, 1};
    std::copy(hd, hd + 17, t.char_header);
    StemOutline o;
    ASSERT_EQ(stem_load_outline(o, job_), 0);
    // The work arrays are shared by the cases and must be grown to the loaded outline before its
    // analysis.
    ASSERT_EQ(grow_point_work(pw, o.points.count), 0);
    StemLineCounts counts;
    const int st = analyse_character_stems(o, lines, values, p, counts, c.be);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(counts.vertical > 0, c.classified);
    // The left edge was put at -700, so this holds only if the whole outline has been shifted
    // right.
    EXPECT_EQ(o.x_min, 0);
    for (int k = 0; k < o.points.count; ++k) EXPECT_GE(o.points.x[k], 0) << k;
    // The hint lists made for this outline are released separately, while the outline that holds
    // them still exists.
    hint_list_free(o.vertical_hints);
    hint_list_free(o.horizontal_hints);
    stem_free_outline(o);
  }
  free_point_work(pw);
  for (auto& l : lines) line_list_free(l);
  for (auto& v : values) value_list_free(v);
  stem_free_params(p);
}

}  // namespace
}  // namespace orl::cmdsys
