// The front ends with the real compiler, judged by ots-sanitize, tx,
// fontTools and FreeType's OpenType validator.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OPENTYPE_VALIDATE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "import/sfnt/sfnt_file.h"
#include "otf_test_support.h"
#include "truetype/job/glyph_store.h"
#include "truetype/otf/afm_kern.h"
#include "truetype/otf/hot_front.h"

namespace orl::truetype {
namespace {

using testing::have_file;
using testing::lines_of;
using testing::probe;
using testing::read_file;
using testing::received;
using testing::record_message;
using testing::sanitizes;
using testing::Scratch;
using testing::write_file;

// Compares complete lines. Lines from probe() carry no line end, while the texts from replay()
// keep theirs, so the argument needs a "\n" for the latter.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Returns the count as the text after the last blank of tx's "sup.nGlyphs" line, or "" when there
// is no such line. Callers compare two of these texts, not numbers.
std::string tx_glyph_count(const std::string& font) {
  ChildRun r = run_child({afdko_tool("tx"), "-dump", "-1", font});
  EXPECT_TRUE(r.ok()) << r.err;
  for (const auto& l : lines_of(r.out))
    if (l.starts_with("sup.nGlyphs")) return l.substr(l.find_last_of(' ') + 1);
  return "";
}

// The pairs of tests/data/otf_probe.py by glyph names.
std::map<std::pair<std::string, std::string>, int> probed_pairs(const std::vector<std::string>& lines) {
  std::map<std::pair<std::string, std::string>, int> pairs;
  for (const auto& l : lines) {
    char a[256], b[256];
    int g1, g2, v;
    // Five conversions are required, so a pair line without both glyph names is dropped. The width
    // 255 leaves room for the terminating zero in the 256-byte buffers. The glyph indices are read
    // just to get past them, and the first value of a repeated pair is kept.
    if (std::sscanf(l.c_str(), "pair %d %d %d %255s %255s", &g1, &g2, &v, a, b) == 5) pairs.emplace(std::pair{a, b}, v);
  }
  return pairs;
}

class RealCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("ORL_AFDKO_DIR");
    // The list filled by record_message is shared by the tests of the process; without clearing
    // it, replay() would return lines of an earlier test too.
    received().clear();
  }
  std::vector<std::string> replay() const {
    std::vector<std::string> out;
    for (const auto& r : received()) out.push_back(r.text);
    return out;
  }
  Scratch s;
};

class LatinModern : public RealCompiler {
 protected:
  // The base set-up has to be called by hand, since this override replaces it. A skip here also
  // keeps the test body from running.
  void SetUp() override {
    RealCompiler::SetUp();
    if (!have_file(testing::kLmr10Pfb) || !have_file(testing::kLmr10Afm)) GTEST_SKIP() << "lmodern not installed";
    std::filesystem::copy_file(testing::kLmr10Pfb, s.file("lmr10.pfb"));
    // The kerning goes into a feature file of its own, which features.txt pulls in by include. The
    // compiled font therefore depends on the AFM conversion as well as on the compiler.
    ASSERT_EQ(afm_kern_to_feature(testing::kLmr10Afm, s.file("featkern.txt").c_str(), 1000), 0);
    write_file(s.file("features.txt"), "include(featkern.txt);\nfeature liga { sub f i by fi; } liga;\n");
  }
  // Writes the database but leaves features.txt as it is, so a test can replace the rules from
  // SetUp before calling this. Font and output are bare names that belong to the scratch folder
  // passed as `dir`.
  int run(const std::string& fdb_text) {
    write_file(s.file("fdb.txt"), fdb_text);
    const std::string dir = s.dir(), feat = s.file("features.txt"), fdb = s.file("fdb.txt"), log = s.file("hotlog.txt");
    return make_otf_font(nullptr, dir.c_str(), feat.c_str(), nullptr, nullptr, nullptr, fdb.c_str(), nullptr,
                         "lmr10.pfb", "lmr10.otf", log.c_str(), 0x20, 0, record_message);
  }
};

