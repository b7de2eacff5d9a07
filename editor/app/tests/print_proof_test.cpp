// Printing a font window to PDF through the scripted print dialog, judged
// by poppler: pdfinfo counts the pages, pdftotext reads the page texts and
// pdftoppm renders pages at 150 dpi, where the ink of sampled characters is
// measured against the placements Krastel gave (the same page table the
// view builds, taken from its OnBeginPrinting on an A4 PDF printer).
#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "editor/app/glimret_app.h"
#include "editor/app/print_proof.h"
#include "editor/app/tests/pdf_oracle.h"
#include "editor/app/tests/print_proof_fonts.h"
#include "editor/app/tests/view_fixture.h"
#include "outside/krastel/krastel.h"
#include "platform/core/child_process.h"
#include "platform/gui/print.h"
#include "platform/gui/time.h"

#include <QPrintPreviewWidget>

namespace glimret::test {
namespace {

std::string ShotDir() { return fs::exists(ORL_BINARY_DIR "/test-output") ? ORL_BINARY_DIR "/test-output" : ScratchDir(); }

using pdf::Grow;
using pdf::InkBox;
using pdf::InkCount;
using pdf::MmBox;
using pdf::PdfPages;
using pdf::PdfText;
using pdf::RenderPage;

// Where to look for a character's ink: its box grown by 0.8 mm, but right
// of the frame's left line at 20 mm.
MmBox Around(const MmBox& b) {
  MmBox a = Grow(b, 0.8);
  a.left = std::max(a.left, 20.35);
  return a;
}

struct Placed {
  int number, font;
  double x, y;  // mm from the left and from the top
};

class PrintTest : public FontWindowTest {
 protected:
  void SetUp() override {
    FontWindowTest::SetUp();
    // A4 upright, whatever the locale's paper.
    orl::gui::PrinterSetup a4;
    a4.paperLength = 2970, a4.paperWidth = 2100;
    orl::gui::SetPrinterSetup(a4);
    GlimretSettings& s = Settings();
    saved[0] = s.SeveralCharSize, saved[1] = s.LineSpacing, saved[2] = s.CharSpacing, saved[3] = s.TextHeight;
    saved[4] = s.SecondRectPercent;
    s.SeveralCharSize = 30.7f, s.LineSpacing = 3.0f, s.CharSpacing = 0.0f, s.TextHeight = 0.0f;
    s.SecondRectPercent = 50.0f;
    AllOff();
    ProofState p = Proof();
    p.printRange = 0;
    p.lineMode = 0;
    SetProofFonts({});
    SetProofNumbers({});
  }
  void TearDown() override {
    AllOff();
    GlimretSettings& s = Settings();
    s.SeveralCharSize = saved[0], s.LineSpacing = saved[1], s.CharSpacing = saved[2], s.TextHeight = saved[3];
    s.SecondRectPercent = saved[4];
    Proof().printRange = 0;
    orl::gui::SetPrintDialogAnswerer({});
    orl::gui::SetPrinterSetup(orl::gui::PrinterSetup{});
    FontWindowTest::TearDown();
  }
  static void AllOff() {
    GlimretSettings& s = Settings();
    s.UseVerticalSetting = s.PrintFillMode = s.PrintMarks = s.PrintBoundingBox = s.PrintEMSquare = 0;
    s.PrintLSBRSB = s.SecondRectangle = s.PrintInHex = s.PrintCharNumber = 0;
  }
  // Prints the view through the scripted dialog into `name`.pdf; its path.
  std::string Print(CGlimretView* view, const std::string& name) {
    const std::string pdf = ScratchDir() + "/" + name + ".pdf";
    fs::remove(pdf);
    orl::gui::SetPrintDialogAnswerer([pdf](const orl::gui::PrintDialogRequest&) {
      orl::gui::PrintDialogAnswer a;
      a.ok = true;
      a.pdfPath = pdf;
      return a;
    });
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    orl::gui::test::Pump();
    return pdf;
  }
  // The placements the view makes for page `page` on the PDF printer, and
  // the page count.
  std::vector<Placed> Placements(CGlimretView* view, int page, int* pages) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(ScratchDir() + "/layout.pdf"));
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter));
    CDC dc;
    EXPECT_TRUE(dc.AttachDevice(&printer, true));
    CPrintInfo info;
    view->OpenProofFonts();
    view->OnBeginPrinting(&dc, &info);
    std::vector<Placed> out;
    auto* t = static_cast<PrintPageTable*>(view->m_pPageTable);
    *pages = t ? t->pageCount : -1;
    if (t && page >= 1 && page <= t->pageCount)
      for (int l = 0; l < t->pages[page - 1].count; ++l)
        for (int k = 0; k < t->pages[page - 1].lines[l].count; ++k) {
          const PrintPlacement& p = t->pages[page - 1].lines[l].placements[k];
          out.push_back({p.number, p.font, p.x / 10000.0, p.y / 10000.0});
        }
    EXPECT_EQ(static_cast<int>(info.GetMaxPage()), *pages);
    view->ReleasePrintJob();
    dc.EndDoc();
    return out;
  }
  // The ink box a character of `rec` placed at `p` should have, `mmPerUnit`
  // millimetres a font unit.
  static MmBox Expected(BrennoFileAccessParam& rec, const Placed& p, double mmPerUnit) {
    ZKCharData ch;
    EXPECT_EQ(ReadChar(rec, p.number, ch), 0);
    const double x0 = ch.SignedWord(ZKCharData::kXMin), x1 = ch.SignedWord(ZKCharData::kXMax);
    const double y0 = ch.SignedWord(ZKCharData::kYMin), y1 = ch.SignedWord(ZKCharData::kYMax);
    return {p.x + x0 * mmPerUnit, p.y - y1 * mmPerUnit, p.x + x1 * mmPerUnit, p.y - y0 * mmPerUnit};
  }
  float saved[5] = {};
};

