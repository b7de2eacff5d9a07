// Registered clipboard formats carrying archives, in one process and
// between two processes on an X server (xcb).
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <string>

#include "platform/core/archive.h"
#include "platform/core/memfile.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/harness.h"

namespace {

constexpr const char* kFormatName = "ZKFontAdmin";

void PutRecord(int n, const char* name) {
  UINT fmt = RegisterClipboardFormat(kFormatName);
  CSharedFile f;
  {
    CArchive ar(&f, CArchive::store);
    ar << n << CString(name);
    ar.Close();
  }
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(fmt, f.Detach()), nullptr);
  ASSERT_TRUE(CloseClipboard());
}

// Reads the record back: "n name", or "error" when the block is damaged,
// or "none" when the clipboard has no such data.
std::string GetRecord() {
  UINT fmt = RegisterClipboardFormat(kFormatName);
  if (!IsClipboardFormatAvailable(fmt) || !OpenClipboard(nullptr)) return "none";
  std::string out = "none";
  if (HGLOBAL h = GetClipboardData(fmt)) {
    CSharedFile f;
    f.SetHandle(h, FALSE);
    try {
      CArchive ar(&f, CArchive::load);
      int n = 0;
      CString s;
      ar >> n >> s;
      out = std::to_string(n) + " " + s.GetString();
    } catch (const CArchiveException&) {
      out = "error";
    }
    f.Detach();  // the block stays the clipboard's
  }
  CloseClipboard();
  return out;
}

TEST(Clipboard, RegisteredFormatRoundTrips) {
  orl::gui::test::InitApplication();
  long before = orl::winmem::live_blocks();
  UINT fmt = RegisterClipboardFormat(kFormatName);
  EXPECT_GE(fmt, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat(kFormatName), fmt);  // one id per name
  EXPECT_NE(RegisterClipboardFormat("REZazoZevar"), fmt);
  EXPECT_EQ(orl::gui::ClipboardMimeType(fmt), "application/x-orl-clipboard-ZKFontAdmin");
  PutRecord(42, "Regular");
  EXPECT_TRUE(IsClipboardFormatAvailable(fmt));
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("REZazoZevar")));
  EXPECT_EQ(GetRecord(), "42 Regular");
  // Only one opener at a time; calls need an open clipboard.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetClipboardData(fmt), nullptr);
  EXPECT_EQ(orl::winmem::live_blocks(), before);  // no block left behind
}

TEST(Clipboard, TruncatedBlockIsCaught) {
  orl::gui::test::InitApplication();
  UINT fmt = RegisterClipboardFormat(kFormatName);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 6);  // the int, then a length byte of 9 and one letter
  auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
  p[0] = 5, p[4] = 9, p[5] = 'A';
  GlobalUnlock(h);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(fmt, h);
  CloseClipboard();
  EXPECT_EQ(GetRecord(), "error");
}

// The child side of the two-process test: selected by ORL_CLIP_ROLE.
TEST(Clipboard, ChildRole) {
  const char* role = std::getenv("ORL_CLIP_ROLE");
  if (!role) GTEST_SKIP() << "runs as a child of TwoProcessesUnderX";
  orl::gui::test::InitApplication();
  if (std::string(role) == "put") {
    PutRecord(7, "Bold Italic");
    std::printf("ready\n");
    std::fflush(stdout);
    orl::gui::test::PumpUntil([] { return false; }, 8000);  // serve the selection
  } else {
    std::printf("got:%s\n", GetRecord().c_str());
  }
}

TEST(Clipboard, TwoProcessesUnderX) {
  QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb";
  orl::gui::test::InitApplication();
  QProcess server;
  server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
  ASSERT_TRUE(server.waitForReadyRead(10000));
  QString display = ":" + QString::fromUtf8(server.readLine()).trimmed();
  QString self = QString::fromLocal8Bit(::testing::internal::GetArgvs()[0].c_str());
  auto child = [&](const char* role, QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORL_CLIP_ROLE", role);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    // The X keymap library trips the sanitizer's strict string checks and
    // keeps its allocations: neither is ours to judge in the children.
    env.insert("ASAN_OPTIONS", "strict_string_checks=0:detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(self, {"--gtest_filter=Clipboard.ChildRole"});
  };
  QProcess put, get;
  child("put", put);
  bool ready = false;
  while (!ready && put.waitForReadyRead(10000))
    while (put.canReadLine()) ready = ready || put.readLine().startsWith("ready");
  ASSERT_TRUE(ready) << put.readAllStandardError().toStdString();
  child("get", get);
  ASSERT_TRUE(get.waitForFinished(20000));
  std::string out = get.readAllStandardOutput().toStdString();
  EXPECT_NE(out.find("got:7 Bold Italic"), std::string::npos) << out << get.readAllStandardError().toStdString();
  put.kill();
  put.waitForFinished(5000);
  server.terminate();
  server.waitForFinished(5000);
}

}  // namespace