TEST_F(LatinModern, OpenTypeFontCarriesTheAfmKerningAndTheDatabaseNames) {
  ASSERT_EQ(run("[LMRoman10-Regular]\nf=Sample Roman\ns=Regular\n"), 0) << read_file(s.file("hotlog.txt"));
  const std::string otf = s.file("lmr10.otf");
  EXPECT_TRUE(sanitizes(otf));
  // Equal counts show that the conversion neither lost nor added glyphs.
  EXPECT_EQ(tx_glyph_count(otf), tx_glyph_count(testing::kLmr10Pfb));
  const auto facts = probe(otf);
  EXPECT_TRUE(has_line(facts, "name 1 Sample Roman"));
  EXPECT_TRUE(has_line(facts, "name 2 Regular"));
  EXPECT_TRUE(has_line(facts, "ligname f i -> fi"));
  // Every KPX pair of the AFM, with its value as the kerning scan reads it.
  std::map<std::pair<std::string, std::string>, int> afm;
  // The AFM is read a second time here, independently of afm_kern_to_feature, so a mistake in that
  // converter cannot hide in the expected values. "%d" stops at a decimal point: "-18.5" counts as
  // -18, as in the conversion.
  std::FILE* f = std::fopen(testing::kLmr10Afm, "r");
  ASSERT_NE(f, nullptr);
  char line[600], a[256], b[256];
  int v;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "KPX %255s %255s %d", a, b, &v) == 3) afm.emplace(std::pair{a, b}, v);
  std::fclose(f);
  ASSERT_GT(afm.size(), 9000u);
  // Comparing the maps as a whole finds missing pairs, extra pairs and wrong values alike.
  EXPECT_EQ(probed_pairs(facts), afm);
  // The replay: the compiler's lines under the run name, then the two
  // closing lines.
  const auto r = replay();
  // Must stop the test when it fails: the checks below index the second line and the last but one.
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r.front(), "+ begin of HOT messages\n");
  EXPECT_EQ(r[1], ".\n");
  // The compiler's own lines must arrive under the run name HOT, with its program name
  // "makeotfexe" gone from their start.
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& l) { return l.starts_with("HOT [WARNING] "); }));
  EXPECT_FALSE(std::any_of(r.begin(), r.end(), [](const std::string& l) { return l.starts_with("makeotfexe"); }));
  EXPECT_EQ(r[r.size() - 2], "- Deziv OpenType (HOT) has been finished\n");
  EXPECT_EQ(r.back(), "- end of HOT messages\n");
}

TEST_F(LatinModern, AFontMissingFromTheDatabaseIsWarnedAboutAndStillBuilt) {
  ASSERT_EQ(run("[Other-Font]\nf=Other\n"), 0) << read_file(s.file("hotlog.txt"));
  // The missing entry is a warning, so the run still returns 0. The names of the unrelated section
  // must not end up in the font, which the last check confirms.
  EXPECT_TRUE(has_line(replay(), "HOT [WARNING] not in database [LMRoman10-Regular]\n"));
  EXPECT_TRUE(sanitizes(s.file("lmr10.otf")));
  EXPECT_FALSE(has_line(probe(s.file("lmr10.otf")), "name 1 Other"));
}

TEST_F(LatinModern, ACompilerErrorGivesOneAndNoFont) {
  // Replaces the rules from SetUp, kerning include and all, with one that names an unknown glyph.
  write_file(s.file("features.txt"), "feature liga { sub f i by nosuchglyph; } liga;\n");
  ASSERT_EQ(run("[LMRoman10-Regular]\nf=Sample Roman\n"), 1);
  EXPECT_FALSE(std::filesystem::exists(s.file("lmr10.otf")));
  // Neither the final name nor the "_HOT" name beside it may be left after a failed compilation.
  EXPECT_FALSE(std::filesystem::exists(s.file("lmr10.otf_HOT")));
  const std::string log = read_file(s.file("hotlog.txt"));
  EXPECT_NE(log.find("HOT [ERROR] <LMRoman10-Regular> Glyph \"nosuchglyph\" not in font"), std::string::npos) << log;
}

TEST_F(LatinModern, AnAliasFileRenamesAndOrdersTheGlyphs) {
  write_file(s.file("features.txt"), "feature kern { pos A V -80; } kern;\n");
  // Each line is the final name followed by the source name. Line order matters as well: uni0041
  // and Vee become glyphs 1 and 2, as the pair checked below shows.
  write_file(s.file("alias.txt"), "uni0041 A\nVee V\n");
  write_file(s.file("fdb.txt"), "[LMRoman10-Regular]\nf=Sample Roman\n");
  const std::string dir = s.dir(), feat = s.file("features.txt"), fdb = s.file("fdb.txt"), alias = s.file("alias.txt"),
                    log = s.file("hotlog.txt");
  // Calls the front end directly because run() passes no alias file. The last argument is null, so
  // no messages are recorded and a failure is explained from the log file.
  ASSERT_EQ(make_otf_font(nullptr, dir.c_str(), feat.c_str(), nullptr, nullptr, nullptr, fdb.c_str(), alias.c_str(),
                          "lmr10.pfb", "lmr10.otf", log.c_str(), 0, 0, nullptr),
            0)
      << read_file(log);
  EXPECT_TRUE(sanitizes(s.file("lmr10.otf")));
  // The feature file names the source glyphs; the font has the final names
  // first and the other glyphs after them.
  EXPECT_TRUE(has_line(probe(s.file("lmr10.otf")), "pair 1 2 -80 uni0041 Vee"));
  // Glyphs without an alias record must be kept, not just the two that are renamed.
  EXPECT_EQ(tx_glyph_count(s.file("lmr10.otf")), tx_glyph_count(testing::kLmr10Pfb));
}

