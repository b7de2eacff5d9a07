// The feature-file fragments of the record, and a compile of them by the
// feature compiler against a real Type 1 font, read back by fontTools.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fontfiles/tests/test_support.h"
#include "outside/tesmor/tesmor.h"
#include "pipeline/font_info.h"
#include "pipeline/tests/pipeline_test_util.h"
#include "platform/core/safe_write.h"

namespace {

// Fixed paths, with no search through PATH. The compile test checks that both programs can be
// executed before it uses them.
const char* kPython = "/usr/bin/python3";
const char* kMakeOtf = "/usr/libexec/afdko/makeotfexe";

// A record with the Windows-to-Macintosh table of the standard layout file.
FontInfoRecord standard_record(int body) { return FontInfoRecord(body, Tesmor::GetExePath("glimret.cha")); }

// The same record escapes each text for both platforms. Printable ASCII other than the quote and
// the backslash passes through unchanged; everything else becomes a backslash and a fixed number
// of hex digits.
TEST(EscapeFeatureText, WindowsLinesCarryUnicodeMacintoshLinesTheMacCode) {
  const FontInfoRecord r = standard_record(15000);
  struct Case {
    const char* text;
    const char* windows;
    const char* mac;
  } cases[] = {
      {"plain ASCII", "plain ASCII", "plain ASCII"},
      {"Caf\xE9", "Caf\\00e9", "Caf\\8e"},            // e-acute: Windows 0xE9, Macintosh 0x8E
      {"say \"hi\"", "say \\0022hi\\0022", "say \\22hi\\22"},
      {"back\\slash", "back\\005cslash", "back\\5cslash"},
      {"\x80 \x99 \x93x\x94", "\\20ac \\2122 \\201cx\\201d", "\\db \\aa \\d2x\\d3"},  // cp1252, not C1 controls
      {"\x81", "\\0081", "\\81"},                     // undefined in cp1252: the byte
      {"a\nb", "a\\000ab", "a\\0ab"},                 // control bytes escaped, never raw
  };
  for (const Case& c : cases) {
    // The arguments are the platform ID and the number of hex digits: 3 and 4 for Windows, 1 and 2
    // for Macintosh. Byte 0x80, the euro sign of cp1252, so becomes \20ac (its Unicode value) in
    // one call and \db (its Mac Roman byte) in the other.
    EXPECT_EQ(r.EscapeFeatureText(c.text, 3, 4), c.windows) << c.text;
    EXPECT_EQ(r.EscapeFeatureText(c.text, 1, 2), c.mac) << c.text;
  }
}

TEST(FeatureFragments, Os2HeadAndMenuDb) {
  FontInfoRecord r(2048, no_layout().c_str());
  // Lengths are written in thousandths of the body and rounded to the nearest whole number. With a
  // body of 2048, 1638 gives 799.8 and so 800, -410 gives -200.2 and so -200, and 1434 gives 700.2
  // and so 700.
  r.TypoAscender = 1638;
  r.TypoDescender = -410;
  r.XHeight = 1024;
  r.CapHeight = 1434;
  // Only the first and last digits are set, so the expected line also shows that all ten are
  // written in order. The weight, width and embedding values are not set here and come from the
  // record itself.
  r.Panose[0] = 2;
  r.Panose[9] = 4;
  const std::string os2 = pipeline_scratch("featos2.txt");
  ASSERT_EQ(r.WriteOs2Features(os2.c_str()), 0);
  EXPECT_EQ(read_text(os2),
            "table OS/2 {\n  TypoAscender 800;\n  TypoDescender -200;\n  XHeight 500;\n  CapHeight 700;\n"
            "  WeightClass 400;\n  WidthClass 5;\n  Panose 2 0 0 0 0 0 0 0 0 4;\n  FSType 6;\n} OS/2;\n");
  // The other values stay as they were, so 1638 x 1000 / 15000 = 109.2 is written as 109.
  r.Bodysize = 0;  // counts as 15000: no division by zero
  ASSERT_EQ(r.WriteOs2Features(os2.c_str()), 0);
  EXPECT_NE(read_text(os2).find("TypoAscender 109;"), std::string::npos);

  // Only the leading number of the version reaches the file. Zeros in front are dropped, a whole
  // number gains ".0", and the digits after the point are kept as typed, so 3.10 does not shrink
  // to 3.1. Text after the number is left out, so a brace in it cannot end the table early.
  struct Version {
    const char* text;
    const char* file;
  } versions[] = {
      {"001.005", "table head {\n  FontRevision 1.005;\n} head;\n"},
      {"2", "table head {\n  FontRevision 2.0;\n} head;\n"},
      {"3.10 beta; injected } head;", "table head {\n  FontRevision 3.10;\n} head;\n"},
      {"beta", "table head {\n} head;\n"},  // no leading number: no line
      {"", "table head {\n} head;\n"},
  };
  const std::string head = pipeline_scratch("feathead.txt");
  // Every pass writes over the same file and compares all of its text, so remains of a longer
  // earlier fragment would show up.
  for (const Version& v : versions) {
    r.Version = v.text;
    ASSERT_EQ(r.WriteHeadFeatures(head.c_str()), 0);
    EXPECT_EQ(read_text(head), v.file) << v.text;
  }

  const std::string db = pipeline_scratch("fdb.txt");
  r.FontName = "Serif-Bold";
  r.FontFamilyName = "Serif]\n[Evil";
  r.SubfamilyName = "Bold";
  ASSERT_EQ(r.WriteFontMenuDb(db.c_str()), 0);
  EXPECT_EQ(read_text(db), "[Serif-Bold]\n\tf=Serif[Evil\n\ts=Bold\n") << "no \"]\" and no line break in a value";
  // An empty subfamily drops its line altogether instead of leaving an "s=" without a value.
  r.SubfamilyName.Empty();
  ASSERT_EQ(r.WriteFontMenuDb(db.c_str()), 0);
  EXPECT_EQ(read_text(db), "[Serif-Bold]\n\tf=Serif[Evil\n");
  // The font name is the section heading, so without it no entry can be written. The call returns
  // 1, and the entry from the previous call is gone too.
  r.FontName.Empty();
  EXPECT_EQ(r.WriteFontMenuDb(db.c_str()), 1);
  EXPECT_EQ(read_text(db), "") << "an empty FontName leaves the file empty";
}

TEST(FeatureFragments, NameBlock) {
  const std::string path = pipeline_scratch("featname.txt");
  FontInfoRecord r = standard_record(15000);
  // With no text for any name, the fragment is a single comment line and no table block, so a
  // feature file can still include it.
  r.Version.Empty();
  ASSERT_EQ(r.WriteNameFeatures(path.c_str()), 0);
  EXPECT_EQ(read_text(path), "# no additional name strings available\n");
  // One version yields two name 5 entries, both with "Version " put in front: platform 3, encoding
  // 1, language 0x409 for Windows, and platform 1, encoding 0, language 0 for Macintosh.
  r.Version = "001.005";
  ASSERT_EQ(r.WriteNameFeatures(path.c_str()), 0);
  EXPECT_EQ(read_text(path),
            "table name {\n"
            "  nameid 5 3 1 0x409 \"Version 001.005\"; #Windows\n"
            "  nameid 5 1 0 0 \"Version 001.005\"; #Macintosh\n"
            "} name;\n");
  r.TrueTypeID = "Zandrel:Caf\xE9";
  r.TTName14 = "https://x.example/?a=\"b\"";
  ASSERT_EQ(r.WriteNameFeatures(path.c_str()), 0);
  const std::string text = read_text(path);
  EXPECT_NE(text.find("  nameid 3 3 1 0x409 \"Zandrel:Caf\\00e9\"; #Windows\n  nameid 3 1 0 0 \"Zandrel:Caf\\8e\"; #Macintosh\n"),
            std::string::npos);
  EXPECT_NE(text.find("  nameid 14 1 0 0 \"https://x.example/?a=\\22b\\22\"; #Macintosh\n"), std::string::npos);
  // Entries are in rising order of name ID, whatever order the fields were set in. The space after
  // the number keeps the search from matching a longer ID that begins with the same digit.
  EXPECT_LT(text.find("nameid 3 "), text.find("nameid 5 "));
  EXPECT_LT(text.find("nameid 5 "), text.find("nameid 14 "));

  // A write that fails is reported and leaves the old fragment.
  const std::string before = read_text(path);
  // The failure has to be switched off again with -1 before anything else is written. The check
  // between the two calls is an EXPECT because an ASSERT would leave the test before the reset.
  orl::safe_write_fail_after(5);
  EXPECT_NE(r.WriteNameFeatures(path.c_str()), 0);
  orl::safe_write_fail_after(-1);
  EXPECT_EQ(read_text(path), before);
}

// Returns the first readable copy of the font, or an empty string that makes the compile test
// skip.
std::string lmr10() {
  for (const char* p : {"/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", "/usr/share/fonts/X11/Type1/lmr10.pfb"})
    if (::access(p, R_OK) == 0) return p;
  return {};
}

// The record writes its four fragments, a main feature file includes three of them, and the fourth
// goes to makeotfexe as the menu database. feaLib first checks the syntax, then makeotfexe builds
// a font, then feaLib builds a second one from that result. Values read back from both are
// compared with the record.
TEST(FeatureFragments, CompiledByTheFeatureCompilerAndReadByFontTools) {
  const std::string font = lmr10();
  if (font.empty() || ::access(kPython, X_OK) != 0 || ::access(kMakeOtf, X_OK) != 0)
    GTEST_SKIP() << "lmodern, python3 or makeotfexe missing";
  orl::test::ScratchDir dir;
  FontInfoRecord r = standard_record(2000);
  // The menu database is looked up by PostScript name, so this has to be the name that the Type 1
  // font itself carries.
  r.FontName = "LMRoman10-Regular";
  r.FontFamilyName = "LM Roman 10";
  r.SubfamilyName = "Regular";
  r.TypoAscender = 1600;
  r.TypoDescender = -500;
  // At a body of 2000 this is 430.5 and the cap height below is 683.5; the expected 431 and 684
  // show that halves round up.
  r.XHeight = 861;
  r.CapHeight = 1367;
  r.WidthClass = 5;
  r.Panose[0] = 2;
  r.Panose[1] = 11;
  r.FsType = 0;
  r.Version = "002.004";
  r.TrueTypeID = "Zandrel:LMRoman10 Caf\xE9";
  r.TTName9 = "Ren\xE9 \"Designer\"";
  r.TTName11 = "https://vendor.example/\x80";
  r.TTName14 = "https://licence.example/\xE9\\";
  ASSERT_EQ(r.WriteFontMenuDb(dir.file("fdb.txt").c_str()), 0);
  ASSERT_EQ(r.WriteOs2Features(dir.file("featos2.txt").c_str()), 0);
  ASSERT_EQ(r.WriteHeadFeatures(dir.file("feathead.txt").c_str()), 0);
  ASSERT_EQ(r.WriteNameFeatures(dir.file("featname.txt").c_str()), 0);
  // The temporary stream is destroyed at the end of the statement, which closes the file before a
  // compiler opens it.
  std::ofstream(dir.file("featkern.txt")) << "feature kern { pos A V -80; } kern;\n";
  {
    // The enclosing block closes this stream, so the whole text is on disk when the tools read it.
    std::ofstream f(dir.file("features.txt"));
    // Language systems have to be declared before the first feature block, and the kern fragment
    // included next contains one.
    f << "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n";
    for (const char* inc : {"featkern.txt", "feathead.txt", "featname.txt", "featos2.txt"})
      f << "include (" << dir.file(inc) << ");\n";
  }
  std::string out;
  ASSERT_TRUE(orl::test::run_capture(
      {kPython, "-c", "import sys\nfrom fontTools.feaLib.parser import Parser\nParser(sys.argv[1]).parse()\n",
       dir.file("features.txt")},
      &out))
      << "feaLib parses the feature file";
  const std::string otf = dir.file("out.otf");
  ASSERT_TRUE(orl::test::run_capture({kMakeOtf, "-f", font, "-ff", dir.file("features.txt"), "-mf",
                                      dir.file("fdb.txt"), "-o", otf},
                                     &out))
      << out;
  // Each output line starts with a tag that the loop below sorts by. Names travel as hex of their
  // UTF-8 bytes, so spaces, quotes and accents arrive as one word. The revision is stored as a
  // 16.16 fixed-point number, hence the rounding to three places.
  const char* reader =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "o = f['OS/2']\n"
      "print('os2', o.sTypoAscender, o.sTypoDescender, o.sxHeight, o.sCapHeight, o.usWeightClass, "
      "o.usWidthClass, o.panose.bFamilyType, o.panose.bSerifStyle, o.fsType)\n"
      "print('rev', round(f['head'].fontRevision, 3))\n"
      "for n in f['name'].names:\n"
      "    if n.nameID in (3, 5, 9, 11, 14) and (n.platformID, n.platEncID, n.langID) in ((3, 1, 0x409), (1, 0, 0)):\n"
      "        print('name', n.nameID, n.platformID, n.toUnicode().encode('utf-8').hex())\n";
  // The compiler makes names 1 to 6 itself; feaLib builds every entry of
  // the name block, so names 3 and 5 are read from its build.
  const std::string fea_otf = dir.file("fealib.otf");
  // The font from makeotfexe is the input here, so this step must come after that compile.
  ASSERT_TRUE(orl::test::run_capture({kPython, "-m", "fontTools.feaLib", "-o", fea_otf, dir.file("features.txt"), otf},
                                     &out));
  std::map<std::string, std::string> names;
  std::string tag, os2, rev;
  for (const std::string& built : {otf, fea_otf}) {
    out.clear();
    ASSERT_TRUE(orl::test::run_capture({kPython, "-c", reader, built}, &out));
    std::istringstream in(out);
    const std::string from = built == otf ? "makeotf" : "feaLib";
    for (std::string line; std::getline(in, line);) {
      std::istringstream ls(line);
      ls >> tag;
      // Reading the tag stops before the blank that follows it, so the rest of the line keeps that
      // blank, and the expected text starts with one.
      if (tag == "os2" && from == "makeotf") std::getline(ls, os2);
      if (tag == "rev" && from == "makeotf") ls >> rev;
      if (tag == "name") {
        std::string id, platform, hex, text;
        ls >> id >> platform >> hex;
        // Two hex digits make one byte: "c3a9" becomes 0xC3 0xA9, the UTF-8 form of e-acute.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
          text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        names[from + " " + id + "/" + platform] = text;
      }
    }
  }
  // Lengths x 1000 / 2000; WeightClass 400 for the normal weight.
  EXPECT_EQ(os2, " 800 -250 431 684 400 5 2 11 0");
  EXPECT_EQ(rev, "2.004");
  // The record's texts decoded as cp1252 (Windows) and Mac Roman (Macintosh).
  const std::map<std::string, std::string> want = {
      {"3", "Zandrel:LMRoman10 Caf\xC3\xA9"},
      {"5", "Version 002.004"},
      {"9", "Ren\xC3\xA9 \"Designer\""},
      {"11", "https://vendor.example/\xE2\x82\xAC"},
      {"14", "https://licence.example/\xC3\xA9\\"},
  };
  for (const auto& [id, text] : want) {
    for (const char* from : {"makeotf", "feaLib"}) {
      if (std::string(from) == "makeotf" && (id == "3" || id == "5")) continue;
      // Looking up a missing key yields an empty string, so an absent name fails the comparison.
      // Both platforms must decode to the same text although their escapes differ.
      EXPECT_EQ(names[std::string(from) + " " + id + "/3"], text) << from << ": name " << id << " Windows";
      EXPECT_EQ(names[std::string(from) + " " + id + "/1"], text) << from << ": name " << id << " Macintosh";
    }
  }
}

}  // namespace
