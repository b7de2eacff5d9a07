// The metrics table on a DejaVu Sans BE font: the rows as the font holds
// them, and cell edits through the in-place edit of LSB, RSB and
// TotalWidth in both modes, each checked in the font read back through
// Zeprin; a text equal to the cell's writes nothing.
#include <gtest/gtest.h>

#include <map>

#include "editor/app/metrics_table.h"
#include "platform/gui/colordlg.h"
#include "editor/app/tests/print_proof_fonts.h"
#include "editor/app/tests/view_fixture.h"

namespace glimret::test {
namespace {

using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;

// The side bearings l and r are signed, while t and w are the header's advance and black widths.
// All are held as int, so the expected values below can be worked out without wrapping at 16 bits.
struct Metrics {
  int l, r, t, w;
};

class MetricsTableTest : public FontWindowTest {
 protected:
  void SetUp() override {
    FontWindowTest::SetUp();
    path = CopyFont(DejaVu100(), "table_dejavu.be");
    doc = Open(path, &fontView);
    ASSERT_NE(doc, nullptr);
    // Rows of characters with outlines.
    for (int i = 0; i < doc->m_nCharacters && rows.size() < 4; ++i) {
      // rows collects list indexes, not character numbers; CharNumberAt turns one into the other
      // wherever the font is read.
      ZKCharData ch;
      ReadChar(doc->m_fileParam, doc->CharNumberAt(i), ch);
      if (ch.PointCount() > 0) rows.push_back(i);
    }
    // The tests index rows[0] to rows[3] directly, so SetUp must fail here when the font yields
    // fewer than four such characters.
    ASSERT_EQ(rows.size(), 4u);
  }
  // Reads the character from the font on each call, so a comparison with a cell tests what was
  // stored and not what the dialog remembers. Each read also checks that the two side-bearing
  // lines agree with the bearings: left line = xMin - LSB and right line = xMax + RSB. The checks
  // are EXPECTs because ASSERT cannot be used in a function that returns a value.
  Metrics Font(int row) {
    ZKCharData ch;
    EXPECT_EQ(ReadChar(doc->m_fileParam, doc->CharNumberAt(row), ch), 0);
    EXPECT_EQ(ch.m_leftLine, ch.SignedWord(ZKCharData::kXMin) - ch.SignedWord(ZKCharData::kLeftSideBearing));
    EXPECT_EQ(ch.m_rightLine, ch.SignedWord(ZKCharData::kXMax) + ch.SignedWord(ZKCharData::kRightSideBearing));
    return {ch.SignedWord(ZKCharData::kLeftSideBearing), ch.SignedWord(ZKCharData::kRightSideBearing),
            ch.m_header[ZKCharData::kAdvanceWidth], ch.m_header[ZKCharData::kBlackWidth]};
  }
  // One modal run: the mode, the selected rows (the first is clicked and
  // focused), a click on `column` of the first row, and `text` typed into
  // the cell edit, committed by moving the focus back to the list.
  void Edit(int mode, const std::vector<int>& selected, int column, const std::function<std::string(int)>& text) {
    CMetricsTableDlg dlg(fontView);
    dlg.SetDocumentWindow(doc, fontView);
    RunModal(dlg, [&](DialogDriver& d) {
      // Mode 0 clicks nothing and so relies on a new dialog starting in absolute mode.
      if (mode == 1) d.Click(kIdcRelative);
      auto* list = &dlg.m_list;
      ASSERT_EQ(list->GetItemCount(), doc->m_nCharacters);
      const int row = selected[0];
      // The row has to be scrolled into view first, since the rectangles fetched below are client
      // coordinates that the mouse messages use.
      list->EnsureVisible(row, FALSE);
      CRect cell;
      list->GetSubItemRect(row, 0, LVIR_LABEL, cell);
      const CPoint first = cell.CenterPoint();
      list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
      list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(first.x, first.y));
      // The other rows are added only after the first click, because a plain click leaves just the
      // clicked row selected. The state mask touches LVIS_SELECTED alone, so the focus stays on
      // the first row.
      for (int r : selected) list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
      list->GetSubItemRect(row, column, LVIR_BOUNDS, cell);
      const CPoint at = cell.CenterPoint();
      // This second click lands on a row that already has the focus, which is what opens the cell
      // edit. It must also leave the whole selection standing, since the edit is expected to reach
      // every selected row.
      list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
      list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
      orl::gui::test::Pump();
      CWnd* edit = list->GetDlgItem(kIdcCellEdit);
      ASSERT_NE(edit, nullptr) << "the cell edit opens on a focused row";
      EXPECT_EQ(edit->GetWindowText(), list->GetItemText(row, column));
      // The typed text is worked out from the number the cell shows now, so a case can ask for
      // "old value plus 10" without knowing the font's metrics.
      edit->SetWindowText(text(std::atoi(list->GetItemText(row, column).c_str())).c_str());
      // Taking the focus from the edit commits it, and the edit window must be gone once the
      // messages have run.
      list->SetFocus();
      orl::gui::test::Pump();
      EXPECT_EQ(list->GetDlgItem(kIdcCellEdit), nullptr);
      // The cells show what the font now holds.
      for (int r : selected) {
        // All three metric columns are compared, not only the edited one, because a changed
        // bearing also changes the total and a changed total moves both bearings.
        const Metrics m = Font(r);
        EXPECT_EQ(list->GetItemText(r, 1), std::to_string(m.l));
        EXPECT_EQ(list->GetItemText(r, 2), std::to_string(m.r));
        EXPECT_EQ(list->GetItemText(r, 3), std::to_string(m.t));
      }
      d.CloseBox();  // the table has no OK button
    });
  }
  std::string path;
  TestFontDoc* doc = nullptr;
  CGlimretView* fontView = nullptr;
  std::vector<int> rows;
};

TEST_F(MetricsTableTest, RowsShowTheFontsMetrics) {
  CMetricsTableDlg dlg(fontView);
  dlg.SetDocumentWindow(doc, fontView);
  RunModal(dlg, [&](DialogDriver& d) {
    auto& list = dlg.m_list;
    ASSERT_EQ(list.GetItemCount(), doc->m_nCharacters);
    LVCOLUMN col{};
    // The mask limits GetColumn to the format field, the only one read here.
    col.mask = LVCF_FMT;
    list.GetColumn(3, &col);
    EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    for (int r : rows) {
      const Metrics m = Font(r);
      EXPECT_EQ(list.GetItemText(r, 0), std::to_string(doc->CharNumberAt(r)));
      EXPECT_EQ(list.GetItemText(r, 1), std::to_string(m.l));
      EXPECT_EQ(list.GetItemText(r, 3), std::to_string(m.t));
    }
    d.CloseBox();  // the table has no OK button
  });
}

// Runs the cases one after another on the same open font, so each starts from the metrics the
// previous one left. In absolute mode the typed number is the new value for each selected row; in
// relative mode the difference between the typed and the old number is added to each row's own
// value.
TEST_F(MetricsTableTest, CellEditsChangeEverySelectedRowInTheFont) {
  const struct {
    const char* what;
    // Mode 0 is absolute and 1 relative; columns 1, 2 and 3 are LSB, RSB and TotalWidth. Editing a
    // bearing rebuilds the total as black width plus both bearings, whatever total was stored
    // before.
    int mode, column;
    std::function<std::string(int)> typed;  // from the edited cell's old value
    std::function<Metrics(const Metrics&, const Metrics&)> expect;  // (row's old, edited row's old)
  } cases[] = {
      {"absolute RSB 40", 0, 2, [](int) { return std::string("40"); },
       [](const Metrics& m, const Metrics&) { return Metrics{m.l, 40, m.w + m.l + 40, m.w}; }},
      {"relative LSB +10", 1, 1, [](int old) { return std::to_string(old + 10); },
       [](const Metrics& m, const Metrics&) { return Metrics{m.l + 10, m.r, m.w + m.l + 10 + m.r, m.w}; }},
      {"absolute total +5", 0, 3, [](int old) { return std::to_string(old + 5); },
       [](const Metrics& m, const Metrics& e) {
         // The difference is taken per row, against that row's own total. With an edited total of
         // 700 and 705 typed, a row at 690 has d = 15: 7 go to the left side and the remaining 8
         // to the right.
         const int d = e.t + 5 - m.t;
         return Metrics{m.l + d / 2, m.r + (d - d / 2), e.t + 5, m.w};
       }},
      {"absolute total -5", 0, 3, [](int old) { return std::to_string(old - 5); },
       [](const Metrics& m, const Metrics& e) {
         // Integer division rounds toward zero and the right side takes the rest, so no unit is
         // lost: d = -5 gives -2 on the left and -3 on the right.
         const int d = e.t - 5 - m.t;
         return Metrics{m.l + d / 2, m.r + (d - d / 2), e.t - 5, m.w};
       }},
      {"relative total +7", 1, 3, [](int old) { return std::to_string(old + 7); },
       [](const Metrics& m, const Metrics&) { return Metrics{m.l + 3, m.r + 4, m.t + 7, m.w}; }},
      {"relative RSB -3", 1, 2, [](int old) { return std::to_string(old - 3); },
       [](const Metrics& m, const Metrics&) { return Metrics{m.l, m.r - 3, m.w + m.l + m.r - 3, m.w}; }},
  };
  // rows[2] is left out on purpose: it lies between selected rows and shows whether an edit spills
  // over to a row that is not selected.
  const std::vector<int> selected = {rows[0], rows[1], rows[3]};
  for (const auto& c : cases) {
    std::map<int, Metrics> before;
    for (int r : rows) before[r] = Font(r);
    // The whole character record is kept as bytes, so a change outside the four metrics would be
    // noticed too.
    const std::string untouched = FontCharBytes(doc->m_fileParam, doc->CharNumberAt(rows[2]));
    Edit(c.mode, selected, c.column, c.typed);
    for (int r : selected) {
      // selected[0] is the row Edit clicks, so its old metrics are the ones the typed text was
      // derived from.
      const Metrics want = c.expect(before[r], before[selected[0]]), got = Font(r);
      EXPECT_EQ(got.l, want.l) << c.what << " row " << r;
      EXPECT_EQ(got.r, want.r) << c.what << " row " << r;
      EXPECT_EQ(got.t, want.t) << c.what << " row " << r;
      EXPECT_EQ(got.w, before[r].w) << c.what;
    }
    EXPECT_EQ(FontCharBytes(doc->m_fileParam, doc->CharNumberAt(rows[2])), untouched)
        << c.what << ": an unselected row stays";
  }
}

// Two rows are selected because an absolute edit would otherwise copy the first row's value to the
// second, even though the typed text equals the first row's cell. Six runs, three columns in two
// modes, must leave the bytes of every character in the font as they were, not just those of the
// selected rows.
TEST_F(MetricsTableTest, SameTextWritesNothing) {
  std::map<int, std::string> bytes;
  for (int i = 0; i < doc->m_nCharacters; ++i) bytes[i] = FontCharBytes(doc->m_fileParam, doc->CharNumberAt(i));
  for (int column : {1, 2, 3})
    for (int mode : {0, 1}) Edit(mode, {rows[0], rows[1]}, column, [](int old) { return std::to_string(old); });
  for (int i = 0; i < doc->m_nCharacters; ++i)
    EXPECT_EQ(FontCharBytes(doc->m_fileParam, doc->CharNumberAt(i)), bytes[i]) << "row " << i;
}

// Calls ChangeRowMetrics on a character in memory, with no dialog or font, to reach values at the
// limits of the signed 16-bit bearings.
TEST(MetricsTableRule, TotalWidthHalvesTowardZeroAndClampsAtTheFields) {
  ZKCharData ch;
  MakeSquare(ch, 0);
  const struct {
    int mode, column;
    // The value is the new metric in mode 0 and the amount to add in mode 1. It is wider than the
    // 16-bit fields so that 40000 and -40000 arrive unclipped.
    long value;
    int l0, r0;
    // t is compared only for column 3; the 0 in the two bearing rows is not checked.
    int l, r, t;
  } cases[] = {
      {0, 3, 505, 50, 50, 52, 53, 505},   // d = 5
      {0, 3, 495, 50, 50, 48, 47, 495},   // d = -5: -2 and -3
      {1, 3, -7, 50, 50, 47, 46, 493},    // relative -7: -3 and -4
      {0, 1, 40000, 0, 0, 32767, 0, 0},   // LSB clamped; total = width + sides, clamped
      {0, 2, -40000, 0, 0, 0, -32768, 0},
  };
  for (const auto& c : cases) {
    // Each case works on its own copy, so the clamped values of one do not carry over to the next.
    ZKCharData x(ch);
    // The cast through int16_t keeps the two's complement pattern, so a negative start value would
    // read back correctly through SignedWord: -3 is stored as 65533.
    x.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(c.l0));
    x.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(c.r0));
    // The starting total is the two bearings plus 400, so 50 and 50 give 500. A typed 505 then
    // means d = 5, and the sides become 52 and 53.
    x.m_header[ZKCharData::kAdvanceWidth] = static_cast<std::uint16_t>(c.l0 + c.r0 + 400);
    ChangeRowMetrics(x, c.column, c.mode, c.value);
    EXPECT_EQ(x.SignedWord(ZKCharData::kLeftSideBearing), c.l) << c.value;
    EXPECT_EQ(x.SignedWord(ZKCharData::kRightSideBearing), c.r) << c.value;
    if (c.column == 3) EXPECT_EQ(x.m_header[ZKCharData::kAdvanceWidth], c.t) << c.value;
    // The lines must follow the clamped bearing, not the requested one: for 40000 the left line
    // lies 32767 before xMin.
    EXPECT_EQ(x.m_leftLine, x.SignedWord(ZKCharData::kXMin) - c.l);
    EXPECT_EQ(x.m_rightLine, x.SignedWord(ZKCharData::kXMax) + c.r);
  }
}

