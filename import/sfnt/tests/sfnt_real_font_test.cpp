// The SFNT container and the table readers on real fonts, against
// fontTools (sfnt_oracle.py prints fontTools' values in the same line
// format as the dumps below), sfntedit and the checksum rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "fontfiles/byte_cursor.h"
#include "import/sfnt/cmap_table.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"

namespace {

namespace fs = std::filesystem;
// These paths are fixed, so the tests depend on the interpreter and the fonts being installed
// there.
const std::string kPython = "/usr/bin/python3";
const std::string kOracle = std::string(ORL_TEST_DIR) + "/sfnt_oracle.py";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::string> fonts_in(const std::string& dir, const std::string& ext) {
  std::vector<std::string> out;
  // A directory that is not installed gives an empty list, not a failure, so callers that need
  // fonts must check the count.
  if (!fs::is_directory(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ext) out.push_back(e.path().string());
  // Directory iteration has no defined order; sorting keeps the order of test parameters and of
  // file numbers stable between runs.
  std::sort(out.begin(), out.end());
  return out;
}
std::vector<std::string> truetype_fonts() {
  // DejaVu is listed without looking for it, so the parameter list is never empty and a missing
  // file shows up as a failed open.
  std::vector<std::string> v{kDejaVu};
  for (auto& f : fonts_in("/usr/share/fonts/truetype/liberation2", ".ttf")) v.push_back(f);
  return v;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A newline at the end of the text does not produce an extra empty line, so it cannot upset the
  // comparison of line counts.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> oracle(const std::string& mode, const std::string& font) {
  std::string out;
  // A failed run is recorded and whatever output arrived is still returned, so a line count
  // mismatch may follow as a second failure.
  EXPECT_TRUE(orl::test::run_capture({kPython, kOracle, mode, font}, &out)) << mode << " " << font;
  return lines_of(out);
}

// Compares two dumps, naming the first few lines that differ.
void expect_same(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                 const std::string& what) {
  EXPECT_EQ(ours.size(), theirs.size()) << what;
  // Only five differing lines are shown, cut to 300 characters each, because one misread field can
  // repeat over thousands of glyph lines.
  int shown = 0;
  for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()) && shown < 5; ++i)
    if (ours[i] != theirs[i]) {
      ADD_FAILURE() << what << " line " << i << "\n ours:   " << ours[i].substr(0, 300)
                    << "\n theirs: " << theirs[i].substr(0, 300);
      ++shown;
    }
}

template <class... A>
std::string fmt(const char* f, A... a) {
  // Output beyond 511 characters is cut off without notice. Text of unbounded length, such as
  // point lists and hex names, is therefore appended by the callers with + and not passed through
  // here.
  char buf[512];
  std::snprintf(buf, sizeof buf, f, a...);
  return buf;
}

// Owns the container and frees it when the test leaves its scope, also after a failed ASSERT. Keep
// it as a local and do not copy it, since both copies would free the same container.
struct Font {
  SfntFile* f = nullptr;
  // ASSERT cannot be used in a constructor, so a failed open is only recorded here and the tests
  // check f themselves before going on.
  explicit Font(const std::string& path) { EXPECT_EQ(open_sfnt_file(&f, path.c_str()), 0) << path; }
  ~Font() { free_sfnt_file(&f); }
  // The array reference accepts only four-letter literals, which have five characters with the
  // terminator. The result is null when the font lacks the table.
  SfntTable* table(const char (&tag)[5]) const {
    SfntTable* t = nullptr;
    find_sfnt_table(f, sfnt_tag(tag), &t);
    return t;
  }
};

