// Ferrow's dialog in process (ferrow_core with the test harness), and
// libFerrow.so loaded by a host program of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <set>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "background/ferrow.h"
#include "platform/core/child_process.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

using orl::gui::test::DialogDriver;

// The text of radio button 1005, the first of the alignment group.
const char* const kCentre = "\u4E2D\u592E";
const char* const kFace = "\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";

// What the dialog shows: the state a click on "..." must leave alone.
struct Shown {
  // The list entries in the order shown, which is the sorted one.
  std::vector<std::string> formats;
  // Starts at -2 because -1 is CB_ERR, the answer for a list without a selection.
  int formatSel = -2;
  std::string formatText, file;
  int codes = -1;
  std::vector<bool> radios;
  // The count of top-level widgets in the process, so a window opened by the click would make two
  // readings differ.
  int windows = 0;
  bool operator==(const Shown&) const = default;
};

// Must run inside a dialog script, while the controls exist. The cast to a reference throws when
// the window on top is some other dialog, so a reading never comes from the wrong one.
Shown Read(DialogDriver& d) {
  auto& dlg = dynamic_cast<CBackgroundCharDlg&>(d.Window());
  Shown s;
  for (int i = 0; i < dlg.m_formatList.GetCount(); ++i) {
    std::string t;
    dlg.m_formatList.GetLBText(i, t);
    s.formats.push_back(t);
  }
  s.formatSel = dlg.m_formatList.GetCurSel();
  s.formatText = d.Text(1000);
  s.file = d.Text(1001);
  s.codes = dlg.m_charCodes.GetCount();
  // One entry a button, so index 0 is 1005 and index 4 is 1009.
  for (int id = 1005; id <= 1009; ++id) s.radios.push_back(d.Checked(id));
  s.windows = static_cast<int>(QApplication::topLevelWidgets().size());
  return s;
}

// Runs GetBackgroundChar with a script for its dialog.
int RunFerrow(const orl::gui::test::Script& script, CWnd* parent = nullptr) {
  orl::gui::test::InitApplication();
  // The script has to be in place before the call, because GetBackgroundChar returns only after
  // its dialog has ended.
  orl::gui::test::ExpectModal(script);
  return GetBackgroundChar(parent, 0, 0);
}

