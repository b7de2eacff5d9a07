// Character access by keyword on a ZI typeface made of real outlines: the
// lmr10 glyphs (Latin Modern Roman, fontTools dump), written as a BE record
// font, converted to ZK at 15000 units, read through Krastel and stored
// with rwbzi "write" into a ZI file.
#include <gtest/gtest.h>

#include <cmath>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/typeface.h"
#include "cmdsys/tests/real/real_zk_font.h"
#include "outside/contourcheck/tests/real_fonts.h"

namespace orl::cmdsys {
namespace {

namespace ct = contourcheck::test;

// One character in the ZK record form.
struct Record {
  // Slot 2 holds m = 3, and the rest counts from it: code in 3, point count in 7, advance, left
  // bearing, extent and right bearing in 8 to 11, the x and y box in 12 to 15. Slot 16 is the
  // coordinate unit the read test scales its tolerance by.
  float header[17] = {};
  // Two leading words and six per contour, so 200 contours fit.
  std::vector<std::int16_t> dir, codes;
  std::vector<float> x, y;
  explicit Record(std::size_t n = 0) : dir(6 * 200 + 2), codes(n), x(n), y(n) {}
};

// Fills the header from the points alone and leaves the directory all zero; "write" takes the
// record in that state. The glyph must have at least one point, because the minimum and maximum
// below are dereferenced.
Record record_of(const ct::Glyph& g) {
  const auto& p = g.points;
  Record r(p.kinds.size());
  std::copy(p.kinds.begin(), p.kinds.end(), r.codes.begin());
  std::copy(p.x.begin(), p.x.end(), r.x.begin());
  std::copy(p.y.begin(), p.y.end(), r.y.begin());
  float xmin = *std::min_element(r.x.begin(), r.x.end()), xmax = *std::max_element(r.x.begin(), r.x.end());
  float ymin = *std::min_element(r.y.begin(), r.y.end()), ymax = *std::max_element(r.y.begin(), r.y.end());
  // The advance is the sum of left bearing, extent and right bearing. With x from 100 to 500 that
  // is 100 + 400 + 600 = 1100, which equals xmax + 600.
  const float h[17] = {0, 0, 3, static_cast<float>(g.number()), 0, 12, 1, static_cast<float>(r.codes.size()),
                       xmax + 600, xmin, xmax - xmin, 600, xmin, xmax, ymin, ymax, 1};
  std::copy(h, h + 17, r.header);
  return r;
}

TEST(ZiRealFont, ReadGivesBackWhatWriteStored) {
  std::string sink;
  terminal_capture(&sink);
  init_units();
  init_command_tables();
  protocol_reset();
  std::string why;
  const std::string zk = zk_font_15000("lmr10", &why);
  ASSERT_FALSE(zk.empty()) << why;
  ct::FontReader reader(zk, true);
  ASSERT_TRUE(reader.is_open());
  // The dump supplies the names and codes; its points are replaced below by those read from the ZK
  // font, so the comparison is made in 15000 units.
  std::vector<ct::Glyph> glyphs = ct::load_dump(ct::font_dump("lmr10"));
  ASSERT_GT(glyphs.size(), 50u);

  const std::string zi = ct::ScratchFonts::get().file("lmr10.zi");
  ZiFile* f = nullptr;
  // As used here, function 2 starts a typeface, 1 opens the stored one again, 4 opens it
  // read-only, and 3 followed by 6 comes before the bytes on disk are read.
  int32_t fn = 2, max = 300000, st = 0;
  RWSZI(fn, f, zi.c_str(), max, st);
  ASSERT_EQ(st, 0);
  std::vector<Record> written;
  for (ct::Glyph& g : glyphs) {
    ZKCharData ch;
    g.points = contourcheck::PointArrays();
    if (reader.read(g.number(), ch) != 0 || !contourcheck::load_points(ch, g.points) || g.points.kinds.empty())
      continue;
    Record r = record_of(g);
    std::uint32_t code = static_cast<std::uint32_t>(g.number());
    rwbzi("write", 5, f, code, r.header, r.dir.data(), static_cast<int>(r.dir.size()), r.codes.data(), r.x.data(),
          r.y.data(), static_cast<int>(r.codes.size()), st);
    ASSERT_EQ(st, 0) << g.name;
    written.push_back(std::move(r));  // as the write left them: x minimum moved to 0
  }
  // Glyphs that cannot be read or have no points were skipped, so this count shows that enough
  // were really stored. The records taken from the list further down need it too.
  ASSERT_GT(written.size(), 50u);
  fn = 3;
  RWSZI(fn, f, zi.c_str(), max, st);
  ASSERT_EQ(st, 0);
  fn = 6;
  RWSZI(fn, f, zi.c_str(), max, st);
  const std::string saved = ct::ScratchFonts::get().file("lmr10.zi");
  std::ifstream in1(saved, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in1)), std::istreambuf_iterator<char>());

