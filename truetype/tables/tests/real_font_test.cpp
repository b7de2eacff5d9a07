// Fonts rebuilt from the glyph descriptions of DejaVu Sans, DejaVu Sans
// Mono and Liberation Sans (glyf entries of a dehinted copy read through the
// SFNT container, codes from its cmap, names from its post), judged by
// ots-sanitize, FreeType, the font development kit's checkers and fontTools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "fontfiles/vtm_file.h"
#include "import/sfnt/glyph_outline.h"
#include "truetype/tables/tests/font_maker.h"

namespace orl::truetype::testing {
namespace {

// Takes installed fonts apart into glyph records, builds new fonts from them and requires the
// result to agree with the source glyph by glyph. This text supplies what the outlines can't: the
// names, style, weight, vertical metrics and gasp limits that the end of the test looks for in the
// output. A script lists the source glyphs, their bytes are cut out of a dehinted copy through
// 'loca', and composites are rewritten to name records instead of glyphs before they enter the
// store. The written file then goes to outside tools, and text dumps of it are compared with the
// source and with recomputed header values.
const char* const kVtm =
    "StartFontMetrics\n"
    "Copyright Copyright \\00A9 test\n"
    "FontName TestSans-Bold\n"
    "Version 2.5\n"
    "TrueTypeID Test:Sans:2025\n"
    "FontFamilyName Test Sans\n"
    "SubfamilyName Bold\n"
    "MacStyle 1\n"
    "PCWeight 7\n"
    "Panose 2 11 7 3 3 8 4 2 2 4\n"
    "VendID TST\n"
    "AscenderHHEA 1901\n"
    "DescenderHHEA -483\n"
    "LineGapHHEA 0\n"
    "GaspRange 9 20\n"
    "TTName 7 \"Trademark line\"\n"
    "TTName 5 3 1 1033 \"Version 2.5 test\"\n"
    "EndFontMetrics\n";

// One line of the script's output. The codes are empty for a glyph that no character maps to.
struct SourceGlyph {
  int gid, advance, lsb, points, contours, components, depth;
  std::string name;
  std::vector<int> codes;
};

// Reads nine fields per line, parted by blanks; the last is a comma-separated list of hexadecimal
// codes, or "-" for none. A failed script is only recorded here, because a fatal gtest assertion
// can't be used in a function that returns a value. The caller's check on the number of glyphs
// stops the test in that case.
std::vector<SourceGlyph> source_glyphs(const std::string& font) {
  ChildRun r = run_child({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/source_glyphs.py", font});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<SourceGlyph> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    SourceGlyph g;
    std::string codes;
    l >> g.gid >> g.advance >> g.lsb >> g.points >> g.contours >> g.components >> g.depth >> g.name >> codes;
    if (codes != "-") {
      std::istringstream c(codes);
      for (std::string x; std::getline(c, x, ',');) g.codes.push_back(std::stoi(x, nullptr, 16));
    }
    out.push_back(g);
  }
  return out;
}

// Rewrites the component glyph indices of a composite through `map`.
bool remap_components(std::vector<std::uint8_t>& d, const std::map<int, int>& map) {
  // A glyph starts with ten bytes, the contour count and the bounding box; the first component
  // record follows.
  std::size_t pos = 10;
  for (;;) {
    // Flags and glyph index need four bytes. Data that ends early or a glyph missing from the map
    // gives false, and components before that point are then already rewritten.
    if (pos + 4 > d.size()) return false;
    const int flags = d[pos] << 8 | d[pos + 1];
    const int gid = d[pos + 2] << 8 | d[pos + 3];
    auto it = map.find(gid);
    if (it == map.end()) return false;
    // The new number is written big-endian over the old one, so the data keeps its length and
    // layout.
    d[pos + 2] = static_cast<std::uint8_t>(it->second >> 8);
    d[pos + 3] = static_cast<std::uint8_t>(it->second);
    // Bit 0 says that the two arguments are 16-bit words: 4 + 4 = 8 bytes, or 4 + 2 = 6 with byte
    // arguments.
    pos += (flags & 1) ? 8 : 6;
    // A transform may follow: one scale takes 2 bytes, separate x and y scales 4, and a full
    // matrix 8. At most one of the three is present.
    if (flags & 0x08) pos += 2;
    else if (flags & 0x40) pos += 4;
    else if (flags & 0x80) pos += 8;
    // Bit 5 announces another component. Without it the walk ends, and any bytes behind the last
    // component are left as they are.
    if (!(flags & 0x20)) return true;
  }
}

class RealFont : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFont, RebuiltFontPassesEveryJudge) {
  const std::string source = GetParam();
  // A machine without this font skips the case instead of failing it.
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source;
  Scratch dir;
  const std::string dehinted = dir.file("dehinted.ttf"), out = dir.file("out.ttf");
  // Outlines come from this copy, but the glyph list below comes from the source, so the test
  // relies on dehinting to keep the glyph order.
  ChildRun dh = run_child({"ttfautohint", "--dehint", source, dehinted});
  ASSERT_EQ(dh.exit_code, 0) << dh.err;
  const std::vector<SourceGlyph> glyphs = source_glyphs(source);
  // Guards the later calls to back() and the comparisons against an empty or cut-off list.
  ASSERT_GT(glyphs.size(), 500u);

