// Printing a character to PDF through the scripted print dialog, judged by
// poppler: pdftotext -bbox places the band texts and the metric cells on an
// A4 page, pdftoppm's pixels (300 dpi) measure the em, the base line, the
// squares, the side bearings and the backgrounds against a print without
// them; one page whatever range is asked for, the preview's page, the
// Printing Option dialog's compact form and its values.
#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QTest>
#include <QImage>
#include <QPrintPreviewWidget>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/glimret_app.h"
#include "editor/app/print_options.h"
#include "editor/app/tests/pdf_oracle.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/background_holders.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "editor/chareditor/view_printing.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/drusk/drusk.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"
#include "platform/gui/print.h"

namespace {

namespace fs = std::filesystem;
using chared::test::EditorDriver;
using glimret::test::pdf::InkBox;
using glimret::test::pdf::InkCount;
using glimret::test::pdf::MmBox;
using glimret::test::pdf::PhraseBox;

constexpr double kDpi = 300.0;
constexpr double kCharSize = 40.0;  // mm an em
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 160, 0), kBlue = RGB(0, 0, 255);

// The A4 page of the view: frames and the em box in millimetres.
constexpr double kLeft = 20, kRight = 200, kOuterTop = 10, kInnerTop = 20, kInnerBottom = 277, kOuterBottom = 287;
// The em's left edge (font x 0) and the base line.
double EmLeft(double c) { return 30 + (180 - c) / 2; }
double BaseLine(double c) { return kOuterTop + (277 - c) / 2 + c * 3 / 4; }

std::string ShotDir() {
  if (const char* d = std::getenv("ORL_SHOT_DIR")) return d;
  return fs::exists(ORL_BINARY_DIR "/test-output") ? ORL_BINARY_DIR "/test-output" : chared::test::ScratchDir();
}

// Whether a pixel is of the hue of a pure colour (red, green or blue): its
// channel stands 30 above the other two (thin lines come out pale).
bool OfHue(QRgb p, COLORREF c) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  if (GetRValue(c) > 0) return r > g + 30 && r > b + 30;
  if (GetGValue(c) > 0) return g > r + 30 && g > b + 30;
  return b > r + 30 && b > g + 30;
}

// Pixels of a colour's hue inside an area.
int ColourCount(const QImage& img, const MmBox& area, COLORREF c) {
  const double k = kDpi / 25.4;
  int n = 0;
  for (int y = std::max(0, static_cast<int>(area.top * k));
       y <= std::min(img.height() - 1, static_cast<int>(area.bottom * k)); ++y)
    for (int x = std::max(0, static_cast<int>(area.left * k));
         x <= std::min(img.width() - 1, static_cast<int>(area.right * k)); ++x)
      if (OfHue(img.pixel(x, y), c)) ++n;
  return n;
}

