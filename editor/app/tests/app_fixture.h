// Shared set-up of the application, document and dialog tests: a scratch
// folder, a CGlimretApp whose profile and raster tables live there, the
// start-up with a command line, and BE fonts (synthetic squares of the font
// window tests, lmr10 of the contour check tests).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "checker/splash_wnd.h"
#include "editor/app/child_frame.h"
#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "editor/app/tests/view_fixture.h"
#include "fontfiles/record_font.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace glimret::test {

inline std::string FreshDir(const std::string& name) {
  static int n = 0;
  fs::path p = fs::temp_directory_path() /
               ("glimret_app_" + std::to_string(::getpid()) + "_" + name + "_" + std::to_string(++n));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The lmr10 BE font of the contour check tests (body 1000).
inline std::string Lmr10Font() {
  std::string why;
  const std::string path = contourcheck::test::be_font("lmr10", &why);
  EXPECT_FALSE(path.empty()) << why;
  return path;
}

// The texts of the recorded message boxes, joined.
inline std::string Boxes(const orl::MessageBoxRecorder& r) {
  std::string s;
  for (const auto& b : r.boxes()) s += b.text + "\n---\n";
  return s;
}

// A started application in a scratch folder.
class AppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orl::gui::test::InitApplication(); }
  void SetUp() override {
    dir = FreshDir("app");
    app = std::make_unique<CGlimretApp>();
    app->m_strProfilePath = dir + "/glimret.ini";
    app->m_pszProfileName = app->m_strProfilePath.c_str();  // the Tip section too
    app->m_strTableDirectory = dir;
    RegisterGlimretResources();
    // Raster tables beside the program (a test that wants none removes them).
    std::string grey(2, '\0');
    for (int r = 0; r < 256; ++r)
      for (int w = 0; w < 6; ++w) {
        const int v = w == 3 ? 255 - r : 0;
        grey += static_cast<char>(v & 0xFF);
        grey += static_cast<char>(v >> 8);
      }
    WriteBytes(dir + "/Raster.Tab", grey);
    WriteBytes(dir + "/RasterColor.Tab", std::string("\x01\0\0\0\xFF\0\0\0", 8));
  }
  void TearDown() override { Stop(); }

  // InitInstance with the arguments after the program's name.
  BOOL Start(std::vector<std::string> args = {}) {
    argv_.clear();
    argv_.push_back("glimret");
    for (auto& a : args) argv_.push_back(a);
    ptrs_.clear();
    for (auto& a : argv_) ptrs_.push_back(a.data());
    ptrs_.push_back(nullptr);
    app->m_argc = static_cast<int>(argv_.size());
    app->m_argv = ptrs_.data();
    const BOOL ok = app->InitInstance();
    // The start-up picture would take the first click of a script.
    if (CSplashWnd* splash = CSplashWnd::Shown()) splash->HideSplashScreen();
    orl::gui::test::Pump();
    started_ = true;
    return ok;
  }
  // Closes every font without questions, the main window, ExitInstance.
  void Stop() {
    if (!app) return;
    if (started_) {
      if (app->m_pDocTemplate) app->m_pDocTemplate->CloseAllDocuments(TRUE);
      if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) app->m_pMainWnd->DestroyWindow();
      app->m_pMainWnd = nullptr;
      app->ExitInstance();
    }
    orl::gui::test::Pump();
    app.reset();
    started_ = false;
  }
  CMainFrame* Main() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }
  std::vector<CGlimretDoc*> Docs() const {
    std::vector<CGlimretDoc*> out;
    if (!app->m_pDocTemplate) return out;
    for (POSITION p = app->m_pDocTemplate->GetFirstDocPosition(); p;)
      out.push_back(dynamic_cast<CGlimretDoc*>(app->m_pDocTemplate->GetNextDoc(p)));
    return out;
  }
  static CGlimretView* ViewOf(CGlimretDoc* doc) { return doc ? doc->GetFontView() : nullptr; }

  std::string dir;
  std::unique_ptr<CGlimretApp> app;

 private:
  std::vector<std::string> argv_;
  std::vector<char*> ptrs_;
  bool started_ = false;
};

// One character of a font through the record-file layer.
struct StoredChar {
  std::vector<float> header;
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  bool operator==(const StoredChar& o) const {
    return header == o.header && codes == o.codes && x == o.x && y == o.y;
  }
};

// Every character of a BE font, in index order, read through the record
// layer (number -> record); the header's count and body in *count, *body.
inline std::vector<std::pair<int, StoredChar>> StoredChars(const std::string& path, int* count = nullptr,
                                                           int* body = nullptr, std::string* format = nullptr) {
  std::vector<std::pair<int, StoredChar>> out;
  orl::rws::RecordFont f(77);
  if (f.open(path, true) != 0) return out;
  const std::int16_t* h = f.header();
  const int n = static_cast<std::uint16_t>(h[58]);
  if (count) *count = n;
  if (body) *body = static_cast<std::uint16_t>(h[60]);
  if (format) *format = f.format();
  for (int i = 0; i < n; ++i) {
    // Numbers above 32767 are stored as the number minus 65535.
    int number = h[72 + 3 * i] < 0 ? h[72 + 3 * i] + 65535 : h[72 + 3 * i];
    orl::rws::Character c;
    if (f.be("READ ", &number, c, true) != 0) continue;
    StoredChar s;
    s.header.assign(c.header.begin(), c.header.end());
    s.codes = c.codes;
    s.x = c.x;
    s.y = c.y;
    out.emplace_back(number, std::move(s));
  }
  f.close();
  return out;
}

}  // namespace glimret::test