TEST_F(MetricsTableTest, ListRecordsItsColoursAndStateImageWidth) {
  CMetricsTableDlg dlg(fontView);
  dlg.SetDocumentWindow(doc, fontView);
  RunModal(dlg, [&](DialogDriver& d) {
    CListViewEx& list = dlg.m_list;
    // Three different colours are used, so a value recorded in the wrong member would be seen.
    list.SetTextColor(RGB(1, 2, 3));
    list.SetTextBkColor(RGB(4, 5, 6));
    list.SetBkColor(RGB(7, 8, 9));
    EXPECT_EQ(list.m_clrText, RGB(1, 2, 3));
    EXPECT_EQ(list.m_clrTextBk, RGB(4, 5, 6));
    EXPECT_EQ(list.m_clrBkgnd, RGB(7, 8, 9));
    EXPECT_EQ(list.GetTextColor(), RGB(1, 2, 3)) << "the default processing ran too";
    CImageList states;
    states.Create(12, 12, ILC_MASK, 2, 2);
    list.SetImageList(&states, LVSIL_STATE);
    // The offset is the width of one state image, here 12, and returns to 0 when the list is taken
    // away. The image list is local to this lambda, so it is detached before it goes out of scope.
    EXPECT_EQ(list.m_cxStateImageOffset, 12);
    EXPECT_EQ(list.GetImageList(LVSIL_STATE), &states);
    list.SetImageList(nullptr, LVSIL_STATE);
    EXPECT_EQ(list.m_cxStateImageOffset, 0);
    d.CloseBox();
  });
}

