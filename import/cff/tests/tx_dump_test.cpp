// The parsers of tx's dumps: what they take, the defaults, and the lines
// that must fail the import; the widths and left edges the path dump gives
// against tx -mtx on every CFF font at hand.
#include "import/cff/tx_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/child_process.h"

namespace {

using orl::cff::TxFont;
using orl::cff::TxFontInfo;

const char* kInfoHead = "## Filename x.otf\n## Top Dict\n";

TEST(TxInfo, KeysDefaultsAndStrings) {
  TxFontInfo i;
  ASSERT_EQ(orl::cff::parse_tx_info(std::string(kInfoHead) +
                                        "version             \"1.0\"\n"
                                        "Copyright           \"line one\n"
                                        "line \"two\" \"\n"  // a quote inside, the value ends with the line's quote
                                        "FontBBox            {-1,-2,3,4}\n"
                                        "sup.srcFontType     CFF (name-keyed)\n"
                                        "sup.nGlyphs         3\n"
                                        "## FontDict[0]\nFontName            \"Abc-Regular\"\n"
                                        "## Private\nBlueValues          {1,2}\n",
                                    i),
            "");
  EXPECT_EQ(i.strings[static_cast<std::size_t>(i.version)], "1.0");
  EXPECT_EQ(i.strings[static_cast<std::size_t>(i.copyright)], "line one\nline \"two\" ");
  EXPECT_EQ(i.strings[static_cast<std::size_t>(i.font_name)], "Abc-Regular");
  // Left out by tx: the defaults.
  EXPECT_EQ(i.notice, -1);
  EXPECT_EQ(i.family_name, -1);
  EXPECT_FALSE(i.is_fixed_pitch);
  EXPECT_EQ(i.italic_angle, 0);
  EXPECT_EQ(i.underline_position, -100);
  EXPECT_EQ(i.underline_thickness, 50);
  EXPECT_EQ(i.units_per_em, 1000);
  EXPECT_EQ(i.n_glyphs, 3);
  EXPECT_FALSE(i.cid_keyed);
}

TEST(TxInfo, NumbersAndCidName) {
  struct Row {
    const char* line;
    std::int32_t angle;
  } rows[] = {
      {"ItalicAngle -14.0362", -919876},  // -14.0362 * 65536 = -919876.4, to the nearest
      {"ItalicAngle -12", -786432},
      {"ItalicAngle 0.00000762939453125", 1},  // half of 1/65536 rounds away from zero
  };
  for (const Row& r : rows) {
    TxFontInfo i;
    ASSERT_EQ(orl::cff::parse_tx_info(std::string(kInfoHead) + r.line + "\nsup.srcFontType CFF (name-keyed)\n", i), "");
    EXPECT_EQ(i.italic_angle, r.angle) << r.line;
  }
  // A CID-keyed font is named by cid.CIDFontName, not by its first font dictionary.
  TxFontInfo i;
  ASSERT_EQ(orl::cff::parse_tx_info(std::string(kInfoHead) +
                                        "isFixedPitch true\nUnderlinePosition -146\nsup.UnitsPerEm 2048\n"
                                        "cid.CIDFontName \"Xy-CID\"\nsup.srcFontType CFF (cid-keyed)\n"
                                        "sup.nGlyphs 6\n## FontDict[0]\nFontName \"Xy-Regular\"\n",
                                    i),
            "");
  EXPECT_TRUE(i.cid_keyed);
  EXPECT_TRUE(i.is_fixed_pitch);
  EXPECT_EQ(i.underline_position, -146);
  EXPECT_EQ(i.units_per_em, 2048);
  EXPECT_EQ(i.strings[static_cast<std::size_t>(i.font_name)], "Xy-CID");
}

TEST(TxInfo, LongStringsAreCut) {
  TxFontInfo i;
  ASSERT_EQ(orl::cff::parse_tx_info(std::string(kInfoHead) + "Notice \"" + std::string(2000, 'n') +
                                        "\"\nsup.srcFontType CFF (name-keyed)\n",
                                    i),
            "");
  EXPECT_EQ(i.strings[static_cast<std::size_t>(i.notice)].size(), 1023u);
}

TEST(TxInfo, StrictLines) {
  struct Row {
    const char* text;
    const char* reason;
  } rows[] = {
      {"garbage\n", "unexpected line in line 3"},                    // no value
      {"isFixedPitch maybe\n", "true or false expected"},           // only true/false
      {"ItalicAngle -14x\n", "number expected"},                    // not a number
      {"FullName \"open\n", "unterminated string"},                 // no closing quote
      {"FullName plain\n", "string expected"},                      // strings are quoted
      {"sup.nGlyphs 70000\n", "glyph count expected"},              // beyond 65536
      {"sup.srcFontType TrueType\n", "not a CFF font"},             // tx reads other fonts too
      {"", "no source font type"},                                  // a dump without its type
  };
  for (const Row& r : rows) {
    TxFontInfo i;
    std::string tail = std::string(r.text).find("srcFontType") == std::string::npos && *r.text
                           ? "sup.srcFontType CFF (name-keyed)\n"
                           : "";
    std::string e = orl::cff::parse_tx_info(std::string(kInfoHead) + r.text + tail, i);
    EXPECT_NE(e.find(r.reason), std::string::npos) << r.text << " -> " << e;
  }
}

TxFont font_of(int n, bool cid = false) {
  TxFont f;
  f.info.n_glyphs = n;
  f.info.cid_keyed = cid;
  return f;
}

TEST(TxPaths, OperatorsAndFixedPoint) {
  TxFont f = font_of(2);
  ASSERT_EQ(orl::cff::parse_tx_paths("## glyph[tag] {name,encoding,path}\n"
                                     "glyph[1] {A,U+0041,\n  626 width\n  7 0.5 move\n  94 -0.25 line\n"
                                     "  1 2 3 4 5.00001 6 curve\n  endchar}\n"
                                     "glyph[0] {.notdef,-,\n  500 width\n  endchar}\n",
                                     f),
            "");
  const auto& g = f.glyphs[1];
  ASSERT_TRUE(g.has_path);
  EXPECT_EQ(f.info.strings[static_cast<std::size_t>(g.id)], "A");
  ASSERT_EQ(g.ops.size(), 4u);
  EXPECT_EQ(g.ops[0].op, 'm');
  EXPECT_EQ(g.ops[0].v[1], 32768);  // 0.5
  EXPECT_EQ(g.ops[1].v[1], -16384);
  EXPECT_EQ(g.ops[2].op, 'c');
  EXPECT_EQ(g.ops[2].v[4], 5 * 65536 + 1);  // 5.00001 to the nearest 1/65536
  EXPECT_EQ(g.ops[3].op, 'e');
  EXPECT_EQ(f.glyphs[0].ops.size(), 1u);
}

TEST(TxPaths, StrictLines) {
  struct Row {
    const char* text;
    const char* reason;
  } rows[] = {
      {"glyph[2] {A,-,\n  endchar}\n", "unexpected glyph record"},         // index beyond the font
      {"glyph[0] {A,-,\n  endchar}\nglyph[0] {A,-,\n  endchar}\n", "repeated"},
      {"glyph[0] {A,-,\n  1 2 hstem\n  endchar}\n", "unexpected path operator"},  // hints were to be dropped
      {"glyph[0] {A,-,\n  1 move\n  endchar}\n", "unexpected path operator"},     // operand count
      {"glyph[0] {A,-,\n  1 e9 move\n  endchar}\n", "invalid coordinate"},
      {"glyph[0] {A,-,\n  99999 0 move\n  endchar}\n", "invalid coordinate"},     // beyond 16.16
      {"glyph[0] {A,-,\n  1 1 move\n", "has no endchar"},
      {"glyph[0] {A,-,\n  1 1 move\n  7 width\n  endchar}\n", "misplaced width"},
      {"glyph[0] {,-,\n  endchar}\n", "empty glyph name"},
      {"stray\n", "unexpected glyph record"},
  };
  for (const Row& r : rows) {
    TxFont f = font_of(2);
    std::string e = orl::cff::parse_tx_paths(r.text, f);
    EXPECT_NE(e.find(r.reason), std::string::npos) << r.text << " -> " << e;
  }
  TxFont cid = font_of(1, true);
  EXPECT_NE(orl::cff::parse_tx_paths("glyph[0] {x,0,\n  endchar}\n", cid).find("invalid CID"), std::string::npos);
}

TEST(TxPaths, NumberFormsOfCoordinates) {
  // Every form the C library reads as a finite double in range is a
  // coordinate (tx writes plain decimals only); the rest fail the line.
  struct Row {
    const char* token;
    bool ok;
    std::int32_t fixed;  // the value in 16.16
  } rows[] = {
      {"12.25", true, 12 * 65536 + 16384},
      {"-0", true, 0},
      {"1e2", true, 100 * 65536},
      {"+3", true, 3 * 65536},
      {"0x10", true, 16 * 65536},
      {".5", true, 32768},
      {"1e-320", false, 0},  // below the normal range: the C library reports it
      {"inf", false, 0},
      {"nan", false, 0},
      {"1.2.3", false, 0},
      {"5x", false, 0},
  };
  for (const Row& r : rows) {
    TxFont f = font_of(1);
    const std::string text = std::string("glyph[0] {A,-,\n  ") + r.token + " 1 move\n  endchar}\n";
    const std::string e = orl::cff::parse_tx_paths(text, f);
    if (!r.ok) {
      EXPECT_NE(e.find("invalid coordinate"), std::string::npos) << r.token << " -> " << e;
      continue;
    }
    ASSERT_EQ(e, "") << r.token;
    ASSERT_FALSE(f.glyphs[0].ops.empty()) << r.token;
    EXPECT_EQ(f.glyphs[0].ops[0].v[0], r.fixed) << r.token;
    EXPECT_EQ(f.glyphs[0].ops[0].v[1], 65536) << r.token;
  }
}

TEST(TxMetrics, WidthRoundedLeftFloored) {
  TxFont f = font_of(3);
  ASSERT_EQ(orl::cff::parse_tx_metrics("### glyph[tag] {gname,enc,width,{left,bottom,right,top}}\n"
                                       "glyph[0] {a,0x0061,374.5,{103.84,423,270.16,705}}\n"
                                       "glyph[1] {b,-,-2.5,{-0.5,0,0,0}}\n"
                                       "glyph[2] {c,-,10,{7,0,9,9}}\n",
                                       f),
            "");
  EXPECT_EQ(f.glyphs[0].width, 375);
  EXPECT_EQ(f.glyphs[0].left, 103);
  EXPECT_EQ(f.glyphs[1].width, -3);  // half away from zero
  EXPECT_EQ(f.glyphs[1].left, -1);   // floor
  for (const char* bad : {"glyph[0] {a,-,1,{1,2,3}}\n", "glyph[0] {a,-,x,{1,2,3,4}}\n", "glyph[0] {a,-,1,{1,2,3,4}\n",
                          "glyph[0] a\n"}) {
    TxFont g = font_of(1);
    EXPECT_NE(orl::cff::parse_tx_metrics(bad, g), "") << bad;
  }
}

// The path dump gives each glyph's width (rounded half away from zero) and
// the left edge of its bounding box, its curves' extremes counted (floor).
TEST(TxPaths, WidthAndLeftEdge) {
  TxFont f = font_of(3);
  ASSERT_EQ(orl::cff::parse_tx_paths("glyph[0] {a,-,\n  374.5 width\n  100 0 move\n  200 0 line\n"
                                     "  200 100 line\n  endchar}\n"
                                     "glyph[1] {b,-,\n  -2.5 width\n  100 0 move\n"
                                     "  40 0 40 100 100 100 curve\n  endchar}\n"
                                     "glyph[2] {c,-,\n  10 width\n  endchar}\n",
                                     f),
            "");
  EXPECT_TRUE(f.glyphs[0].has_metrics);
  EXPECT_EQ(f.glyphs[0].width, 375);
  EXPECT_EQ(f.glyphs[0].left, 100);
  EXPECT_EQ(f.glyphs[1].width, -3);  // half away from zero
  EXPECT_EQ(f.glyphs[1].left, 55);   // the curve's extreme at t = 1/2: 55, not the controls' 40
  EXPECT_EQ(f.glyphs[2].left, 0);    // no path
  TxFont g = font_of(1);
  EXPECT_NE(orl::cff::parse_tx_paths("glyph[0] {a,-,\n  1e300 width\n  endchar}\n", g), "");
}

// On every CFF font at hand the path dump's widths are those of tx -mtx -1,
// which the import does not run, and so are the left edges, but where a
// curve's extreme lies a hair below a whole unit: tx gives that unit, the
// curve's own floor is one less (lmmonoproplt10-oblique's C: 104.9998).
TEST(TxPaths, WidthsAndLeftEdgesAsTxMetricsOnRealFonts) {
  std::vector<std::string> fonts;
  for (const char* dir : {"/usr/share/fonts/opentype/cantarell", "/usr/share/texmf/fonts/opentype/public/lm"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.path().extension() == ".otf") fonts.push_back(e.path().string());
  }
  ASSERT_FALSE(fonts.empty());
  const std::string tx = orl::afdko_tool("tx");
  int glyphs = 0, below = 0;
  for (const std::string& font : fonts) {
    const orl::ChildRun info = orl::run_child({tx, "-dump", "-0", font});
    const orl::ChildRun paths = orl::run_child({tx, "-dump", "-6", "-n", "-d", font});
    const orl::ChildRun metrics = orl::run_child({tx, "-mtx", "-1", font});
    ASSERT_TRUE(info.ok() && paths.ok() && metrics.ok()) << font << info.err << paths.err << metrics.err;
    TxFont a, b;
    ASSERT_EQ(orl::cff::parse_tx_info(info.out, a.info), "") << font;
    b.info = a.info;
    ASSERT_EQ(orl::cff::parse_tx_paths(paths.out, a), "") << font;
    ASSERT_EQ(orl::cff::parse_tx_metrics(metrics.out, b), "") << font;
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << font;
    for (std::size_t g = 0; g < a.glyphs.size(); ++g) {
      const orl::cff::TxGlyph &p = a.glyphs[g], &m = b.glyphs[g];
      ASSERT_TRUE(p.has_metrics && m.has_metrics) << font << " glyph " << g;
      ASSERT_EQ(p.width, m.width) << font << " glyph " << g;
      if (p.left == m.left - 1) ++below;
      else ASSERT_EQ(p.left, m.left) << font << " glyph " << g;
      ++glyphs;
    }
  }
  EXPECT_LE(below * 1000, glyphs) << below << " of " << glyphs << " left edges a unit below tx's";
}

}  // namespace