  SfntFile* src = nullptr;
  ASSERT_EQ(open_sfnt_file(&src, dehinted.c_str()), 0);
  SfntTable *glyf = nullptr, *loca = nullptr, *head = nullptr;
  ASSERT_TRUE(find_sfnt_table(src, sfnt_tag("glyf"), &glyf));
  ASSERT_TRUE(find_sfnt_table(src, sfnt_tag("loca"), &loca));
  ASSERT_TRUE(find_sfnt_table(src, sfnt_tag("head"), &head));
  // The 'loca' format is the 16-bit field at offset 50 of 'head'. Its values are 0 and 1, so the
  // low byte is enough.
  const int loca_format = head->data[51];

  // One record a glyph (its first code), and one more without data for
  // each further code of the glyph: the records of one layout row each.
  std::map<int, int> record_of_gid;
  int n_records = 0;
  // Maps each glyph to its first record. A glyph with three codes at record 10 takes 10 to 12, and
  // the next one starts at 13; a glyph without codes still takes one.
  for (const auto& g : glyphs) {
    record_of_gid[g.gid] = n_records;
    n_records += std::max<int>(1, static_cast<int>(g.codes.size()));
  }
  StoreFixture fx;
  GlyphStore* store = fx.make({});
  // The store made for no glyphs is replaced by one with room for exactly the counted records. The
  // pointer taken before is dead from here on and has to be read again from the fixture.
  free_glyph_store(fx.store);
  ASSERT_EQ(new_glyph_store(fx.store, n_records), 0);
  store = fx.store;
  for (const auto& g : glyphs) {
    std::uint32_t off = 0, next = 0;
    // The glyph count passed is the last index plus one, which holds because the list is in rising
    // glyph order.
    read_loca_entry(src, static_cast<std::uint16_t>(g.gid), static_cast<std::uint16_t>(glyphs.back().gid + 1),
                    static_cast<std::int16_t>(loca_format), &off, &next);
    ASSERT_LE(next, glyf->length);
    std::vector<std::uint8_t> data(glyf->data + off, glyf->data + next);
    // An odd length is padded, since the short 'loca' format can only express even offsets.
    if (data.size() % 2) data.push_back(0);
    // Components have to name record numbers in the store, and a record number differs from the
    // glyph index as soon as an earlier glyph has several codes.
    if (g.components) ASSERT_TRUE(remap_components(data, record_of_gid)) << g.name;
    // Only the first record carries the outline, name and component count. The others repeat the
    // glyph index and advance and add one code each.
    for (std::size_t c = 0; c < std::max<std::size_t>(1, g.codes.size()); ++c) {
      Glyph rec{.unicode = g.codes.empty() ? -1 : g.codes[c], .glyind = g.gid, .name = c == 0 ? g.name : "",
                .advance = g.advance, .data = c == 0 ? data : std::vector<std::uint8_t>{},
                .components = c == 0 ? g.components : 0};
      rec.empty = rec.data.empty();
      fx.add(rec);
      // The metrics and counts are set straight on the record just added, for the further codes of
      // a glyph as well.
      GlyphRecord& r = store->records[store->record_counter - 1];
      r.lsb = static_cast<std::int16_t>(g.lsb);
      r.point_count = static_cast<std::uint16_t>(g.points);
      r.contour_count = static_cast<std::uint16_t>(g.contours);
      r.component_depth = static_cast<std::uint16_t>(g.depth);
    }
  }
  // The glyph bytes were copied out, so the source can go; glyf, loca and head point into it and
  // are not used after this.
  free_sfnt_file(&src);

