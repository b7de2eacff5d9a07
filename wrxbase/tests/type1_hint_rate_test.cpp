// The Type 1 exports' stem hints against psautohint's on the same outlines:
// DejaVu Sans, Liberation Sans, Liberation Serif and Cantarell converted to
// BE and exported as Type 1 by the program, every glyph's stems compared
// with psautohint's hinting of the export made bare (tests/export_oracle.py
// hintrate): the share of psautohint's stems that are ours within 2 units,
// and our ghosts (20 or 21 units, an edge in an alignment zone) where
// psautohint pairs the edge with a real one (listed in
// test-output/wrxbase-export/hintrate-FONT.txt). The floors hold today's
// figures (90.6 to 95.5 %, the curve stems of e, c, ae and oe, the ends
// of tildes, the thin vertical serifs of E, F, T, C and S and the level
// ends of E's and F's middle serifs, the pointed apexes and feet of A, V,
// W, v and w and the middle apexes of W and w, the inner edges of tails,
// the apexes of circumflexes and carons, the tips of acutes and graves,
// the upright ends of wedge serifs at the x-height and the bowl's top of a
// at its stem among them); 2 to 9 ghosts, at psautohint's stems wider
// than any stem of the font (a dagger's top to its bar, a thorn's or a
// yen's foot to the bar above it) and at a few serif feet whose thickness
// the analysis pairs with the bowl's overshoot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "wrxbase/tests/export_runs.h"

namespace {

namespace fs = std::filesystem;
using namespace orl::wrxbase::test;

const std::string kTx = "/usr/libexec/afdko/tx";

struct Case {
  const char* font;
  double least;  // per cent of psautohint's stems among ours
  int ghosts;    // ghosts of ours at a real pair of psautohint's, at most
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.font; }

class Type1HintRate : public ::testing::TestWithParam<Case> {};

TEST_P(Type1HintRate, PsautohintsStemsAreOurs) {
  const Case& c = GetParam();
  const std::string name = std::string(c.font) + ".be";
  if (converted(name).empty() || !fs::exists(kTx) || !fs::exists("/usr/bin/psautohint"))
    GTEST_SKIP() << c.font << ", tx or psautohint is not installed";
  const Export& t1 = exported(name, 1);
  ASSERT_FALSE(t1.path.empty());
  const Verdict v = oracle({"hintrate", t1.path, kTx, kRoot + "hintrate-" + c.font + "/", std::to_string(c.least),
                            std::to_string(c.ghosts)});
  std::ofstream(kRoot + "hintrate-" + c.font + ".txt") << v.text;
  EXPECT_TRUE(v.ok) << tail(v.text, 30);
  std::cout << c.font << ": " << tail(v.text, 2);
}

INSTANTIATE_TEST_SUITE_P(Fonts, Type1HintRate,
                         ::testing::Values(Case{"DejaVuSans", 95.4, 3}, Case{"LiberationSans-Regular", 90.8, 2},
                                           Case{"LiberationSerif-Regular", 90.5, 7},
                                           Case{"Cantarell-Regular", 91.1, 9}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string n = i.param.font;
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

}  // namespace
