// The record's VTM file: reading with rescaling, and the merging writer.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/font_info.h"
#include "pipeline/tests/pipeline_test_util.h"
#include "platform/core/safe_write.h"

namespace {

// Binary mode keeps the line ends as the caller gives them, which matters because the fixtures use
// both CRLF and LF. The stream is closed before the path is returned.
std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = pipeline_scratch(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Splits at LF only. A CR would stay at the end of its line, so comparing with a plain text also
// shows that the line was written with a bare LF. A final line end adds no empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Compares whole lines and gives the first match, or -1. Because of this "Ascender 1" does not
// match "Ascender 10000", and two results can be compared to check the order of lines.
int index_of(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return static_cast<int>(i);
  return -1;
}

TEST(ReadVtm, LengthsFollowTheFileBodySizeAndOtherValuesAreTaken) {
  // Lengths in the file are in 1000 units and go into a record of 15000, a factor of 15: 750
  // becomes 11250 and -210 becomes -3150. The Ascender after EndFontMetrics would give 15 if
  // reading went on past the end marker.
  const std::string path = write_file("read1.vtm",
                                      "StartFontMetrics\r\n"
                                      "Bodysize 1000\r\n"
                                      "Ascender 750\r\n"
                                      "Descender -210\r\n"
                                      "UniqueID 4123456\r\n"
                                      "PCWeight 7\r\n"
                                      "FontName ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\r\n"  // 30 characters
                                      "FamilyClass 8 5\r\n"
                                      "IsFixedPitch true\r\n"
                                      "Comment A\r\n"
                                      "Comment\r\n"
                                      "Comment B\r\n"
                                      "Panose 2 11 6 x 9\r\n"
                                      "GaspRange 8 2 20\r\n"
                                      "Copyright (c) Somebody\r\n"
                                      "TTName 9 3 1 0x409 \"Designer\"; #Windows\r\n"
                                      "TTName 9 3 1 0x407 \"Gestalter\"; #German\r\n"
                                      "TTName 11 1 0 0 \"mac-only\"; #Macintosh\r\n"
                                      "TTName 14 3 1 1033 \"https://licence.example\"\r\n"
                                      "TTName garbage without quotes\r\n"
                                      "EndFontMetrics\r\n"
                                      "Ascender 1\r\n");
  FontInfoRecord r(15000, no_layout().c_str());
  // Set beforehand to tell an untouched entry from one that was cleared. The "x" in the Panose
  // line ends the reading, so the 9 behind it must not replace this 7.
  r.Panose[4] = 7;
  r.Panose[8] = 3;
  ASSERT_EQ(r.ReadVtm(path.c_str()), 0);
  EXPECT_EQ(r.Bodysize, 15000) << "the record keeps its own body size";
  EXPECT_EQ(r.Ascender, 11250);
  EXPECT_EQ(r.Descender, -3150);
  EXPECT_EQ(r.UniqueID, 4123456) << "numbers other than lengths are not rescaled";
  EXPECT_EQ(r.PCWeight, 7);
  // Cut to 27 characters: the 26 capitals and one small letter of the 30 in the file.
  EXPECT_EQ(r.FontName, "ABCDEFGHIJKLMNOPQRSTUVWXYZa");
  EXPECT_EQ(r.FamilyClass[0], 8);
  EXPECT_EQ(r.FamilyClass[1], 5);
  EXPECT_EQ(r.IsFixedPitch, 1);
  EXPECT_EQ(r.Comment, "A\r\nB\r\n") << "the empty comment line is skipped, B still taken";
  // Panose: numbers up to the first word that is none; the rest keep theirs.
  EXPECT_EQ(r.Panose[0], 2);
  EXPECT_EQ(r.Panose[2], 6);
  EXPECT_EQ(r.Panose[3], 0);
  EXPECT_EQ(r.Panose[4], 7);
  EXPECT_EQ(r.Panose[8], 3);
  EXPECT_EQ(r.GaspRange[2], 20);
  EXPECT_EQ(r.Copyright, "(c) Somebody");
  EXPECT_EQ(r.TTName9, "Designer") << "only the Windows English entry";
  EXPECT_TRUE(r.TTName11.IsEmpty()) << "Macintosh lines are derived on writing";
  // 1033 is 0x409 in decimal, so the language number is accepted in both notations, and the line
  // needs no trailing #Windows.
  EXPECT_EQ(r.TTName14, "https://licence.example");
}

TEST(ReadVtm, MissingBodySizeZeroBodySizeAndMissingFile) {
  struct Case {
    const char* text;
    int ascender;  // into a record of 1500 units
    // Empty means that the file's size was usable or absent. An optional is needed because 0 is
    // itself one of the values reported.
    std::optional<int> unusable;  // UnusableVtmBodysize
  } cases[] = {
      {"StartFontMetrics\nAscender 7500\nEndFontMetrics\n", 750, {}},  // no Bodysize: 15000
      // A body size below 1 rescales nothing: the lengths are the record's.
      {"StartFontMetrics\nBodysize 0\nAscender 751\nEndFontMetrics\n", 751, 0},
      {"StartFontMetrics\nBodysize -5\nAscender 751\nEndFontMetrics\n", 751, -5},
      {"StartFontMetrics\nBodysize 1500\nAscender 751\nEndFontMetrics\n", 751, {}},
      {"StartFontMetrics\nBodysize 1500\nIsFixedPitch false\nAscender -1\n", -1, {}},  // no end marker
  };
  for (const Case& c : cases) {
    FontInfoRecord r(1500, no_layout().c_str());
    // Starts at 1 so that the row with "IsFixedPitch false" has something to change, while the
    // rows without that keyword must leave it alone.
    r.IsFixedPitch = 1;
    ASSERT_EQ(r.ReadVtm(write_file("read2.vtm", c.text).c_str()), 0);
    EXPECT_EQ(r.Ascender, c.ascender) << c.text;
    EXPECT_EQ(r.IsFixedPitch, std::string(c.text).find("false") != std::string::npos ? 0 : 1);
    EXPECT_EQ(r.UnusableVtmBodysize(), c.unusable) << c.text;
    EXPECT_EQ(r.Bodysize, 1500);
  }
  // A later file with a body size forgets the earlier one's.
  FontInfoRecord again(1500, no_layout().c_str());
  // Both reads go into one record on purpose: the first leaves 0 as the unusable size, and the
  // second has to clear it.
  again.ReadVtm(write_file("read2.vtm", "StartFontMetrics\nBodysize 0\nEndFontMetrics\n").c_str());
  again.ReadVtm(write_file("read2.vtm", "StartFontMetrics\nBodysize 1500\nEndFontMetrics\n").c_str());
  EXPECT_FALSE(again.UnusableVtmBodysize().has_value());
  FontInfoRecord r(1500, no_layout().c_str());
  const int before = r.Ascender;
  // A missing file gives 2 here, whereas ReadPar gives 1 for the same case, so the two statuses
  // cannot be handled by one shared check.
  EXPECT_EQ(r.ReadVtm(pipeline_scratch("no-such.vtm").c_str()), 2);
  EXPECT_EQ(r.Ascender, before);
}

TEST(IsRewrittenLine, KeywordsTheWriterWritesAreDropped) {
  // A true result means that the merging writer leaves the old line out because it writes its own.
  // True for a keyword it does not write would lose the line from the file; false for one it does
  // write would leave the old value beside the new. The TTName rows show that number, platform and
  // language decide together: name 9 is dropped for 0x409 but kept for 0x407.
  struct Case {
    const char* line;
    bool rewritten;
  } cases[] = {
      {"Ascender 750", true},
      {"Ascender\t750", true},          // a tab ends the keyword as the reader sees it
      {"Weight Bold", true},
      {"Comment anything", true},
      {"Comment", true},
      {"FsType 4", false},               // written only by vtm2feat and kept
      {"LowestRecPpem 9", false},
      {"XavgCharWidth 500", false},
      {"GaspRange 8 2", false},
      {"Identifier x", false},
      {"TTBase 1 2", false},
      {"JPNCopyright x", false},
      {"Ascenders 1", false},            // compared whole, not as a prefix
      {"", false},
      {"TTName 9 3 1 0x409 \"a\"", true},
      {"TTName 11 1 0 0 \"a\"", true},
      {"TTName 14 3 1 1033 \"a\"", true},
      {"TTName 9 3 1 0x407 \"a\"", false},
      {"TTName 1 3 1 0x409 \"a\"", false},
      {"TTName 9 3 1 0x409", false},     // no text: unparsable, kept
  };
  for (const Case& c : cases) EXPECT_EQ(FontInfoRecord::IsRewrittenLine(c.line), c.rewritten) << c.line;
  EXPECT_FALSE(FontInfoRecord::IsNeverRewrittenLine("Ascender 1"));
}

TEST(WriteVtm, NewFileHoldsTheHeaderBlockOnly) {
  const std::string path = pipeline_scratch("new.vtm");
  // WriteVtm merges with whatever is at the path, so a file left by an earlier run would change
  // the lines checked here.
  std::remove(path.c_str());
  FontInfoRecord r(1000, no_layout().c_str());
  r.UniqueID = 4000123;
  r.FamilyClass[0] = 8;
  r.FamilyClass[1] = 5;
  // The empty line in the middle gets no Comment line of its own. It is therefore also missing
  // when the file is read back, where the text is "A", "B" only.
  r.Comment = "A\r\n\r\nB\r\n";
  ASSERT_EQ(r.WriteVtm(path.c_str()), 0);
  const std::string text = read_text(path);
  EXPECT_EQ(text.find('\r'), std::string::npos) << "LF line ends";
  const std::vector<std::string> l = lines_of(text);
  // Stops the test before the fixed indexes below are used on a list that is too short.
  ASSERT_GE(l.size(), 50u);
  EXPECT_EQ(l.front(), "StartFontMetrics");
  EXPECT_EQ(l[1], "Comment A");
  EXPECT_EQ(l[2], "Comment B");
  EXPECT_EQ(l.back(), "EndFontMetrics");
  // The default ascender is 10000 at 15000 units, as the merge test shows, so at 1000 units it is
  // 666.67, written rounded as 667.
  for (const char* want : {"UniqueID 4000123", "IsFixedPitch false", "Ascender 667", "Bodysize 1000",
                           "PCWeight 4", "FamilyClass 8 5", "Panose 0 0 0 0 0 0 0 0 0 0", "VendID QZ",
                           "WinDescent 250", "FirstCharIndex 0", "Copyright Generated by TVX Puvik"})
    EXPECT_GE(index_of(l, want), 0) << want;
  EXPECT_EQ(index_of(l, "Weight "), -1);
  EXPECT_LT(index_of(l, "Copyright Generated by TVX Puvik"), index_of(l, "UniqueID 4000123"));
  EXPECT_LT(index_of(l, "WidthClass 5"), index_of(l, "FamilyClass 8 5"));
  // rfind with position 0 only tests the start of the line, so a line with nothing after the
  // keyword is found as well.
  for (const std::string& s : l) EXPECT_NE(s.rfind("Weight", 0), 0u) << "empty Weight: no line";

  // Read back into a fresh record: the values come back.
  FontInfoRecord back(1000, no_layout().c_str());
  ASSERT_EQ(back.ReadVtm(path.c_str()), 0);
  EXPECT_EQ(back.UniqueID, 4000123);
  EXPECT_EQ(back.FamilyClass[0], 8);
  EXPECT_EQ(back.FamilyClass[1], 5);
  EXPECT_EQ(back.Comment, "A\r\nB\r\n");
  EXPECT_EQ(back.Ascender, 667);
}

TEST(WriteVtm, MergesWithTheOldFile) {
  // Mixes lines the writer replaces (Ascender, Weight, the two entries for TTName 9 in 0x409 and
  // for the Macintosh) with lines it has to keep, and puts text before and after the block. The
  // CRLF line ends must turn into LF, since the comparisons below allow no CR.
  const std::string path = write_file("merge.vtm",
                                      "preamble line\r\n"
                                      "StartFontMetrics 3.0\r\n"
                                      "Ascender 1\r\n"
                                      "FsType 8\r\n"
                                      "LowestRecPpem 9\r\n"
                                      "Weight Heavy\r\n"
                                      "SomethingUnknown 42\r\n"
                                      "TTName 9 3 1 0x409 \"old designer\"; #Windows\r\n"
                                      "TTName 9 1 0 0 \"old designer\"; #Macintosh\r\n"
                                      "TTName 9 3 1 0x407 \"Gestalter\"; #German\r\n"
                                      "EndFontMetrics\r\n"
                                      "after the block\r\n");
  FontInfoRecord r(15000, no_layout().c_str());
  r.TTName9 = "new designer";
  ASSERT_EQ(r.WriteVtm(path.c_str()), 0);
  const std::vector<std::string> l = lines_of(read_text(path));
  EXPECT_EQ(l[0], "preamble line");
  // The old start line stays as it was, with its version number, instead of being replaced by a
  // bare StartFontMetrics.
  EXPECT_EQ(l[1], "StartFontMetrics 3.0");
  // Kept lines move up in their old order as the replaced ones drop out: the old Ascender stood at
  // index 2, where FsType is now. The writer's own lines follow after them.
  EXPECT_EQ(l[2], "FsType 8");
  EXPECT_EQ(l[3], "LowestRecPpem 9");
  EXPECT_EQ(l[4], "SomethingUnknown 42");
  EXPECT_EQ(l[5], "TTName 9 3 1 0x407 \"Gestalter\"; #German") << "another language is kept";
  EXPECT_EQ(l[6], "TTName 9 3 1 0x409 \"new designer\"; #Windows");
  EXPECT_EQ(l[7], "TTName 9 1 0 0 \"new designer\"; #Macintosh");
  EXPECT_EQ(index_of(l, "Ascender 1"), -1);
  EXPECT_GE(index_of(l, "Ascender 10000"), 0);
  EXPECT_EQ(index_of(l, "Weight Heavy"), -1) << "an empty Weight drops the old line";
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], "EndFontMetrics");
  EXPECT_EQ(l.back(), "after the block") << "what followed the block is kept";
}

