// The metrics window with its real rows on Latin Modern Roman (lmr10, body
// 1000): "AV" through the layout table, number mode, click selection,
// marker drags read back from the font through Zeprin, Undo before a
// further drag, point sizes, the layout file's failures, and ClientToFont
// against the drawing at every zoom.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "editor/app/metrics_wnd.h"
#include "editor/app/proof_text.h"
#include "editor/app/tests/print_proof_fonts.h"
#include "editor/app/tests/view_fixture.h"

namespace glimret::test {
namespace {

// lmr10's glyphs A (index 1) and V (index 273), numbered index + 1.
constexpr int kA = 2, kV = 274;
// SetUp puts these into words 62 and 59 of the font header. The zoom test uses the same heights,
// 250 below the baseline and 683 above it.
constexpr int kDistance = 250, kCap = 683;

std::string Lmr10() { return DumpFont("lmr10", 0, 280, 1000, "lmr10_metrics.be"); }

// Columns and fields are separated by semicolons. The rows must bring their own line ends, because
// Endtable follows them directly. The stream closes when the function returns, so the file is
// complete before the caller uses its path.
std::string WriteLayout(const std::string& name, const std::string& columns, const std::string& rows) {
  const std::string p = ScratchDir() + "/" + name;
  std::ofstream f(p);
  f << "Version 002.000\nStarttable\n" << columns << "\n" << rows << "Endtable\n";
  return p;
}

class MetricsWndTest : public FontWindowTest {
 protected:
  void SetUp() override {
    FontWindowTest::SetUp();
    // The override is set before the metrics window exists, so its first paint already finds this
    // table. The rows map character codes 65 and 86, A and V, to character numbers 2 and 274.
    LayoutTable::s_overridePath = WriteLayout("glimret.cha", "ANNumLat1;BrennoNum", "65;2\n86;274\n");
    const std::string font = Lmr10();
    ASSERT_FALSE(font.empty());
    path = CopyFont(font, "metrics_lmr10.be");
    doc = Open(path, &fontView);
    ASSERT_NE(doc, nullptr);
    doc->m_fontHeader[62] = kDistance;
    doc->m_fontHeader[59] = kCap;
    // The command makes the font view create the metrics frame, which in turn holds the drawing
    // view and the input form. The casts give null for a window of another type, so the checks
    // below cover both cases.
    fontView->SendMessage(WM_COMMAND, kCmdMetricsEditor);
    orl::gui::test::Pump();
    frame = dynamic_cast<MetricsFrmWnd*>(fontView->m_pMetricsFrame);
    ASSERT_NE(frame, nullptr);
    view = dynamic_cast<MetricsWnd*>(frame->m_pMetricsView);
    input = dynamic_cast<MetricsInputWnd*>(frame->m_pInputView);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(input, nullptr);
    Paint();
  }
  void TearDown() override {
    // The override is static and would otherwise reach into the next test.
    LayoutTable::s_overridePath.clear();
    FontWindowTest::TearDown();
  }
  // Forces a full repaint at once and then runs the posted messages. Tests need it for more than
  // pixels: the change to number mode without a layout file, for one, is checked after a paint.
  void Paint() {
    view->Invalidate(TRUE);
    view->UpdateWindow();
    orl::gui::test::Pump();
  }
  // Goes through the input form's text field, so the text takes the user's path from the form to
  // the frame and on to the view.
  void SetText(const std::string& text) {
    orl::gui::test::DialogDriver d(*input);
    d.SetText(kIdcTextLine, text);
    orl::gui::test::Pump();
    Paint();
  }
  // Reads from the font through the document, not from the view's working copy in m_selected, so
  // it shows whether a drag was really written.
  ZKCharData FontChar(int number) {
    ZKCharData ch;
    EXPECT_EQ(ReadChar(doc->m_fileParam, number, ch), 0);
    return ch;
  }
  // The client pixel of a logical point of the view.
  CPoint LogicalToClient(CPoint l) {
    // OnPrepareDC gives the device context the view's mapping; without it LPtoDP would convert
    // with the default mapping, in which logical units are pixels.
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    dc.LPtoDP(&l);
    return l;
  }
  // Two steps: the display turns font units into logical ones with its zoom and offset, then the
  // device context turns these into pixels. The result holds only until the zoom or offset
  // changes.
  CPoint FontToClient(float x, float y) {
    return LogicalToClient(CPoint(view->Display()->xPos(x), view->Display()->yPos(y)));
  }
  void Press(UINT msg, CPoint p) {
    // The release carries no button flag because the button is up by then; presses and moves carry
    // MK_LBUTTON, as in a real drag.
    view->SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
    orl::gui::test::Pump();
  }
  // Selects the character whose pen starts at `pen` (font units) by a
  // click in the middle of its box.
  void ClickCharacter(long pen, const ZKCharData& ch) {
    const long total = ch.SignedWord(ZKCharData::kLeftSideBearing) + ch.m_header[ZKCharData::kBlackWidth] +
                       ch.SignedWord(ZKCharData::kRightSideBearing);
    // The offset is cleared first so that the pen position is converted for an unscrolled line.
    // With a pen of 750 and a total of 750 the click falls at 750 + 375 = 1125, at a height of 300
    // units.
    view->Display()->m_xOffset = 0;
    const CPoint p = FontToClient(static_cast<float>(pen + total / 2), 300.0f);
    Press(WM_LBUTTONDOWN, p);
    Press(WM_LBUTTONUP, p);
    Paint();
  }
  // A point inside marker `kind`'s triangle (client pixels).
  CPoint MarkerPoint(int kind) {
    // Kind 0 is the left side-bearing line, 1 the right one and 2 the outline between them. The
    // corners are in logical units, so the 8 is added before the conversion to pixels.
    const POINT* t = view->m_markers[kind];
    return LogicalToClient(CPoint(t[0].x, t[0].y + 8));
  }
  // Drags marker `kind` by exactly dx font units (press and release points
  // searched among the pixels around the marker); false when no pixel pair
  // gives dx.
  bool DragMarker(int kind, int dx) {
    // A pixel rarely matches a whole font unit, so a fixed pixel distance could miss dx through
    // rounding. The search tries five start pixels and, for each one that hits the marker, up to
    // 400 pixels either way, until the two ClientToFont readings differ by exactly dx.
    const CPoint m = MarkerPoint(kind);
    for (int sx = -2; sx <= 2; ++sx) {
      const CPoint a(m.x + sx, m.y);
      const CPoint l = view->ClientToLogical(a);
      // HitTestMarker must run first, since it leaves the marker it found in m_nHitMarker. Markers
      // can lie close together, and a start pixel that hits another kind is passed over.
      if (!view->HitTestMarker(l.x, l.y) || view->m_nHitMarker != kind) continue;
      const int fa = view->ClientToFont(a.x, a.y).x;
      for (int px = -400; px <= 400; ++px) {
        const CPoint b(a.x + px, a.y);
        // From a start that reads 750, a drag of 30 needs a release pixel that reads 780.
        if (view->ClientToFont(b.x, b.y).x - fa != dx) continue;
        Press(WM_LBUTTONDOWN, a);
        EXPECT_EQ(view->m_bDragging, 1);
        // The stop halfway makes the drag arrive in two moves, so a view that added the full
        // distance at each move would end with the wrong metrics.
        Press(WM_MOUSEMOVE, CPoint((a.x + b.x) / 2, a.y));
        Press(WM_MOUSEMOVE, b);
        Press(WM_LBUTTONUP, b);
        Paint();
        return true;
      }
    }
    return false;
  }
  std::string path;
  TestFontDoc* doc = nullptr;
  CGlimretView* fontView = nullptr;
  MetricsFrmWnd* frame = nullptr;
  MetricsWnd* view = nullptr;
  MetricsInputWnd* input = nullptr;
};

// The width computed from its parts, as against the stored kAdvanceWidth. Tests compare the two to
// see that a drag kept them equal.
long Total(const ZKCharData& c) {
  return c.SignedWord(ZKCharData::kLeftSideBearing) + c.m_header[ZKCharData::kBlackWidth] +
         c.SignedWord(ZKCharData::kRightSideBearing);
}

// Dark pixels of a grab in the columns [x0, x1).
int DarkPixels(const QImage& img, int x0, int x1) {
  // Columns outside the image are clipped, so a range wholly off the picture counts 0. Only greys
  // below 64 of 255 count, which leaves out the paler edge pixels of the outlines.
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
      if (qGray(img.pixel(x, y)) < 64) ++n;
  return n;
}

TEST_F(MetricsWndTest, AvDrawsTwoOutlinesWithSharedLineAndClickSelects) {
  SetText("AV");
  EXPECT_EQ(frame->m_strTextLine.str(), "AV");
  std::vector<int> numbers;
  std::vector<long> pens;
  // The callback returns true after each character so that the walk goes on to the end of the
  // line.
  view->WalkTextLine(0, [&](const LineChar& lc) {
    numbers.push_back(lc.number);
    pens.push_back(lc.pen);
    return true;
  });
  // This has to be an ASSERT because pens[1] is read below.
  ASSERT_EQ(numbers, (std::vector<int>{kA, kV}));
  const ZKCharData a = FontChar(kA), v = FontChar(kV);
  ASSERT_GT(a.PointCount(), 0u);
  // V's pen starts where A's right side-bearing line is.
  EXPECT_EQ(pens[1], Total(a));
  // Both outlines are drawn: ink inside each character's box.
  view->Display()->m_xOffset = 0;
  const QImage img = orl::gui::test::GrabWindow(*view);
  // The boxes join without a gap: A fills 0 to Total(a), and V follows up to Total(a) + Total(v).
  // Ink is counted in each box separately, so a missing letter cannot be hidden by the other.
  const int ax0 = FontToClient(0, 0).x, ax1 = FontToClient(static_cast<float>(Total(a)), 0).x;
  const int vx1 = FontToClient(static_cast<float>(Total(a) + Total(v)), 0).x;
  EXPECT_GT(DarkPixels(img, ax0, ax1), 200);
  EXPECT_GT(DarkPixels(img, ax1, vx1), 200);
  EXPECT_EQ(DarkPixels(img, vx1 + 10, img.width()), 0) << "nothing after V's marker";

  // A click between A's side-bearing lines selects A and fills the info form.
  ClickCharacter(0, a);
  EXPECT_EQ(view->m_nSelected, 0);
  ASSERT_NE(frame->m_pInfoView, nullptr);
  EXPECT_EQ(frame->m_pInfoView->m_nCharNumber, kA);
  EXPECT_EQ(frame->m_pInfoView->m_nLsb, a.SignedWord(ZKCharData::kLeftSideBearing));
  EXPECT_EQ(frame->m_pInfoView->m_nRsb, a.SignedWord(ZKCharData::kRightSideBearing));
  EXPECT_EQ(frame->m_pInfoView->m_nTotalWidth, a.m_header[ZKCharData::kAdvanceWidth]);
  EXPECT_EQ(frame->m_pInfoView->m_strCharName.str(), "A");
  // The corners are copied, because the click on V below fills m_markers anew.
  const POINT aRight = view->m_markers[1][0];
  const POINT aLeft = view->m_markers[0][0];
  EXPECT_LT(aLeft.x, view->m_markers[2][0].x);
  EXPECT_LT(view->m_markers[2][0].x, aRight.x);
  // Then V: its left marker stands where A's right one stood.
  ClickCharacter(pens[1], v);
  EXPECT_EQ(view->m_nSelected, 1);
  EXPECT_EQ(frame->m_pInfoView->m_nCharNumber, kV);
  EXPECT_EQ(view->m_markers[0][0].x, aRight.x);
  EXPECT_EQ(view->m_markers[0][0].y, aRight.y);
}

TEST_F(MetricsWndTest, NumberModeCountsNumbersEndedByComma) {
  orl::gui::test::DialogDriver d(*input);
  d.Click(kIdcCharNumber);
  orl::gui::test::Pump();
  ASSERT_EQ(frame->m_bCharNumber, 1);
  // A number counts only once a comma ends it, so "101,102" gives just 101 while the second may
  // still be growing. Empty entries and 0 are skipped, which leaves 7 from ",,0,7,".
  const struct {
    const char* text;
    std::vector<int> numbers;
  } cases[] = {{"101,102", {101}}, {"101,102,", {101, 102}}, {",,0,7,", {7}}, {"", {}}};
  for (const auto& c : cases) {
    SetText(c.text);
    std::vector<int> got;
    view->WalkTextLine(0, [&](const LineChar& lc) {
      got.push_back(lc.number);
      return true;
    });
    EXPECT_EQ(got, c.numbers) << c.text;
  }
}

TEST_F(MetricsWndTest, RightMarkerDragWritesRsbAndTotalUndoThenDragAgain) {
  SetText("AV");
  const ZKCharData a0 = FontChar(kA);
  ClickCharacter(0, a0);
  ASSERT_EQ(view->m_nSelected, 0);
  ASSERT_TRUE(DragMarker(1, 30));
  // The drag sent two mouse moves, yet a single Undo must take all of it back.
  EXPECT_EQ(frame->UndoCount(), 1) << "one snapshot a drag";
  const ZKCharData a1 = FontChar(kA);
  EXPECT_EQ(a1.SignedWord(ZKCharData::kRightSideBearing), a0.SignedWord(ZKCharData::kRightSideBearing) + 30);
  EXPECT_EQ(a1.SignedWord(ZKCharData::kLeftSideBearing), a0.SignedWord(ZKCharData::kLeftSideBearing));
  EXPECT_EQ(a1.m_rightLine, a0.m_rightLine + 30);
  EXPECT_EQ(a1.m_header[ZKCharData::kAdvanceWidth], a0.m_header[ZKCharData::kAdvanceWidth] + 30);
  // The stored total must equal the sum of its parts, so raising RSB alone would not be enough.
  EXPECT_EQ(a1.m_header[ZKCharData::kAdvanceWidth], Total(a1));
  EXPECT_EQ(frame->m_pInfoView->m_nRsb, a1.SignedWord(ZKCharData::kRightSideBearing));

  // The frame's Undo restores the font; the next drag starts from it.
  frame->SendMessage(WM_COMMAND, kCmdEditUndo);
  orl::gui::test::Pump();
  Paint();
  const ZKCharData a2 = FontChar(kA);
  EXPECT_EQ(a2.SignedWord(ZKCharData::kRightSideBearing), a0.SignedWord(ZKCharData::kRightSideBearing));
  EXPECT_EQ(a2.m_header[ZKCharData::kAdvanceWidth], a0.m_header[ZKCharData::kAdvanceWidth]);
  // The view's working copy has to be restored with the font. If it kept the dragged value, the
  // next drag of 30 would start there and end at +60 instead of the +30 checked below.
  EXPECT_EQ(view->m_selected.SignedWord(ZKCharData::kRightSideBearing), a0.SignedWord(ZKCharData::kRightSideBearing));
  ASSERT_TRUE(DragMarker(1, 30));
  EXPECT_EQ(FontChar(kA).SignedWord(ZKCharData::kRightSideBearing), a0.SignedWord(ZKCharData::kRightSideBearing) + 30);

  // The file itself, once the font is closed, opened afresh through Zeprin.
  tpl->CloseAllDocuments(TRUE);
  orl::gui::test::Pump();
  BrennoFileAccessParam rec;
  rec.m_nFileKind = kFileKindBE;
  std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
  rec.m_nUnit = 61;
  rec.m_nFlag = 1;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  // OpenFont returns 0 on success and fills the record, header and index. ReadChar and CloseFont
  // then work with that same record.
  ASSERT_EQ(OpenFont(rec, header, index, count), 0);
  ZKCharData stored;
  ASSERT_EQ(ReadChar(rec, kA, stored), 0);
  EXPECT_EQ(stored.SignedWord(ZKCharData::kRightSideBearing), a0.SignedWord(ZKCharData::kRightSideBearing) + 30);
  EXPECT_EQ(stored.m_header[ZKCharData::kAdvanceWidth], a0.m_header[ZKCharData::kAdvanceWidth] + 30);
  EXPECT_EQ(stored.m_rightLine, a0.m_rightLine + 30);
  CloseFont(rec, index);
}

// Two drags follow a single click, so the selection and the markers must survive the first one and
// show its result. Moving the outline shifts units from one bearing to the other, while moving a
// side line changes the total.
TEST_F(MetricsWndTest, LeftAndOutlineMarkerDrags) {
  SetText("AV");
  const ZKCharData a0 = FontChar(kA);
  const int l0 = a0.SignedWord(ZKCharData::kLeftSideBearing), r0 = a0.SignedWord(ZKCharData::kRightSideBearing);
  const int t0 = a0.m_header[ZKCharData::kAdvanceWidth];
  ClickCharacter(0, a0);
  // The outline between the lines: the total stays.
  ASSERT_TRUE(DragMarker(2, 20));
  ZKCharData a = FontChar(kA);
  // The outline moves 20 to the right between fixed lines: LSB gains what RSB loses.
  EXPECT_EQ(a.SignedWord(ZKCharData::kLeftSideBearing), l0 + 20);
  EXPECT_EQ(a.SignedWord(ZKCharData::kRightSideBearing), r0 - 20);
  EXPECT_EQ(a.m_header[ZKCharData::kAdvanceWidth], t0);
  // The left line dragged 10 units to the left: LSB and total grow by 10.
  ASSERT_TRUE(DragMarker(0, -10));
  a = FontChar(kA);
  // A negative drag of the left line widens the character, since the line moves away from the
  // outline. LSB ends at l0 + 20 + 10.
  EXPECT_EQ(a.SignedWord(ZKCharData::kLeftSideBearing), l0 + 20 + 10);
  EXPECT_EQ(a.SignedWord(ZKCharData::kRightSideBearing), r0 - 20);
  EXPECT_EQ(a.m_header[ZKCharData::kAdvanceWidth], t0 + 10);
  EXPECT_EQ(a.m_header[ZKCharData::kAdvanceWidth], Total(a));
  EXPECT_EQ(frame->UndoCount(), 2);
}

TEST_F(MetricsWndTest, PointSizeComboSetsZoomAndAddsTypedSizeOnce) {
  orl::gui::test::DialogDriver d(*input);
  const int items = input->m_pointSize.GetCount();
  EXPECT_EQ(items, 13) << "the twelve sizes and the fitted one";
  EXPECT_GT(view->m_nPointSize, 0);
  // The expected zoom is the point size times 1000 / 1200: 72 gives 60, 36 gives 30 and 1200 gives
  // 1000. Text without a number ends at zoom 1 and still adds an entry.
  const struct {
    const char* typed;
    int zoom;
    int added;
  } cases[] = {{"72", 60, 0}, {"36", 30, 1}, {"36", 30, 0}, {"abc", 1, 1}, {"1200", 1000, 1}};
  // The count runs on through the cases: from 13 it goes 13, 14, 14, 15, 16. The second 36 finds
  // the entry made by the first and adds none.
  int count = items;
  for (const auto& c : cases) {
    d.SetText(kIdcPointSize, c.typed);
    d.Key(kIdcPointSize, 0x01000004);
    orl::gui::test::Pump();
    count += c.added;
    EXPECT_EQ(view->Display()->m_zoom, c.zoom) << c.typed;
    EXPECT_EQ(input->m_pointSize.GetCount(), count) << c.typed;
  }
}

TEST_F(MetricsWndTest, ClientToFontInvertsTheDrawingAtEveryZoom) {
  SetText("AV");
  for (int zoom : {0, 60, 250, 1000, 2500, 8000}) {
    if (zoom != 0) view->SetZoom(zoom);  // 0: the fitted zoom
    Paint();
    // The zoom is read back because the first round keeps the fitted one, whose value depends on
    // the window.
    const int z = view->Display()->m_zoom;
    CClientDC dc(view);
    // Font units covered by one pixel: a logical unit is a tenth of a millimetre, 254 to the inch,
    // scaled by zoom / 1000. At 96 dpi this is about 2.6 units at zoom 1000 and 44 at zoom 60.
    const double perPixel = 254.0 / std::max(1, dc.GetDeviceCaps(LOGPIXELSX)) * 1000.0 / z;
    view->Display()->m_xOffset = 0;
    for (float fx : {0.0f, 37.0f, 355.0f, 1001.0f})
      for (float fy : {-250.0f, 0.0f, 683.0f}) {
        const CPoint p = FontToClient(fx, fy);
        const CPoint f = view->ClientToFont(p.x, p.y);
        // A pixel centre can be half a pixel away from the true point, and whole-number rounding
        // adds up to one unit. At 96 dpi and zoom 60 that allows about 23 units.
        EXPECT_LE(std::abs(f.x - fx), perPixel / 2 + 1) << "zoom " << z << " x " << fx;
        EXPECT_LE(std::abs(f.y - fy), perPixel / 2 + 1) << "zoom " << z << " y " << fy;
      }
    // And every logical point comes back where it was at zooms up to 1000.
    if (z <= 1000)
      for (long l : {0L, 3L, 17L, 400L}) EXPECT_EQ(view->Display()->xPos(static_cast<float>(view->Display()->PosX(l))), l);
  }
}

TEST_F(MetricsWndTest, LayoutFileFailures) {
  {
    // No BrennoNum column: one message in the window's life, nothing drawn.
    LayoutTable::s_overridePath = WriteLayout("no_number.cha", "ANNumLat1;PSName", "65;A\n");
    // The recorder is made before the text is set, so it catches a message from any of the paints
    // that follow. Several paints must still give one box, or each redraw would interrupt the user
    // again.
    orl::MessageBoxRecorder boxes;
    SetText("AV");
    Paint();
    Paint();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Cannot find column BrennoNum in character mapping file"), std::string::npos);
    int n = 0;
    // The comma expression counts the character and returns true, so the walk would go on if there
    // were any.
    view->WalkTextLine(0, [&](const LineChar&) { return ++n, true; });
    EXPECT_EQ(n, 0);
  }
  {
    // No layout file: number mode, without a message.
    LayoutTable::s_overridePath = ScratchDir() + "/missing.cha";
    orl::MessageBoxRecorder boxes;
    // Number mode is switched off by hand so that the change back to it can only come from the
    // paint.
    frame->m_bCharNumber = 0;
    Paint();
    EXPECT_EQ(frame->m_bCharNumber, 1);
    // The form keeps its own copy of the mode, which has to follow the frame's.
    EXPECT_EQ(input->m_bCharNumber, 1);
    EXPECT_TRUE(boxes.boxes().empty());
  }
}

TEST_F(MetricsWndTest, SelectionLastsUntilTheTextBeforeItChanges) {
  SetText("AV");
  const ZKCharData a = FontChar(kA);
  ClickCharacter(Total(a), FontChar(kV));
  ASSERT_EQ(view->m_nSelected, 1);
  // V at index 1 stays selected while text is added or removed after it. "VV" changes the
  // character before it, which moves its pen, so the selection is dropped although index 1 is
  // still a V.
  const struct {
    const char* text;
    int selected;
  } steps[] = {{"AVA", 1}, {"AV", 1}, {"VV", -1}};
  for (const auto& s : steps) {
    SetText(s.text);
    EXPECT_EQ(view->m_nSelected, s.selected) << s.text;
  }
  // The text is now "VV", so the character at pen 0 is a V and its box is used for the click.
  ClickCharacter(0, FontChar(kV));
  ASSERT_EQ(view->m_nSelected, 0);
  // Char Number empties the text and drops the selection.
  orl::gui::test::DialogDriver d(*input);
  d.Click(kIdcCharNumber);
  orl::gui::test::Pump();
  EXPECT_EQ(frame->m_strTextLine.str(), "");
  EXPECT_EQ(view->m_nSelected, -1);
  // Without a selection there is no character to hand out, and callers must expect null.
  EXPECT_EQ(view->MetricsCharacter(), nullptr);
}

TEST_F(MetricsWndTest, PictureOfAvWithTheInputForm) {
  // A fixed frame size keeps the picture's layout the same from run to run. The images are only
  // written, not compared.
  frame->MoveWindow(0, 0, 900, 520);
  orl::gui::test::Pump();
  SetText("AV");
  ClickCharacter(0, FontChar(kA));
  const QImage img = orl::gui::test::GrabWindow(*frame);
  ASSERT_FALSE(img.isNull());
  EXPECT_TRUE(img.save(QString::fromStdString(std::string(ORL_BINARY_DIR) + "/glimret_metrics_av.png")));
  EXPECT_TRUE(orl::gui::test::SavePng(*input, std::string(ORL_BINARY_DIR) + "/glimret_dlg_101.png"));
}

}  // namespace
}  // namespace glimret::test