// The box of a colour's hue inside an area.
MmBox ColourBox(const QImage& img, const MmBox& area, COLORREF c) {
  const double k = kDpi / 25.4;
  MmBox g;
  for (int y = std::max(0, static_cast<int>(area.top * k));
       y <= std::min(img.height() - 1, static_cast<int>(area.bottom * k)); ++y)
    for (int x = std::max(0, static_cast<int>(area.left * k));
         x <= std::min(img.width() - 1, static_cast<int>(area.right * k)); ++x)
      if (OfHue(img.pixel(x, y), c)) {
        g.left = std::min(g.left, (x + 0.5) / k), g.right = std::max(g.right, (x + 0.5) / k);
        g.top = std::min(g.top, (y + 0.5) / k), g.bottom = std::max(g.bottom, (y + 0.5) / k);
      }
  return g;
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::PrinterSetup a4;
    a4.paperLength = 2970, a4.paperWidth = 2100;
    orl::gui::SetPrinterSetup(a4);
    GlimretSettings& s = glimret::Settings();
    saved_ = {s.CharSize,        s.SeveralCharSize,  s.SecondRectPercent, s.PrintFillMode,
              s.PrintMarks,      s.PrintBoundingBox, s.PrintEMSquare,     s.PrintLSBRSB,
              s.SecondRectangle, s.PrintCharNumber,  s.UseVerticalSetting};
    AllOff();
    s.CharSize = static_cast<float>(kCharSize);
    s.SecondRectPercent = 50.0f;
    font_ = drv_.CopyOf(chared::test::Lmr10(), "print_lmr10.be");
    doc_ = drv_.OpenFont(font_);
    ASSERT_NE(doc_, nullptr);
    ed_ = drv_.OpenEditor(doc_, 'A');
    ASSERT_NE(ed_, nullptr);
    DisplayColours& c = ed_->m_settings.colours;
    DisplaySettings& d = ed_->m_settings.display;
    c.OutlineColor = d.FillDisplay = RGB(0, 0, 0);
    c.BackgroundSC = kRed, c.BackgroundZK = kGreen;
    d.Frame15000 = d.SideBearing = d.BaseLine = kBlue;
    c.StartColor = c.CornerColor = c.CurveColor = c.TangentColor = kBlue;
  }
  void TearDown() override {
    orl::gui::SetPrintDialogAnswerer({});
    orl::gui::SetDefaultPrinterFile("");
    orl::gui::SetPrinterSetup(orl::gui::PrinterSetup{});
    GlimretSettings& s = glimret::Settings();
    s.CharSize = saved_.size, s.SeveralCharSize = saved_.several, s.SecondRectPercent = saved_.percent;
    s.PrintFillMode = saved_.flags[0], s.PrintMarks = saved_.flags[1], s.PrintBoundingBox = saved_.flags[2];
    s.PrintEMSquare = saved_.flags[3], s.PrintLSBRSB = saved_.flags[4], s.SecondRectangle = saved_.flags[5];
    s.PrintCharNumber = saved_.flags[6], s.UseVerticalSetting = saved_.flags[7];
  }
  static void AllOff() {
    GlimretSettings& s = glimret::Settings();
    s.PrintFillMode = s.PrintMarks = s.PrintBoundingBox = s.PrintEMSquare = s.PrintLSBRSB = 0;
    s.SecondRectangle = s.PrintCharNumber = 0;
  }
  // The print dialog, scripted: OK, into `name`.pdf (removed first), pages
  // `from` to `to` (0: all). The PDF's path.
  static std::string AnswerPrintInto(const std::string& name, UINT from = 0, UINT to = 0) {
    const std::string pdf = chared::test::ScratchDir() + "/" + name + ".pdf";
    fs::remove(pdf);
    orl::gui::SetPrintDialogAnswerer([pdf, from, to](const orl::gui::PrintDialogRequest&) {
      orl::gui::PrintDialogAnswer a;
      a.ok = true;
      a.pdfPath = pdf;
      a.fromPage = from, a.toPage = to;
      return a;
    });
    return pdf;
  }
  // Prints the editor through the scripted dialog into `name`.pdf.
  std::string Print(const std::string& name, UINT from = 0, UINT to = 0) {
    const std::string pdf = AnswerPrintInto(name, from, to);
    drv_.Command(ed_, chared::kCmdFilePrint);
    orl::gui::test::Pump();
    return pdf;
  }
  QImage Render(const std::string& pdf) { return glimret::test::pdf::RenderPage(pdf, 1, kDpi); }
  // The em's left edge in mm: font x 0 plus the left side-bearing line.
  double LeftLineMm() const { return EmLeft(kCharSize) + ed_->m_workChar.m_leftLine * kCharSize / 1000.0; }

  EditorDriver drv_;
  struct Saved {
    float size, several, percent;
    std::int32_t flags[8];
  } saved_{};
  std::string font_;
  CGlimretDoc* doc_ = nullptr;
  ViewCharEditor* ed_ = nullptr;
};