std::vector<std::string> our_tables(const Font& font) {
  // The order of the lines is part of the format: the comparison goes by index, so a line added or
  // moved here needs the same change in the oracle script.
  std::vector<std::string> out;
  HeadRecord* h = nullptr;
  HheaRecord* a = nullptr;
  MaxpRecord* m = nullptr;
  PostRecord* p = nullptr;
  Os2Record* o = nullptr;
  HmtxEntry* hm = nullptr;
  NameTable* nm = nullptr;
  KernTable* k = nullptr;
  // ASSERT_TRUE returns from this lambda only, not from our_tables. A missing table therefore
  // leaves its record null, and the check after the calls stops the dump.
  auto parse = [&](const char(&tag)[5], auto reader, auto** rec) {
    SfntTable* t = font.table(tag);
    ASSERT_TRUE(t) << tag;
    EXPECT_EQ(reader(t->data, t->length, rec), 0) << tag;
  };
  parse("head", parse_head_table, &h);
  parse("hhea", parse_hhea_table, &a);
  parse("maxp", parse_maxp_table, &m);
  parse("post", parse_post_table, &p);
  parse("OS/2", parse_os2_table, &o);
  parse("name", parse_name_table, &nm);
  if (!h || !a || !m || !p || !o || !nm) return out;
  SfntTable* t = font.table("hmtx");
  // The metrics table does not state its own size, so maxp and hhea have to be parsed before it.
  EXPECT_EQ(parse_hmtx_table(t->data, t->length, m->numGlyphs, a->numberOfHMetrics, &hm), 0);
  // Signed fields are printed with %d and unsigned ones with %u. A negative yMin printed with %u
  // would come out as a number above four billion and differ from the oracle's.
  out.push_back(fmt("head %u %u %u %u %u %u %u %u %d %d %d %d %u %u %d %d %d", h->version, h->fontRevision,
                    h->checkSumAdjustment, h->magicNumber, h->flags, h->unitsPerEm, h->created, h->modified,
                    h->xMin, h->yMin, h->xMax, h->yMax, h->macStyle, h->lowestRecPPEM, h->fontDirectionHint,
                    h->indexToLocFormat, h->glyphDataFormat));
  out.push_back(fmt("hhea %u %d %d %d %u %d %d %d %d %d %d %d %d %d %d %d %u", a->version, a->ascender,
                    a->descender, a->lineGap, a->advanceWidthMax, a->minLeftSideBearing, a->minRightSideBearing,
                    a->xMaxExtent, a->caretSlopeRise, a->caretSlopeRun, a->caretOffset, a->reserved[0],
                    a->reserved[1], a->reserved[2], a->reserved[3], a->metricDataFormat, a->numberOfHMetrics));
  out.push_back(fmt("maxp %u %u %u %u %u %u %u %u %u %u %u %u %u %u %u", m->version, m->numGlyphs, m->maxPoints,
                    m->maxContours, m->maxCompositePoints, m->maxCompositeContours, m->maxZones,
                    m->maxTwilightPoints, m->maxStorage, m->maxFunctionDefs, m->maxInstructionDefs,
                    m->maxStackElements, m->maxSizeOfInstructions, m->maxComponentElements, m->maxComponentDepth));
  out.push_back(fmt("post %u %d %d %d %u %u %u %u %u", p->version, p->italicAngle, p->underlinePosition,
                    p->underlineThickness, p->isFixedPitch, p->minMemType42, p->maxMemType42, p->minMemType1,
                    p->maxMemType1));
  std::string os2 = fmt("OS/2 %u %d %u %u %u %d %d %d %d %d %d %d %d %d %d %d", o->version, o->xAvgCharWidth,
                        o->usWeightClass, o->usWidthClass, o->fsType, o->ySubscriptXSize, o->ySubscriptYSize,
                        o->ySubscriptXOffset, o->ySubscriptYOffset, o->ySuperscriptXSize, o->ySuperscriptYSize,
                        o->ySuperscriptXOffset, o->ySuperscriptYOffset, o->yStrikeoutSize, o->yStrikeoutPosition,
                        o->sFamilyClass);
  // The two byte arrays in this record are printed one number at a time, which is why the line is
  // put together in pieces.
  for (auto b : o->panose) os2 += fmt(" %u", b);
  os2 += fmt(" %u %u %u %u", o->ulUnicodeRange1, o->ulUnicodeRange2, o->ulUnicodeRange3, o->ulUnicodeRange4);
  for (auto b : o->achVendID) os2 += fmt(" %u", b);
  os2 += fmt(" %u %u %u %d %d %d %u %u %u %u", o->fsSelection, o->usFirstCharIndex, o->usLastCharIndex,
             o->sTypoAscender, o->sTypoDescender, o->sTypoLineGap, o->usWinAscent, o->usWinDescent,
             o->ulCodePageRange1, o->ulCodePageRange2);
  out.push_back(os2);
  // The array has an entry for each glyph, including those past numberOfHMetrics, which in the
  // font share the last advance width.
  for (int g = 0; g < m->numGlyphs; ++g) out.push_back(fmt("hmtx %d %u %d", g, hm[g].advanceWidth, hm[g].lsb));
  for (int i = 0; i < nm->count; ++i) {
    const NameRecord& r = nm->records[i];
    std::string hex;
    // The cast matters where char is signed: byte 0xC3 would otherwise print as ffffffc3.
    for (const char* s = r.string; *s; ++s) hex += fmt("%02x", static_cast<unsigned char>(*s));
    out.push_back(fmt("name %d %d %u %u ", r.platformID, r.encodingID, r.languageID, r.nameID) + hex);
  }
  // The kerning table is optional, and a font without one simply adds no lines.
  if ((t = font.table("kern"))) {
    EXPECT_EQ(parse_kern_table(t->data, t->length, &k), 0);
    out.push_back(fmt("kern %u %u", k->version, k->nTables));
    for (std::uint32_t i = 0; i < k->nTables; ++i) {
      const KernSubtable& s = k->subtables[i];
      // Word 0 of the body is the pair count, and the triples of left glyph, right glyph and value
      // start at word 4, so pair 1 is in words 7 to 9. The body is unsigned, so the value is cast
      // back to a signed number: 65500 means -36. A subtable without a body counts as having no
      // pairs.
      std::uint16_t n = s.body ? s.body[0] : 0;
      out.push_back(fmt("kernsub %u %u %u", s.format, s.coverage & 0xFF, n));
      std::vector<std::array<int, 3>> pairs;
      for (int j = 0; j < n; ++j)
        pairs.push_back({s.body[4 + 3 * j], s.body[5 + 3 * j], static_cast<std::int16_t>(s.body[6 + 3 * j])});
      // Sorting by left and then right glyph makes the comparison independent of the order in
      // which the font stores its pairs.
      std::sort(pairs.begin(), pairs.end());
      for (auto& pr : pairs) out.push_back(fmt("kp %d %d %d", pr[0], pr[1], pr[2]));
    }
  }
  free_head_table(&h);
  free_hhea_table(&a);
  free_maxp_table(&m);
  free_post_table(&p);
  free_os2_table(&o);
  free_hmtx_table(&hm);
  free_name_table(&nm);
  free_kern_table(&k);
  return out;
}

