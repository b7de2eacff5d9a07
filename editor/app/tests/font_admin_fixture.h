// Shared set-up of the font administration tests: a font window on a font,
// a layout file written beside the "program" (a scratch folder), the
// administration window opened through the font window's command, scripted
// questions, and a private data folder for the clipboard font.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "editor/app/admin_clipboard.h"
#include "editor/app/font_admin_frm.h"
#include "editor/app/font_admin_tables.h"
#include "editor/app/tests/view_fixture.h"
#include "platform/core/msgbox.h"
#include "platform/gui/wincalls.h"

namespace glimret::test {

struct LayoutRow {
  int brenno;
  std::string psname;
  long uni;
  int ansi;   // ANNumLat1, -1 none
  int quick;  // QDNum, -1 none
};

// A layout file with the columns BrennoNum, PSName, UNINum, ANNumLat1, QDNum.
inline void WriteLayout(const std::string& path, const std::vector<LayoutRow>& rows) {
  std::ofstream out(path);
  out << "Version 002.000\nStarttable\nBrennoNum;PSName;UNINum;ANNumLat1;QDNum\n";
  for (const LayoutRow& r : rows) {
    out << r.brenno << ";" << r.psname << ";" << r.uni << ";";
    if (r.ansi >= 0) out << r.ansi;
    out << ";";
    if (r.quick >= 0) out << r.quick;
    out << "\n";
  }
  out << "Endtable\n";
}

// A layout for a font of squares numbered 1..n: character k has Unicode
// 0x40 + k, ANSI code 0x40 + k and QuickDraw code 0x40 + k.
inline std::vector<LayoutRow> SquareRows(int n) {
  std::vector<LayoutRow> rows;
  for (int k = 1; k <= n; ++k) rows.push_back({k, "g" + std::to_string(k), 0x40 + k, 0x40 + k, 0x40 + k});
  return rows;
}

class FontAdminTest : public FontWindowTest {
 protected:
  void SetUp() override {
    FontWindowTest::SetUp();
    main->MoveWindow(0, 0, 1200, 1000);
    programDir = ScratchDir() + "/program_" + std::to_string(++s_serial);
    fs::create_directories(programDir);
    oldProgramDir = FontAdminFrm::s_strProgramDir;
    FontAdminFrm::s_strProgramDir = programDir;
    const char* old = std::getenv("ORL_CONFIG_ROOT");
    oldConfigRoot = old ? old : "";
    hadConfigRoot = old != nullptr;
    ::setenv("ORL_CONFIG_ROOT", (programDir + "/user").c_str(), 1);
    oldQuestions = Questions();
    Questions().confirm = [this](CWnd*, const std::string& text) {
      asked.push_back(text);
      if (answers.empty()) return 2;  // Cancel
      const int a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    Questions().merge = [this](CWnd*, int* mode) {
      ++mergeAsked;
      *mode = mergeMode;
      return mergeAnswer;
    };
  }
  void TearDown() override {
    Questions() = oldQuestions;
    FontAdminFrm::s_strProgramDir = oldProgramDir;
    if (hadConfigRoot) ::setenv("ORL_CONFIG_ROOT", oldConfigRoot.c_str(), 1);
    else ::unsetenv("ORL_CONFIG_ROOT");
    FontWindowTest::TearDown();
  }

  std::string LayoutPath() const { return programDir + "/glimret.cha"; }

  // The administration window of the font window `view`.
  FontAdminFrm* OpenAdmin(CGlimretView* view) {
    view->SendMessage(WM_COMMAND, kCmdFontAdmin);
    orl::gui::test::Pump();
    return dynamic_cast<FontAdminFrm*>(view->m_pFontAdminFrame);
  }

  // A synthetic font of `n` characters with a layout of `n` square rows,
  // opened in a font window (`view`), and that window's administration.
  FontAdminFrm* OpenAdminOfSquares(int n, CGlimretView** view) {
    WriteLayout(LayoutPath(), SquareRows(n));
    Open(SyntheticFont(n), view);
    return OpenAdmin(*view);
  }

  // Sets the client area to cx x cy (the window snaps it afterwards).
  static void SetClient(CWnd* w, int cx, int cy) {
    CRect o, c;
    w->GetWindowRect(&o);
    w->GetClientRect(&c);
    w->SetWindowPos(nullptr, 0, 0, cx + o.Width() - c.Width(), cy + o.Height() - c.Height(),
                    SWP_NOMOVE | SWP_NOZORDER);
    orl::gui::test::Pump();
  }
  static CSize Client(CWnd* w) {
    CRect c;
    w->GetClientRect(&c);
    return c.Size();
  }
  static void Click(FontAdminFrm* w, int cell, UINT flags = 0) {
    const CPoint p = w->GetCellRect(cell).CenterPoint();
    w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
  }
  static void Drag(FontAdminFrm* w, int cell, UINT flags = 0) {
    const CPoint p = w->GetCellRect(cell).CenterPoint();
    w->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
  }
  static std::vector<int> Selected(const FontAdminFrm* w) {
    std::vector<int> out;
    for (int i = 0; i < 256; ++i)
      if (w->m_bSelected[i]) out.push_back(i);
    return out;
  }

  std::string programDir;
  std::vector<int> answers;
  std::vector<std::string> asked;
  int mergeAsked = 0, mergeMode = 1, mergeAnswer = IDOK;

 private:
  static inline int s_serial = 0;
  std::string oldProgramDir, oldConfigRoot;
  bool hadConfigRoot = false;
  AdminQuestions oldQuestions;
};

}  // namespace glimret::test
