// The stem and serif width check lists the same lines for every glyph of
// DejaVu Sans as the digests in tests/data, made with the measuring lines
// intersected with every segment of the outline: pruning segments and
// contours by their boxes changes no listing. ORL_WRITE_WIDTH_DIGESTS=PATH
// writes the digests of this build there instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "stems/tests/glyph_text.h"

namespace orl::stems {
namespace {

uint64_t digest(const std::vector<std::string>& lines) {
  uint64_t h = 14695981039346656037ull;
  for (const std::string& l : lines)
    for (char c : l + "\n") h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

TEST(WidthListing, EveryGlyphOfDejaVuSansAsBefore) {
  const auto glyphs = test::read_glyph_file(DEJAVU_GLYPHS);
  ASSERT_GT(glyphs.size(), 6000u) << "no glyph dump at " << DEJAVU_GLYPHS;
  std::ostringstream made;
  size_t listed = 0;
  for (const auto& g : glyphs) {
    auto h = test::dejavu_listing(g, 0), v = test::dejavu_listing(g, 1);
    listed += h.size() + v.size();
    made << g.name << ' ' << std::hex << digest(h) << ' ' << digest(v) << std::dec << '\n';
  }
  if (const char* out = std::getenv("ORL_WRITE_WIDTH_DIGESTS")) {
    std::ofstream(out) << made.str();
    GTEST_SKIP() << "digests written to " << out;
  }
  EXPECT_GT(listed, glyphs.size()) << "the check lists stems for most glyphs";
  std::ifstream in(std::string(ORL_TEST_DIR) + "/data/DejaVuSans-width-digests.txt");
  std::map<std::string, std::string> want;
  for (std::string name, a, b; in >> name >> a >> b;) want[name] = a + ' ' + b;
  ASSERT_EQ(want.size(), glyphs.size());
  std::istringstream got(made.str());
  int differ = 0;
  for (std::string name, a, b; got >> name >> a >> b;)
    if (want[name] != a + ' ' + b && ++differ <= 20) ADD_FAILURE() << name << ": listing differs";
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace orl::stems