// The parameter is the path of the font.
class TrueTypeFont : public ::testing::TestWithParam<std::string> {};

TEST_P(TrueTypeFont, TableReadersEqualFontTools) {
  Font font(GetParam());
  ASSERT_TRUE(font.f);
  expect_same(our_tables(font), oracle("tables", GetParam()), GetParam());
}

TEST_P(TrueTypeFont, CmapLookupsEqualFontToolsAndReverseLookupsRoundTrip) {
  Font font(GetParam());
  ASSERT_TRUE(font.f);
  CmapTable* cmap = nullptr;
  SfntTable* t = font.table("cmap");
  ASSERT_EQ(parse_cmap_table(t->data, t->length, &cmap), 0);
  std::vector<std::string> ours;
  // The counter is 32 bits wide because a 16-bit one would wrap before reaching 0x10000. Glyph 0
  // means that the code is not mapped, so such codes are left out.
  for (std::uint32_t c = 0; c < 0x10000; ++c)
    if (std::uint16_t g = cmap4_glyph_index(cmap, static_cast<std::uint16_t>(c))) ours.push_back(fmt("c %u %u", c, g));
  expect_same(ours, oracle("cmap", GetParam()), GetParam());
  // Every glyph a code reaches is reached again from the code its reverse lookup finds.
  int checked = 0;
  for (std::uint32_t c = 1; c < 0x10000; ++c) {
    std::uint16_t g = cmap4_glyph_index(cmap, static_cast<std::uint16_t>(c));
    if (!g) continue;
    // Several codes may lead to one glyph, so the code found can differ from c. That is why the
    // glyphs are compared and not the codes.
    std::uint16_t back = cmap4_char_code(cmap, g);
    EXPECT_EQ(cmap4_glyph_index(cmap, back), g) << "code " << c << " glyph " << g << " back " << back;
    ++checked;
  }
  // Without this, a reader that mapped nothing would pass the loop above without a single check.
  EXPECT_GT(checked, 200);
  // The reverse map built at once equals the lookup for every glyph.
  const std::vector<std::uint16_t> map = cmap4_char_codes(cmap);
  ASSERT_EQ(map.size(), 0x10000u);
  // Glyphs 0 to 8191 are all compared, then every 97th, which makes 8192 + 592 = 8784 reverse
  // lookups in place of 65536.
  for (std::uint32_t g = 0; g < 0x10000; g += g < 8192 ? 1 : 97)
    ASSERT_EQ(map[g], cmap4_char_code(cmap, static_cast<std::uint16_t>(g))) << "glyph " << g;
  free_cmap_table(&cmap);
}