void ExpectBoxNear(const MmBox& got, const MmBox& want, double tol, const std::string& what) {
  ASSERT_FALSE(got.empty()) << what << ": no ink";
  EXPECT_NEAR(got.left, want.left, tol) << what << " left";
  EXPECT_NEAR(got.right, want.right, tol) << what << " right";
  EXPECT_NEAR(got.top, want.top, tol) << what << " top";
  EXPECT_NEAR(got.bottom, want.bottom, tol) << what << " bottom";
}

TEST(PaperSize, PublishedSizesAndOrientation) {
  struct Case {
    int portrait, code;
    float w, h;
    int ok;
  } cases[] = {{1, 9, 210, 297, 1},         {0, 9, 297, 210, 1},        {1, 1, 215.9f, 279.4f, 1},
               {1, 5, 215.9f, 355.6f, 1},   {1, 4, 431.8f, 279.4f, 1},  {1, 27, 110, 220, 1},
               {1, 41, 215.9f, 330.2f, 1},  {2, 8, 420, 297, 1},        {1, 0, 0, 0, 0},
               {1, 42, 0, 0, 0},            {0, -3, 0, 0, 0}};
  for (const Case& c : cases) {
    float w = -1, h = -1;
    EXPECT_EQ(PaperSizeMm(c.portrait, c.code, &w, &h), c.ok) << c.code;
    EXPECT_NEAR(w, c.w, 0.01) << c.code;
    EXPECT_NEAR(h, c.h, 0.01) << c.code;
  }
}

