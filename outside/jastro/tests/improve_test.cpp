// The import's improvement passes through Jastro's and Molvar's entries:
// what each mode mends, that a conforming outline is left exactly as it
// was, and that the entries are exported.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "fontfiles/char_record.h"
#include "outside/jastro/jastro_improve.h"
#include "outside/molvar/molvar_improve.h"

namespace {

struct Glyph {
  std::vector<std::int16_t> codes, dir = std::vector<std::int16_t>(200);
  std::vector<float> x, y;
  // A closed square of straight sections, clockwise or not (y up).
  void square(float x0, float y0, float s, bool cw) {
    const float px[] = {0, 0, s, s}, py[] = {0, s, s, 0};
    static const int cw_order[] = {0, 1, 2, 3, 0}, ccw_order[] = {0, 3, 2, 1, 0};
    for (int i = 0; i < 5; ++i) {
      int k = cw ? cw_order[i] : ccw_order[i];
      codes.push_back(i == 0 ? 12 : 13);
      x.push_back(x0 + px[k]);
      y.push_back(y0 + py[k]);
    }
  }
  int count() const { return static_cast<int>(codes.size()); }
  // The three passes as impimp runs them.
  void improve(bool be, int capacity = 100) {
    int n = count(), cap = 200, st = 0;
    pack_contour_directory(codes.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
    codes.resize(capacity);
    x.resize(capacity);
    y.resize(capacity);
    int key = 101, z = 0, dcap = 200;
    float t = 3.0f;
    std::vector<std::int32_t> work(static_cast<std::size_t>(n) + 1);
    static constexpr int modes[3][3] = {{1, 2, 0}, {3, 2, 0}, {3, 1, 0}};
    for (auto& m : modes) {
      if (be)
        imbe1xx_(&key, &n, codes.data(), x.data(), y.data(), dir.data(), &dcap, work.data(), &t, &t, &t, &t,
                 nullptr, nullptr, nullptr, &z, &z, &m[0], &m[1], &m[2]);
      else
        imzk1xx_(&key, &n, codes.data(), x.data(), y.data(), &capacity, dir.data(), &dcap, work.data(), &t, &t, &t,
                 &t, nullptr, nullptr, nullptr, &z, &z, &m[0], &m[1], &m[2]);
    }
    codes.resize(n);
    x.resize(n);
    y.resize(n);
  }
  std::vector<orl::rws::ContourRange> contours() const {
    std::vector<orl::rws::ContourRange> v;
    for (auto c : orl::rws::contours(dir.data())) v.push_back(c);
    return v;
  }
};

TEST(ImprovePasses, OuterClockwiseHolesCounterClockwiseInNestingOrder) {
  for (bool be : {true, false}) {
    // The hole first and clockwise, the outer contour counter-clockwise.
    Glyph g;
    g.square(200, 200, 600, true);
    g.square(0, 0, 1000, false);
    g.improve(be);
    auto cs = g.contours();
    ASSERT_EQ(cs.size(), 2u) << be;
    EXPECT_EQ(cs[0].nesting, 0) << be;  // the outer contour comes first now
    EXPECT_EQ(cs[0].orientation, -1) << be;
    EXPECT_EQ(cs[1].nesting, 1) << be;
    EXPECT_EQ(cs[1].orientation, 1) << be;
    EXPECT_EQ(g.x[0], 0) << be;  // starts kept
    EXPECT_EQ(g.x[5], 200) << be;
  }
}

TEST(ImprovePasses, ConformingOutlineIsLeftExactlyAsItWas) {
  for (bool be : {true, false}) {
    Glyph g;
    g.square(0, 0, 1000, true);
    g.square(200, 200, 600, false);
    Glyph before = g;
    g.improve(be);
    EXPECT_EQ(g.codes, before.codes) << be;
    EXPECT_EQ(g.x, before.x) << be;
    EXPECT_EQ(g.y, before.y) << be;
  }
}

TEST(ImprovePasses, ZeroLengthSectionsAndSmallGapsAreMended) {
  // A doubled point (a zero-length section) is merged.
  Glyph g;
  g.square(0, 0, 1000, true);
  g.codes.insert(g.codes.begin() + 2, 13);
  g.x.insert(g.x.begin() + 2, g.x[1]);
  g.y.insert(g.y.begin() + 2, g.y[1]);
  g.improve(true);
  EXPECT_EQ(g.count(), 5);
  // A contour open by two units is closed by moving its last point.
  Glyph open;
  open.square(0, 0, 1000, true);
  open.x.back() = 2;
  open.improve(true);
  ASSERT_EQ(open.count(), 5);
  EXPECT_EQ(open.x.back(), 0);
  EXPECT_EQ(open.y.back(), 0);
  // Without room for more points (BE: no capacity beyond the count), a
  // wide gap stays open rather than overrunning the arrays.
  Glyph wide;
  wide.square(0, 0, 1000, true);
  wide.x.back() = 300;
  wide.improve(true);
  EXPECT_EQ(wide.count(), 5);
}

TEST(ImprovePasses, EntriesAreExported) {
  void* jastro = dlopen("libJastro.so", RTLD_NOW);
  void* molvar = dlopen("libMolvar.so", RTLD_NOW);
  ASSERT_TRUE(jastro && molvar) << dlerror();
  EXPECT_NE(dlsym(jastro, "imbe1xx_"), nullptr);
  EXPECT_NE(dlsym(molvar, "imzk1xx_"), nullptr);
  EXPECT_NE(dlsym(molvar, "p_msg_procedure"), nullptr);
  EXPECT_EQ(dlsym(jastro, "improve_imported_outline"), nullptr);  // the engine stays inside
  dlclose(jastro);
  dlclose(molvar);
}

}  // namespace