// The header fields of a layout-only file.
struct Header {
  std::string version;
  // A file shorter than the 12-byte header leaves these at -1, which no 16-bit field can equal, so
  // the comparisons in the tests fail instead of reading past the end.
  int tables = -1, range = -1, selector = -1, shift = -1;
};
Header header_of(const std::string& path) {
  const std::string b = read_file(path);
  Header h;
  if (b.size() < 12) return h;
  // Big-endian. The casts keep bytes from 0x80 up from being taken as negative: FF F0 gives 65520.
  auto u16 = [&](std::size_t i) {
    return static_cast<unsigned char>(b[i]) << 8 | static_cast<unsigned char>(b[i + 1]);
  };
  h.version = b.substr(0, 4);
  h.tables = u16(4);
  h.range = u16(6);
  h.selector = u16(8);
  h.shift = u16(10);
  return h;
}

// Copies the layout tables of features.otf into a TrueType font whose own
// layout tables are dropped (as a generated font has none).
void graft(const std::string& ttf, const std::string& features, const std::string& out) {
  // The function returns void because the ASSERT macros leave it with a plain return. Such a
  // failure ends this function but not the calling test.
  SfntFile* font = nullptr;
  ASSERT_EQ(open_sfnt_file(&font, ttf.c_str()), 0);
  auto& tables = font->directory->tables;
  for (auto it = tables.begin(); it != tables.end();) {
    if (it->tag == sfnt_tag("GSUB") || it->tag == sfnt_tag("GPOS") || it->tag == sfnt_tag("GDEF")) {
      // The table data is a raw pointer that erase() does not release, so it is freed before its
      // entry goes.
      tt_free(it->data);
      it = tables.erase(it);
    } else {
      ++it;
    }
  }
  // Erasing from the vector does not touch the count stored in the directory, so it is brought
  // back in step before tables are added.
  font->directory->numTables = static_cast<std::uint16_t>(tables.size());
  SfntFile* layout = nullptr;
  open_sfnt_file(&layout, features.c_str());
  ASSERT_NE(layout, nullptr);
  for (const auto& t : layout->directory->tables) {
    // Copying the entry copies its pointer too. The copy needs a buffer of its own, or
    // free_sfnt_file(&layout) below would leave `font` pointing at released memory. The size is
    // rounded up to a multiple of four: a table of 10 bytes gets 12.
    SfntTable copy = t;
    copy.data = tt_malloc((t.length + 3) & ~3u);
    std::memcpy(copy.data, t.data, t.length);
    ASSERT_EQ(add_sfnt_table(font, copy), 0);
  }
  free_sfnt_file(&layout);
  ASSERT_EQ(write_sfnt_file(font, out.c_str()), 0);
  free_sfnt_file(&font);
}