  fn = 1;
  RWSZI(fn, f, zi.c_str(), max, st);
  ASSERT_EQ(st, 0);
  double worst = 0;
  for (Record& w : written) {
    // The arrays are sized to exactly the points written, so the read has no room to spare.
    Record back(w.codes.size());
    std::uint32_t code = static_cast<std::uint32_t>(w.header[3]);
    rwbzi("read", 4, f, code, back.header, back.dir.data(), static_cast<int>(back.dir.size()), back.codes.data(),
          back.x.data(), back.y.data(), static_cast<int>(back.codes.size()), st);
    ASSERT_EQ(st, 0) << code;
    ASSERT_EQ(back.header[7], w.header[7]) << code;
    // A unit that is not positive counts as 1. Each coordinate may be off by half a unit plus a
    // little float slack: with a unit of 2, by at most 1.001.
    const float s = back.header[16] > 0 ? back.header[16] : 1.0f;
    for (std::size_t i = 0; i < w.codes.size(); ++i) {
      EXPECT_EQ(back.codes[i], w.codes[i]) << code;
      // Only recorded as a test property at the end; the two bounds below decide the result.
      worst = std::max({worst, std::fabs(double(back.x[i]) - w.x[i]), std::fabs(double(back.y[i]) - w.y[i])});
      ASSERT_LE(std::fabs(back.x[i] - w.x[i]), 0.5f * s + 1e-3f) << code << " point " << i;
      ASSERT_LE(std::fabs(back.y[i] - w.y[i]), 0.5f * s + 1e-3f) << code << " point " << i;
    }
    // Writing what was read changes nothing.
    rwbzi("write", 5, f, code, back.header, back.dir.data(), static_cast<int>(back.dir.size()), back.codes.data(),
          back.x.data(), back.y.data(), static_cast<int>(back.codes.size()), st);
    ASSERT_EQ(st, 0);
  }
  fn = 3;
  RWSZI(fn, f, zi.c_str(), max, st);
  fn = 6;
  RWSZI(fn, f, zi.c_str(), max, st);
  std::ifstream in2(saved, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, before) << "identical writes leave the bytes unchanged";

  // "new" of a present code, "app" under the next free code, "chk" without
  // a file, and a read-only typeface.
  Record a = written.front(), b = written.back(), c = written[1];
  std::uint32_t last_code = static_cast<std::uint32_t>(b.header[3]);
  fn = 1;
  RWSZI(fn, f, zi.c_str(), max, st);
  ASSERT_EQ(st, 0);
  std::uint32_t code = static_cast<std::uint32_t>(a.header[3]);
  rwbzi("new", 3, f, code, a.header, a.dir.data(), static_cast<int>(a.dir.size()), a.codes.data(), a.x.data(),
        a.y.data(), static_cast<int>(a.codes.size()), st);
  EXPECT_EQ(st, 19);
  // The code goes in as 0 and comes back as the one chosen, one past that of the last record
  // written.
  code = 0;
  rwbzi("app", 3, f, code, b.header, b.dir.data(), static_cast<int>(b.dir.size()), b.codes.data(), b.x.data(),
        b.y.data(), static_cast<int>(b.codes.size()), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(code, last_code + 1);
  fn = 6;
  RWSZI(fn, f, zi.c_str(), max, st);
  code = 1;
  rwbzi("chk", 3, nullptr, code, c.header, c.dir.data(), static_cast<int>(c.dir.size()), c.codes.data(), c.x.data(),
        c.y.data(), static_cast<int>(c.codes.size()), st);
  EXPECT_EQ(st, 0) << "chk needs no file";
  fn = 4;
  RWSZI(fn, f, zi.c_str(), max, st);
  ASSERT_EQ(st, 0);
  // Blanks pad the shorter keywords to the length of 5 passed for all three.
  for (const char* kw : {"write", "new  ", "app  "}) {
    code = 60000;
    rwbzi(kw, 5, f, code, c.header, c.dir.data(), static_cast<int>(c.dir.size()), c.codes.data(), c.x.data(),
          c.y.data(), static_cast<int>(c.codes.size()), st);
    EXPECT_EQ(st, 22) << kw;
  }
  std::int16_t header[72] = {};
  zi_font_header(*f, header);
  EXPECT_EQ(header[49], 23115);
  EXPECT_EQ(header[60], 15000) << "the unit size of a new typeface";
  fn = 6;
  RWSZI(fn, f, zi.c_str(), max, st);
  RecordProperty("worst_point_error", std::to_string(worst));
  // The terminal was given the address of the local string, so it is reset before that string goes
  // out of scope.
  terminal_reset();
}

}  // namespace
}  // namespace orl::cmdsys