TEST_F(MetricsTableTest, StateImageClickTogglesTheOneMark) {
  CMetricsTableDlg dlg(fontView);
  dlg.SetDocumentWindow(doc, fontView);
  RunModal(dlg, [&](DialogDriver& d) {
    CListViewEx& list = dlg.m_list;
    CImageList states;
    states.Create(16, 16, ILC_MASK, 3, 1);
    list.SetImageList(&states, LVSIL_STATE);
    // Sends only the button release, 4 pixels inside the row's left edge and so within the
    // 16-pixel state image. The release alone must toggle the mark.
    auto clickState = [&](int row) {
      CRect r;
      list.GetItemRect(row, &r, LVIR_BOUNDS);
      const CPoint p(r.left + 4, r.CenterPoint().y);
      list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    };
    // The state image index sits in bits 12 to 15 and counts from 1, so 0x2000 gives 2. In this
    // test 1 stands for an unmarked row and 2 for the marked one.
    auto stateImage = [&](int row) { return (list.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) & 0xF; };
    clickState(2);
    EXPECT_EQ(list.m_nMarkedItem, 2);
    EXPECT_EQ(stateImage(2), 2u);
    EXPECT_EQ(list.GetItemState(2, LVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(1));
    clickState(5);
    EXPECT_EQ(list.m_nMarkedItem, 5);
    EXPECT_EQ(stateImage(2), 1u) << "the earlier mark goes";
    EXPECT_EQ(stateImage(5), 2u);
    clickState(5);
    // At most one row is marked at a time, and -1 means none.
    EXPECT_EQ(list.m_nMarkedItem, -1) << "a second click on the marked row unmarks it";
    EXPECT_EQ(stateImage(5), 1u);
    list.SetImageList(nullptr, LVSIL_STATE);
    d.CloseBox();
  });
}

// Narrow columns: a selected row is highlighted right of its bounds up to
// the client's edge, also after another row takes the selection (the strip
// is painted again); every row shows the application's icon, blended when
// selected.
TEST_F(MetricsTableTest, FullRowStripAndIcon) {
  CMetricsTableDlg dlg(fontView);
  dlg.SetDocumentWindow(doc, fontView);
  ASSERT_NE(dlg.m_hIcon, nullptr) << "the application's icon 128";
  RunModal(dlg, [&](DialogDriver& d) {
    CListViewEx& list = dlg.m_list;
    EXPECT_EQ(dlg.m_pSmallImages->GetImageCount(), 1);
    EXPECT_EQ(dlg.m_pLargeImages->GetImageCount(), 1);
    EXPECT_EQ(dlg.m_pLargeImages->ImageSize().cx, 32);
    list.m_bFullRowSel = 1;  // the dialog's list is not created by the class itself
    // Four columns of 45 pixels take 180 in all, which leaves a strip free to the right of the row
    // bounds.
    for (int c = 0; c < 4; ++c) list.SetColumnWidth(c, 45);
    list.EnsureVisible(0, FALSE);
    // A COLORREF keeps red in its lowest byte, so the channels are taken out one by one to build
    // the QColor.
    const QColor highlight(GetRValue(GetSysColor(COLOR_HIGHLIGHT)), GetGValue(GetSysColor(COLOR_HIGHLIGHT)),
                           GetBValue(GetSysColor(COLOR_HIGHLIGHT)));
    // Counts highlighted pixels along one horizontal line through the middle of the row and
    // returns them with the number scanned. The scan also ends at the image's edge.
    auto rowPixels = [&](int row, int x0, int x1) {
      const QImage img = orl::gui::test::GrabWindow(list);
      CRect r;
      list.GetItemRect(row, &r, LVIR_BOUNDS);
      int lit = 0, all = 0;
      for (int x = x0; x < x1 && x < img.width(); ++x, ++all)
        if (QColor(img.pixel(x, r.CenterPoint().y)) == highlight) ++lit;
      return std::pair<int, int>(lit, all);
    };
    CRect bounds, client;
    list.GetItemRect(rows[0], &bounds, LVIR_BOUNDS);
    list.GetClientRect(&client);
    ASSERT_LT(bounds.right + 20, list.m_cxClient);
    // The first pass selects rows[0]; the second moves the selection to rows[1], so the strip of
    // rows[0] has to be repainted without the highlight.
    for (int pass = 0; pass < 2; ++pass) {
      const int on = rows[pass], off = rows[1 - pass];
      list.SetItemState(off, 0, LVIS_SELECTED | LVIS_FOCUSED);
      list.SetItemState(on, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      orl::gui::test::Pump();
      const auto lit = rowPixels(on, bounds.right + 2, list.m_cxClient - 2);
      // More than nine tenths must be lit: of 200 pixels at least 181. An empty scan gives 0 > 0
      // and fails as well.
      EXPECT_GT(lit.first, lit.second * 9 / 10) << "the strip of the selected row, pass " << pass;
      const auto dark = rowPixels(off, bounds.right + 2, list.m_cxClient - 2);
      EXPECT_EQ(dark.first, 0) << "the strip of the row that lost the selection, pass " << pass;
    }
    // The icon in the rows: its pixels differ from the plain background.
    const QImage img = orl::gui::test::GrabWindow(list);
    // rows[2] is never selected here, so its icon is drawn unblended. White and grey pixels have
    // equal channels and do not count, since blue must exceed red by more than 60.
    CRect icon;
    list.GetItemRect(rows[2], &icon, LVIR_ICON);
    int inked = 0;
    for (int y = icon.top; y < icon.bottom; ++y)
      for (int x = icon.left; x < icon.left + 16 && x < icon.right; ++x)
        if (qBlue(img.pixel(x, y)) > qRed(img.pixel(x, y)) + 60) ++inked;
    EXPECT_GT(inked, 10) << "the blue G of the icon";
    d.CloseBox();
  });
}

// Saves a picture of the table with one row selected for viewing; only the saving is checked, not
// the pixels.
TEST_F(MetricsTableTest, Picture) {
  CMetricsTableDlg dlg(fontView);
  dlg.SetDocumentWindow(doc, fontView);
  RunModal(dlg, [&](DialogDriver& d) {
    dlg.m_list.SetItemState(rows[1], LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    orl::gui::test::Pump();
    EXPECT_TRUE(d.SavePng(std::string(ORL_BINARY_DIR) + "/glimret_dlg_150.png"));
    d.CloseBox();  // the table has no OK button
  });
}

}  // namespace
}  // namespace glimret::test