  ZiFile zi;
  write_file(dir.file("test.vtm"), kVtm);
  ASSERT_EQ(vtm_read(dir.file("test.vtm").c_str(), 1, zi.info), 0);
  FontOptions o;
  o.units_per_em = 2048;
  o.largest_glyind = glyphs.back().gid;
  SfntFile* f = new_font();
  ASSERT_EQ(build_font(store, f, zi, o), 0);
  ASSERT_EQ(write_sfnt_file(f, out.c_str()), 0);
  // The tags are collected while the font still exists, for the comparison with the sanitized
  // copy.
  std::set<std::string> ours;
  for (const auto& t : f->directory->tables) {
    // The tag is a 32-bit number with its first character in the highest byte.
    char tag[5] = {char(t.tag >> 24), char(t.tag >> 16), char(t.tag >> 8), char(t.tag), 0};
    ours.insert(tag);
  }
  free_sfnt_file(&f);

  // ots-sanitize: no warning, and the sanitized copy keeps every table.
  expect_ots_clean(out, dir.file("ots.ttf"));
  Dump sanitized(oracle("dump", dir.file("ots.ttf")));
  std::istringstream kept(sanitized["tables"]);
  std::set<std::string> after;
  for (std::string t; kept >> t;) after.insert(t);
  for (const auto& t : ours) EXPECT_TRUE(after.count(t)) << "ots dropped " << t;

  // FreeType loads every glyph; the kit's checkers read the font.
  ChildRun lint = run_child({"/usr/bin/ftlint", "12", out});
  EXPECT_EQ(lint.exit_code, 0) << lint.out << lint.err;
  EXPECT_NE(lint.out.find("OK"), std::string::npos) << lint.out;
  ChildRun sfntedit = run_child({"/usr/libexec/afdko/sfntedit", "-c", out});
  EXPECT_EQ(sfntedit.exit_code, 0) << sfntedit.out << sfntedit.err;
  // Leaving out the first letter finds both "Error" and "error" in the tool's text, whatever its
  // exit code.
  EXPECT_EQ((sfntedit.out + sfntedit.err).find("rror"), std::string::npos) << sfntedit.out << sfntedit.err;
  ChildRun spot = run_child({"/usr/libexec/afdko/spot", "-t", "head,maxp,OS/2,name,post,cmap", out});
  EXPECT_EQ(spot.exit_code, 0) << spot.err;
  EXPECT_NE(spot.out.find("unitsPerEm"), std::string::npos);
  EXPECT_EQ(oracle("checksums", out), "ok\n");
  EXPECT_EQ(oracle("roundtrip", out), "same\n");

