#include "editor/chareditor/contour_clipboard_commands.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <string>
#include <vector>

#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/harness.h"

namespace {

SelectionBox empty_box() {
  SelectionBox b{};
  b[0] = 3.4028235e38f;
  return b;
}

void add_square(ZKCharData& ch, float x0, float y0, float side) {
  std::int16_t kinds[] = {12, 13, 13, 13, 13};
  float xs[] = {x0, x0 + side, x0 + side, x0, x0};
  float ys[] = {y0, y0, y0 + side, y0 + side, y0};
  ASSERT_NE(Molvar_AddContour(&ch, kinds, xs, ys, 5), 0);
}

void make_char(ZKCharData& ch) {
  ch.m_leftLine = 50;
  ch.m_rightLine = 650;
  add_square(ch, 100, 0, 50);
  add_square(ch, 300, 200, 60);
  Molvar_DeSelectAllPoints(&ch);
}

QByteArray clipboard_bytes() {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  const QString type = QString::fromStdString(orl::gui::ClipboardMimeType(chared::ContourClipboardFormat()));
  return m != nullptr ? m->data(type) : QByteArray();
}

void put_clipboard_bytes(const QByteArray& bytes) {
  auto* m = new QMimeData;
  m->setData(QString::fromStdString(orl::gui::ClipboardMimeType(chared::ContourClipboardFormat())), bytes);
  QGuiApplication::clipboard()->setMimeData(m);
}

class ClipboardCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orl::gui::test::InitApplication(); }
  void SetUp() override { QGuiApplication::clipboard()->clear(); }
};

// The format's MIME type carries exactly the stream; another editor's
// paste gets the contours, offset by the step, only they selected.
TEST_F(ClipboardCommands, CopyPlacesTheStreamAndPasteAddsIt) {
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(orl::gui::ClipboardMimeType(chared::ContourClipboardFormat()),
            "application/x-orl-clipboard-ZKCharacter");
  ZKCharData from, into;
  make_char(from);
  make_char(into);
  EXPECT_FALSE(chared::CanCopyContours(from));
  Molvar_SelectContour(&from, 1);
  ASSERT_TRUE(chared::CanCopyContours(from));
  chared::PasteState st{20.0f, 5, false};
  ASSERT_TRUE(chared::CopyContours(nullptr, from, st));
  EXPECT_EQ(st.count, 0);
  EXPECT_TRUE(chared::CanPasteContours());
  const auto stream = chared::SelectionBytes(from);
  const QByteArray got = clipboard_bytes();
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), stream);

  CharUndoHistory undo;
  ASSERT_TRUE(chared::PasteContoursFromClipboard(nullptr, into, st, undo, empty_box()));
  EXPECT_EQ(into.m_nContours, 3);
  EXPECT_EQ(undo.Count(), 1);
  EXPECT_EQ(st.count, 1);
  float x = 0, y = 0;
  std::int16_t k = 0;
  ASSERT_NE(Molvar_GetZKPoint(&into, &x, &y, &k, 10), 0);
  EXPECT_FLOAT_EQ(x, 320.0f);
  EXPECT_FLOAT_EQ(y, 220.0f);
  EXPECT_NE(Molvar_IsContourSelected(&into, 2), 0);
  EXPECT_EQ(Molvar_HasSelectedPointInContour(&into, 0), 0);
  // Command 32786: no offset, the counter stays.
  ASSERT_TRUE(chared::PasteContoursInPlace(nullptr, into, st, undo, empty_box()));
  EXPECT_EQ(st.count, 1);
  EXPECT_FALSE(st.inPlace);
  ASSERT_NE(Molvar_GetZKPoint(&into, &x, &y, &k, 15), 0);
  EXPECT_FLOAT_EQ(x, 300.0f);
  EXPECT_TRUE(boxes.boxes().empty());
}

// Blocks of bad counts placed by another program, and an empty clipboard:
// string 114, nothing changed, no undo step.
TEST_F(ClipboardCommands, BadOrMissingBlocksAreRefusedWith114) {
  struct Case {
    const char* what;
    QByteArray bytes;
    bool put;
  };
  const char bad_n[] = {'\x05', 0, 0, 0, '\x01', 0, 0, 0};
  const char bad_k[] = {'\x01', 0, 0, 0, '\xff', '\xff', '\xff', '\x7f'};
  const Case cases[] = {{"nothing of the format", {}, false},
                        {"contour count beyond the block", QByteArray(bad_n, 8), true},
                        {"absurd point count", QByteArray(bad_k, 8), true},
                        {"empty block", QByteArray(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QGuiApplication::clipboard()->clear();
    if (c.put) put_clipboard_bytes(c.bytes);
    orl::MessageBoxRecorder boxes;
    ZKCharData work;
    make_char(work);
    chared::PasteState st{20.0f, 2, false};
    CharUndoHistory undo;
    EXPECT_FALSE(chared::PasteContoursFromClipboard(nullptr, work, st, undo, empty_box()));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Failed to get Clipboard data!");
    EXPECT_EQ(work.m_nContours, 2);
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_EQ(st.count, 2);
  }
}

// With the clipboard held open elsewhere: string 113; Cut keeps the
// contours (the data was not placed), Paste changes nothing.
TEST_F(ClipboardCommands, ClipboardThatCannotBeOpened) {
  ZKCharData work;
  make_char(work);
  Molvar_SelectContour(&work, 0);
  chared::PasteState st{20.0f, 3, false};
  CharUndoHistory undo;
  ASSERT_TRUE(OpenClipboard(nullptr));
  {
    orl::MessageBoxRecorder boxes;
    EXPECT_FALSE(chared::CutContours(nullptr, work, st, undo, empty_box()));
    EXPECT_FALSE(chared::CopyContours(nullptr, work, st));
    EXPECT_FALSE(chared::PasteContoursFromClipboard(nullptr, work, st, undo, empty_box()));
    ASSERT_EQ(boxes.boxes().size(), 3u);
    for (const auto& b : boxes.boxes()) EXPECT_EQ(b.text, "Failed to open Clipboard!");
  }
  CloseClipboard();
  EXPECT_EQ(work.m_nContours, 2);
  EXPECT_EQ(undo.Count(), 0);

  // Once it can be opened, Cut places the contour, then deletes it in one
  // undo step and keeps the counter. The paste brings it back, placed by
  // the side bearing: the cut made the LSB 250 (left line 50, x-min now
  // 300), so the square copied at LSB 50 lands 200 units further left.
  orl::MessageBoxRecorder boxes;
  st.count = 3;
  ASSERT_TRUE(chared::CutContours(nullptr, work, st, undo, empty_box()));
  EXPECT_EQ(work.m_nContours, 1);
  EXPECT_EQ(undo.Count(), 1);
  EXPECT_EQ(st.count, 3);
  EXPECT_EQ(work.SignedWord(ZKCharData::kLeftSideBearing), 250);
  ASSERT_TRUE(chared::PasteContoursInPlace(nullptr, work, st, undo, empty_box()));
  EXPECT_EQ(work.m_nContours, 2);
  float x = 0, y = 0;
  std::int16_t k = 0;
  ASSERT_NE(Molvar_GetZKPoint(&work, &x, &y, &k, 5), 0);
  EXPECT_FLOAT_EQ(x, -100.0f);
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
