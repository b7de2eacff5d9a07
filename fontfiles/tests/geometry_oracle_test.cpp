// Orientation, area and the inside test against fontTools (AreaPen,
// PointInsidePen) on flattened glyphs of DejaVu Sans.
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fontfiles/geometry.h"
#include "test_support.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kPython = "/usr/bin/python3";


// One closed contour as the script prints it; codes, x and y stay parallel, one entry per point.
struct Contour {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  // Signed: the sign carries the direction, checked against contour_orientation, while
  // polygon_area is compared with the magnitude only.
  double area = 0;
};

}  // namespace

// The script's output is a stream of tagged records whose order matters: G starts a glyph, each C
// adds a contour to it, and each P is tested against the contours gathered since the last G.
TEST(GeometryOracle, OrientationAreaAndInsideMatchFontTools) {
  if (::access(kFont, R_OK) != 0 || ::access(kPython, X_OK) != 0) GTEST_SKIP() << "DejaVu Sans or python3 missing";
  std::string out;
  ASSERT_TRUE(orl::test::run_capture({kPython, std::string(ORL_TEST_DIR) + "/geometry_oracle.py", kFont, "O", "B", "g", "eight",
                           "percent", "a", "Q", "R", "ampersand"},
                          &out));
  std::istringstream in(out);
  std::string tag;
  std::vector<Contour> glyph;
  int contours = 0, probes = 0;
  while (in >> tag) {
    if (tag == "G") {
      std::string name;
      in >> name;
      glyph.clear();
    } else if (tag == "C") {
      Contour c;
      int n;
      in >> c.area >> n;
      for (int k = 0; k < n; ++k) {
        float px, py;
        in >> px >> py;
        c.codes.push_back(k == 0 ? 12 : 13);
        c.x.push_back(px);
        c.y.push_back(py);
      }
      // The start is repeated exactly because point_in_contour reports 1 for a contour whose ends
      // differ even slightly.
      c.codes.push_back(13);  // closed at its start
      c.x.push_back(c.x[0]);
      c.y.push_back(c.y[0]);
      // Bounds are 1-based and inclusive: 4 points read plus the closing one give first 1, last 5.
      int first = 1, last = static_cast<int>(c.x.size()), st, open;
      float o = 0, area = 0;
      contour_orientation(c.codes.data(), c.x.data(), c.y.data(), &first, &last, &o, &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(o, c.area >= 0 ? 1.0f : -1.0f);
      polygon_area(c.x.data(), c.y.data(), &first, &last, &area, &open);
      EXPECT_EQ(open, 0);
      // Relative tolerance plus one unit: an area of 20000 may differ by 3.
      EXPECT_NEAR(area, std::fabs(c.area), std::fabs(c.area) * 1e-4 + 1);
      glyph.push_back(std::move(c));
      ++contours;
    } else if (tag == "P") {
      float px, py;
      int inside;
      in >> px >> py >> inside;
      int crossings = 0;
      for (auto& c : glyph) {
        int first = 1, last = static_cast<int>(c.x.size()), r;
        point_in_contour(c.x.data(), c.y.data(), &first, &last, &px, &py, &r);
        if (r == -1) ++crossings;
      }
      // Even-odd rule: a point in a hole lies inside both outer and inner contour, so 2 % 2 gives
      // 0, outside.
      EXPECT_EQ(crossings % 2, inside) << px << "," << py;
      ++probes;
    }
  }
  // Without these minimums, empty output would pass with nothing compared.
  EXPECT_GT(contours, 15);
  EXPECT_GT(probes, 1000);
}