// The script copies what the dialog shows into locals and cancels; the checks come after the call,
// when the dialog is already gone. Caption, size, initial selections and texts are compared with
// the template and with the members' initial values.
TEST(FerrowDialog, OpensAsTheTemplateSays) {
  const orl::res::DialogTemplate tpl = ferrow::BackgroundTemplate();
  Shown shown;
  std::string caption;
  QSize client;
  std::string texts;
  int r = RunFerrow([&](DialogDriver& d) {
    CString s;
    d.Window().GetWindowText(s);
    caption = s.GetString();
    RECT rc;
    d.Window().GetClientRect(&rc);
    client = QSize(rc.right - rc.left, rc.bottom - rc.top);
    shown = Read(d);
    // The separators keep the texts apart, so an empty or misplaced one changes the joined string.
    for (int id : {IDOK, IDCANCEL, 1002, 1005, 1006, 1007, 1008, 1009}) texts += d.Text(id) + "|";
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(caption, "Background");
  EXPECT_EQ(tpl.cx, 281);
  EXPECT_EQ(tpl.cy, 207);
  EXPECT_EQ(tpl.faceName, kFace);
  EXPECT_EQ(tpl.pointSize, 9);
  EXPECT_EQ(orl::gui::MapFaceName(kFace), "DejaVu Sans Mono");
  const orl::gui::DialogBaseUnits bu = orl::gui::BaseUnitsFor(kFace, 9);
  // The template's 281 by 207 units are turned into pixels with the base units of the same face
  // and size. They give the client area, without the caption and frame, which is why GetClientRect
  // is used above.
  const RECT px = orl::gui::DluToPixels(bu, 0, 0, 281, 207);
  EXPECT_EQ(client, QSize(px.right, px.bottom));
  EXPECT_EQ(shown.formats, (std::vector<std::string>{"BE", "SC", "ZI", "ZK"}));
  // ZK is added first in the template but sorted last, so it sits at index 3. It is selected
  // because m_format starts at -1, which takes the default case.
  EXPECT_EQ(shown.formatSel, 3);
  EXPECT_EQ(shown.formatText, "ZK");
  EXPECT_EQ(shown.file, "");
  EXPECT_EQ(shown.codes, 0);
  EXPECT_EQ(shown.radios, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(texts, std::string("OK|Cancel|...|") + kCentre + "|LSB|RSB|X min|Y min|");
  // The labels and the group box keep their Japanese texts.
  std::vector<std::string> statics;
  // The three labels and the group box share IDC_STATIC, so they can't be fetched by number and
  // are picked from the template in the order they were added.
  for (const orl::res::DialogItem& it : tpl.items)
    if (it.id == IDC_STATIC) statics.push_back(it.text);
  EXPECT_EQ(statics, (std::vector<std::string>{"\u30D5\u30A9\u30FC\u30DE\u30C3\u30C8\uFF1A",
                                               "\u66F8\u4F53\u30D5\u30A1\u30A4\u30EB\u540D\uFF1A",
                                               "\u6587\u5B57\u30B3\u30FC\u30C9",
                                               "\u5408\u308F\u305B\u308B\u65B9\u5F0F\uFF1A"}));
}

// Moves each kind of input away from its initial value first, so that a click that reset the
// dialog would show as well as one that opened something.
TEST(FerrowDialog, BrowseChangesNothing) {
  Shown before, after;
  int r = RunFerrow([&](DialogDriver& d) {
    d.Select(1000, 0);
    d.SetText(1001, "x.be");
    d.Click(1007);
    before = Read(d);
    d.Click(1002);
    // Lets pending events run, so an effect that comes only after the click has returned is still
    // caught by the second reading.
    orl::gui::test::Pump(50);
    after = Read(d);
    d.Click(IDOK);
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(before.file, "x.be");
  // 1007 is the third button of the group; choosing it clears 1005, which was set at the start.
  EXPECT_EQ(before.radios, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(after, before);
}

// OK gives 1; Cancel, Escape and the close box 0, whatever is chosen.
TEST(FerrowDialog, ResultWhateverIsChosen) {
  struct Case {
    const char* name;
    std::function<void(DialogDriver&)> end;
    int want;
  };
  // The ways to end the dialog. Enter is sent with the focus on a radio button, so it is the
  // default button, OK, that has to answer it.
  const Case ends[] = {
      {"OK", [](DialogDriver& d) { d.Click(IDOK); }, 1},
      {"Enter", [](DialogDriver& d) { d.Focus(1005); d.PressEnter(); }, 1},
      {"Cancel", [](DialogDriver& d) { d.Click(IDCANCEL); }, 0},
      {"Escape", [](DialogDriver& d) { d.PressEscape(); }, 0},
      {"close box", [](DialogDriver& d) { d.CloseBox(); }, 0},
  };
  // No choice at all, then one with list, file name and last radio button changed, then one that
  // also clicks the browse button.
  const std::function<void(DialogDriver&)> choices[] = {
      [](DialogDriver&) {},
      [](DialogDriver& d) { d.Select(1000, 0); d.SetText(1001, "/tmp/a.be"); d.Click(1009); },
      [](DialogDriver& d) { d.Select(1000, 2); d.Click(1006); d.Click(1002); },
  };
  // Five endings with three sets of choices make 15 separate dialogs, each started afresh by its
  // own call.
  for (const Case& c : ends)
    for (std::size_t k = 0; k < std::size(choices); ++k) {
      int r = RunFerrow([&](DialogDriver& d) {
        choices[k](d);
        c.end(d);
      });
      EXPECT_EQ(r, c.want) << c.name << " after choices " << k;
      EXPECT_FALSE(orl::gui::test::TimedOut()) << c.name;
    }
}

// The format member's codes select the format list's entry.
TEST(FerrowDialog, FormatMapping) {
  struct Case {
    int format;
    const char* selected;  // "" for no selection
  };
  // 2, 5 and -7 stand for codes without a case of their own, which fall to ZK like the initial -1.
  // Code 4 makes no selection, and a new list has none to keep.
  const Case cases[] = {{0, "BE"}, {1, "ZI"}, {3, "SC"}, {4, ""}, {-1, "ZK"}, {2, "ZK"}, {5, "ZK"}, {-7, "ZK"}};
  orl::gui::test::InitApplication();
  // The dialog is built here directly, so the test has to make Ferrow's state current itself, as
  // GetBackgroundChar does for its callers.
  AFX_MANAGE_STATE(ferrow::ModuleState());
  for (const Case& c : cases) {
    CBackgroundCharDlg dlg;
    // Set before the dialog runs, since OnInitDialog reads it once while opening.
    dlg.m_format = c.format;
    std::string sel;
    int index = -2;
    orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
      index = dlg.m_formatList.GetCurSel();
      // For code 4 the index is CB_ERR and there is no text to fetch, so sel stays empty and
      // matches the table.
      if (index >= 0) dlg.m_formatList.GetLBText(index, sel);
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(sel, c.selected) << c.format;
    if (*c.selected == 0) EXPECT_EQ(index, CB_ERR) << c.format;
  }
}

// The exchange fills the members at OK (they are not handed out).
TEST(FerrowDialog, ExchangeFillsTheMembers) {
  orl::gui::test::InitApplication();
  AFX_MANAGE_STATE(ferrow::ModuleState());
  CBackgroundCharDlg dlg;
  EXPECT_EQ(dlg.m_alignment, 0);
  EXPECT_EQ(dlg.m_format, -1);
  EXPECT_TRUE(dlg.m_fontFile.IsEmpty());
  // RunModal gives the dialog's own end code, IDOK here, and not the 1 that the export makes of
  // it.
  int r = orl::gui::test::RunModal(dlg, [](DialogDriver& d) {
    d.SetText(1001, "fonts/\u660E\u671D.be");
    d.Click(1008);
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(dlg.m_fontFile, "fonts/\u660E\u671D.be");
  // The member holds the position in the group, counted from 0: 1005 is 0, so 1008 is 3.
  EXPECT_EQ(dlg.m_alignment, 3);
  // The list showed ZK, yet the member keeps -1, because the exchange ties no value to the format
  // list.
  EXPECT_EQ(dlg.m_format, -1);
}

// A host with its own dialog 129 and application object: inside the call
// Ferrow's are current, after it the host's.
TEST(FerrowDialog, HostKeepsItsOwnDialogAndApplication) {
  orl::gui::test::InitApplication();
  // The host's application object must be the current one before the call, or the check that it
  // comes back afterwards would prove nothing; the assertion on AfxGetApp below makes sure of
  // that.
  CWinApp host("FerrowTestHost");
  // Registered in the host's state under Ferrow's number but with another caption, so the caption
  // tells which template a lookup found.
  orl::res::AddDialog(orl::res::DialogTemplate(129, 0, 0, 90, 40, "Host 129",
                                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)
                          .Add(orl::res::DefPushButton("OK", IDOK, 20, 20, 50, 14)));
  // Ferrow's module object is found by the name its constructor passes, and is compared below with
  // the one current inside the call.
  CWinApp* ferrowApp = orl::gui::FindLibraryModule("Ferrow");
  ASSERT_NE(ferrowApp, nullptr);
  EXPECT_TRUE(ferrowApp->IsKindOf(RUNTIME_CLASS(CWinApp)));
  EXPECT_NE(dynamic_cast<CFerrowApp*>(ferrowApp), nullptr);
  ASSERT_EQ(AfxGetApp(), &host);

  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr));
  CWinApp* inside = nullptr;
  std::string caption, template129;
  QWidget* owner = nullptr;
  int r = RunFerrow(
      [&](DialogDriver& d) {
        inside = AfxGetApp();
        CString s;
        d.Window().GetWindowText(s);
        caption = s.GetString();
        // The same lookup of 129 as after the call; only the module state that is current differs.
        template129 = orl::res::FindDialog(129)->caption;
        owner = d.Window().GetWidget()->parentWidget();
        d.Click(IDOK);
      },
      &parent);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(inside, ferrowApp);
  EXPECT_EQ(caption, "Background");
  EXPECT_EQ(template129, "Background");
  // The window handed to the export owns the dialog.
  EXPECT_EQ(owner, parent.GetWidget());
  EXPECT_EQ(AfxGetApp(), &host);
  EXPECT_EQ(orl::res::FindDialog(129)->caption, "Host 129");
  // The host's own dialog 129 still opens as its own.
  CDialog own(129);
  std::string ownCaption;
  orl::gui::test::RunModal(own, [&](DialogDriver& d) {
    CString s;
    d.Window().GetWindowText(s);
    ownCaption = s.GetString();
    d.Click(IDOK);
  });
  EXPECT_EQ(ownCaption, "Host 129");
  parent.DestroyWindow();
}

// libFerrow.so loaded by a program of its own, as other programs do.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  // Splits at newlines and keeps the lines that begin with the prefix. A last line without a
  // newline counts too: in "a\nb" the second search finds none, so end becomes 3 and "b" is taken.
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Searching backwards from position 0 can match only at the start of the line.
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    at = end + 1;
  }
  return out;
}

// Runs the host once for each ending and reads its printed lines. The offscreen platform needs no
// display, and a new process each time means that the library is loaded afresh.
TEST(FerrowLibrary, LoadedByAHostProgram) {
  struct Case {
    const char* mode;
    const char* result;
  };
  const Case cases[] = {{"ok", "result=1"}, {"cancel", "result=0"}, {"escape", "result=0"}, {"close", "result=0"}};
  for (const Case& c : cases) {
    orl::ChildRun run = orl::run_child({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", FERROW_HOST, FERROW_LIB, c.mode},
                                       {.time_limit_ms = 60000});
    ASSERT_TRUE(run.ok()) << c.mode << ": " << run.err;
    // Comparing whole vectors also demands that the line is printed exactly once.
    EXPECT_EQ(Lines(run.out, "result="), std::vector<std::string>{c.result}) << c.mode;
    // During the call Ferrow's state is current (its template 129, its
    // module object); after it the host's own are back.
    EXPECT_EQ(Lines(run.out, "during: "), std::vector<std::string>{"during: host_app=Ferrow host129=Background"});
    EXPECT_EQ(Lines(run.out, "after: "),
              std::vector<std::string>{"after: host_app=FerrowHost host129=Host dialog 129"});
    const std::vector<std::string> controls = Lines(run.out, "control: ");
    // Looks for a line anywhere in the list, so the order in which the host meets the widgets
    // doesn't matter.
    auto has = [&](const std::string& l) { return std::find(controls.begin(), controls.end(), l) != controls.end(); };
    EXPECT_TRUE(has("control: combo [BE,SC,ZI,ZK] current=\"ZK\"")) << run.out;
    EXPECT_TRUE(has(std::string("control: button \"") + kCentre + "\" checked=1")) << run.out;
    EXPECT_TRUE(has("control: button \"LSB\" checked=0")) << run.out;
    EXPECT_TRUE(has("control: edit \"\"")) << run.out;
    EXPECT_TRUE(has("control: list count=0")) << run.out;
    EXPECT_TRUE(has("control: group \"\u5408\u308F\u305B\u308B\u65B9\u5F0F\uFF1A\"")) << run.out;
  }
}

// A program that cannot show a window (no display, no platform named) gets
// 0 and goes on.
TEST(FerrowLibrary, NoDisplayGivesZero) {
  // In nowindow mode the host calls the export before it sets up any window system, so the
  // export's own check has to find that none can be used. The variables are removed because the
  // test's own environment may name a display.
  orl::ChildRun run = orl::run_child(
      {"/usr/bin/env", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", FERROW_HOST, FERROW_LIB,
       "nowindow"},
      {.time_limit_ms = 60000});
  // The host must also have ended normally: the call returned to it.
  ASSERT_TRUE(run.ok()) << run.err;
  EXPECT_EQ(Lines(run.out, "result="), std::vector<std::string>{"result=0"});
  // A display named but not there is no display either.
  run = orl::run_child({"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", "DISPLAY=:987", FERROW_HOST,
                        FERROW_LIB, "nowindow"},
                       {.time_limit_ms = 60000});
  ASSERT_TRUE(run.ok()) << run.err;
  EXPECT_EQ(Lines(run.out, "result="), std::vector<std::string>{"result=0"});
}

}  // namespace

namespace {

// The dialog on a real X server (Xvfb) of a host that loads libFerrow.so: a
// screenshot to look at, and the controls as the host reads them.
TEST(FerrowLibrary, ScreenshotUnderXvfb) {
  if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string png = std::string(ORL_BINARY_DIR) + "/background/ferrow_xvfb.png";
  // Removes the picture of an earlier run, which could otherwise pass for this one's.
  std::remove(png.c_str());
  // The X keymap library trips the sanitizer's strict string checks and
  // keeps its allocations: neither is ours to judge in the host.
  orl::ChildRun run = orl::run_child({"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY",
                                      "ASAN_OPTIONS=strict_string_checks=0:detect_leaks=0", "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 800x600x24", FERROW_HOST,
                                      FERROW_LIB, "ok", png},
                                     {.time_limit_ms = 60000});
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  EXPECT_EQ(Lines(run.out, "result="), std::vector<std::string>{"result=1"});
  EXPECT_EQ(Lines(run.out, "shot: "), std::vector<std::string>{"shot: saved"});
  EXPECT_EQ(Lines(run.out, "control: combo"), std::vector<std::string>{"control: combo [BE,SC,ZI,ZK] current=\"ZK\""});
  QImage shot(QString::fromStdString(png));
  ASSERT_FALSE(shot.isNull());
  // The size of the whole virtual screen, as given to Xvfb above, since the host grabs the screen
  // and not the dialog alone.
  EXPECT_EQ(shot.size(), QSize(800, 600));
  // The dialog's face colour and the list's white both show in its area.
  std::set<QRgb> colours;
  // Samples every seventh pixel of the upper left 480 by 300, 69 columns by 43 rows, which is
  // enough to tell a drawn dialog from an empty screen.
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 480; x += 7) colours.insert(shot.pixel(x, y));
  EXPECT_GT(colours.size(), 2u);
}

}  // namespace