// The band texts and the six metric cells, each within 0.5 mm of its place
// (a trailing blank of a cell's text shifts it left by half a blank).
TEST_F(PrintingTest, BandTextsAndMetricCellsSitInTheirPlaces) {
  const ZKCharData& W = ed_->m_workChar;
  const int lsb = W.SignedWord(ZKCharData::kLeftSideBearing), rsb = W.SignedWord(ZKCharData::kRightSideBearing);
  const int width = W.m_header[ZKCharData::kBlackWidth];
  const std::time_t now = std::time(nullptr);
  const std::string pdf = Print("page");
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(glimret::test::pdf::PdfPages(pdf), 1);
  const std::vector<glimret::test::pdf::Word> words = glimret::test::pdf::PdfWords(pdf);
  char weekday[32];
  std::strftime(weekday, sizeof weekday, "%A,", std::localtime(&now));
  const double footerY = (kInnerBottom + kOuterBottom) / 2, middle = (kLeft + kRight) / 2;
  const double third = (kRight - kLeft) / 3, upper = kInnerBottom - 7.5, lower = kInnerBottom - 2.5;
  const double halfBlank = 0.5 * 8 * 0.278 * 25.4 / 72;  // Arial's blank: 0.278 em
  char sizeText[32];
  std::snprintf(sizeText, sizeof sizeText, "Char Size: %4.2f mm", kCharSize);
  struct Case {
    std::string phrase;
    char align;  // 'c' centre, 'l' left edge, 'r' right edge
    double x, y;
  } cases[] = {
      {font_, 'c', middle, (kOuterTop + kInnerTop) / 2},
      {weekday, 'l', kLeft + 2, footerY},
      {"Char Code: 65", 'c', middle, footerY},
      {"Paper Size: 297.0mm (H) x 210.0mm (W)", 'r', kRight - 2, footerY},
      {"em Value: 1000", 'c', kLeft + third / 2, upper},
      {"Total Width: " + std::to_string(width + lsb + rsb), 'c', middle - halfBlank, upper},
      {"Char Width: " + std::to_string(width), 'c', kRight - third / 2 - halfBlank, upper},
      {sizeText, 'c', kLeft + third / 2, lower},
      {"LSB: " + std::to_string(lsb), 'c', middle - halfBlank, lower},
      {"RSB: " + std::to_string(rsb), 'c', kRight - third / 2 - halfBlank, lower},
  };
  for (const Case& c : cases) {
    const MmBox b = PhraseBox(words, c.phrase);
    ASSERT_FALSE(b.empty()) << "\"" << c.phrase << "\" not on the page";
    const double x = c.align == 'l' ? b.left : c.align == 'r' ? b.right : b.cx();
    EXPECT_NEAR(x, c.x, 0.5) << c.phrase;
    EXPECT_NEAR(b.cy(), c.y, 0.5) << c.phrase;
  }
  // The frames: the outer one's left edge and top, the inner one's top, the
  // cells' top line, the tick at the left edge.
  const QImage img = Render(pdf);
  ASSERT_FALSE(img.isNull());
  img.save(QString::fromStdString(ShotDir() + "/glimret_print_char.png"));
  const MmBox frame = InkBox(img, {kLeft - 1, 40, kLeft + 1, 200}, nullptr, 200, kDpi);
  EXPECT_NEAR(frame.cx(), kLeft, 0.2);
  for (double y : {kOuterTop, kInnerTop, kInnerBottom - 10.0, kOuterBottom}) {
    const MmBox line = InkBox(img, {100, y - 0.8, 104, y + 0.8}, nullptr, 200, kDpi);
    ASSERT_FALSE(line.empty()) << "a line at " << y;
    EXPECT_NEAR(line.cy(), y, 0.2) << y;
  }
  const MmBox tick = InkBox(img, {0, 120, 15, 175}, nullptr, 200,
                            kDpi);  // between the clip marks
  EXPECT_NEAR(tick.cy(), (kInnerTop + kInnerBottom) / 2, 0.2);
  EXPECT_NEAR(tick.right, 10, 0.2);
}