::testing::AssertionResult validates(const std::string& font) {
  // Whatever fails after the library is opened, control runs on to FT_Done_FreeType, and `err`
  // carries the first failure to the end.
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return ::testing::AssertionFailure() << "no FreeType";
  int err = FT_New_Face(lib, font.c_str(), 0, &face);
  if (err == 0) {
    FT_Bytes base = nullptr, gdef = nullptr, gpos = nullptr, gsub = nullptr, jstf = nullptr;
    err = FT_OpenType_Validate(face, FT_VALIDATE_OT, &base, &gdef, &gpos, &gsub, &jstf);
    // A table the font does not have is no error for FreeType and leaves its pointer null. Without
    // this line a font that had lost its layout tables would pass.
    if (err == 0 && (gpos == nullptr || gsub == nullptr)) err = -1;
    // The buffers are freed through the face, so this must come before FT_Done_Face.
    for (FT_Bytes t : {base, gdef, gpos, gsub, jstf}) FT_OpenType_Free(face, t);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  if (err != 0) return ::testing::AssertionFailure() << "FreeType OpenType validation: error " << err;
  return ::testing::AssertionSuccess();
}

// The result is written to features.otf in the scratch folder. Unlike make_otf_font, this run
// takes no source font: glyph names get their indices from the file `n2g`.
int run_features(const Scratch& s, const std::string& n2g) {
  const std::string dir = s.dir(), feat = s.file("features.txt"), log = s.file("hotlog.txt");
  return make_tt_features(nullptr, dir.c_str(), feat.c_str(), nullptr, n2g.c_str(), log.c_str(), record_message);
}

constexpr const char* kLayout =
    "languagesystem DFLT dflt;\nfeature liga { sub f i by fi; } liga;\nfeature kern { pos A V -80; } kern;\n";

TEST_F(RealCompiler, LayoutTablesOfDejaVuSansLandOnItsGlyphIndices) {
  if (!have_file(testing::kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans not installed";
  // The glyph order comes from the installed font itself, so the compiled rules can be checked
  // against its real indices.
  ChildRun order = run_child({testing::kPython, std::string(ORL_TEST_DIR) + "/data/glyph_order.py",
                              testing::kDejaVuSans, s.file("DejaVuSans.n2g")});
  ASSERT_TRUE(order.ok()) << order.err;
  write_file(s.file("features.txt"), kLayout);
  ASSERT_EQ(run_features(s, s.file("DejaVuSans.n2g")), 0) << read_file(s.file("hotlog.txt"));
  // Two tables give a search range of 32, a selector of 1 and a shift of 2*16 - 32 = 0.
  const Header h = header_of(s.file("features.otf"));
  EXPECT_EQ(h.version, "OTTO");
  EXPECT_EQ(h.tables, 2);
  EXPECT_EQ(h.range, 32);
  EXPECT_EQ(h.selector, 1);
  EXPECT_EQ(h.shift, 0);
  const auto layout = probe(s.file("features.otf"), 6253);
  EXPECT_EQ(layout.front(), "tables GPOS GSUB");
  // f 73, i 76, fi 5042, A 36, V 57 in DejaVu Sans.
  EXPECT_TRUE(has_line(layout, "lig 73 76 -> 5042"));
  // The layout-only file holds no glyph names, so the probe shows made-up ones such as glyph00036.
  // After the graft below the same pair appears as A and V.
  EXPECT_TRUE(has_line(layout, "pair 36 57 -80 glyph00036 glyph00057"));

  graft(testing::kDejaVuSans, s.file("features.otf"), s.file("out.ttf"));
  EXPECT_TRUE(sanitizes(s.file("out.ttf")));
  EXPECT_TRUE(validates(s.file("out.ttf")));
  const auto facts = probe(s.file("out.ttf"));
  EXPECT_TRUE(has_line(facts, "ligname f i -> fi"));
  EXPECT_TRUE(has_line(facts, "pair 36 57 -80 A V"));
  const auto r = replay();
  EXPECT_EQ(r[r.size() - 2], "- Deziv OpenType (HOT) has been finished\n");
  // The stand-in font is nobody's business: no warning about it.
  EXPECT_FALSE(std::any_of(r.begin(), r.end(), [](const std::string& l) {
    return l.find("[WARNING]") != std::string::npos;
  })) << read_file(s.file("hotlog.txt"));
}

TEST_F(RealCompiler, LayoutTablesFollowAGappedGlyphOrderAndItsDuplicates) {
  // The order of a generated font, written by the generator's own writer:
  // gaps, a name twice, a GID twice.
  const std::vector<std::pair<const char*, int>> glyphs{{".notdef", 0}, {"V", 5},   {"A", 9},    {"f", 12}, {"i", 13},
                                                        {"i", 14},      {"fi", 20}, {"f_f", 21}, {"ff", 21}};
  // Glyphs go into the store in list order, with gaps between the indices. The rules must use the
  // stored glyph_index and not the position: "fi" is the seventh glyph but has index 20.
  GlyphStore* store = nullptr;
  ASSERT_EQ(new_glyph_store(store, static_cast<int>(glyphs.size())), 0);
  for (const auto& [name, gid] : glyphs) {
    GlyphRecord& r = store->records[store->record_counter++];
    r.ps_name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    std::strcpy(r.ps_name, name);
    r.glyph_index = gid;
  }
  // The path names the font, and the list is written beside it with the extension ".n2g", which is
  // the file read below.
  ASSERT_EQ(write_n2g_file(store, s.file("font.ttf").c_str()), 0);
  free_glyph_store(store);
  write_file(s.file("features.txt"), kLayout);
  ASSERT_EQ(run_features(s, s.file("font.n2g")), 0) << read_file(s.file("hotlog.txt"));
  const auto layout = probe(s.file("features.otf"), 22);
  // "i" stands at 13 and 14; the rule uses 13, the first of them. Glyph 14 keeps its place, so
  // "fi" still lands on 20.
  EXPECT_TRUE(has_line(layout, "lig 12 13 -> 20"));
  EXPECT_TRUE(has_line(layout, "pair 9 5 -80 glyph00009 glyph00005"));
  const auto r = replay();
  EXPECT_TRUE(has_line(r, "[NOTE] GIDs 13 and 14 share the same name \"i\"\n"));
  EXPECT_TRUE(has_line(r, "[NOTE] Glyphs \"f_f\" and \"ff\" share the same GID 21\n"));
}

// The header must follow the number of tables really written. With one table the shift is 1*16 -
// 16 = 0; with none it is 0 - 16, which is 0xFFF0 in 16 bits.
TEST_F(RealCompiler, TheTableCountFollowsTheKindsOfRules) {
  write_file(s.file("font.n2g"), "0; .notdef\n1; f\n2; i\n3; fi\n4; A\n5; V\n");
  struct Case {
    const char* features;
    int tables, range, selector, shift;
    const char* first_line;
  } cases[] = {
      {"feature liga { sub f i by fi; } liga;\n", 1, 16, 0, 0, "tables GSUB"},
      {"feature kern { pos A V -80; } kern;\n", 1, 16, 0, 0, "tables GPOS"},
      {"languagesystem DFLT dflt;\n", 0, 16, 0, 0xFFF0, "tables "},
  };
  for (const Case& c : cases) {
    write_file(s.file("features.txt"), c.features);
    ASSERT_EQ(run_features(s, s.file("font.n2g")), 0) << read_file(s.file("hotlog.txt"));
    const Header h = header_of(s.file("features.otf"));
    EXPECT_EQ(h.tables, c.tables) << c.features;
    EXPECT_EQ(h.range, c.range) << c.features;
    EXPECT_EQ(h.selector, c.selector) << c.features;
    EXPECT_EQ(h.shift, c.shift) << c.features;
    EXPECT_EQ(probe(s.file("features.otf"), 6).front(), c.first_line) << c.features;
  }
}

TEST_F(RealCompiler, AMissingNameOrIncludeOrAnUnreadableTableGivesOne) {
  // The run's private folders go below a temporary folder of this test
  // alone, so that the check at the end sees no other test's folders.
  const std::filesystem::path tmp = s.file("tmp");
  std::filesystem::create_directories(tmp);
  const char* old_tmp = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved_tmp = old_tmp ? old_tmp : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  // Restores the variable on any exit, including a failed ASSERT. `had` tells a variable that was
  // unset from one that was set but empty.
  struct RestoreTmp {
    bool had;
    std::string value;
    ~RestoreTmp() {
      if (had) setenv("TMPDIR", value.c_str(), 1);
      else unsetenv("TMPDIR");
    }
  } restore{old_tmp != nullptr, saved_tmp};
  write_file(s.file("font.n2g"), "0; .notdef\n1; f\n2; i\n3; fi\n");
  struct Case {
    const char* features;
    const char* complaint;
  } cases[] = {
      {"feature liga { sub f j by fi; } liga;\n", "HOT [ERROR] <font> Glyph \"j\" not in font"},
      {"include(nowhere.fea);\n", "nowhere.fea"},
      {"feature liga { sub f i by fi } liga;\n", "syntax error"},
  };
  for (const Case& c : cases) {
    // Written anew for each case: a failed run must leave an earlier output file untouched.
    write_file(s.file("features.otf"), "old");
    write_file(s.file("features.txt"), c.features);
    EXPECT_EQ(run_features(s, s.file("font.n2g")), 1) << c.features;
    EXPECT_EQ(read_file(s.file("features.otf")), "old");
    const std::string log = read_file(s.file("hotlog.txt"));
    EXPECT_NE(log.find(c.complaint), std::string::npos) << log;
    EXPECT_NE(log.find("HOT [FATAL] no OpenType layout tables written"), std::string::npos) << log;
  }

  // Drops the messages of the compiler failures above, since the lines of the next run are counted
  // exactly.
  received().clear();
  EXPECT_EQ(run_features(s, s.file("missing.n2g")), 1);
  const auto r = replay();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1], "[FATAL] could not read name to gid info from file \"" + s.file("missing.n2g") + "\"\n");
  // No private folder is left behind.
  ASSERT_EQ(std::filesystem::temp_directory_path(), tmp);
  // The listing means something because the assertion above proved that temporary folders really
  // go below `tmp`. It covers the three failed compilations as well as the unreadable name list.
  for (const auto& e : std::filesystem::directory_iterator(tmp)) ADD_FAILURE() << "left behind: " << e.path();
}

}  // namespace
}  // namespace orl::truetype
