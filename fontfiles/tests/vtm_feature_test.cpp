// Feature-file fragments from VTM files: the line routines, the fragments'
// text, and a real compile of the fragments by the AFDKO feature compiler
// into an OpenType font built from a Latin Modern Type 1 font, read back
// with fontTools.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "fontfiles/vtm2feat.h"

// Checks the way from VTM metrics to feature-file text at three depths. Table-driven tests feed
// single lines to the name-entry parser and the line splitter, a fixture test compares the
// fragment files that vtm2feat writes, and the last test sends such fragments through an outside
// compiler. Both fixture tests write a VTM file into a scratch folder, call vtm2feat on it and
// read the results back as strings. The compile test then spawns two programs in turn, the
// compiler and a Python script that dumps the font's tables, and compares the dump with values it
// scales itself. The spawned programs inherit environ.
extern char** environ;

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does. Binary mode
// keeps the bytes as they are, so line ends compare exactly.
std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}
// Replaces earlier content. The temporary stream is destroyed at the end of the statement, which
// closes the file before the next call reads it.
void put_text(const std::string& path, const std::string& s) { std::ofstream(path, std::ios::binary) << s; }

// Runs a program with an argument vector (no shell), its standard output
// and error into `out`; returns its exit status, or -1.
int run(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv;
  // The pointers borrow the strings in args, so args must stay unchanged until the spawn. The cast
  // is there for the char* signature of posix_spawn.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Has to follow the open action: descriptor 2 becomes a copy of what descriptor 1 is by then, so
  // both streams land in the same file.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid;
  // posix_spawn does not search PATH, so argv[0] must be a path to the program. It returns an
  // error number rather than setting errno.
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return -1;
  // A child ended by a signal has no exit status and gives -1, which no normal exit (0 to 255) can
  // produce.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. The sign
// test is needed because a plain floor(v + 0.5) would turn -2.5 into -2.
int nint(double v) { return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

class Vtm2FeatTest : public ::testing::Test {
 protected:
  // Declared first because dir and vtm are initialised from it, and members are initialised in
  // declaration order.
  orl::test::ScratchDir scratch;
  // Tests append bare file names to this string, so it has to end with a separator.
  std::string dir = scratch.file("");
  std::string vtm = scratch.file("font.vtm");
};

}  // namespace

TEST(NameEntries, ParseTable) {
  struct Row { const char* rule; const char* line; int ok, id, plat, enc, lang; const char* text; const char* comment; };
  // The rows with ok 0 still expect filled outputs: id 0 and the defaults platform 3, encoding 1,
  // language 1033. In the hex and octal row 0x9 gives 9, 01 gives 1 and 0x409 gives 1033.
  const Row rows[] = {
      {"numbers, text and comment", "1 0 0 \"Name\" #note", 1, 1, 0, 0, 1033, "Name", "#note"},
      {"platform 1 defaults encoding and language to 0", "2 1 \"Mac\"", 1, 2, 1, 0, 0, "Mac", ""},
      {"hex and octal numbers", "0x9 3 01 0x409 \"W\";", 1, 9, 3, 1, 1033, "W", ""},
      {"no number before the text", "\"Name\"", 0, 0, 3, 1, 1033, "Name", ""},
      {"an empty text", "1 \"\"", 0, 0, 3, 1, 1033, "", ""},
      {"no text", "1 3 1", 0, 0, 3, 1, 1033, "", ""},
      {"a '#' inside the text is no comment", "4 \"A#B\" ; #c", 1, 4, 3, 1, 1033, "A#B", "#c"},
      {"text up to the last quote", "5 \"say \"hi\"\"", 1, 5, 3, 1, 1033, "say \"hi\"", ""},
  };
  for (const Row& r : rows) {
    // No row expects -7, so an output the parser leaves unset fails its check.
    int id = -7, plat = -7, enc = -7, lang = -7;
    char text[64], comment[64];
    EXPECT_EQ(parse_name_entry(r.line, &id, &plat, &enc, &lang, text, 64, comment, 64), r.ok) << r.rule;
    EXPECT_EQ(id, r.id) << r.rule;
    EXPECT_EQ(plat, r.plat) << r.rule;
    EXPECT_EQ(enc, r.enc) << r.rule;
    EXPECT_EQ(lang, r.lang) << r.rule;
    EXPECT_STREQ(text, r.text) << r.rule;
    EXPECT_STREQ(comment, r.comment) << r.rule;
  }
  char small[4];
  // Null is accepted for outputs the caller does not want. Cutting the text is no error, so the
  // result is still 1.
  EXPECT_EQ(parse_name_entry("1 \"Longer\"", nullptr, nullptr, nullptr, nullptr, small, 4, nullptr, 0), 1);
  EXPECT_STREQ(small, "Lon") << "cut to its size minus 1";
}

TEST(SplitLines, RunsOfNewlinesAreOneSeparator) {
  struct Row { const char* rule; std::string text; int max; std::vector<std::string> lines; };
  const Row rows[] = {
      {"plain lines", "a\nbb\n", 10, {"a", "bb"}},
      {"a run of newlines separates once", "a\n\n\nb", 10, {"a", "b"}},
      {"an empty first line when the text starts with one", "\n\na", 10, {"", "a"}},
      {"a carriage return stays", "a\r\nb", 10, {"a\r", "b"}},
      {"at most max lines", "a\nb\nc", 2, {"a", "b"}},
      {"nothing", "", 10, {}},
  };
  for (const Row& r : rows) {
    // Ten slots match the largest max in the rows; a row with a higher max needs a larger array.
    char* lines[10];
    const int n = split_lines(r.text.data(), int(r.text.size()), lines, r.max);
    // A fatal check, because the loop below indexes both lists up to n.
    ASSERT_EQ(n, int(r.lines.size())) << r.rule;
    for (int i = 0; i < n; ++i) EXPECT_EQ(lines[i], r.lines[size_t(i)]) << r.rule;
    EXPECT_EQ(free_lines(lines, n), 0);
  }
}

// With Bodysize 2048 lengths are multiplied by 1000/2048: 1638 gives 799.8, written as 800, and
// -120 and 880 give -59 and 430. PCWeight is not scaled by the em but multiplied by 100.
TEST_F(Vtm2FeatTest, FragmentsScaleAndWarn) {
  put_text(vtm, "StartFontMetrics\nBodysize 2048\nTypoAscender 1638\nTTBase -120 880\nPCWeight 4\n"
                "TTName 1 0 0 \"Name\" #note\nEndFontMetrics\n");
  ASSERT_EQ(vtm2feat(vtm.c_str(), dir.c_str()), 0);
  EXPECT_STREQ(vtm2feat_message(), "vtm2feat warning: missing VTM keyword 'Panose'\n") << "the last warning stays";
  const std::string base = text_of(dir + "base_table.txt");
  EXPECT_NE(base.find("  HorizAxis.BaseScriptList hani ideo -59 430,\n"), std::string::npos) << base;
  // The vertical axis takes the horizontal pair negated and swapped: -59 430 becomes -430 59.
  EXPECT_NE(base.find("                           grek romn -430 59;\n"), std::string::npos) << base;
  EXPECT_EQ(text_of(dir + "os_2_table.txt"), "table OS/2 {\n  TypoAscender 800;\n  WeightClass 400;\n} OS/2;\n");
  // The entry's #note comment is not carried into the fragment.
  EXPECT_EQ(text_of(dir + "name_table.txt"), "table name {\n  nameid 1 0 0 \"Name\" \n} name;\n");
  EXPECT_EQ(text_of(dir + "head_table.txt"), "table head {\n} head;\n");

  // Without Bodysize the em is 15000 units: XHeight 7000 gives 467.
  put_text(vtm, "StartFontMetrics\nXHeight 7000\nEndFontMetrics\n");
  ASSERT_EQ(vtm2feat(vtm.c_str(), dir.c_str()), 0);
  // Nothing of the first run's TypoAscender or WeightClass is left, so each run starts the
  // fragment afresh.
  EXPECT_EQ(text_of(dir + "os_2_table.txt"), "table OS/2 {\n  XHeight 467;\n} OS/2;\n");
  EXPECT_EQ(text_of(dir + "base_table.txt"), "") << "no TTBase, an empty BASE fragment";

  put_text(vtm, "StartFontMetrics\nTTBase low high\nEndFontMetrics\n");
  EXPECT_EQ(vtm2feat(vtm.c_str(), dir.c_str()), 1);
  EXPECT_STREQ(vtm2feat_message(), "vtm2feat warning: invalid 'TTBase' entry\n");
  // An absurd weight is written as it is, never wrapped.
  put_text(vtm, "StartFontMetrics\nPCWeight 68458194\nEndFontMetrics\n");
  ASSERT_EQ(vtm2feat(vtm.c_str(), dir.c_str()), 0);
  // The product 68458194 * 100 exceeds 32 bits, so a narrower calculation would show a different
  // number here.
  EXPECT_EQ(text_of(dir + "os_2_table.txt"), "table OS/2 {\n  WeightClass 6845819400;\n} OS/2;\n");
  // Values beyond the 16-bit BASE coordinates are refused the same way.
  put_text(vtm, "StartFontMetrics\nBodysize 2048\nTTBase -1e20 880\nEndFontMetrics\n");
  EXPECT_EQ(vtm2feat(vtm.c_str(), dir.c_str()), 1);
  EXPECT_STREQ(vtm2feat_message(), "vtm2feat warning: invalid 'TTBase' entry\n");
  // A missing input file has its own status, 2, apart from the 1 for a refused entry.
  EXPECT_EQ(vtm2feat(scratch.file("none.vtm").c_str(), dir.c_str()), 2);
  // Output paths longer than any path may be are refused, never cut; a
  // folder over 300 characters serves.
  EXPECT_EQ(vtm2feat(vtm.c_str(), (dir + std::string(PATH_MAX, 'd')).c_str()), 1);
  // Two folder levels are used because common file systems limit a single name to 255 bytes.
  const std::string deep = dir + std::string(150, 'd') + "/" + std::string(150, 'e') + "/";
  std::filesystem::create_directories(deep);
  put_text(vtm, "StartFontMetrics\nXHeight 7000\nEndFontMetrics\n");
  ASSERT_EQ(vtm2feat(vtm.c_str(), deep.c_str()), 0);
  EXPECT_EQ(text_of(deep + "os_2_table.txt"), "table OS/2 {\n  XHeight 467;\n} OS/2;\n");
}

// The four fragments, included from a feature file, compile with the AFDKO
// feature compiler into an OpenType font from lmr10.pfb; the compiled
// OS/2, BASE, head and name values equal the VTM values scaled to 1000.
TEST_F(Vtm2FeatTest, FragmentsCompileIntoAnOpenTypeFont) {
  const std::string pfb = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
  const std::string makeotf = "/usr/libexec/afdko/makeotfexe";
  // Both come from optional packages, so without them the test is skipped and does not fail.
  if (!std::filesystem::exists(pfb) || !std::filesystem::exists(makeotf)) GTEST_SKIP() << "lmodern or afdko-bin missing";
  const double f = 1000.0 / 2048;
  put_text(vtm,
           "StartFontMetrics\n"
           "Version 2.004\n"
           "Bodysize 2048\n"
           "TypoAscender 1638\n"
           "TypoDescender -500\n"
           "XHeight 900\n"
           "CapHeight 1400\n"
           "PCWeight 7\n"
           "WidthClass 6\n"
           "Panose 2 0 5 3 0 0 0 0 0 0\n"
           "FsType 8\n"
           "TTBase -120 880\n"
           "TTName 9 3 1 0x409 \"Test Designer\"; #Windows\n"
           "TTName 9 1 0 0 \"Test Designer\"; #Macintosh\n"
           "TTName 14 3 1 0x409 \"https://example.org/licence\";\n"
           "EndFontMetrics\n");
  ASSERT_EQ(vtm2feat(vtm.c_str(), dir.c_str()), 0);
  // The feature file sits beside the fragments because its include lines name them without a
  // folder.
  const std::string fea = dir + "features.fea";
  put_text(fea, "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                "include(base_table.txt);\ninclude(name_table.txt);\n"
                "include(head_table.txt);\ninclude(os_2_table.txt);\n");
  const std::string otf = dir + "out.otf", log = dir + "makeotf.log";
  ASSERT_EQ(run({makeotf, "-f", pfb, "-ff", fea, "-o", otf}, log), 0) << text_of(log);
  const std::string dump = dir + "tables.txt";
  ASSERT_EQ(run({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/data/vtm_feature_tables.py", otf}, dump), 0)
      << text_of(dump);
  // Maps the first two words of a dump line to the rest of it; lines with the same key are joined
  // with "|".
  std::map<std::string, std::string> got;
  std::istringstream in(text_of(dump));
  for (std::string line; std::getline(in, line);) {
    // The inner find gives the first space, the outer one the second: "OS/2 usWidthClass 6" splits
    // into the key "OS/2 usWidthClass" and the value "6".
    const size_t sp = line.find(' ', line.find(' ') + 1);
    // Since C++17 the right side of += is evaluated before the left, so count looks at the map
    // before operator[] inserts the key. In the other order even a first value would start with
    // "|".
    got[line.substr(0, sp)] += (got.count(line.substr(0, sp)) ? "|" : "") + line.substr(sp + 1);
  }
  // A key absent from the dump reads as an empty string here, which fails the comparison.
  EXPECT_EQ(got["OS/2 sTypoAscender"], std::to_string(nint(1638 * f)));
  EXPECT_EQ(got["OS/2 sTypoDescender"], std::to_string(nint(-500 * f)));
  EXPECT_EQ(got["OS/2 sxHeight"], std::to_string(nint(900 * f)));
  EXPECT_EQ(got["OS/2 sCapHeight"], std::to_string(nint(1400 * f)));
  EXPECT_EQ(got["OS/2 usWeightClass"], "700");
  EXPECT_EQ(got["OS/2 usWidthClass"], "6");
  EXPECT_EQ(got["OS/2 fsType"], "8");
  EXPECT_EQ(got["OS/2 panose"], "2 0 5 3 0 0 0 0 0 0");
  EXPECT_EQ(got["head fontRevision"], "2.004");
  // Searched rather than compared whole, because the two TTName 9 lines give two records under one
  // key. The 0x409 of the VTM file appears as decimal 1033.
  EXPECT_NE(got["name 9"].find("3 1 1033 Test Designer"), std::string::npos) << got["name 9"];
  EXPECT_NE(got["name 9"].find("1 0 0 Test Designer"), std::string::npos) << got["name 9"];
  EXPECT_EQ(got["name 14"], "3 1 1033 https://example.org/licence");
  const int a = nint(-120 * f), b = nint(880 * f);
  for (const char* script : {"hani", "kana", "latn", "cyrl", "grek"}) {
    // The default baseline depends on the script: ideo for hani and kana, romn for the other
    // three.
    const std::string dflt = std::string(script) == "hani" || std::string(script) == "kana" ? "ideo" : "romn";
    EXPECT_EQ(got["BASE HorizAxis"].find(std::string(script) + " " + dflt + " ideo=" + std::to_string(a) +
                                         " romn=" + std::to_string(b)) == std::string::npos, false) << script;
    // Here a is -59 and b is 430, so the vertical axis must show ideo=-430 and romn=59, the same
    // negated swap as in the fragment text.
    EXPECT_EQ(got["BASE VertAxis"].find(std::string(script) + " " + dflt + " ideo=" + std::to_string(-b) +
                                        " romn=" + std::to_string(-a)) == std::string::npos, false) << script;
  }
}