// The em square CharSize mm wide from the left side-bearing line, its
// height the cap height (the body when that is 0), its bottom the distance
// below the base line three quarters down the em box; the second square at
// 50 % centred on it, none at 0 %.
TEST_F(PrintingTest, EmSquaresMeasureTheCharacterSize) {
  GlimretSettings& s = glimret::Settings();
  struct Case {
    double size;  // CharSize, mm
    int cap, distance;
    int second;
    float percent;
  } cases[] = {{kCharSize, 0, 0, 0, 0.0f},
               {kCharSize, 700, 250, 0, 0.0f},
               {kCharSize, 700, 250, 1, 50.0f},
               {kCharSize, 0, 0, 1, 0.0f},
               {10.0, 0, 0, 0, 0.0f}};
  for (const Case& c : cases) {
    AllOff();
    s.CharSize = static_cast<float>(c.size);
    doc_->m_fontHeader[glimret::kHeaderCapHeight] = static_cast<std::uint16_t>(c.cap);
    doc_->m_fontHeader[glimret::kHeaderDistance] = static_cast<std::uint16_t>(c.distance);
    const QImage base = Render(Print("base"));
    const double k = c.size / 1000.0, baseLine = BaseLine(c.size);
    const double left = EmLeft(c.size) + ed_->m_workChar.m_leftLine * k;
    const double h = (c.cap ? c.cap : 1000) * k, bottom = baseLine + c.distance * k;
    s.PrintEMSquare = 1;
    const QImage square = Render(Print("square"));
    const MmBox b = InkBox(square, {left - 5, bottom - h - 5, left + c.size + 5, bottom + 5}, &base, 200, kDpi);
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(b.right - b.left, c.size, 0.3) << c.size << " " << c.cap;
    EXPECT_NEAR(b.left, left, 0.3) << c.size << " " << c.cap;
    EXPECT_NEAR(b.bottom, bottom, 0.3) << c.size << " " << c.cap;
    EXPECT_NEAR(b.bottom - b.top, h, 0.3) << c.size << " " << c.cap;
    s.SecondRectangle = c.second;
    s.SecondRectPercent = c.percent;
    const QImage both = Render(Print("second"));
    const MmBox inner = InkBox(both, {left + 1, bottom - h + 1, left + c.size - 1, bottom - 1}, &square, 200, kDpi);
    if (c.second && c.percent != 0) {
      ASSERT_FALSE(inner.empty());
      EXPECT_NEAR(inner.right - inner.left, c.size / 2, 0.3);
      EXPECT_NEAR(inner.bottom - inner.top, h / 2, 0.3);
      EXPECT_NEAR(inner.cx(), left + c.size / 2, 0.3);
      EXPECT_NEAR(inner.cy(), bottom - h / 2, 0.3);
      both.save(QString::fromStdString(ShotDir() + "/glimret_print_char_squares.png"));
    } else {
      EXPECT_TRUE(inner.empty()) << "no second square (" << c.second << ", " << c.percent << ")";
    }
  }
}

// PrintLSBRSB alone: the base line from line to line and the side-bearing
// marks outside the lines; with the em square the marks go, the base line
// stays.
TEST_F(PrintingTest, BaseLineAndSideBearingsWithAndWithoutTheEmSquare) {
  GlimretSettings& s = glimret::Settings();
  doc_->m_fontHeader[glimret::kHeaderDistance] = 250;  // the square's bottom off the base line
  const double k = kCharSize / 1000.0, left = LeftLineMm(), baseLine = BaseLine(kCharSize);
  const double right = EmLeft(kCharSize) + ed_->m_workChar.m_rightLine * k, unit = kCharSize / 150;
  const QImage base = Render(Print("lsb_base"));
  s.PrintLSBRSB = 1;
  const QImage lines = Render(Print("lsb_only"));
  const MmBox outsideLeft{left - 12 * unit, baseLine - 12 * unit, left - 0.25, baseLine + 12 * unit};
  const MmBox outsideRight{right + 0.25, baseLine - 12 * unit, right + 12 * unit, baseLine + 12 * unit};
  EXPECT_GT(InkCount(lines, outsideLeft, &base, 200, kDpi), 30) << "left side-bearing mark";
  EXPECT_GT(InkCount(lines, outsideRight, &base, 200, kDpi), 30) << "right side-bearing mark";
  const MmBox onBase = InkBox(lines, {left + 0.3, baseLine - 0.5, right - 0.3, baseLine + 0.5}, &base, 200, kDpi);
  ASSERT_FALSE(onBase.empty());
  EXPECT_NEAR(onBase.cy(), baseLine, 0.3) << "three quarters down the em box";
  s.PrintEMSquare = 1;
  const QImage withSquare = Render(Print("lsb_square"));
  s.PrintLSBRSB = 0;
  const QImage squareOnly = Render(Print("square_only"));
  EXPECT_EQ(InkCount(withSquare, outsideLeft, &squareOnly, 200, kDpi), 0) << "no side-bearing marks";
  EXPECT_EQ(InkCount(withSquare, outsideRight, &squareOnly, 200, kDpi), 0);
  const MmBox line = InkBox(withSquare, {left - 3, baseLine - 1, right + 3, baseLine + 1}, &squareOnly, 200, kDpi);
  ASSERT_FALSE(line.empty()) << "the base line";
  EXPECT_NEAR(line.left, left, 0.3);
  EXPECT_NEAR(line.right, right, 0.3);
  EXPECT_LT(line.bottom - line.top, 0.3);
}