TEST_P(TrueTypeFont, GlyphPointsEqualFontToolsAndContoursAreClosed) {
  Font font(GetParam());
  ASSERT_TRUE(font.f);
  HeadRecord* head = nullptr;
  MaxpRecord* maxp = nullptr;
  SfntTable* t = font.table("head");
  ASSERT_EQ(parse_head_table(t->data, t->length, &head), 0);
  t = font.table("maxp");
  ASSERT_EQ(parse_maxp_table(t->data, t->length, &maxp), 0);
  SfntTable* glyf = font.table("glyf");
  SfntTable* loca = font.table("loca");
  // The buffers are reused for all glyphs, so only the entries up to last belong to the current
  // one.
  std::vector<std::int16_t> codes(kGlyphPointCapacity);
  std::vector<float> x(kGlyphPointCapacity), y(kGlyphPointCapacity);
  std::vector<std::string> ours;
  for (int g = 0; g < maxp->numGlyphs; ++g) {
    std::uint32_t s, e;
    // On success this reader returns the glyph index it was given, not 0.
    ASSERT_EQ(read_loca_entry(font.f, static_cast<std::uint16_t>(g), maxp->numGlyphs, head->indexToLocFormat, &s, &e),
              g);
    int last = -1;
    ASSERT_EQ(read_glyph_outline({glyf->data, glyf->length}, s, e, {loca->data, loca->length},
                                 head->indexToLocFormat, kGlyphPointCapacity, &last, codes.data(), x.data(), y.data()),
              0)
        << "glyph " << g;
    // Back to fontTools' form: closing copies dropped, a contour's end
    // counted as in the font, the start's on/off flag from its copy.
    std::string ends, pts;
    // n counts the font's own points and runs on across contours. A contour of four points takes
    // entries 0 to 4, the last being the closing copy, and gives the end 3; a following one of
    // three points starts at entry 5 and gives the end 6.
    int n = 0;
    for (int i = 0; i <= last;) {
      // Code 12 marks the start of a contour. The walk jumps from one start to the next, so any
      // other code here means that the contours are out of step.
      ASSERT_EQ(codes[i], 12) << "glyph " << g << " point " << i;
      int j = i + 1;
      while (j <= last && codes[j] != 12) ++j;
      // The entry before the next start is the closing copy, which must match the start exactly.
      int close = j - 1;
      EXPECT_EQ(x[close], x[i]);
      EXPECT_EQ(y[close], y[i]);
      for (int k = i; k < close; ++k, ++n) {
        // Code 13 marks a point on the curve. The start carries 12 in its place, so its own code
        // cannot tell.
        int on = (k == i ? codes[close] : codes[k]) == 13;
        pts += fmt("%s%d,%d,%d", pts.empty() ? "" : " ", static_cast<int>(x[k]), static_cast<int>(y[k]), on);
      }
      ends += fmt("%s%d", ends.empty() ? "" : " ", n - 1);
      i = j;
    }
    ours.push_back(fmt("g %d ", g) + ends + " | " + pts);
    // Equal offsets mean a glyph without data, which has no header to read.
    if (e > s) {
      orl::ByteCursor c(glyf->data + s, e - s);
      if (c.i16be() != 0) {
        // The header stores xMin, yMin, xMax, yMax. A braced list is evaluated from left to right,
        // so the four reads happen in file order; as function arguments their order would not be
        // fixed. The printed line puts both x values before the y values.
        std::int16_t b[4] = {c.i16be(), c.i16be(), c.i16be(), c.i16be()};
        ours.push_back(fmt("box %d %d %d %d %d", g, b[0], b[2], b[1], b[3]));
      }
    }
  }
  expect_same(ours, oracle("glyphs", GetParam()), GetParam());
  free_head_table(&head);
  free_maxp_table(&maxp);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TrueTypeFont, ::testing::ValuesIn(truetype_fonts()),
                         [](const auto& info) {
                           std::string n = fs::path(info.param).stem().string();
                           // Test names may not contain characters such as the hyphen, so
                           // LiberationSans-Bold becomes LiberationSansBold. Names must also be
                           // unique, so two fonts whose file names differ only in punctuation
                           // would clash.
                           std::erase_if(n, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                           return n;
                         });

// The numbers below are properties of the installed font file, so a different release of the font
// may need other values.
TEST(SfntRealFonts, DejaVuFacts) {
  Font font(kDejaVu);
  SfntTable* t = font.table("kern");
  KernTable* k = nullptr;
  ASSERT_EQ(parse_kern_table(t->data, t->length, &k), 0);
  ASSERT_EQ(k->nTables, 1u);
  EXPECT_EQ(k->subtables[0].body[0], 2727);  // DejaVu's pairs
  free_kern_table(&k);
  CmapTable* cmap = nullptr;
  t = font.table("cmap");
  ASSERT_EQ(parse_cmap_table(t->data, t->length, &cmap), 0);
  // (0,3,4) (0,4,12) (1,0,6) (3,1,4) (3,10,12): the format-12 subtables parse by their 32-bit length.
  ASSERT_EQ(cmap->numTables, 5);
  EXPECT_EQ(cmap->subtables[1].format, 12);
  // In format 12 the 16-bit field after the format is reserved, and the length follows it as 32
  // bits. A reader that took the length from the place used by format 4 would get the reserved
  // field.
  EXPECT_GT(cmap->subtables[1].length, 1000u);
  EXPECT_EQ(cmap->subtables[2].format, 6);
  free_cmap_table(&cmap);
  // The box of 'H' is the glyph header's.
  std::int16_t x0, x1, y0, y1;
  // The flag starts as failed, so the call has to clear it for the test to pass.
  int failed = 1;
  // The results come as both x values and then both y values, unlike the order in the glyph
  // header.
  get_char_glyph_box(font.f, 'H', &x0, &x1, &y0, &y1, &failed);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(x0, 201);
  EXPECT_EQ(y1, 1493);
  char name[64];
  EXPECT_EQ(get_name_string(font.f, 1, name, sizeof name), 0);
  EXPECT_STREQ(name, "DejaVu Sans");
}

// Every font read and written back: identical tables, the checksum rule,
// sfntedit and fontTools (checksums checked) satisfied.
TEST(SfntRealFonts, ReadAndWrittenBackUnchanged) {
  std::vector<std::string> fonts = truetype_fonts();
  for (auto& f : fonts_in("/usr/share/fonts/opentype/cantarell", ".otf")) fonts.push_back(f);
  for (auto& f : fonts_in("/usr/share/texmf/fonts/opentype/public/lm", ".otf")) fonts.push_back(f);
  // Missing font directories are skipped silently, so this guards against a run that checks next
  // to nothing.
  ASSERT_GT(fonts.size(), 50u);
  // The directory is declared outside the loop because the written files are checked once more,
  // all together, after it.
  orl::test::ScratchDir dir;
  std::vector<std::string> written;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i]);
    SfntFile* f = nullptr;
    ASSERT_EQ(open_sfnt_file(&f, fonts[i].c_str()), 0);
    // The index keeps names apart when two font directories hold files of the same name.
    std::string out = dir.file(std::to_string(i) + fs::path(fonts[i]).extension().string());
    ASSERT_EQ(write_sfnt_file(f, out.c_str()), 0);
    free_sfnt_file(&f);
    auto bytes = orl::test::read_bytes(out);
    ASSERT_EQ(bytes.size() % 4, 0u);
    EXPECT_EQ(sfnt_checksum(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0xB1B0AFBAu);
    SfntFile *a = nullptr, *b = nullptr;
    // The source is opened afresh, so the comparison is with the file on disk and not with a
    // container that has been through the writer.
    ASSERT_EQ(open_sfnt_file(&a, fonts[i].c_str()), 0);
    ASSERT_EQ(open_sfnt_file(&b, out.c_str()), 0);
    ASSERT_EQ(a->directory->numTables, b->directory->numTables);
    for (int k = 0; k < a->directory->numTables; ++k) {
      const SfntTable &ta = a->directory->tables[k], &tb = b->directory->tables[k];
      // Tables are compared by position, so the original directory order must survive the rewrite
      // too.
      ASSERT_EQ(ta.tag, tb.tag);
      ASSERT_EQ(ta.length, tb.length);
      // Whole rounded buffers: the padding must be zero in both.
      std::uint32_t padded = (ta.length + 3) & ~3u;
      std::vector<std::uint8_t> va(ta.data, ta.data + padded), vb(tb.data, tb.data + padded);
      // The adjustment depends on the whole file, so it may differ between the two even when the
      // tables are the same.
      if (ta.tag == sfnt_tag("head")) std::fill(va.begin() + 8, va.begin() + 12, 0), std::fill(vb.begin() + 8, vb.begin() + 12, 0);
      EXPECT_TRUE(va == vb) << "table " << k;
      // Each record's sum is the table's, head's adjustment taken as zero.
      EXPECT_EQ(tb.checkSum, sfnt_checksum(vb.data(), tb.length)) << "table " << k;
    }
    free_sfnt_file(&a);
    free_sfnt_file(&b);
    written.push_back(out);
  }
  // The script gets all written files in one call, and its single ok covers the whole set.
  std::vector<std::string> args{kPython, kOracle, "check"};
  args.insert(args.end(), written.begin(), written.end());
  std::string ok;
  EXPECT_TRUE(orl::test::run_capture(args, &ok));
  EXPECT_EQ(ok, "ok\n");
  // sfntedit -c on each: one "check passed" line a font and no warning.
  args[2] = "sfntedit";
  std::string verdicts;
  EXPECT_TRUE(orl::test::run_capture(args, &verdicts));
  auto lines = lines_of(verdicts);
  // A warning would add a line of its own, so the count must match as well as the text of each
  // line.
  EXPECT_EQ(lines.size(), written.size()) << verdicts;
  for (auto& l : lines) EXPECT_NE(l.find("[MESSAGE]: check passed"), std::string::npos) << l;
}

}  // namespace
