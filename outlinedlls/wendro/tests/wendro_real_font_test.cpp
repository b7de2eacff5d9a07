// Wendro on real fonts: its inflection findings against fontTools, the
// corrected target against the source (every character kept, FreeType
// renders alike), and a second run that deletes nothing more.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "fontfiles/tests/test_support.h"
#include "outlinedlls/wendro/tests/wendro_support.h"
#include "outside/contourcheck/tests/real_fonts.h"

namespace {

using kodrel::test::Points;
using orl::test::ScratchDir;
using namespace wendro::test;

using Finding = std::pair<int, int>;  // character, point

// Keeps the glyphs in dump order and pairs each with its number, so that the test can later match
// source and target characters by index.
std::vector<std::pair<int, Points>> dump_chars(const char* font) {
  std::vector<std::pair<int, Points>> out;
  for (const auto& g : contourcheck::test::load_dump(contourcheck::test::font_dump(font))) {
    Points p;
    for (size_t k = 0; k < g.points.kinds.size(); ++k) p.add(g.points.kinds[k], g.points.x[k], g.points.y[k]);
    out.emplace_back(g.number(), p);
  }
  return out;
}

// A grey raster of the character at `ppem` pixels per em.
std::vector<unsigned char> render(FT_Library lib, const Points& p, int body, int ppem) {
  // The raster is two ems wide and high, and the points are shifted by half an em. Coordinates
  // from -body/2 to 3*body/2 therefore land inside it, and parts overshooting the em square still
  // count in the comparison.
  const int size = ppem * 2;
  // FreeType draws into the buffer it is given and does not clear it, so the pixels must start at
  // zero.
  std::vector<unsigned char> pixels(static_cast<size_t>(size * size), 0);
  // Without points the code below would store -1 as the end of a contour.
  if (p.size() == 0) return pixels;
  std::vector<FT_Vector> pts;
  std::vector<char> tags;
  std::vector<short> ends;
  // FreeType outlines use 26.6 coordinates, 64 units to a pixel. With body 1000 and ppem 64 the
  // scale is 4.096, so coordinate 500 becomes 2048 + 2048 = 4096, which is pixel 64, the middle of
  // the raster.
  const double s = 64.0 * ppem / body;
  for (int i = 0; i < p.size(); ++i) {
    // Kind 12 opens a contour, so the point before it ends the previous one. The first point has
    // no predecessor, and the last contour gets its end after the loop.
    if (p.kinds[i] == 12 && i > 0) ends.push_back(static_cast<short>(i - 1));
    pts.push_back({static_cast<FT_Pos>(std::lround(p.x[i] * s + 64.0 * ppem / 2)),
                   static_cast<FT_Pos>(std::lround(p.y[i] * s + 64.0 * ppem / 2))});
    tags.push_back(p.kinds[i] == 14 ? FT_CURVE_TAG_CUBIC : FT_CURVE_TAG_ON);
  }
  ends.push_back(static_cast<short>(p.size() - 1));
  FT_Outline o{};
  o.n_points = static_cast<short>(pts.size());
  o.n_contours = static_cast<short>(ends.size());
  // The outline only borrows the vectors' storage, so they must not grow between here and the
  // rendering.
  o.points = pts.data();
  o.tags = tags.data();
  o.contours = ends.data();
  // Even-odd filling ignores the direction of the contours, so a contour that merely turned round
  // does not count as a difference.
  o.flags = FT_OUTLINE_EVEN_ODD_FILL;
  FT_Bitmap bm{};
  bm.rows = static_cast<unsigned>(size);
  bm.width = static_cast<unsigned>(size);
  bm.pitch = size;
  bm.buffer = pixels.data();
  bm.num_grays = 256;
  bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  EXPECT_EQ(FT_Outline_Get_Bitmap(lib, &o, &bm), 0);
  return pixels;
}

// Reads texts such as "char 65 inflection after dig 4," into {65, 4}. Texts of another form do not
// yield both numbers and are skipped, and repeated findings collapse into one.
std::set<Finding> inflections_of(const std::vector<std::string>& texts) {
  std::set<Finding> out;
  for (const auto& t : texts) {
    int c = 0, d = 0;
    if (std::sscanf(t.c_str(), "char %d inflection after dig %d,", &c, &d) == 2) out.insert({c, d});
  }
  return out;
}

class WendroRealFont : public testing::TestWithParam<const char*> {};

// The checking run and the first correcting run both read the same source; the second correcting
// run reads the target of the first. The parameter names the font, which selects both the dump and
// the body size.
TEST_P(WendroRealFont, FindingsCorrectionsAndASecondRun) {
  const char* font = GetParam();
  const int body = contourcheck::test::body_size(font);
  const auto chars = dump_chars(font);
  ASSERT_FALSE(chars.empty());
  ScratchDir dir;
  const std::string src = dir.file("s.be"), tgt = dir.file("t.be"), tgt2 = dir.file("t2.be");
  ASSERT_EQ(write_font(src, chars, body), 0);

  Result check = run_wendro(src, tgt, false);
  EXPECT_EQ(check.status, 0);
  // DejaVuSans skips this comparison but goes through the correcting runs below like the others.
  if (std::string(font) != "DejaVuSans") {
    // The inflection findings are those fontTools' cubic parameters give,
    // but for sections whose decision lies within rounding of a limit.
    std::string out;
    ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/inflections.py",
                                        contourcheck::test::font_dump(font)},
                                       &out));
    std::set<Finding> want, near;
    std::istringstream in(out);
    std::string line;
    // A line is either "near 65 4" for a borderline section or "65 4" for an expected finding. A
    // first word that is neither "near" nor a number makes stoi throw, which fails the test.
    while (std::getline(in, line)) {
      std::istringstream l(line);
      std::string first;
      l >> first;
      int c = 0, d = 0;
      if (first == "near") {
        l >> c >> d;
        near.insert({c, d});
      } else {
        c = std::stoi(first);
        l >> d;
        want.insert({c, d});
      }
    }
    // Borderline findings are taken out of both sets, since rounding may decide them either way.
    // What remains has to agree exactly, so both missing and surplus findings fail.
    std::set<Finding> got = inflections_of(check.texts), got_clear, want_clear;
    for (const auto& f : got)
      if (!near.count(f)) got_clear.insert(f);
    for (const auto& f : want)
      if (!near.count(f)) want_clear.insert(f);
    // Two empty sets would compare equal, so this makes sure the script really delivered findings
    // to compare.
    EXPECT_GT(want_clear.size(), 100u);
    EXPECT_EQ(got_clear, want_clear);
  }

  Result fix = run_wendro(src, tgt, true);
  EXPECT_EQ(fix.status, 0);
  const auto target = read_font(tgt);
  // The loop below indexes both lists with the same i, so a differing length has to stop the test
  // here.
  ASSERT_EQ(target.size(), chars.size());
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  const int ppem = 64;
  long worst = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    ASSERT_EQ(target[i].first, chars[i].first);
    const auto a = render(lib, chars[i].second, body, ppem), b = render(lib, target[i].second, body, ppem);
    long ink = 0, differ = 0;
    for (size_t k = 0; k < a.size(); ++k) {
      ink += a[k] > 127;
      // Counts only pixels that change by more than half the grey range: 200 against 90 passes as
      // a slightly moved edge, 200 against 60 counts.
      differ += std::abs(int(a[k]) - int(b[k])) > 127;
    }
    worst = std::max(worst, differ);
    // The allowance grows with the character: 500 inked pixels allow 8 + 5 = 13 differing ones.
    // The fixed 8 keeps small characters from failing over a few edge pixels.
    EXPECT_LE(differ, 8 + ink / 100) << "character " << chars[i].first;
  }
  FT_Done_FreeType(lib);
  RecordProperty("worst_pixels", static_cast<int>(worst));

  // A second correcting run finds nothing of what the first run's last,
  // deleting point checks removed: no section or anchor point is deleted
  // again, and every character is kept.
  Result again = run_wendro(tgt, tgt2, true);
  EXPECT_EQ(again.status, 0);
  long deleted_again = 0;
  for (const auto& t : again.texts)
    deleted_again += t == "    corrected by deleting the bezier section" || t == "    corrected by deleting one anchor point";
  EXPECT_EQ(deleted_again, 0);
  EXPECT_EQ(read_font(tgt2).size(), target.size());
}

INSTANTIATE_TEST_SUITE_P(Fonts, WendroRealFont, testing::Values("lmr10", "lmri10", "DejaVuSans"));

}  // namespace