// The character itself: its ink box is its extrema at CharSize mm an em;
// filled it has far more ink; marks sit on its points. The working
// character, its undo history and the display's origins stay as they were.
TEST_F(PrintingTest, CharacterAtItsSizeAndLeftUntouched) {
  GlimretSettings& s = glimret::Settings();
  const ZKCharData& W = ed_->m_workChar;
  const double k = kCharSize / 1000.0, x0 = EmLeft(kCharSize), baseLine = BaseLine(kCharSize);
  const MmBox want{x0 + W.SignedWord(ZKCharData::kXMin) * k, baseLine - W.SignedWord(ZKCharData::kYMax) * k,
                   x0 + W.SignedWord(ZKCharData::kXMax) * k, baseLine - W.SignedWord(ZKCharData::kYMin) * k};
  ZKCharData before(W);
  const std::int32_t xo = ed_->m_display->m_xOrigin, yo = ed_->m_display->m_yOrigin;
  const QImage outline = Render(Print("outline"));
  const MmBox got = InkBox(outline, glimret::test::pdf::Grow(want, 2), nullptr, 200, kDpi);
  ASSERT_FALSE(got.empty());
  EXPECT_NEAR(got.left, want.left, 0.3);
  EXPECT_NEAR(got.right, want.right, 0.3);
  EXPECT_NEAR(got.top, want.top, 0.3);
  EXPECT_NEAR(got.bottom, want.bottom, 0.3);
  s.PrintFillMode = 1;
  const QImage filled = Render(Print("filled"));
  EXPECT_GT(InkCount(filled, want, nullptr, 200, kDpi), 3 * InkCount(outline, want, nullptr, 200, kDpi));
  s.PrintFillMode = 0;
  s.PrintMarks = 1;
  const QImage marks = Render(Print("marks"));
  EXPECT_GT(ColourCount(marks, glimret::test::pdf::Grow(want, 1), kBlue), 50);
  EXPECT_EQ(ColourCount(marks, {kLeft + 1, kInnerTop + 1, want.left - 2, want.top - 2}, kBlue), 0);
  EXPECT_EQ(ed_->m_display->m_xOrigin, xo);
  EXPECT_EQ(ed_->m_display->m_yOrigin, yo);
  EXPECT_EQ(std::memcmp(before.m_header, W.m_header, sizeof W.m_header), 0);
  EXPECT_EQ(before.m_leftLine, W.m_leftLine);
  EXPECT_EQ(before.m_rightLine, W.m_rightLine);
  EXPECT_FALSE(ed_->CanUndo());
  EXPECT_FALSE(ed_->IsModified());
}