TEST(WriteVtm, CharacterMetricsAndFilesWithoutHeader) {
  const std::string afm = write_file("chars.vtm",
                                     "StartFontMetrics\n"
                                     "Ascender 1\n"
                                     "StartCharMetrics 2\n"
                                     "C 32 ; WX 250 ; N space ;\n"
                                     "C 65 ; WX 600 ; N A ;\n"
                                     "EndCharMetrics\n"
                                     "EndFontMetrics\n");
  FontInfoRecord r(15000, no_layout().c_str());
  ASSERT_EQ(r.WriteVtm(afm.c_str()), 0);
  std::vector<std::string> l = lines_of(read_text(afm));
  const int chars = index_of(l, "StartCharMetrics 2");
  // Also guards the casts below: a missing StartCharMetrics gives -1, which can never be greater
  // than the other index.
  ASSERT_GT(chars, index_of(l, "FirstCharIndex 0"));
  // Five lines from StartCharMetrics to the end of the file: the start line, two characters,
  // EndCharMetrics and EndFontMetrics. The new header lines must therefore all stand before the
  // metrics, with nothing added behind.
  ASSERT_EQ(l.size() - static_cast<std::size_t>(chars), 5u);
  EXPECT_EQ(l[static_cast<std::size_t>(chars) + 2], "C 65 ; WX 600 ; N A ;");
  EXPECT_EQ(l.back(), "EndFontMetrics");
  EXPECT_EQ(std::count(l.begin(), l.end(), "EndFontMetrics"), 1);
  // Written again: still one block and the character metrics once.
  ASSERT_EQ(r.WriteVtm(afm.c_str()), 0);
  EXPECT_EQ(lines_of(read_text(afm)), l);

  // Without a StartFontMetrics line there is no block to merge into, so the keyword filter does
  // not apply and even the old Ascender line survives.
  const std::string loose = write_file("loose.vtm", "just text\nAscender 5\n");
  ASSERT_EQ(r.WriteVtm(loose.c_str()), 0);
  l = lines_of(read_text(loose));
  EXPECT_EQ(l[0], "just text");
  EXPECT_EQ(l[1], "Ascender 5") << "copied whole ahead of the new header";
  EXPECT_EQ(l[2], "StartFontMetrics");
}

