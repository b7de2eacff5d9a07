// The contour clipboard between two editor processes on an X server: a
// contour copied in one editor is pasted in the editor of another process,
// xclip reads the block as the little-endian stream of the format, and a
// block of bad counts that xclip puts there is refused with string 114.
// The test program is each process in turn (chosen by an environment
// variable), with the windows on the X server (QT_QPA_PLATFORM=xcb).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/chareditor/contour_clipboard_commands.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/harness.h"

namespace chared::test {
namespace {

constexpr UINT kCopy = 57634, kPaste = 57637;
constexpr const char* kRole = "ORL_OUTLINE_CLIP_ROLE";

int GlyphNumber(const char* name) {
  for (const auto& g : contourcheck::test::font_glyphs("lmr10", false))
    if (g.name == name) return g.number();
  return -1;
}

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutFloatLE(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  PutLE(out, u, 4);
}

// The copied contour (the inner one of "o") and the side bearing, as the
// record font gives them, read here without the editor.
struct Source {
  std::vector<std::int16_t> kinds;
  std::vector<float> x, y;
  int lsb = 0;
};
Source ReadSource(int number, int contour) {
  Source s;
  contourcheck::test::FontReader reader(Lmr10(), false);
  ZKCharData ch;
  EXPECT_EQ(reader.read(number, ch), 0);
  Molvar_SelectContour(&ch, contour);
  contourcheck::PointArrays a;
  EXPECT_TRUE(contourcheck::load_points(ch, a));
  for (std::size_t i = 0; i < a.kinds.size(); ++i)
    if (a.sel[i] != 0) s.kinds.push_back(a.kinds[i]), s.x.push_back(a.x[i]), s.y.push_back(a.y[i]);
  s.lsb = ch.SignedWord(ZKCharData::kLeftSideBearing);
  return s;
}
int SideBearingOf(int number) {
  contourcheck::test::FontReader reader(Lmr10(), false);
  ZKCharData ch;
  EXPECT_EQ(reader.read(number, ch), 0);
  return ch.SignedWord(ZKCharData::kLeftSideBearing);
}

// The child processes: "copy" copies the inner contour of "o" in its
// editor and keeps serving the clipboard; "paste" pastes into an editor on
// "H" and prints what arrived or the message it was given.
TEST(OutlineClipboardX, ChildRole) {
  const char* role = std::getenv(kRole);
  if (!role) GTEST_SKIP() << "runs as a child of TwoEditorProcesses";
  EditorDriver drv;
  orl::MessageBoxRecorder boxes;
  CGlimretDoc* doc = drv.OpenFont(drv.CopyOf(Lmr10(), std::string(role) + ".be"));
  ASSERT_NE(doc, nullptr);
  if (std::string(role) == "copy") {
    ViewCharEditor* ed = drv.OpenEditor(doc, GlyphNumber("o"));
    ASSERT_NE(ed, nullptr);
    Molvar_SelectContour(&ed->m_workChar, 1);
    drv.Command(ed, kCopy);
    std::printf("%s\n", boxes.boxes().empty() ? "ready" : boxes.boxes()[0].text.c_str());
    std::fflush(stdout);
    orl::gui::test::PumpUntil([] { return false; }, 60000);  // serve the selection until killed
    return;
  }
  ViewCharEditor* ed = drv.OpenEditor(doc, GlyphNumber("H"));
  ASSERT_NE(ed, nullptr);
  orl::gui::test::PumpUntil([] { return chared::CanPasteContours(); }, 3000);
  const int contours = ed->m_workChar.m_nContours;
  const unsigned points = ed->m_workChar.PointCount();
  drv.Command(ed, kPaste);
  contourcheck::PointArrays a;
  contourcheck::load_points(ed->m_workChar, a);
  if (boxes.boxes().empty() && a.kinds.size() > points) {
    int selected = 0;
    for (auto s : a.sel) selected += s != 0;
    std::printf("pasted:%d:%u:%.3f:%.3f:%d:%d\n", ed->m_workChar.m_nContours - contours,
                static_cast<unsigned>(a.kinds.size()) - points, a.x[points], a.y[points], ed->UndoHistory().Count(),
                selected);
  } else {
    std::printf("refused:%s:%d:%d\n", boxes.boxes().empty() ? "" : boxes.boxes()[0].text.c_str(),
                ed->UndoHistory().Count(), ed->m_workChar.m_nContours - contours);
  }
  ed->SetModified(FALSE);
}

TEST(OutlineClipboardX, TwoEditorProcesses) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString xclip = QStandardPaths::findExecutable("xclip");
  if (xvfb.isEmpty() || xclip.isEmpty()) GTEST_SKIP() << "needs Xvfb and xclip (scripts/deps.sh)";
  ASSERT_FALSE(Lmr10().empty());
  orl::gui::test::InitApplication();
  QProcess server;
  server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
  ASSERT_TRUE(server.waitForReadyRead(10000));
  const QString display = ":" + QString::fromUtf8(server.readLine()).trimmed();
  const QString self = QString::fromLocal8Bit(::testing::internal::GetArgvs()[0].c_str());
  QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
  xenv.insert("DISPLAY", display);
  auto child = [&](const char* role, QProcess& p) {
    QProcessEnvironment env = xenv;
    env.insert(kRole, role);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The X keymap library trips the sanitizer's strict string checks and
    // keeps its allocations: neither is ours to judge in the children.
    env.insert("ASAN_OPTIONS", "strict_string_checks=0:detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(self, {"--gtest_filter=OutlineClipboardX.ChildRole"});
  };
  auto paste_child = [&]() {
    QProcess p;
    child("paste", p);
    EXPECT_TRUE(p.waitForFinished(40000));
    return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
  };
  const QString mime = QString::fromStdString(orl::gui::ClipboardMimeType(chared::ContourClipboardFormat()));
  EXPECT_EQ(mime.toStdString().find("ZKCharacter") != std::string::npos, true) << mime.toStdString();

  QProcess copy;
  child("copy", copy);
  bool ready = false;
  std::string said;
  while (!ready && copy.waitForReadyRead(30000))
    while (copy.canReadLine()) {
      const QByteArray line = copy.readLine();
      said += line.toStdString();
      ready = ready || line.startsWith("ready");
    }
  ASSERT_TRUE(ready) << said << copy.readAllStandardError().toStdString();

  // The block as xclip reads it: n = 1, k, then x + LSB, y (float32) and
  // the kind (int16) of each point, little-endian, nothing else.
  const Source src = ReadSource(GlyphNumber("o"), 1);
  ASSERT_FALSE(src.kinds.empty());
  std::vector<std::uint8_t> want;
  PutLE(want, 1, 4);
  PutLE(want, static_cast<std::uint32_t>(src.kinds.size()), 4);
  for (std::size_t i = 0; i < src.kinds.size(); ++i) {
    PutFloatLE(want, src.x[i] + static_cast<float>(src.lsb));
    PutFloatLE(want, src.y[i]);
    PutLE(want, static_cast<std::uint16_t>(src.kinds[i]), 2);
  }
  QProcess reader;
  reader.setProcessEnvironment(xenv);
  reader.start(xclip, {"-selection", "clipboard", "-t", mime, "-o"});
  ASSERT_TRUE(reader.waitForFinished(10000));
  const QByteArray got = reader.readAllStandardOutput();
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), want);