// Shown SC and ZK backgrounds print at the character's scale, in their
// colours; a hidden one and the BE one never.
TEST_F(PrintingTest, ScAndZkBackgroundsPrintTheBeOneNever) {
  std::string why;
  const std::string zkFont = contourcheck::test::zk_font("lmr10", &why);
  ASSERT_FALSE(zkFont.empty()) << why;
  const std::string scFont = chared::test::ScratchDir() + "/print_lmr10.sc";
  int count = 0;
  ASSERT_EQ(drusk::SCFromBE(chared::test::Lmr10(), scFont, 8, 61, &count), 0);
  // The editor's own holders.
  chared::CZKBackgroundChar& zk = ed_->m_zkBackground;
  chared::CSCBackgroundChar& sc = ed_->m_scBackground;
  chared::CBEBackgroundChar& be = ed_->m_beBackground;
  std::uint16_t header[kFontHeaderWords];
  ASSERT_TRUE(chared::ReadOutlineBackground(zkFont, chared::kFormatZK, 'O', &zk.m_char, header));
  ASSERT_EQ(header[glimret::kHeaderBodySize] ? header[glimret::kHeaderBodySize] : 1000, 1000);
  zk.m_nAlignMode = 10;  // placed where it stands
  ASSERT_TRUE(chared::ReadSCBackground(scFont, 'O', &sc.m_char, sc.m_scHeader));
  ASSERT_TRUE(chared::ReadOutlineBackground(chared::test::Lmr10(), chared::kFormatBE, 'O', &be.m_char, header));
  const double k = kCharSize / 1000.0, x0 = EmLeft(kCharSize), baseLine = BaseLine(kCharSize);
  // The ZK points' box (the drawn curves pass through them) at CharSize mm
  // an em.
  MmBox zkBox;
  {
    const ZKCharData& Z = zk.m_char;
    const auto* x = static_cast<const float*>(GlobalLock(Z.m_hX));
    const auto* y = static_cast<const float*>(GlobalLock(Z.m_hY));
    for (unsigned i = 0; x && y && i < Z.PointCount(); ++i) {
      zkBox.left = std::min(zkBox.left, x0 + x[i] * k), zkBox.right = std::max(zkBox.right, x0 + x[i] * k);
      zkBox.top = std::min(zkBox.top, baseLine - y[i] * k), zkBox.bottom = std::max(zkBox.bottom, baseLine - y[i] * k);
    }
    GlobalUnlock(Z.m_hX), GlobalUnlock(Z.m_hY);
  }
  const MmBox page{kLeft + 1, kInnerTop + 1, kRight - 1, kInnerBottom - 11};
  struct Case {
    int sc, zk, be;
  } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    sc.m_bShown = c.sc, zk.m_bShown = c.zk, be.m_bShown = c.be;
    const QImage img = Render(Print("backgrounds"));
    const int red = ColourCount(img, page, kRed), green = ColourCount(img, page, kGreen);
    if (c.sc)
      EXPECT_GT(red, 500) << "SC background";
    else
      EXPECT_EQ(red, 0);
    if (c.zk) {
      EXPECT_GT(green, 200) << "ZK background";
      // Its outline's box at CharSize mm an em (alone: a pale line over
      // the SC fill loses its hue).
      const MmBox g = ColourBox(img, page, kGreen);
      if (!c.sc) {
        EXPECT_NEAR(g.left, zkBox.left, 0.4);
        EXPECT_NEAR(g.right, zkBox.right, 0.4);
        EXPECT_NEAR(g.top, zkBox.top, 0.4);
        EXPECT_NEAR(g.bottom, zkBox.bottom, 0.4);
      }
    } else {
      EXPECT_EQ(green, 0);
    }
    if (c.sc && c.zk) img.save(QString::fromStdString(ShotDir() + "/glimret_print_char_backgrounds.png"));
  }
  // The BE background alone adds nothing to the plain page.
  sc.m_bShown = zk.m_bShown = 0, be.m_bShown = 1;
  const QImage withBe = Render(Print("be_background"));
  be.m_bShown = 0;
  const QImage plain = Render(Print("no_background"));
  EXPECT_EQ(InkCount(withBe, page, &plain, 200, kDpi), 0);
}