TEST(WriteVtm, TextsStayOnTheirLineAndMacintoshNamesAreTranslated) {
  // The row maps Windows code 233 (0xE9) to Macintosh code 142 (0x8E), which is what turns the
  // last letter of the name below into its Macintosh form.
  const std::string layout =
      write_layout("vtm-glimret.cha", "BrennoNum;ANNumLat1;QDNumLat1", "1;233;142\n");
  FontInfoRecord r(15000, layout.c_str());
  r.TTName9 = "Ren\xE9";
  // CR and LF are each replaced by a space, hence the two spaces expected further down. Left in,
  // the break would put a second Bodysize line into the file, and a reader would take it for the
  // scale of the lengths.
  r.Copyright = "line one\r\nBodysize 1";
  r.Weight = "Bold";
  const std::string path = pipeline_scratch("texts.vtm");
  std::remove(path.c_str());
  ASSERT_EQ(r.WriteVtm(path.c_str()), 0);
  const std::vector<std::string> l = lines_of(read_text(path));
  EXPECT_GE(index_of(l, "TTName 9 3 1 0x409 \"Ren\xE9\"; #Windows"), 0);
  EXPECT_GE(index_of(l, "TTName 9 1 0 0 \"Ren\x8E\"; #Macintosh"), 0);
  EXPECT_GE(index_of(l, "Copyright line one  Bodysize 1"), 0);
  EXPECT_EQ(index_of(l, "Bodysize 1"), -1) << "a line break in a text cannot start a line";
  EXPECT_GE(index_of(l, "Weight Bold"), 0);
}