  // The other process's editor on "H" takes it: one contour, one undo
  // step, only it selected, moved by the first paste step (2 % of 1000)
  // and placed by the side bearings.
  const std::string pasted = paste_child();
  char expect[160];
  std::snprintf(expect, sizeof expect, "pasted:1:%zu:%.3f:%.3f:1:%zu", src.kinds.size(),
                src.x[0] + src.lsb - SideBearingOf(GlyphNumber("H")) + 20.0f, src.y[0] + 20.0f, src.kinds.size());
  EXPECT_NE(pasted.find(expect), std::string::npos) << pasted << "\nwanted " << expect;
  copy.kill();
  copy.waitForFinished(5000);

  // Blocks of bad counts put there by xclip are refused with string 114
  // and change nothing.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {2, 0, 0, 0, 0, 0, 0x10, 0, 0, 0},               // a point count far beyond the bytes
      {0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0},            // an absurd contour count
      {1, 0, 0, 0, 0x31, 0x75, 0, 0, 0, 0, 0, 0, 0, 0}, // 30001 points in 6 bytes
  };
  for (const auto& blob : bad) {
    QProcess writer;
    writer.setProcessEnvironment(xenv);
    writer.start(xclip, {"-quiet", "-selection", "clipboard", "-t", mime, "-i"});
    ASSERT_TRUE(writer.waitForStarted(5000));
    writer.write(reinterpret_cast<const char*>(blob.data()), static_cast<qint64>(blob.size()));
    writer.closeWriteChannel();
    orl::gui::test::Pump(300);
    const std::string refused = paste_child();
    EXPECT_NE(refused.find("refused:Failed to get Clipboard data!:0:0"), std::string::npos) << refused;
    writer.kill();
    writer.waitForFinished(5000);
  }
  server.terminate();
  server.waitForFinished(5000);
}

}  // namespace
}  // namespace chared::test