// One page whatever the dialog asks for, also printed directly; cancelling
// prints nothing; the preview shows one page like the printed one.
TEST_F(PrintingTest, OnePageOnlyAndThePreviewShowsIt) {
  struct Case {
    UINT from, to;
  } cases[] = {{0, 0}, {1, 1}, {2, 5}, {1, 9}};
  for (const Case& c : cases) {
    const std::string pdf = Print("range", c.from, c.to);
    ASSERT_TRUE(fs::exists(pdf)) << c.from << ".." << c.to;
    EXPECT_EQ(glimret::test::pdf::PdfPages(pdf), 1) << c.from << ".." << c.to;
    EXPECT_NE(glimret::test::pdf::PdfText(pdf).find("Char Code: 65"), std::string::npos);
  }
  const std::string direct = chared::test::ScratchDir() + "/direct.pdf";
  fs::remove(direct);
  orl::gui::SetDefaultPrinterFile(direct);
  drv_.Command(ed_, chared::kCmdFilePrintDirect);
  EXPECT_EQ(glimret::test::pdf::PdfPages(direct), 1);
  // Cancelled: no file, the display untouched.
  const std::string none = chared::test::ScratchDir() + "/cancelled.pdf";
  fs::remove(none);
  int asked = 0;
  orl::gui::SetPrintDialogAnswerer([&](const orl::gui::PrintDialogRequest&) {
    ++asked;
    return orl::gui::PrintDialogAnswer{};
  });
  drv_.Command(ed_, chared::kCmdFilePrint);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(none));
  // The preview: one page, drawn by the same steps as the printed one.
  drv_.Command(ed_, chared::kCmdFilePrintPreview);
  orl::gui::test::Pump();
  QPrintPreviewWidget* preview = orl::gui::LastPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pageCount(), 1);
  // Its page as shown (fitted into the window) against the printed page at
  // the same size: ink blocks of 6 x 6 pixels agree.
  preview->resize(700, 900);
  preview->setZoomMode(QPrintPreviewWidget::FitInView);
  orl::gui::test::Pump(100);
  // The page area (the preview's tool bar above it left out).
  QWidget* pageArea = preview->findChild<QGraphicsView*>();
  ASSERT_NE(pageArea, nullptr);
  const QImage shown = pageArea->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QRect paper;  // the white page on the preview's grey
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) == qRgb(255, 255, 255)) paper |= QRect(x, y, 1, 1);
  ASSERT_GT(paper.width(), 300);
  EXPECT_NEAR(static_cast<double>(paper.height()) / paper.width(), 297.0 / 210.0, 0.02);
  const QImage printed = glimret::test::pdf::RenderPage(Print("preview_twin"), 1, paper.width() * 25.4 / 210.0)
                             .scaled(paper.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const QImage page = shown.copy(paper);
  constexpr int kBlock = 6;
  const int bw = page.width() / kBlock, bh = page.height() / kBlock;
  auto blocks = [&](const QImage& img) {
    std::vector<char> ink(static_cast<std::size_t>(bw * bh), 0);
    for (int y = 0; y < bh * kBlock; ++y)
      for (int x = 0; x < bw * kBlock; ++x)
        if (glimret::test::pdf::Inked(img.pixel(x, y), 235))
          ink[static_cast<std::size_t>((y / kBlock) * bw + x / kBlock)] = 1;
    return ink;
  };
  const std::vector<char> a = blocks(page), b = blocks(printed);
  // A block of one counts as shared when the other has ink in it or next to it.
  auto near = [&](const std::vector<char>& v, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int u = x + dx, w = y + dy;
        if (u >= 0 && w >= 0 && u < bw && w < bh && v[static_cast<std::size_t>(w * bw + u)]) return true;
      }
    return false;
  };
  int both = 0, either = 0;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      const bool ia = a[static_cast<std::size_t>(y * bw + x)], ib = b[static_cast<std::size_t>(y * bw + x)];
      if (ia) ++either, both += near(b, x, y);
      if (ib) ++either, both += near(a, x, y);
    }
  ASSERT_GT(either, 100);
  EXPECT_GT(static_cast<double>(both) / either, 0.95) << both << " of " << either << " ink blocks shared";
  page.save(QString::fromStdString(ShotDir() + "/glimret_print_char_preview.png"));
  preview->close();
  orl::gui::test::Pump();
}

// File > Print and File > Print Preview as the main window's menu sends
// them, with an editor active: the editor prints its character, one page,
// not the font window its font.
TEST_F(PrintingTest, TheMenuPrintsTheActiveEditorsCharacter) {
  const std::string pdf = AnswerPrintInto("menu");
  ASSERT_NE(drv_.Main(), nullptr);
  ASSERT_EQ(drv_.Main()->MDIGetActive(), ed_->GetCharFrame());
  drv_.Main()->SendMessage(WM_COMMAND, chared::kCmdFilePrint, 0);
  orl::gui::test::Pump();
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(glimret::test::pdf::PdfPages(pdf), 1);
  EXPECT_NE(glimret::test::pdf::PdfText(pdf).find("Char Code: 65"), std::string::npos);
  drv_.Main()->SendMessage(WM_COMMAND, chared::kCmdFilePrintPreview, 0);
  orl::gui::test::Pump();
  QPrintPreviewWidget* preview = orl::gui::LastPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pageCount(), 1);
  preview->close();
  orl::gui::test::Pump();
}

// An editor opened by the mouse's own double click on a cell (press,
// release, double click, release as the window system gives them) is the
// active window afterwards, so File > Print reaches it and prints its
// character on one page.
TEST_F(PrintingTest, AnEditorOpenedByTheMouseStaysActive) {
  CCharCellWnd* cell = drv_.Cell(doc_, 'B');
  ASSERT_NE(cell, nullptr);
  QWidget* w = cell->GetWidget();
  ASSERT_NE(w, nullptr);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  orl::gui::test::Pump(50);
  ViewCharEditor* b = drv_.EditorAt(doc_, cell->m_nPosition);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(drv_.Main()->MDIGetActive(), b->GetCharFrame());
  const std::string pdf = AnswerPrintInto("mouse");
  drv_.Main()->SendMessage(WM_COMMAND, chared::kCmdFilePrint, 0);
  orl::gui::test::Pump();
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(glimret::test::pdf::PdfPages(pdf), 1);
  EXPECT_NE(glimret::test::pdf::PdfText(pdf).find("Char Code: 66"), std::string::npos);
}