TEST_F(PrintTest, AllCharactersPrintWhereKrastelPlacesThem) {
  const std::string font = DejaVu100();
  ASSERT_FALSE(font.empty());
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(font, &view);
  ASSERT_NE(doc, nullptr);
  int pages = 0;
  const std::vector<Placed> placed = Placements(view, 1, &pages);
  ASSERT_GT(pages, 1);
  ASSERT_FALSE(placed.empty());
  const std::string pdf = Print(view, "all");
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(PdfPages(pdf), pages);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find(font), std::string::npos) << text;
  EXPECT_NE(text.find("Page: 1 / " + std::to_string(pages)), std::string::npos) << text;
  EXPECT_NE(text.find("Char Size: 30.70 mm"), std::string::npos);
  EXPECT_NE(text.find("em Value: 2048"), std::string::npos);
  EXPECT_NE(text.find("Horizontal"), std::string::npos);
  EXPECT_NE(text.find("Paper Size: 297.0mm (H) x 210.0mm (W)"), std::string::npos) << text;
  // The footer's side texts keep clear of the frame (20 mm from the left,
  // 10 mm from the right paper edge).
  {
    const auto words = glimret::test::pdf::PdfWords(pdf, 1);
    const glimret::test::pdf::MmBox paper = glimret::test::pdf::PhraseBox(words, "Paper Size:");
    ASSERT_FALSE(paper.empty());
    EXPECT_LT(paper.right, 210.0 - 10.0 - 1.5);
  }
  const QImage page1 = RenderPage(pdf, 1);
  ASSERT_FALSE(page1.isNull());
  page1.save(QString::fromStdString(ShotDir() + "/glimret_print_page1.png"));
  // One em at 30 mm (trunc of 30.7): the ink of characters away from the
  // frame lies where their placements put it.
  int checked = 0;
  for (const Placed& p : placed) {
    const MmBox want = Expected(doc->m_fileParam, p, 30.0 / 2048.0);
    if (want.right - want.left < 1 || want.bottom - want.top < 1) continue;
    ExpectBoxNear(InkBox(page1, Around(want)), want, 0.5, "character " + std::to_string(p.number));
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST_F(PrintTest, EachOptionAddsInkWhereItBelongs) {
  const std::string font = DejaVu100();
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(font, &view);
  ASSERT_NE(doc, nullptr);
  int pages = 0;
  const std::vector<Placed> placed = Placements(view, 1, &pages);
  // A character in the second row, second column: "H" or whatever is there.
  const Placed* sample = nullptr;
  for (const Placed& p : placed) {
    const MmBox b = Expected(doc->m_fileParam, p, 30.0 / 2048.0);
    if (p.x > 40 && p.y > 80 && b.right - b.left > 8 && b.bottom - b.top > 8) {
      sample = &p;
      break;
    }
  }
  ASSERT_NE(sample, nullptr);
  ZKCharData ch;
  ASSERT_EQ(ReadChar(doc->m_fileParam, sample->number, ch), 0);
  const double k = 30.0 / 2048.0;
  const MmBox glyph = Expected(doc->m_fileParam, *sample, k);
  const double left = sample->x + ch.m_leftLine * k;
  const double right = sample->x + (ch.m_leftLine + ch.m_header[ZKCharData::kAdvanceWidth]) * k;
  const QImage base = RenderPage(Print(view, "base"), 1);
  GlimretSettings& s = Settings();
  struct Case {
    const char* what;
    int* option;
    MmBox where;  // the new ink must lie in here
    int minimum;  // new ink pixels at least
  } cases[] = {
      {"filled", &s.PrintFillMode, Grow(glyph, 0.3), 400},
      {"marks", &s.PrintMarks, Grow(glyph, 1.5), 40},
      // The em square: the left side-bearing line at the left, the base
      // line at the bottom, 30 mm high.
      {"em square", &s.PrintEMSquare, {left - 0.5, sample->y - 30.5, left + 30.5, sample->y + 0.5}, 200},
      // 50 % of it, centred on it.
      {"second square", &s.SecondRectangle, {left + 7.0, sample->y - 23.0, left + 23.0, sample->y - 7.0}, 100},
      {"bounding box", &s.PrintBoundingBox, Grow(glyph, 0.4), 150},
      // The base line from line to line, and the marks outside the lines.
      {"base line and side bearings", &s.PrintLSBRSB, {left - 2.5, sample->y - 2.5, right + 2.5, sample->y + 0.5}, 60},
      // The number in hexadecimal below the base line.
      {"hexadecimal number", &s.PrintCharNumber, {left - 25, sample->y - 0.5, right + 25, sample->y + 3.5}, 20},
  };
  for (const Case& c : cases) {
    AllOff();
    *c.option = 1;
    if (c.option == &s.PrintCharNumber) s.PrintInHex = 1;
    const std::string pdf = Print(view, std::string("option_") + std::to_string(&c - cases));
    const QImage img = RenderPage(pdf, 1);
    ASSERT_FALSE(img.isNull()) << c.what;
    // Its cell, short of the neighbours' squares and lines at its edges.
    // (the next row's em squares begin 3.7 mm below the base line).
    const MmBox cell{sample->x - 0.3, sample->y - 32, sample->x + 30.3, sample->y + 3.5};
    const int inside = InkCount(img, c.where, &base);
    EXPECT_GE(inside, c.minimum) << c.what;
    // Nearly all of what it adds around the character lies in its box.
    const int around = InkCount(img, cell, &base);
    EXPECT_GE(inside, around * 9 / 10) << c.what << ": " << around << " new pixels around the character";
    if (c.option == &s.PrintCharNumber) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%X", sample->number);
      EXPECT_NE(PdfText(pdf).find(hex), std::string::npos) << hex;
    }
  }
  // Everything at once, for a look.
  AllOff();
  s.PrintMarks = s.PrintBoundingBox = s.PrintLSBRSB = s.SecondRectangle = s.PrintCharNumber = s.PrintInHex = 1;
  s.TextHeight = 5.0f;
  const QImage all = RenderPage(Print(view, "options_all"), 1);
  all.save(QString::fromStdString(ShotDir() + "/glimret_print_options.png"));
  // The number of an empty character (the space, 4) is wider than its
  // advance and is drawn whole, 5 mm below the base line.
  for (const Placed& p : placed)
    if (p.number == 4) {
      const MmBox label = InkBox(all, {p.x - 10, p.y + 4.5, p.x + 12, p.y + 8.5}, &base);
      ASSERT_FALSE(label.empty());
      EXPECT_GT(label.right - label.left, 3.5) << "0x4 unclipped";
      EXPECT_GT(label.top, p.y + 4.8);
    }
}

