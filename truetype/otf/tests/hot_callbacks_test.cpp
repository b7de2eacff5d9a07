// The compiler side of a run: messages, file names, the alias and database
// files and the font checks.
#include "truetype/otf/hot_callbacks.h"

#include <gtest/gtest.h>

#include "otf_test_support.h"

namespace orl::truetype {
namespace {

using testing::Scratch;
using testing::write_file;

// The context is given the address of `log` and writes its messages there, so `log` has to outlive
// `ctx`. Members are destroyed in reverse order of declaration, which releases `ctx` first; keep
// `log` declared above it. Tests that compare a complete log make a fresh RunCtx for each case,
// since text from an earlier call would stay in it.
struct RunCtx {
  std::string log;
  std::unique_ptr<HotCallbackContext> ctx;
  explicit RunCtx(const std::string& output_dir = "out/") {
    HotDirectories d{"fonts/", "", output_dir, "cmaps/", "feat/"};
    ctx = hotcb_new("RUN", d, &log);
  }
};

TEST(HotCallbacks, MessagesCarryTheRunNameAndTheirLevel) {
  RunCtx r;
  hotcb_message(*r.ctx, 0, "a");
  hotcb_message(*r.ctx, 1, "b");
  hotcb_message(*r.ctx, 2, "c");
  // Level 3 just writes the FATAL line and returns. Ending the run is the work of hotcb_abort
  // below, which logs at the same level and then throws HotFatal.
  hotcb_message(*r.ctx, 3, "d");
  EXPECT_EQ(r.log, "RUN [NOTE] a\nRUN [WARNING] b\nRUN [ERROR] c\nRUN [FATAL] d\n");
  EXPECT_THROW(hotcb_abort(*r.ctx, "out of memory"), HotFatal);
  EXPECT_TRUE(r.log.ends_with("RUN [FATAL] out of memory\n"));
}

// The limit is 27 characters without directory and ".otf". Words are abbreviated one at a time in
// table order until the name fits: the 30 characters of "SampleSans-BoldCondensedItalic" become 28
// with "Bd" and 24 with "It", so "Condensed" is left whole. A name that is still too long after
// the table is cut to its first 27 characters and reported as truncated, even when a word was
// abbreviated before the cut.
TEST(HotCallbacks, LongFontNamesAreShortenedByTheStyleWordTable) {
  struct Case {
    const char* name;
    const char* file;  // "" when unchanged
    const char* how;
  } cases[] = {
      // Bold first, then Italic, which comes before Condensed in the table.
      {"SampleSans-BoldCondensedItalic", "SampleSans-BdCondensedIt", "edited"},
      {"SampleSans-BoldCondensedIta", "", ""},  // 27 characters: kept
      {"SampleSerifDisplay-ExtraLightIt", "SampleSerifDisplay-XLightIt", "edited"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", "ABCDEFGHIJKLMNOPQRSTUVWXYZa", "truncated"},
      {"Sample-BoldQQQQQQQQQQQQQQQQQQQQ", "Sample-BdQQQQQQQQQQQQQQQQQQ", "truncated"},
  };
  for (const Case& c : cases) {
    RunCtx r;
    const std::string path = hotcb_otf_name(*r.ctx, c.name);
    if (*c.file == '\0') {
      EXPECT_EQ(path, std::string("out/") + c.name + ".otf");
      EXPECT_EQ(r.log, "");
    } else {
      EXPECT_EQ(path, std::string("out/") + c.file + ".otf") << c.name;
      EXPECT_EQ(r.log,
                std::string("RUN [WARNING] filename too long [") + c.name + "]; " + c.how + " to [" + c.file + "]\n");
    }
  }
}

TEST(HotCallbacks, NamesJoinTheirDirectoryWithoutASeparator) {
  EXPECT_EQ(hotcb_join("work/", "font.pfb"), "work/font.pfb");
  EXPECT_EQ(hotcb_join("work", "font.pfb"), "workfont.pfb");  // the directory brings its separator
  EXPECT_EQ(hotcb_join("work/", "/abs/font.pfb"), "/abs/font.pfb");
  // Backslashes turn into slashes in the file name as well as in the directory, and the test for
  // an absolute name accepts either form. An absolute name drops the directory entirely.
  EXPECT_EQ(hotcb_join("work/", "\\abs/font.pfb"), "/abs/font.pfb");  // a leading backslash is absolute
  EXPECT_EQ(hotcb_join(".\\", "font.pfb"), "./font.pfb");
  EXPECT_EQ(hotcb_join("", ".\\font.pfb"), "./font.pfb");
}

TEST(HotCallbacks, AliasFileMapsSourceNamesToFinalNames) {
  Scratch s;
  const std::vector<std::string> lines{
      "# final source",
      "",
      "A a",
      "  uni0042\tb   # a comment",
      "1x c",  // 5: a name may not begin with a digit
      "X a",   // 6: a is there already
      "Y .",   // 7: "." never reaches a letter
      "Z ._z",
      "W w extra",                  // 9: a third word
      "V v#tight",                  // 10: a comment must be set off
      "L " + std::string(32, 'l'),  // 11: 32 characters is one too many
      "M " + std::string(31, 'm'),
      "_u u",  // the last line may lack its line end
  };
  // The separator goes in front of each line but the first, so the file ends without a line end.
  // This works because the first entry is not empty: an empty one would lose its line end and
  // shift the line numbers expected below.
  std::string text;
  for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
  write_file(s.file("alias.txt"), text);
  RunCtx r;
  hotcb_read_alias_db(*r.ctx, s.file("alias.txt").c_str());
  // The whole log is compared, so the comment line, the blank line and the accepted records must
  // produce no message. Each rejected record costs one warning and reading goes on with the next
  // line.
  std::string expected;
  for (auto [line, why] : {std::pair{5, "syntax error"},
                           {6, "duplicate name"},
                           {7, "syntax error"},
                           {9, "syntax error"},
                           {10, "syntax error"},
                           {11, "syntax error"}})
    expected += std::string("RUN [WARNING] ") + why + " [" + s.file("alias.txt") + ":" + std::to_string(line) +
                "] (record skipped)\n";
  EXPECT_EQ(r.log, expected);
  // Lookups go from the source name, the second word of a line, to the final name, the first word.
  // A name without a record comes back unchanged: "c" because its line was rejected, "A" because
  // it occurs just as a final name. "a" still gives "A", so the first of two records for one
  // source wins.
  struct {
    std::string name;
    std::string final_name;
  } lookups[] = {{"a", "A"}, {"b", "uni0042"},           {"._z", "Z"}, {"u", "_u"}, {"c", "c"},
                 {"A", "A"}, {std::string(31, 'm'), "M"}};
  for (const auto& l : lookups) EXPECT_EQ(hotcb_final_glyph_name(*r.ctx, l.name), l.final_name) << l.name;
  // The five accepted records are those for a, b, ._z, the 31 m's and u.
  ASSERT_EQ(r.ctx->alias_file_order.size(), 5u);
  EXPECT_EQ(r.ctx->alias_file_order[0].source, "a");
}

TEST(HotCallbacks, AliasFileFailuresAreFatal) {
  Scratch s;
  write_file(s.file("long.txt"), "A a\nB " + std::string(300, 'b') + "\n");
  RunCtx r;
  EXPECT_THROW(hotcb_read_alias_db(*r.ctx, s.file("long.txt").c_str()), HotFatal);
  EXPECT_EQ(r.log, "RUN [FATAL] line too long [" + s.file("long.txt") + " 2]\n");
  RunCtx m;
  EXPECT_THROW(hotcb_read_alias_db(*m.ctx, s.file("none.txt").c_str()), HotFatal);
  EXPECT_EQ(m.log, "RUN [FATAL] file error <No such file or directory> [" + s.file("none.txt") + "]\n");
  // Binary bytes make a line malformed, never longer or shorter.
  write_file(s.file("bin.txt"), std::string("A a\0b\n", 6) + "B b\n\xff\xfe z\n");
  RunCtx b;
  hotcb_read_alias_db(*b.ctx, s.file("bin.txt").c_str());
  // "A a" in front of the zero byte would be a valid record by itself. That "a" stays unmapped
  // shows the line is judged with the bytes after the zero, and "b" shows that the next line is
  // still read.
  EXPECT_EQ(hotcb_final_glyph_name(*b.ctx, "a"), "a");
  EXPECT_EQ(hotcb_final_glyph_name(*b.ctx, "b"), "B");
}

TEST(HotCallbacks, FontMenuNameDbSectionsNameTheFonts) {
  Scratch s;
  write_file(s.file("fdb"),
             "# comment\n[LMRoman10-Regular]\nf=Sample Roman\ns=Regular\n\n  [Other-Bold]\r\nf=Other\n[broken\n");
  RunCtx r;
  hotcb_read_fcdb(*r.ctx, s.file("fdb").c_str());
  // A section header counts with blanks before it and a carriage return after it, but not without
  // its closing bracket. The key is the bracketed name, so the value of an "f=" line is not found.
  EXPECT_TRUE(hotcb_fcdb_has_font(*r.ctx, "LMRoman10-Regular"));
  EXPECT_TRUE(hotcb_fcdb_has_font(*r.ctx, "Other-Bold"));
  EXPECT_FALSE(hotcb_fcdb_has_font(*r.ctx, "broken"));
  EXPECT_FALSE(hotcb_fcdb_has_font(*r.ctx, "Sample Roman"));
  RunCtx m;
  EXPECT_THROW(hotcb_read_fcdb(*m.ctx, s.file("none").c_str()), HotFatal);
}

TEST(HotCallbacks, FontChecksTellTypeAndNameAndRefuseOtherFiles) {
  Scratch s;
  const std::string pfa = "%!PS-AdobeFont-1.0: Sample-Bold 001\n/FontName /Sample-Bold def\ncurrentfile eexec\n";
  write_file(s.file("a.pfa"), pfa);
  // Builds one PFB segment: the byte 0x80, the type (1 text, 2 binary), the body length in four
  // bytes with the lowest first, then the body. A body of 300 bytes gives the length bytes 2C 01
  // 00 00.
  auto segment = [](int type, const std::string& body) {
    std::string h{'\x80', static_cast<char>(type)};
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    return h + body;
  };
  write_file(s.file("b.pfb"), segment(1, pfa) + segment(2, std::string(20, '\x11')) + segment(1, "cleartomark\n") +
                                  std::string("\x80\x03", 2) + "whatever follows");
  // The six header bytes survive and announce the full text, but 24 bytes of it follow.
  write_file(s.file("cut.pfb"), segment(1, pfa).substr(0, 30));
  write_file(s.file("cid.ps"), "%!PS-Adobe-3.0 Resource-CIDFont\n/CIDFontName /Sample-CID def\n/CIDFontType 0 def\n");
  // The explicit length matters: without it the string would end at the leading zero byte and this
  // case would repeat the empty file.
  write_file(s.file("x.ttf"), std::string("\0\1\0\0", 4));
  write_file(s.file("empty"), "");

  RunCtx r;
  HotFontInfo a = hotcb_read_font(*r.ctx, s.file("a.pfa"));
  EXPECT_EQ(a.font_name, "Sample-Bold");
  EXPECT_FALSE(a.cid);
  HotFontInfo b = hotcb_read_font(*r.ctx, s.file("b.pfb"));
  EXPECT_EQ(b.font_name, "Sample-Bold");
  HotFontInfo c = hotcb_read_font(*r.ctx, s.file("cid.ps"));
  EXPECT_TRUE(c.cid);
  EXPECT_EQ(c.font_name, "Sample-CID");
  EXPECT_EQ(r.log, "");

  struct Bad {
    const char* file;
    const char* message;
  } bad[] = {{"x.ttf", "unknown file type"},
             {"empty", "unknown file type"},
             {"cut.pfb", "invalid segment"},
             {"none.pfb", "file error <No such file or directory>"}};
  for (const Bad& f : bad) {
    RunCtx e;
    EXPECT_THROW(hotcb_read_font(*e.ctx, s.file(f.file)), HotFatal) << f.file;
    EXPECT_EQ(e.log, std::string("RUN [FATAL] ") + f.message + " [" + s.file(f.file) + "]\n");
  }
}

}  // namespace
}  // namespace orl::truetype
