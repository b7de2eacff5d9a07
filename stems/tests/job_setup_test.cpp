#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "stems/hint_job.h"
#include "stems/job_setup.h"
#include "stems/stem_lists.h"
#include "stems/stem_utils.h"

namespace orl::stems {
namespace {

// The command system's values for one job, as the hint job record points at
// them.
struct JobValues {
  int32_t fli = 0, ppa = 0, sgr[3] = {4, 0, 0}, psa = 0, grid_x = 1000, grid_y = 1000, capacity = 100;
  int32_t cgr = 0, fhl = 0, n_top = 0, n_bottom = 0;
  float em = 1000, pbm = 150, psh = 1700, pto = 2, uto = 0;
  float top[20] = {}, bottom[20] = {};
  float first[7][100] = {}, second[7][100] = {};
  int32_t third[7][100] = {}, count[7] = {};
  int16_t header[80] = {};
  HintJob job;

  JobValues() {
    job.fli = &fli;
    job.ppa = &ppa;
    job.sgr = sgr;
    job.psa = &psa;
    job.grid_x = &grid_x;
    job.grid_y = &grid_y;
    job.list_capacity = &capacity;
    job.cgr = &cgr;
    job.fhl = &fhl;
    job.body_size = &em;
    job.pbm = &pbm;
    job.psh = &psh;
    job.pto = &pto;
    job.uto = &uto;
    job.top_heights = top;
    job.bottom_heights = bottom;
    job.n_top_heights = &n_top;
    job.n_bottom_heights = &n_bottom;
    job.typeface_header = header;
    // Kinds 1..7: ysm, xsm, ycm, xcm, slm, ybm, xbm and their companions.
    job.ysm = first[0]; job.tys = second[0]; job.yss = third[0]; job.n_ysm = &count[0];
    job.xsm = first[1]; job.txs = second[1]; job.xss = third[1]; job.n_xsm = &count[1];
    job.ycm = first[2]; job.tyc = second[2]; job.ycs = third[2]; job.n_ycm = &count[2];
    job.xcm = first[3]; job.txc = second[3]; job.xcs = third[3]; job.n_xcm = &count[3];
    job.slm = first[4]; job.pts = second[4]; job.sls = third[4]; job.n_slm = &count[4];
    job.ybm = first[5]; job.tyb = second[5]; job.ybs = third[5]; job.n_ybm = &count[5];
    job.xbm = first[6]; job.txb = second[6]; job.xbs = third[6]; job.n_xbm = &count[6];
  }
};

TEST(SetParams, FlagsFromOutputKindModeRoundingAndGrouping) {
  struct Case {
    int32_t ppa, psa, fli, cgr;
    int16_t flags;
  } cases[] = {
      {11, 0, 0, 0, 0x0005}, {12, 0, 0, 0, 0x0009}, {13, 0, 0, 0, 0x4001}, {14, 0, 0, 0, 0x4009},
      {21, 0, 0, 0, 0x0020}, {22, 0, 0, 0, 0x0040}, {23, 0, 0, 0, 0x4040},
      {24, 0, 0, 0, static_cast<int16_t>(0x8000)}, {26, 0, 0, 0, static_cast<int16_t>(0xC000)},
      {0, 3, 0, 0, 0x0100},  // mode value 3
      {0, 0, 10, 0, 0x0010}, {0, 0, 11, 0, 0x0210}, {0, 0, 1, 0, 0x0200},
      {0, 0, 0, 1, 0x0400},  // grouping switch 1
  };
  for (const auto& c : cases) {
    JobValues v;
    v.ppa = c.ppa;
    v.psa = c.psa;
    v.fli = c.fli;
    v.cgr = c.cgr;
    EXPECT_EQ(stem_set_param_flags(v.job), c.flags) << c.ppa << " " << c.psa << " " << c.fli;
  }
}

TEST(SetParams, ValuesGridStepsAndKind26Resolutions) {
  JobValues v;
  v.grid_x = 500;
  v.grid_y = 250;
  v.psh = 1000;
  v.uto = 1.0f;
  StemParams p;
  stem_clear_params(p);
  EXPECT_EQ(stem_set_params(p, v.job), 0);
  EXPECT_EQ(p.x_grid_step, 2.0);
  EXPECT_EQ(p.y_grid_step, 4.0);
  EXPECT_EQ(p.value_c, 200.0);
  EXPECT_EQ(p.value_d, 0.0);  // the job's switch 1.0
  EXPECT_DOUBLE_EQ(p.y_limit, 220.0);
  EXPECT_EQ(p.zone_reach, 300.0);
  EXPECT_EQ(p.job_value, 4);
  v.ppa = 26;
  v.em = 2048.7f;
  stem_set_params(p, v.job);
  EXPECT_EQ(p.x_resolution, 2048);
  EXPECT_EQ(p.y_resolution, 2048);
}

TEST(BuildZones, HeaderZonesBottomAndTopHeights) {
  JobValues v;
  v.header[59] = 700;
  v.header[61] = 450;
  v.header[62] = 200;  // a descender stored positive becomes negative
  v.grid_y = 100;      // y grid step 10
  v.n_bottom = 3;
  v.bottom[0] = 3;     // grid value 0: the baseline gets flag 2, no new zone
  v.bottom[1] = -12;   // two equal new heights give two zones
  v.bottom[2] = -12;
  v.n_top = 2;
  v.top[0] = 452;      // grid 450: the x-height zone
  v.top[1] = -11;      // grid -10: a zone added by the bottom step, which the top step sees
  StemParams p;
  stem_clear_params(p);
  stem_set_params(p, v.job);
  ASSERT_EQ(stem_build_zones(p, v.job, nullptr), 0);
  const StemZoneTable& t = p.y_zones;
  ASSERT_EQ(t.count, 6);
  EXPECT_EQ(t.capacity, 9);
  EXPECT_EQ(t.zones[3].value, -200);
  EXPECT_EQ(t.flags[0], zf::kBottom);
  EXPECT_EQ(t.flags[1], zf::kTop);
  EXPECT_EQ(t.flags[3], zf::kBottom);
  EXPECT_EQ(t.zones[4].value, -12);
  EXPECT_EQ(t.zones[4].grid, -10);
  EXPECT_EQ(t.zones[5].value, -12);
  EXPECT_EQ(t.flags[2], zf::kTop);  // the top height found the x-height zone
  EXPECT_EQ(t.flags[4], zf::kBottom | zf::kTop);
  EXPECT_EQ(t.flags[5], zf::kBottom);
  stem_free_params(p);

  v.fhl = 1;  // neutral zones: the header heights keep no flag
  v.ppa = 22; // flag 0x40: extra heights from the typeface data block
  uint8_t block[160] = {};
  int16_t extra[3] = {2, 333, -50};
  std::memcpy(block + 148, extra, sizeof extra);
  stem_clear_params(p);
  stem_set_params(p, v.job);
  ASSERT_EQ(stem_build_zones(p, v.job, block), 0);
  EXPECT_EQ(p.y_zones.flags[1], 0);
  EXPECT_EQ(p.y_zones.zones[4].value, 333);
  EXPECT_EQ(p.y_zones.zones[5].value, -50);
  EXPECT_EQ(p.y_zones.flags[4], 0);
  stem_free_params(p);
}

TEST(ReferenceLists, LoadPairsAndHalfRangeReplacement) {
  JobValues v;
  v.capacity = 4;
  v.count[1] = 3;  // kind 2, straight x
  float w[] = {80, 90, 100};
  float h[] = {2, 5, 3};
  for (int k = 0; k < 3; ++k) {
    v.first[1][k] = w[k];
    v.second[1][k] = h[k];
    v.third[1][k] = k + 8;
  }
  v.first[1][3] = 55;  // beyond the count: copied, then the extra value is 0.0
  v.count[4] = 6;      // kind 5 counts beyond the capacity of the job's tables
  v.ppa = 11;          // flag 4: second values become the pair's half range
  StemParams p;
  stem_clear_params(p);
  stem_set_params(p, v.job);
  StemLineList lists[7];
  for (auto& l : lists) line_list_init(l);
  ASSERT_EQ(stem_build_reference_lists(p, lists, v.job), 0);
  EXPECT_EQ(lists[1].count, 3);
  EXPECT_EQ(lists[1].capacity, 4);
  EXPECT_EQ(lists[1].first[3], 0.0);
  EXPECT_EQ(lists[1].third[2], 10);
  EXPECT_EQ(p.straight_x.centre, 90);
  EXPECT_EQ(p.straight_x.half_range, 10 + 3.5 + 1.5);  // half of widths + largest second value
  EXPECT_EQ(lists[1].second[0], 15);
  EXPECT_EQ(p.straight_y.centre, 0);  // a table with count 0 gives (0, 0)
  EXPECT_EQ(p.straight_y.half_range, 0);
  EXPECT_EQ(lists[4].capacity, 6);
  EXPECT_EQ(lists[4].first[5], 0.0);  // entries the job's table does not hold stay zero
  for (auto& l : lists) line_list_free(l);
}

// One character in the job's arrays: header slots, contour directory, points.
struct JobChar {
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  float header[17] = {};
  int16_t dir[64] = {};
  void build(std::vector<int> counts, std::vector<int16_t> orient) {
    int n = 0;
    for (size_t c = 0; c < counts.size(); ++c) {
      int16_t* e = dir + 6 * (c + 1);
      e[1] = static_cast<int16_t>(counts[c]);
      e[0] = static_cast<int16_t>(c + 20);  // reserved word
      e[-1] = static_cast<int16_t>(c);      // nesting
      e[-2] = orient[c];
      for (int k = 0; k < counts[c]; ++k, ++n) {
        codes.push_back(k == 0 ? 12 : 13);
        x.push_back(static_cast<float>(n));
        y.push_back(static_cast<float>(2 * n));
      }
    }
    dir[0] = 0;
    dir[1] = static_cast<int16_t>(6 * counts.size() + 2);
    header[2] = 3;
    header[3] = 65;
    header[6] = 7;
    header[7] = static_cast<float>(n);
    for (int k = 8; k < 16; ++k) header[k] = static_cast<float>(k * 10);
    header[16] = 1;
  }
  void attach(HintJob& j) {
    j.point_codes = codes.data();
    j.x = x.data();
    j.y = y.data();
    j.char_header = header;
    j.contour_directory = dir;
  }
};

TEST(LoadOutline, ContoursHeaderPointsAndWriteBack) {
  JobValues v;
  JobChar ch;
  ch.build({5, 7, 4}, {1, -1, 0});
  ch.codes[6] = 15;
  ch.attach(v.job);
  stem_option_word = 0;
  StemOutline o;
  ASSERT_EQ(stem_load_outline(o, v.job), 0);
  EXPECT_EQ(o.contours.contour_count, 3);
  EXPECT_EQ(o.contours.contour_last[0], 4);
  EXPECT_EQ(o.contours.contour_last[2], 15);
  EXPECT_EQ(o.contours.contour_flags[0], cf::kFilled | cf::kPositive);
  EXPECT_EQ(o.contours.contour_flags[1], cf::kHole | cf::kNegative);  // nesting 1
  EXPECT_EQ(o.contours.contour_flags[2], cf::kFilled | cf::kOpen);    // nesting 2
  EXPECT_EQ(o.contours.reserved[1], 21);
  EXPECT_EQ(o.char_number, 65);
  EXPECT_EQ(o.header_word, 7);
  EXPECT_EQ(o.point_count, 16);
  EXPECT_EQ(o.x_max, 130);
  EXPECT_EQ(o.points.flags[6], pf::kTangent);
  EXPECT_EQ(o.points.y[3], 6.0);

  // Written back: point counts 5, 7, 4 and the kinds read from the flags.
  std::memset(ch.dir + 2, 0, 18 * sizeof(int16_t));
  o.points.flags[6] = pf::kCorner | pf::kYMax;
  o.points.x[6] = 99.5;
  o.char_number = 66;
  stem_store_header(o, v.job);
  stem_store_contours(o, v.job);
  stem_store_points(o, v.job);
  EXPECT_EQ(ch.dir[7], 5);
  EXPECT_EQ(ch.dir[13], 7);
  EXPECT_EQ(ch.dir[19], 4);
  EXPECT_EQ(ch.dir[10], -1);  // orientation from flag 4
  EXPECT_EQ(ch.dir[16], 1);
  EXPECT_EQ(ch.codes[6], 13);
  EXPECT_EQ(ch.x[6], 99.5f);
  EXPECT_EQ(ch.header[3], 66);
  stem_free_outline(o);
  EXPECT_EQ(o.points.x, nullptr);

  // With option bit 0x40 nesting 2 is a hole.
  stem_option_word = 0x40;
  ASSERT_EQ(stem_load_outline(o, v.job), 0);
  EXPECT_EQ(o.contours.contour_flags[2] & 3, cf::kHole);
  stem_free_outline(o);
  stem_option_word = 0;
}

TEST(LoadOutline, BadPointCodeAndInconsistentDirectoryAreRefused) {
  JobValues v;
  JobChar ch;
  ch.build({5, 4}, {1, 1});
  ch.codes[3] = 16;
  ch.attach(v.job);
  StemOutline o;
  EXPECT_EQ(stem_load_outline(o, v.job), kStemBadPointCode);
  EXPECT_NE(o.points.flags, nullptr);  // the flag arrays were allocated first
  stem_free_outline(o);
  ch.codes[3] = 13;
  ch.dir[13] = 40;  // the second contour claims more points than the character has
  EXPECT_EQ(stem_load_outline(o, v.job), kStemBadPointCode);
  stem_free_outline(o);
}

}  // namespace
}  // namespace orl::stems