TEST_F(PrintTest, ProofFontOfAnotherEmPrintsAtTheDocumentsScale) {
  const std::string docFont = DumpFont("lmr10", 0, 60, 1000, "lmr_1000.be");
  const std::string proofFont = DumpFont("lmr10", 0, 60, 2000, "lmr_2000.be");
  ASSERT_FALSE(docFont.empty());
  ASSERT_FALSE(proofFont.empty());
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(docFont, &view);
  ASSERT_NE(doc, nullptr);
  // Five characters with outlines, first in the document's font, then in
  // the proof font on the next line.
  std::vector<int> numbers;
  for (int i = 0; i < doc->m_nCharacters && numbers.size() < 5; ++i) {
    ZKCharData ch;
    const int n = doc->CharNumberAt(i);
    if (ReadChar(doc->m_fileParam, n, ch) == 0 && ch.PointCount() > 8 && ch.m_header[ZKCharData::kBlackWidth] > 300)
      numbers.push_back(n);
  }
  ASSERT_EQ(numbers.size(), 5u);
  SetProofNumbers(numbers);
  SetProofFonts({proofFont});
  Proof().printRange = 1;
  int pages = 0;
  const std::vector<Placed> placed = Placements(view, 1, &pages);
  ASSERT_EQ(placed.size(), 10u);
  const std::string pdf = Print(view, "proof");
  EXPECT_EQ(view->m_nProofFonts, 0) << "closed after the job";
  const QImage img = RenderPage(pdf, 1);
  img.save(QString::fromStdString(ShotDir() + "/glimret_print_proof.png"));
  BrennoFileAccessParam proofRec;
  proofRec.m_nFileKind = kFileKindBE;
  std::strncpy(proofRec.m_szFilePath, proofFont.c_str(), sizeof proofRec.m_szFilePath - 1);
  proofRec.m_nUnit = 12;
  proofRec.m_nFlag = 4;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  ASSERT_EQ(OpenFont(proofRec, header, index, count), 0);
  for (int i = 0; i < 5; ++i) {
    const Placed& own = placed[static_cast<std::size_t>(i)];
    const Placed& other = placed[static_cast<std::size_t>(i + 5)];
    ASSERT_EQ(own.font, 0);
    ASSERT_EQ(other.font, 1);
    ASSERT_EQ(own.number, other.number);
    const MmBox a = Expected(doc->m_fileParam, own, 30.0 / 1000.0);
    const MmBox b = Expected(proofRec, other, 30.0 / 2000.0);
    ExpectBoxNear(InkBox(img, Around(a)), a, 0.5, "document's " + std::to_string(own.number));
    ExpectBoxNear(InkBox(img, Around(b)), b, 0.5, "proof font's " + std::to_string(other.number));
    EXPECT_NEAR(b.right - b.left, (a.right - a.left) / 2, 0.05);
  }
  CloseFont(proofRec, index);
}

