// The EPS commands over the converters loaded by name: the failure table
// with each library or entry missing, export then import, the point limit
// and a full disk.
#include "editor/chareditor/eps_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/chareditor/background_holders.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/child_process.h"
#include "platform/core/msgbox.h"
#include "platform/core/safe_write.h"
#include "platform/core/winmem.h"

namespace fs = std::filesystem;

namespace {

using namespace chared;

std::string Scratch(const std::string& name) { return contourcheck::test::ScratchFonts::get().file(name); }

// The coordinates are copied out as pairs, so a list taken before a command stays comparable after
// the character's own blocks change. If either handle cannot be locked the loop does not run and
// the list is empty, and each block is unlocked only if its lock succeeded. An empty list can
// therefore mean no points or a failed lock.
std::vector<std::pair<float, float>> Points(const ZKCharData& c) {
  std::vector<std::pair<float, float>> p;
  const int n = static_cast<int>(c.PointCount());
  auto* x = static_cast<const float*>(GlobalLock(c.m_hX));
  auto* y = static_cast<const float*>(GlobalLock(c.m_hY));
  for (int i = 0; x && y && i < n; ++i) p.emplace_back(x[i], y[i]);
  if (x) GlobalUnlock(c.m_hX);
  if (y) GlobalUnlock(c.m_hY);
  return p;
}

ZKCharData Glyph(int number) {
  ZKCharData ch;
  const std::string be = contourcheck::test::be_font("lmr10");
  // EXPECT is used because ASSERT needs a function that returns void. A failed read is reported
  // but the character is still returned, so tests that index into the points check PointCount
  // first.
  EXPECT_TRUE(ReadOutlineBackground(be, kFormatBE, number, &ch, nullptr)) << number;
  return ch;
}

// Binary mode keeps the bytes exact, which the preview test needs when it looks at the first byte.
// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(EpsCommands, FailureTableWithEachLibraryOrEntryMissing) {
  ZKCharData work = Glyph('A');
  const auto before = Points(work);
  const std::string eps = Scratch("fail.eps");
  {
    // The temporary stream closes at the end of this statement, so the file is complete before an
    // import opens it. It holds a plain triangle with a bounding box, which leaves the library
    // name as what makes the import rows fail.
    std::ofstream(eps) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n0 0 moveto 100 0 lineto 0 100 lineto closepath fill\n";
  }
  const std::string out = Scratch("fail-out.eps");
  EpsExportSource src;
  src.work = &work;
  const auto options = MakeEpsExportOptions(300, 200, 300, 0, false, false, false);
  // Import and export return different enum types, so the table and the call below turn both into
  // int to share one column and one comparison.
  struct Case {
    const char* what;
    bool import;
    const char* library;
    const char* message;  // "" none
    int result;
  } cases[] = {
      {"no import library", true, "Nowhere.DLL", "", int(EpsImportResult::kNoLibrary)},
      {"no import entry", true, "Rakvin.DLL", "No Function", int(EpsImportResult::kNoFunction)},
      {"no export library", false, "Nowhere.DLL", "EPS Export DLL not available!", int(EpsExportResult::kNoLibrary)},
      {"no export entry", false, "Uldren.DLL", "Error during conversion into EPS !", int(EpsExportResult::kNoFunction)},
  };
  for (const Case& c : cases) {
    orl::MessageBoxRecorder boxes;
    // The callback counts undo steps. It must stay at zero for every row, since a command that
    // fails before it changes anything must not leave an empty step behind.
    int undos = 0;
    const int r = c.import ? int(ImportEpsFile(eps, work, 1000, [&] { ++undos; }, c.library))
                           : int(ExportEpsFile(src, options, out, c.library));
    EXPECT_EQ(r, c.result) << c.what;
    // An empty message means that no box at all may appear, as for the missing import library. The
    // other rows need exactly one box, checked before its text is indexed.
    if (*c.message == 0) {
      EXPECT_TRUE(boxes.boxes().empty()) << c.what;
    } else {
      ASSERT_EQ(boxes.boxes().size(), 1u) << c.what;
      EXPECT_EQ(boxes.boxes()[0].text, c.message);
    }
    EXPECT_EQ(undos, 0) << c.what;
    EXPECT_EQ(Points(work), before) << c.what;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

// Export then import gives the same points (up to where the importer puts
// the box), and an import adds to the contours already there, as one step.
TEST(EpsCommands, ExportThenImportReturnsThePoints) {
  for (int number : {'A', 'g', '8'}) {
    const ZKCharData work = Glyph(number);
    ASSERT_GT(work.PointCount(), 0u);
    const std::string out = Scratch("round-" + std::to_string(number) + ".eps");
    EpsExportSource src;
    src.work = &work;
    // The comparison below takes out a shift but no scale, so this body size and the 1000 given to
    // the import have to agree for the points to match.
    src.documentBody = 1000;
    orl::MessageBoxRecorder boxes;
    ASSERT_EQ(ExportEpsFile(src, MakeEpsExportOptions(100, 100, 300, 0, false, false, false), out),
              EpsExportResult::kConverted);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_NE(Slurp(out).find("%%BoundingBox"), std::string::npos);
    ZKCharData back;
    int undos = 0;
    ASSERT_EQ(ImportEpsFile(out, back, 1000, [&] { ++undos; }), EpsImportResult::kImported);
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(boxes.boxes().empty());
    const auto a = Points(work), b = Points(back);
    ASSERT_EQ(a.size(), b.size()) << number;
    // The importer may place the outline elsewhere, so the first point's movement is taken as the
    // offset for all points. If point 0 goes from (20, 0) to (70, 30), the offset is (50, 30) and
    // is subtracted from every imported point. Point 0 then matches by construction, and the
    // others test the shape and the point order.
    const float dx = b[0].first - a[0].first, dy = b[0].second - a[0].second;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(b[i].first - dx, a[i].first, 0.01) << number << " point " << i;
      EXPECT_NEAR(b[i].second - dy, a[i].second, 0.01) << number << " point " << i;
    }
    // A second import adds the contours again.
    ASSERT_EQ(ImportEpsFile(out, back, 1000, [&] { ++undos; }), EpsImportResult::kImported);
    // The second import goes into the same character, so appending gives twice the points, where
    // replacing would leave the count at a.size(). The undo count rises by one per import, not per
    // contour.
    EXPECT_EQ(back.PointCount(), 2 * a.size());
    EXPECT_EQ(undos, 2);
  }
}

TEST(EpsCommands, ImportCutAtTheLimitMergesThePartAndSaysSo) {
  const std::string eps = Scratch("huge.eps");
  {
    std::ofstream f(eps);
    f << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1000 1000\n";
    // Each of the 320 contours has one moveto and 100 linetos. The first lineto repeats the moveto
    // point, so even without it there are 320 * 100 = 32000 points, above the 30000 limit. Contour
    // 13 starts at (300, 30), runs along y = 30 from x = 300 to 349, then along y = 50 over the
    // same x range.
    for (int c = 0; c < 320; ++c) {
      f << (c % 10) * 100 << " " << (c / 10) * 30 << " moveto\n";
      for (int i = 0; i < 100; ++i) f << (c % 10) * 100 + i % 50 << " " << (c / 10) * 30 + (i / 50) * 20 << " lineto\n";
      f << "closepath\n";
    }
    f << "fill\n";
  }
  ZKCharData work;
  int undos = 0;
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(ImportEpsFile(eps, work, 1000, [&] { ++undos; }), EpsImportResult::kImportedCut);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Data has reach to the limited");
  EXPECT_EQ(undos, 1);
  // The two bounds together show a partial merge: some points arrived, and no more than 30000 of
  // them.
  EXPECT_GT(work.PointCount(), 0u);
  EXPECT_LE(work.PointCount(), 30000u);
}

TEST(EpsCommands, MoreThanThirtyThousandPointsAreRefusedAndNothingIsWritten) {
  ZKCharData big;
  // One point more than the 30000 that the import test accepts as its upper bound, so the refusal
  // is tested right at the edge.
  std::vector<std::int16_t> kinds(30001, 13);
  std::vector<float> x(30001), y(30001);
  kinds[0] = 12;
  // Points run in rows of 1000, ten units apart, with odd points raised by one: point 1 is (1, 1),
  // point 1001 is (1, 11) and point 30000 is (0, 300).
  for (int i = 0; i < 30001; ++i) x[i] = float(i % 1000), y[i] = float(i / 1000) * 10 + (i % 2);
  ASSERT_NE(Molvar_AddContour(&big, kinds.data(), x.data(), y.data(), 30001), 0);
  // Confirms that all the points were kept while the contour was built. With a single one dropped,
  // the export below would no longer be over the limit.
  ASSERT_EQ(big.PointCount(), 30001u);
  EpsExportSource src;
  src.work = &big;
  const std::string out = Scratch("big.eps");
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(ExportEpsFile(src, MakeEpsExportOptions(100, 100, 300, 0, false, false, false), out),
            EpsExportResult::kTooManyPoints);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_FALSE(fs::exists(out));
}

TEST(EpsCommands, AFullDiskLeavesNoEpsAndAnOldFileUntouched) {
  const ZKCharData work = Glyph('B');
  EpsExportSource src;
  src.work = &work;
  // Both passes run the same checks, without and with the two preview switches, and use separate
  // file names so that one pass cannot leave a file that hides the other's result.
  for (bool tiff : {false, true}) {
    const std::string fresh = Scratch(std::string("full-") + (tiff ? "tiff" : "plain") + ".eps");
    const std::string old = Scratch(std::string("old-") + (tiff ? "tiff" : "plain") + ".eps");
    { std::ofstream(old) << "old content"; }
    const auto o = MakeEpsExportOptions(100, 100, 300, 0, tiff, tiff, false);
    orl::MessageBoxRecorder boxes;
    orl::safe_write_fail_after(100);
    // The return values are not looked at here. What counts is the state on disk: no new file, and
    // the old one with its content intact.
    ExportEpsFile(src, o, fresh);
    ExportEpsFile(src, o, old);
    // The failure setting outlives the calls it was meant for, so it is switched off before the
    // checks. Otherwise later writes in the same test program would be refused too.
    orl::safe_write_fail_after(-1);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(Slurp(old), "old content");
    // Looks through the whole scratch folder, because a temporary file left by a failed write need
    // not carry the name of its target.
    for (const auto& e : fs::directory_iterator(fs::path(fresh).parent_path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST(EpsCommands, TransparentExportLeavesTheCharacterAsItWas) {
  ZKCharData work = Glyph('o');
  const auto before = Points(work);
  EpsExportSource src;
  src.work = &work;
  const std::string out = Scratch("transparent.eps");
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(ExportEpsFile(src, MakeEpsExportOptions(100, 100, 72, 0, true, true, true), out),
            EpsExportResult::kConverted);
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(Points(work), before);
  const std::string bytes = Slurp(out);
  ASSERT_GE(bytes.size(), 4u);
  // The cast matters where char is signed: the byte 0xC5 would read as -59 and never equal 197.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC5);  // DOS-EPS with the preview
}

}  // namespace

namespace {

// Ghostscript's ink box of the exported file: inside the em square the
// file declares, and the glyph's own extent at the export's scale.
TEST(EpsCommands, GhostscriptInkBoxIsTheGlyphAtTheExportScale) {
  for (int number : {'A', 'g', '8', 'Q'}) {
    const ZKCharData work = Glyph(number);
    ASSERT_GT(work.PointCount(), 0u);
    const std::string out = Scratch("gs-" + std::to_string(number) + ".eps");
    EpsExportSource src;
    src.work = &work;
    src.documentBody = 1000;
    src.depth = 250;
    ASSERT_EQ(ExportEpsFile(src, MakeEpsExportOptions(50, 50, 300, 0, false, false, false), out),
              EpsExportResult::kConverted);
    // The bbox device draws nothing and prints the ink box on the error stream, which is why the
    // result is searched for in run.err.
    const auto run = orl::run_child({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", out});
    ASSERT_TRUE(run.started) << "ghostscript is missing";
    double x0, y0, x1, y1;
    const auto at = run.err.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << run.err;
    // In a scanf format %% matches one percent sign, so four are needed for the two in the text.
    // Requiring four conversions also guarantees that all the coordinates are set before they are
    // used.
    ASSERT_EQ(std::sscanf(run.err.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
    // 50 mm is 141.73 points, so a font unit is about 0.1417 points and 700 units come to about
    // 99.2.
    const double s = 50 / 25.4 * 72 / 1000.0;  // points per font unit: the em is 50 mm wide
    auto w = [&](int i) { return static_cast<double>(work.SignedWord(i)); };
    // In the file x = 0 is the character's left line and y = 0 lies 250 units, the depth set
    // above, below the baseline. A lowest point at y = -200 is therefore expected at 50 * s, about
    // 7.1 points.
    EXPECT_NEAR(x0, (w(ZKCharData::kXMin) - work.m_leftLine) * s, 1.0) << number;
    EXPECT_NEAR(x1, (w(ZKCharData::kXMax) - work.m_leftLine) * s, 1.0) << number;
    EXPECT_NEAR(y0, (w(ZKCharData::kYMin) + 250) * s, 1.0) << number;
    EXPECT_NEAR(y1, (w(ZKCharData::kYMax) + 250) * s, 1.0) << number;
    EXPECT_GE(x0, -0.5);
    EXPECT_LE(x1, 1000 * s + 0.5);
  }
}

}  // namespace

namespace {

// An EPS of DejaVu Sans' "g" (and of a square beside it) as Ghostscript's
// eps2write writes it: with the text turned into paths, or kept as a font.
std::string GhostscriptEps(const std::string& name, bool textAsPaths, bool square) {
  const std::string ps = Scratch(name + ".ps"), eps = Scratch(name + ".eps");
  std::ofstream(ps) << "%!PS\n/DejaVuSans findfont 400 scalefont setfont\n100 100 moveto (g) show\n"
                    << (square ? "400 100 moveto 500 100 lineto 500 200 lineto 400 200 lineto closepath fill\n" : "")
                    << "showpage\n";
  std::vector<std::string> argv = {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=eps2write",
                                   "-sFONTPATH=/usr/share/fonts/truetype/dejavu", "-sOutputFile=" + eps};
  if (textAsPaths) argv.push_back("-dNoOutputFonts");
  // Ghostscript applies switches to the files that follow them, so the input goes last, after the
  // optional switch.
  argv.push_back(ps);
  const orl::ChildRun r = orl::run_child(argv, {60000, {}});
  EXPECT_TRUE(r.ok()) << r.error << r.err;
  return eps;
}

}  // namespace

// Ghostscript's EPS of a glyph: with the text as paths its outlines are
// read (the square and the "g" with its counter); with the text kept as a
// font nothing is merged, and the editor says why instead of reporting a
// silent success. A file that cannot be read at all is said too.
TEST(EpsCommands, GhostscriptEpsIsReadOrSaysWhyNot) {
  {
    // Starts from an empty character, so the contours and points counted below can only come from
    // the import.
    ZKCharData work;
    int undos = 0;
    orl::MessageBoxRecorder boxes;
    EXPECT_EQ(ImportEpsFile(GhostscriptEps("gs_paths", true, true), work, 1000, [&] { ++undos; }),
              EpsImportResult::kImported);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(undos, 1);
    EXPECT_GE(work.m_nContours, 3);  // the square, the "g" and its counter
    EXPECT_GT(work.PointCount(), 20u);
  }
  {
    // Starts from a filled character, so that unchanged points show both that nothing was added
    // and that the existing outline was not cleared.
    ZKCharData work = Glyph('A');
    const auto before = Points(work);
    int undos = 0;
    orl::MessageBoxRecorder boxes;
    const std::string eps = GhostscriptEps("gs_font", false, false);
    EXPECT_EQ(ImportEpsFile(eps, work, 1000, [&] { ++undos; }), EpsImportResult::kNoOutline);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, kEpsNoOutline);
    EXPECT_EQ(undos, 0);
    EXPECT_EQ(Points(work), before);
  }
  {
    const std::string empty = Scratch("nothing.eps");
    // The header is well formed but no path is ever built, so this gives the same result and
    // message as text kept as a font.
    std::ofstream(empty) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n(no paths) show\n";
    ZKCharData work = Glyph('A');
    const auto before = Points(work);
    orl::MessageBoxRecorder boxes;
    EXPECT_EQ(ImportEpsFile(empty, work, 1000, nullptr), EpsImportResult::kNoOutline);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, kEpsNoOutline);
    EXPECT_EQ(Points(work), before);
  }
}
