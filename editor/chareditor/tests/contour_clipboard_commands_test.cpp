#include "editor/chareditor/contour_clipboard_commands.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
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

// ---------------------------------------------------------------- two processes on an X server

namespace {

// The copying child's character and selection, built the same way in the
// parent to know the stream.
void copy_source(ZKCharData& ch) {
  make_char(ch);
  Molvar_SelectContour(&ch, 1);
}

// The child side, selected by ORL_CONTOUR_CLIP_ROLE: "copy" places the
// contours and serves the selection; "paste" pastes into a fresh character
// and prints what arrived or the message shown.
TEST(ContourClipboardX, ChildRole) {
  const char* role = std::getenv("ORL_CONTOUR_CLIP_ROLE");
  if (!role) GTEST_SKIP() << "runs as a child of TwoProcessesAndXclip";
  orl::gui::test::InitApplication();
  orl::MessageBoxRecorder boxes;
  if (std::string(role) == "copy") {
    ZKCharData ch;
    copy_source(ch);
    chared::PasteState st{20.0f, 0, false};
    if (!chared::CopyContours(nullptr, ch, st)) std::printf("copy failed\n");
    std::printf("ready\n");
    std::fflush(stdout);
    orl::gui::test::PumpUntil([] { return false; }, 15000);  // serve the selection
  } else {
    orl::gui::test::PumpUntil([] { return chared::CanPasteContours(); }, 3000);
    ZKCharData into;
    into.m_leftLine = 50;
    into.m_rightLine = 650;
    chared::PasteState st{20.0f, 0, false};
    CharUndoHistory undo;
    if (chared::PasteContoursFromClipboard(nullptr, into, st, undo, empty_box())) {
      float x = 0, y = 0;
      std::int16_t k = 0;
      Molvar_GetZKPoint(&into, &x, &y, &k, 0);
      std::printf("pasted:%d:%u:%g:%g:%d\n", into.m_nContours, into.PointCount(), x, y, undo.Count());
    } else {
      std::printf("refused:%s:%d\n", boxes.boxes().empty() ? "" : boxes.boxes()[0].text.c_str(), undo.Count());
    }
  }
}

TEST(ContourClipboardX, TwoProcessesAndXclip) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString xclip = QStandardPaths::findExecutable("xclip");
  if (xvfb.isEmpty() || xclip.isEmpty()) GTEST_SKIP() << "needs Xvfb and xclip";
  orl::gui::test::InitApplication();
  QProcess server;
  server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
  ASSERT_TRUE(server.waitForReadyRead(10000));
  const QString display = ":" + QString::fromUtf8(server.readLine()).trimmed();
  const QString self = QString::fromLocal8Bit(::testing::internal::GetArgvs()[0].c_str());
  QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
  xenv.insert("DISPLAY", display);
  auto child = [&](const char* role, QProcess& p) {
    QProcessEnvironment env = xenv;
    env.insert("ORL_CONTOUR_CLIP_ROLE", role);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The X keymap library trips the sanitizer's strict string checks and
    // keeps its allocations: neither is ours to judge in the children.
    env.insert("ASAN_OPTIONS", "strict_string_checks=0:detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(self, {"--gtest_filter=ContourClipboardX.ChildRole"});
  };
  const QString mime = QString::fromStdString(orl::gui::ClipboardMimeType(chared::ContourClipboardFormat()));
  auto paste_child = [&]() {
    QProcess p;
    child("paste", p);
    EXPECT_TRUE(p.waitForFinished(20000));
    return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
  };

  QProcess copy;
  child("copy", copy);
  bool ready = false;
  while (!ready && copy.waitForReadyRead(10000))
    while (copy.canReadLine()) ready = ready || copy.readLine().startsWith("ready");
  ASSERT_TRUE(ready) << copy.readAllStandardError().toStdString();

  // xclip reads exactly the stream of the selected contour.
  ZKCharData source;
  copy_source(source);
  const auto stream = chared::SelectionBytes(source);
  QProcess reader;
  reader.setProcessEnvironment(xenv);
  reader.start(xclip, {"-selection", "clipboard", "-t", mime, "-o"});
  ASSERT_TRUE(reader.waitForFinished(10000));
  const QByteArray got = reader.readAllStandardOutput();
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), stream);

  // The other process pastes the contour: one contour of five points, one
  // undo step, moved by the first step; its empty character has LSB 0, so
  // x = 300 + 50 (the source's LSB) + 20, y = 200 + 20.
  const std::string pasted = paste_child();
  EXPECT_NE(pasted.find("pasted:1:5:370:220:1"), std::string::npos) << pasted;
  copy.kill();
  copy.waitForFinished(5000);

  // A block of bad counts placed by xclip is refused with string 114.
  const char bad[] = {'\x02', 0, 0, 0, '\x00', '\x00', '\x10', '\x00', 0, 0};
  QProcess writer;
  writer.setProcessEnvironment(xenv);
  writer.start(xclip, {"-quiet", "-selection", "clipboard", "-t", mime, "-i"});
  ASSERT_TRUE(writer.waitForStarted(5000));
  writer.write(bad, sizeof bad);
  writer.closeWriteChannel();
  orl::gui::test::Pump(300);
  const std::string refused = paste_child();
  EXPECT_NE(refused.find("refused:Failed to get Clipboard data!:0"), std::string::npos) << refused;
  writer.kill();
  writer.waitForFinished(5000);
  server.terminate();
  server.waitForFinished(5000);
}

}  // namespace