TEST_F(PrintTest, ProofPathsBorrowOpenFontsAndMissingOnesPrintNothing) {
  const std::string docFont = DumpFont("lmr10", 0, 60, 1000, "lmr_1000.be");
  const std::string other = CopyFont(DumpFont("lmr10", 0, 60, 1000, "lmr_1000.be"), "lmr_other.be");
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(docFont, &view);
  TestFontDoc* second = Open(other);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(second, nullptr);
  const std::string missing = ScratchDir() + "/no_such_font.be";
  SetProofNumbers({doc->CharNumberAt(20), doc->CharNumberAt(21)});
  SetProofFonts({other, missing, other});
  Proof().printRange = 1;
  {
    orl::MessageBoxRecorder boxes;
    view->OpenProofFonts();
    ASSERT_EQ(view->m_nProofFonts, 3);
    EXPECT_EQ(view->m_pProofParams[0], &second->m_fileParam) << "borrowed from the open document";
    EXPECT_EQ(view->m_pProofHeaders[0], second->m_fontHeader);
    EXPECT_EQ(view->m_pProofParams[1], nullptr) << "left out";
    EXPECT_EQ(view->m_pProofParams[2], &second->m_fileParam);
    EXPECT_EQ(view->m_proofOwned, (std::vector<char>{0, 0, 0}));
    ASSERT_EQ(boxes.boxes().size(), 1u) << "one message for the font left out";
    EXPECT_NE(boxes.boxes()[0].text.find(missing), std::string::npos);
    view->CloseProofFonts();
  }
  EXPECT_FALSE(fs::exists(missing)) << "a mistyped proof path makes no font";
  EXPECT_NE(second->m_fileParam.m_pOpen, nullptr) << "the borrowed font stays open";
  ZKCharData ch;
  EXPECT_EQ(ReadChar(second->m_fileParam, doc->CharNumberAt(20), ch), 0);

  // The placements of the missing font print nothing; the others print.
  int pages = 0;
  std::vector<Placed> placed;
  {
    orl::MessageBoxRecorder boxes;
    placed = Placements(view, 1, &pages);
  }
  ASSERT_EQ(placed.size(), 8u);
  std::string pdf;
  {
    orl::MessageBoxRecorder boxes;
    pdf = Print(view, "borrow");
    EXPECT_EQ(boxes.boxes().size(), 1u);
  }
  const QImage img = RenderPage(pdf, 1);
  for (const Placed& p : placed) {
    const MmBox want = Expected(doc->m_fileParam, p, 30.0 / 1000.0);
    const int ink = InkCount(img, Grow(want, 0.5));
    if (p.font == 2) EXPECT_EQ(ink, 0) << "font 2 did not open";
    else EXPECT_GT(ink, 50) << "font " << p.font;
  }
  EXPECT_NE(second->m_fileParam.m_pOpen, nullptr);
  // Units: the owned proof fonts gave theirs back.
  SetProofFonts({other + ".copy"});
  fs::copy_file(other, other + ".copy", fs::copy_options::overwrite_existing);
  view->OpenProofFonts();
  ASSERT_EQ(view->m_proofOwned, (std::vector<char>{1}));
  const int unit = reinterpret_cast<BrennoFileAccessParam*>(view->m_pProofParams[0])->m_nUnit;
  EXPECT_TRUE(UnitPool().IsTaken(unit));
  view->CloseProofFonts();
  EXPECT_FALSE(UnitPool().IsTaken(unit));
}

TEST_F(PrintTest, CancelledDialogOpensNothingAndPreviewShowsTheSamePages) {
  const std::string font = DejaVu100();
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(font, &view);
  ASSERT_NE(doc, nullptr);
  const std::string proofFont = CopyFont(font, "proof_copy.be");
  SetProofNumbers({doc->CharNumberAt(40)});
  SetProofFonts({proofFont});
  Proof().printRange = 1;
  int asked = 0;
  orl::gui::SetPrintDialogAnswerer([&](const orl::gui::PrintDialogRequest&) {
    ++asked;
    return orl::gui::PrintDialogAnswer{};
  });
  orl::MessageBoxRecorder boxes;
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(view->m_nProofFonts, 0);
  EXPECT_EQ(view->m_pPageTable, nullptr);
  EXPECT_TRUE(boxes.boxes().empty());

  // All characters in the preview: as many pages as printing gives.
  Proof().printRange = 0;
  int pages = 0;
  Placements(view, 1, &pages);
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  orl::gui::test::Pump();
  QPrintPreviewWidget* preview = orl::gui::LastPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pageCount(), pages);
  preview->close();
  orl::gui::test::Pump();
}