TEST(WriteVtm, FailedWriteLeavesTheOldFileByteForByte) {
  std::string old = "StartFontMetrics\r\nAscender 1\r\nFsType 8\r\n";
  // Gives the write enough to do for the largest limit below to be reached, and shows that a line
  // of 100000 characters is neither split nor cut when it is merged.
  old += "Unknown " + std::string(100000, 'v') + "\r\n";  // a line of any length
  old += "EndFontMetrics\r\n";
  const std::string path = write_file("fail.vtm", old);
  FontInfoRecord r(15000, no_layout().c_str());
  // The limits let the write fail at different stages, from the very start to far into the output.
  // The old content must still be at the path after each of them.
  for (long after : {0L, 10L, 50000L}) {
    orl::safe_write_fail_after(after);
    EXPECT_NE(r.WriteVtm(path.c_str()), 0) << after;
    // Lifted within the loop, so that no limit is left set for the successful write after it.
    orl::safe_write_fail_after(-1);
    EXPECT_EQ(read_text(path), old);
  }
  ASSERT_EQ(r.WriteVtm(path.c_str()), 0);
  EXPECT_GE(index_of(lines_of(read_text(path)), "Unknown " + std::string(100000, 'v')), 0);
  EXPECT_NE(r.WriteVtm(pipeline_scratch("no-dir/x.vtm").c_str()), 0) << "a file that cannot be created";
}

}  // namespace