  Dump d(oracle("dump", out));
  // Every record's code maps to its glyph; nothing else is mapped but the
  // codes of the records.
  std::map<int, int> want;
  // The map is sorted by code, so its two ends also serve as the expected first and last character
  // further down.
  for (const auto& g : glyphs)
    for (int c : g.codes) want[c] = g.gid;
  std::map<int, int> got;
  for (const auto& l : d.starting("cmap 3 1 ")) {
    int code = 0, gid = 0;
    std::sscanf(l.c_str(), "%d %d", &code, &gid);
    got[code] = gid;
  }
  // Comparing whole maps finds extra codes as well as missing or wrong ones.
  EXPECT_EQ(got, want);
  // Names, metrics and outlines glyph by glyph.
  std::map<int, std::string> names;
  for (const auto& l : d.starting("post.name ")) {
    const auto sp = l.find(' ');
    names[std::stoi(l.substr(0, sp))] = l.substr(sp + 1);
  }
  std::map<int, std::pair<int, int>> hmtx;
  for (const auto& l : d.starting("hmtx ")) {
    int g = 0, a = 0, s = 0;
    std::sscanf(l.c_str(), "%d %d %d", &g, &a, &s);
    hmtx[g] = {a, s};
  }
  Dump src_dump(oracle("dump", source));
  std::map<int, std::string> src_glyf;
  // The whole line is kept, with the glyph index in front; lines of the two fonts can be compared
  // directly because the glyph indices are the same.
  for (const auto& l : src_dump.starting("glyf ")) src_glyf[std::stoi(l)] = l;
  std::map<int, std::string> our_glyf;
  for (const auto& l : d.starting("glyf ")) our_glyf[std::stoi(l)] = l;
  int bad = 0;
  // Looking up a missing glyph in these maps yields an empty entry, so a lost name or metric shows
  // up as a difference. Equal outline lines also show that the record numbers in composites were
  // turned back into glyph indices.
  for (const auto& g : glyphs) {
    if (names[g.gid] != g.name) ++bad;
    if (hmtx[g.gid] != std::make_pair(g.advance, g.lsb)) ++bad;
    if (our_glyf[g.gid] != src_glyf[g.gid]) ++bad;
    if (bad && bad < 4) ADD_FAILURE() << g.gid << " " << g.name << ": " << names[g.gid] << " " << our_glyf[g.gid] << " / "
                                      << src_glyf[g.gid];
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(names[0], ".notdef");
  EXPECT_EQ(d["maxp.numGlyphs"], std::to_string(glyphs.back().gid + 1));

  // The header tables hold what fontTools computes from the glyphs.
  Dump re(oracle("recalc", out));
  // These values are compared with a recalculation from the written outlines, not with the source
  // font's own headers.
  for (const char* k : {"maxp.maxPoints", "maxp.maxContours", "maxp.maxCompositePoints", "maxp.maxCompositeContours",
                        "maxp.maxComponentElements", "maxp.maxComponentDepth", "hhea.advanceWidthMax",
                        "hhea.minLeftSideBearing", "hhea.xMaxExtent", "head.xMin", "head.yMin", "head.xMax", "head.yMax"})
    EXPECT_EQ(d[k], re[k]) << k;
  EXPECT_EQ(d["head.flags"], "15");
  EXPECT_EQ(d["head.indexToLocFormat"], "1");  // these fonts hold far more than 128K of outlines
  EXPECT_EQ(d["head.fontRevision"], "2.5");
  EXPECT_EQ(d["head.macStyle"], "1");
  EXPECT_EQ(d["hhea.ascent"], "1901");
  EXPECT_EQ(d["hhea.descent"], "-483");
  EXPECT_EQ(d["hhea.caretSlopeRise"], "1");
  EXPECT_EQ(d["maxp.maxZones"], "1");
  EXPECT_EQ(d["maxp.maxStackElements"], "2048");
  // The item gives the limits 9 and 20, and the last range runs to 65535.
  EXPECT_EQ(d.starting("gasp "), (std::vector<std::string>{"9 2", "20 1", "65535 3"}));

  // OS/2: the code pages Python's own codecs find covered, and the items.
  Dump os2 = d;
  // The oracle prints bit numbers, which are gathered into one mask. Bit 0, Latin 1, is expected
  // whether or not it is among them.
  std::uint32_t pages = 0;
  std::istringstream bits(oracle("codepages", out));
  for (int b; bits >> b;) pages |= 1u << b;
  EXPECT_EQ(os2["OS/2.ulCodePageRange1"], std::to_string(pages | 1u));
  // PCWeight 7 becomes weight class 700.
  EXPECT_EQ(os2["OS/2.usWeightClass"], "700");
  EXPECT_EQ(os2["OS/2.fsSelection"], "32");
  // The vendor field has four characters, so the three given are filled up with a space.
  EXPECT_EQ(os2["OS/2.achVendID"], "TST ");
  EXPECT_EQ(os2["OS/2.panose"], "2 11 7 3 3 8 4 2 2 4");
  const std::uint32_t r1 = static_cast<std::uint32_t>(std::stoul(os2["OS/2.ulUnicodeRange1"]));
  // Basic Latin, Latin-1, both Latin Extended blocks, Greek, Cyrillic and General Punctuation have
  // to be marked; other bits are not looked at.
  for (int bit : {0, 1, 2, 3, 7, 9, 31}) EXPECT_TRUE(r1 & (1u << bit)) << bit;
  EXPECT_EQ(os2["OS/2.usFirstCharIndex"], std::to_string(want.begin()->first));
  EXPECT_EQ(os2["OS/2.usLastCharIndex"], std::to_string(want.rbegin()->first));

  // name: the records in order, both platforms of the cmap (only 3, 1 here).
  EXPECT_EQ(d.starting("name "),
            (std::vector<std::string>{"3 1 1033 0 Copyright \\xa9 test", "3 1 1033 1 Test Sans", "3 1 1033 2 Bold",
                                      "3 1 1033 3 Test:Sans:2025", "3 1 1033 4 Test Sans Bold",
                                      "3 1 1033 5 Version 2.5 test", "3 1 1033 6 TestSans-Bold",
                                      "3 1 1033 7 Trademark line"}));
}

// Runs the whole test once for each path.
INSTANTIATE_TEST_SUITE_P(Debian, RealFont,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));

}  // namespace
}  // namespace orl::truetype::testing