TEST_F(PrintTest, BodySizeZeroCountsAsThousandAndProofCommandToggles) {
  const std::string font = DumpFont("lmr10", 0, 20, 1000, "lmr_body0_src.be");
  const std::string zero = CopyFont(font, "lmr_body0.be");
  {
    // Header word 60 set to 0 in the copy.
    BrennoFileAccessParam rec;
    rec.m_nFileKind = kFileKindBE;
    std::strncpy(rec.m_szFilePath, zero.c_str(), sizeof rec.m_szFilePath - 1);
    rec.m_nUnit = 13;
    rec.m_nFlag = 1;
    std::uint16_t header[72] = {};
    HGLOBAL index = nullptr;
    int count = 0;
    ASSERT_EQ(OpenFont(rec, header, index, count), 0);
    header[kHeaderBodySize] = 0;
    ASSERT_EQ(UpdateHeader(rec, header), 0);
    CloseFont(rec, index);
  }
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(zero, &view);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->m_fontHeader[kHeaderBodySize], 0);
  const std::string text = PdfText(Print(view, "body0"));
  EXPECT_NE(text.find("em Value: 1000"), std::string::npos) << text;

  // The Proof command flips the flag and shows it as a check mark.
  struct CheckRecorder : CCmdUI {
    void SetCheck(int c) override { check = c; }
    int check = -1;
  } ui;
  ui.m_nID = kCmdProof;
  EXPECT_EQ(Proof().printRange, 0);
  view->SendMessage(WM_COMMAND, kCmdProof);
  EXPECT_EQ(Proof().printRange, 1);
  ui.DoUpdate(view, FALSE);
  EXPECT_EQ(ui.check, 1);
  view->SendMessage(WM_COMMAND, kCmdProof);
  ui.DoUpdate(view, FALSE);
  EXPECT_EQ(ui.check, 0);
}

}  // namespace
}  // namespace glimret::test