// Bad print options and fonts: a character size of no size prints the frame
// and the table only; a body size of 0 prints at 1000.
TEST_F(PrintingTest, AbsentSizesPrintThePageWithoutCrashing) {
  GlimretSettings& s = glimret::Settings();
  const QImage base = Render(Print("sizes_base"));
  const MmBox em{EmLeft(kCharSize) - 5, BaseLine(kCharSize) - kCharSize - 5, EmLeft(kCharSize) + kCharSize + 5,
                 BaseLine(kCharSize) + 5};
  for (float size : {0.0f, -3.0f, std::nanf(""), 1e30f}) {
    s.CharSize = size;
    const std::string pdf = Print("bad_size");
    ASSERT_TRUE(fs::exists(pdf)) << size;
    const QImage img = Render(pdf);
    EXPECT_EQ(InkCount(img, em, nullptr, 200, kDpi), 0) << size;
    EXPECT_NE(glimret::test::pdf::PdfText(pdf).find("Char Code: 65"), std::string::npos);
  }
  s.CharSize = static_cast<float>(kCharSize);
  doc_->m_fontHeader[glimret::kHeaderBodySize] = 0;
  const std::string pdf = Print("body0");
  EXPECT_NE(glimret::test::pdf::PdfText(pdf).find("em Value: 1000"), std::string::npos);
  const QImage img = Render(pdf);
  EXPECT_EQ(InkCount(img, {kLeft + 1, kInnerTop + 1, kRight - 1, kInnerBottom - 11}, &base, 200, kDpi), 0)
      << "the same page as at body 1000";
}

// Printing Option: the compact dialog 122 with the editor's nine values; OK
// takes them back into the application, Cancel leaves them.
TEST_F(PrintingTest, PrintingOptionRunsTheCompactDialog) {
  GlimretSettings& s = glimret::Settings();
  s.PrintMarks = 1, s.SecondRectangle = 1, s.SecondRectPercent = 60.0f, s.CharSize = 12.5f;
  s.SeveralCharSize = 33.0f, s.UseVerticalSetting = 0;
  for (int answer : {IDCANCEL, IDOK}) {
    int shown = 0;
    orl::gui::test::ExpectModal([&](orl::gui::test::DialogDriver& d) {
      ++shown;
      orl::gui::test::Pump();
      auto* dlg = dynamic_cast<CPrintOptionsDlg*>(&d.Window());
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(dlg->m_bCompact, 1);
      EXPECT_EQ(d.Text(1002), "12.5") << "CharSize, not SeveralCharSize";
      EXPECT_TRUE(d.Checked(1086));
      EXPECT_TRUE(d.Checked(1093));
      EXPECT_FALSE(d.Checked(1088));
      EXPECT_EQ(d.Text(1094), "60");
      CRect client;
      dlg->GetClientRect(&client);
      EXPECT_GT(d.Geometry(1092).top(), client.bottom) << "Vertical Setting cut off";
      d.Click(1088);
      d.Click(1086);
      d.Click(1092);  // out of sight, and not the editor's
      d.SetText(1002, "20");
      d.Click(answer);
    });
    drv_.Command(ed_, chared::kCmdPrintingOption);
    orl::gui::test::Pump();
    EXPECT_EQ(shown, 1);
    if (answer == IDCANCEL) {
      EXPECT_EQ(s.PrintEMSquare, 0);
      EXPECT_EQ(s.PrintMarks, 1);
      EXPECT_FLOAT_EQ(s.CharSize, 12.5f);
    } else {
      EXPECT_EQ(s.PrintEMSquare, 1);
      EXPECT_EQ(s.PrintMarks, 0);
      EXPECT_FLOAT_EQ(s.CharSize, 20.0f);
      EXPECT_FLOAT_EQ(s.SeveralCharSize, 33.0f) << "the font window's size stays";
      EXPECT_EQ(s.UseVerticalSetting, 0);
      EXPECT_FLOAT_EQ(s.SecondRectPercent, 60.0f);
    }
  }
}

}  // namespace