namespace glimret::test {

// The Printing Options dialog stands in: it records what it was given and
// answers with a script.
class StandInPrintOptions : public CDialog, public PrintOptionsExchange {
  ORL_DECLARE_DYNCREATE(StandInPrintOptions)
 public:
  StandInPrintOptions() : CDialog(122) {}
  int DoModal() override { return answer; }
  void PutPrintOptions(const PrintOptionValues& v) override { given = v; }
  void TakePrintOptions(PrintOptionValues& v) override {
    v.charSize = 12.5f;
    v.marks = 1;
    v.hex = 1;
    v.printRange = 1;
    v.lineMode = 1;
    v.proofText = "AB";
    v.numbers = {65, -1, 66};
    v.proofFonts = new CStringArray;  // the dialog's new list replaces the old
    v.proofFonts->Add("/fonts/other.be");
  }
  static inline int answer = IDOK;
  static inline PrintOptionValues given;
};
ORL_IMPLEMENT_DYNCREATE(StandInPrintOptions, CDialog, 0xFFFF)

namespace {

TEST_F(PrintTest, PrintingOptionCopiesTheSettingsInAndBack) {
  CGlimretView* view = nullptr;
  ASSERT_NE(Open(DumpFont("lmr10", 0, 20, 1000, "lmr_opts.be"), &view), nullptr);
  const char* saved = CGlimretView::s_pszPrintOptionsClass;
  CGlimretView::s_pszPrintOptionsClass = "StandInPrintOptions";
  GlimretSettings& s = Settings();
  s.PrintBoundingBox = 1;
  SetProofNumbers({70, 71});
  SetProofFonts({"/fonts/first.be"});
  // Cancel: nothing changes.
  StandInPrintOptions::answer = IDCANCEL;
  view->SendMessage(WM_COMMAND, kCmdPrintOptions);
  EXPECT_FLOAT_EQ(StandInPrintOptions::given.charSize, 30.7f);
  EXPECT_EQ(StandInPrintOptions::given.boundingBox, 1);
  EXPECT_EQ(StandInPrintOptions::given.numbers, (std::vector<int>{70, 71}));
  ASSERT_NE(StandInPrintOptions::given.proofFonts, nullptr);
  EXPECT_EQ(StandInPrintOptions::given.proofFonts->GetAt(0).str(), "/fonts/first.be");
  EXPECT_FLOAT_EQ(s.SeveralCharSize, 30.7f);
  // OK: every value back, a new list of the dialog's count, the old font
  // list freed (the sanitizer build sees a leak or a double free).
  StandInPrintOptions::answer = IDOK;
  view->SendMessage(WM_COMMAND, kCmdPrintOptions);
  EXPECT_FLOAT_EQ(s.SeveralCharSize, 12.5f);
  EXPECT_EQ(s.PrintMarks, 1);
  EXPECT_EQ(s.PrintInHex, 1);
  EXPECT_EQ(s.PrintBoundingBox, 1);
  ProofState p = Proof();
  EXPECT_EQ(p.printRange, 1);
  EXPECT_EQ(p.text.str(), "AB");
  ASSERT_NE(p.numbers, nullptr);
  EXPECT_EQ(std::vector<int>(p.numbers, p.numbers + 4), (std::vector<int>{3, 65, -1, 66}));
  auto* fonts = dynamic_cast<CStringArray*>(p.fonts);
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->GetAt(0).str(), "/fonts/other.be");
  // Without a registered dialog the command does nothing.
  CGlimretView::s_pszPrintOptionsClass = "NoSuchPrintOptionsDialog";
  view->SendMessage(WM_COMMAND, kCmdPrintOptions);
  EXPECT_FLOAT_EQ(s.SeveralCharSize, 12.5f);
  CGlimretView::s_pszPrintOptionsClass = saved;
}

TEST_F(PrintTest, DamagedProofFontsAndAnEmptyProofListPrintNothing) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(DumpFont("lmr10", 0, 20, 1000, "lmr_damaged_doc.be"), &view);
  ASSERT_NE(doc, nullptr);
  // A font cut short, and bytes that are no font at all.
  const std::string good = DumpFont("lmr10", 0, 20, 1000, "lmr_damaged_src.be");
  const std::string cut = ScratchDir() + "/cut.be", junk = ScratchDir() + "/junk.be";
  {
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    std::string noise(5000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u + 13u) & 0xFF);
    std::ofstream(junk, std::ios::binary) << noise;
  }
  const auto cutSize = fs::file_size(cut), junkSize = fs::file_size(junk);
  SetProofNumbers({doc->CharNumberAt(5), 4242});  // 4242: no such character
  SetProofFonts({cut, junk});
  Proof().printRange = 1;
  int pages = 0;
  std::vector<Placed> placed;
  std::string pdf;
  {
    orl::MessageBoxRecorder boxes;
    placed = Placements(view, 1, &pages);
    pdf = Print(view, "damaged");
  }
  EXPECT_EQ(fs::file_size(cut), cutSize) << "a damaged proof font stays as it was";
  EXPECT_EQ(fs::file_size(junk), junkSize);
  ASSERT_EQ(placed.size(), 6u);
  const QImage img = RenderPage(pdf, 1);
  ASSERT_FALSE(img.isNull());
  for (const Placed& p : placed) {
    const int ink = InkCount(img, {p.x + 0.5, p.y - 30, p.x + 29, p.y + 2});
    if (p.font == 0 && p.number != 4242) EXPECT_GT(ink, 50);
    else EXPECT_EQ(ink, 0) << "font " << p.font << " character " << p.number;
  }
  // The proof flag without any list: no page, the (empty) table freed.
  delete[] Proof().numbers;
  Proof().numbers = nullptr;
  Placements(view, 1, &pages);
  EXPECT_EQ(pages, 0);
  Print(view, "empty");
  EXPECT_EQ(view->m_pPageTable, nullptr);
  EXPECT_EQ(view->m_nProofFonts, 0);
}

}  // namespace
}  // namespace glimret::test
