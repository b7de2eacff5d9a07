// The glimret program as a user meets it, on a private Xvfb display, with
// BE fonts imported from Liberation Serif by wrxbase: a double click on a
// cell opens the character editor, its keys move and undo and save, the
// menus switch with the editor and show their keys as Qt writes them, the
// Metrics Editor shows a line of text with its side bearings, Metrics Table
// and Tip of the Day open, the window manager's close and File > Exit end
// the program with status 0 after writing the profile, two displays keep
// two programs, "/p" without a printer writes a PDF, the Pen keeps every
// click, File > Print in an editor prints one page, an untouched font
// saves byte-identical, and the idle program with its status bar on uses
// no CPU to speak of. Screenshots of each step are kept in
// test-output/glimret-desktop/<test>/ of the build.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/app/tests/desktop/glimret_session.h"
#include "fontfiles/record_font.h"
#include "platform/gui/harness.h"

namespace glimret::desktop {
namespace {

namespace fs = std::filesystem;

const char* const kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// The standard layout numbers A and V as 101 and 122.
constexpr int kCharA = 101;


// A character of a BE font as the record-file layer reads it.
struct Char {
  bool ok = false;
  std::vector<float> x, y;
  std::vector<std::int16_t> codes, dir;
  float lsb = 0, rsb = 0, advance = 0;
  // The points of each contour: (x, y, code).
  struct Point {
    float x, y;
    int code;
  };
  std::vector<std::vector<Point>> Contours() const {
    std::vector<std::vector<Point>> out;
    if (dir.size() < 2) return out;
    for (const orl::rws::ContourRange& c : orl::rws::contours(dir.data())) {
      std::vector<Point> points;
      for (int i = c.first; i <= c.last && i >= 1 && static_cast<std::size_t>(i) <= x.size(); ++i)
        points.push_back({x[i - 1], y[i - 1], codes[i - 1]});
      out.push_back(points);
    }
    return out;
  }
};
Char ReadCharacter(const std::string& path, int number) {
  Char out;
  orl::rws::RecordFont f(44);
  if (f.open(path, true, true) != 0) return out;
  orl::rws::Character c;
  int n = number;
  out.ok = f.be("READ ", &n, c, true) == 0;
  out.x = c.x, out.y = c.y;
  out.codes = c.codes, out.dir = c.dir;
  out.lsb = c.header[orl::rws::kSlotLsb];
  out.rsb = c.header[orl::rws::kSlotRsb];
  out.advance = c.header[orl::rws::kSlotAdvance];
  f.close();
  return out;
}

bool Has(const std::vector<WindowEntry>& list, const std::function<bool(const WindowEntry&)>& pred) {
  return std::any_of(list.begin(), list.end(), pred);
}
auto Class(const std::string& cls) {
  return [cls](const WindowEntry& e) { return e.cls == cls && e.visible; };
}
auto BarItem(const std::string& text) {
  return [text](const WindowEntry& e) { return e.cls == "menubar-item" && e.text == text; };
}
auto Control(const std::string& cls, int id) {
  return [cls, id](const WindowEntry& e) { return e.cls == cls && e.id == id && e.visible; };
}

// A started program on its own display with one imported font.
class GlimretDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orl::gui::test::InitApplication(); }
  void SetUp() override {
    if (!fs::exists(kSerif) || !fs::exists(kSans)) GTEST_SKIP() << "fonts-liberation2 is not installed";
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << "no " << tool << " (scripts/deps.sh)";
    session = std::make_unique<DesktopSession>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(session->StartDisplay()) << session->Error();
    font = session->ImportFont(kSerif);
    ASSERT_FALSE(font.empty()) << session->Error();
  }
  // Starts the program on `args` and waits for its main window.
  void Start(const std::vector<std::string>& args, const std::string& title) {
    ASSERT_TRUE(session->StartProgram(args)) << session->Error();
    ASSERT_NE(session->WaitForTitle("^" + title + "$"), 0u) << session->Output();
    // The splash window stays until the first click, as for a user: a
    // click on the empty MDI area.
    session->Click(900, 900, 500);
    session->FocusMainWindow();
  }
  // The window manager's close of the main window ends the program with
  // status 0 within a few seconds (20 on a busy machine under the sanitizer).
  void CloseAndExpectTheEnd() {
    ASSERT_TRUE(session->CloseMainWindow()) << session->Error();
    const std::optional<int> status = session->WaitForExit(20000);
    if (!status) session->Shot("not-ended");
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close\n" << session->Output();
    EXPECT_EQ(*status, 0) << session->Output();
  }

  // A double click on the font window's first cell (A) opens its editor
  // with the focus; the editor's window.
  std::optional<WindowEntry> OpenEditorOnA() {
    auto view = session->WaitFor(Class("CGlimretView"));
    if (!view) return std::nullopt;
    session->DoubleClick(view->x + 15, view->y + 20);
    auto editor = session->WaitFor([](const WindowEntry& e) { return e.cls == "ViewCharEditor" && e.focus; });
    session->FocusMainWindow();
    return editor;
  }

  std::unique_ptr<DesktopSession> session;
  std::string font;
};

// Ghostscript's page count of a PDF; -1 when it cannot tell.
int PdfPageCount(DesktopSession& s, const std::string& pdf) {
  std::string out;
  if (s.Run("gs", {"-q", "-dNODISPLAY", "-dNOSAFER", "-sFile=" + pdf, "-c", "File (r) file runpdfbegin pdfpagecount = quit"},
            &out) != 0)
    return -1;
  std::istringstream in(out);
  int n = -1;
  in >> n;
  return in ? n : -1;
}

// Whether Ghostscript finds ink on the PDF's first page (its bbox device).
bool PdfHasInk(DesktopSession& s, const std::string& pdf) {
  std::string out;
  if (s.Run("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", "-dFirstPage=1", "-dLastPage=1", pdf},
            &out) != 0)
    return false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const std::size_t at = out.find("%%BoundingBox:");
  return at != std::string::npos && std::sscanf(out.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1) == 4 &&
         x1 > x0 && y1 > y0;
}

TEST_F(GlimretDesktop, EveryClassMadeByNameIsInTheProgram) {
  std::string out;
  EXPECT_EQ(session->Run(GlimretProgram(), {"--named-classes"}, &out), 0) << out;
  for (const char* cls : {"FontAdminFrm", "MetricsFrmWnd", "CMetricsTableDlg", "CPrintOptionsDlg", "MetricsInputWnd",
                          "MetricsWnd", "MetricsInfoWnd"})
    EXPECT_NE(out.find(std::string(cls) + " created"), std::string::npos) << cls << "\n" << out;
}

// Double click, keys, undo, the menus of the editor and of the font window,
// and the close.
TEST_F(GlimretDesktop, DoubleClickOpensTheEditorWhoseKeysMoveUndoAndSave) {
  const Char before = ReadCharacter(font, kCharA);
  ASSERT_TRUE(before.ok && !before.x.empty());
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  // The font window's menu, with Save Font As and an enabled Exit.
  auto view = session->WaitFor(Class("CGlimretView"));
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(Has(session->Windows(), BarItem("&Tools")));
  session->Shot("1-font-window");

  // A double click on the first cell opens the editor of A, with the focus.
  session->DoubleClick(view->x + 15, view->y + 20);
  auto editor = session->WaitFor([](const WindowEntry& e) { return e.cls == "ViewCharEditor" && e.focus; });
  ASSERT_TRUE(editor.has_value()) << "no editor after the double click";
  EXPECT_TRUE(session->WaitFor(Class("ViewCharFrame")).has_value());
  // The main window shows the editor's menus; their keys read as Qt writes them.
  EXPECT_TRUE(Has(session->Windows(), BarItem("&Tools")));
  session->Shot("2-editor");
  session->FocusMainWindow();
  session->Keys({"ctrl+a", "Right", "ctrl+s"}, 500);
  const Char moved = ReadCharacter(font, kCharA);
  ASSERT_TRUE(moved.ok);
  ASSERT_EQ(moved.x.size(), before.x.size());
  EXPECT_NE(moved.x, before.x) << "Ctrl+A, Right, Ctrl+S left A as it was";
  EXPECT_EQ(moved.y, before.y);
  session->Shot("3-moved");
  session->Keys({"ctrl+z", "ctrl+s"}, 500);
  const Char undone = ReadCharacter(font, kCharA);
  EXPECT_EQ(undone.x, before.x) << "Ctrl+Z did not bring A back";
  EXPECT_EQ(undone.y, before.y);

  // The editor's menus read their keys as Qt writes them.
  ASSERT_TRUE(session->ChooseMenu("&Tools", "Arrow\tAlt+A")) << "no \"Arrow\\tAlt+A\" in Tools";
  session->Shot("4-tools-menu");
  // Closing the last editor (the close button at the right end of its
  // window's title bar) brings back the font window's menus.
  auto frame = session->WaitFor(Class("ViewCharFrame"));
  ASSERT_TRUE(frame.has_value());
  session->Click(frame->x + frame->width - 12, frame->y - 12, 1000);
  auto bar = session->Windows();
  EXPECT_FALSE(Has(bar, Class("ViewCharFrame"))) << "the editor stayed open";
  EXPECT_FALSE(Has(bar, BarItem("&Tools")));
  EXPECT_FALSE(Has(bar, BarItem("&Special")));
  EXPECT_FALSE(Has(bar, BarItem("&Background")));
  EXPECT_TRUE(Has(bar, BarItem("&Batch")));
  session->Shot("5-editor-closed");

  CloseAndExpectTheEnd();
  EXPECT_TRUE(fs::exists(session->ProfilePath())) << "no profile after the close";
}

TEST_F(GlimretDesktop, FileMenuSavesAsAndExitEndsTheProgramThatStartsAgain) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  // The File menu holds Save Font As and an enabled Exit.
  {
    const std::vector<WindowEntry> items = session->OpenMenu("&File");
    ASSERT_FALSE(items.empty()) << "the File menu did not open";
    EXPECT_TRUE(Has(items, [](const WindowEntry& e) {
      return e.cls == "menu-item" && e.text == "Save Font &As...\tCtrl+Shift+S" && e.enabled;
    })) << "no Save Font As in File";
    EXPECT_TRUE(Has(items, [](const WindowEntry& e) { return e.cls == "menu-item" && e.text == "E&xit" && e.enabled; }))
        << "File > Exit is not enabled";
    session->Shot("1-file-menu");
    session->Keys({"Escape"}, 500);
  }
  CloseAndExpectTheEnd();
  ASSERT_TRUE(fs::exists(session->ProfilePath()));
  // A second start with the font shows it (no invisible program takes it).
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  EXPECT_TRUE(session->WaitFor(Class("CGlimretView")).has_value());
  session->Shot("2-second-start");
  // File > Exit ends it too.
  ASSERT_TRUE(session->ChooseMenu("&File", "E&xit"));
  const std::optional<int> status = session->WaitForExit(10000);
  ASSERT_TRUE(status.has_value()) << "File > Exit did not end the program\n" << session->Output();
  EXPECT_EQ(*status, 0);
}

// The font window maximised in a larger main window: more columns of the
// same cells, and a vertical scroll bar at the window's right edge.
TEST_F(GlimretDesktop, MaximisedFontWindowShowsMoreColumnsAndAScrollBar) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  auto before = session->WaitFor(Class("CGlimretView"));
  ASSERT_TRUE(before.has_value());
  // The columns: the cells (30 x 45 windows) of the window's first row.
  auto columns = [&](const WindowEntry& view) {
    int n = 0;
    for (const WindowEntry& e : session->Windows())
      n += e.cls == "CWnd" && e.visible && e.width == 30 && e.height == 45 && e.y == view.y &&
           e.x + e.width <= view.x + view.width;
    return n;
  };
  const int narrow = columns(*before);
  session->Shot("1-font-window");
  const unsigned long main = session->WaitForTitle("^Glimret", 5000);
  ASSERT_NE(main, 0u);
  std::string out;
  ASSERT_EQ(session->Run("xdotool", {"windowsize", std::to_string(main), "1260", "1000"}, &out), 0) << out;
  Sleep(800);
  // A double click on the font window's title bar maximises it.
  session->DoubleClick(before->x + 60, before->y - 12, 1200);
  auto after = session->WaitFor(
      [&](const WindowEntry& e) { return e.cls == "CGlimretView" && e.visible && e.width > before->width + 300; });
  session->Shot("2-font-window-maximised");
  ASSERT_TRUE(after.has_value()) << "the font window did not grow";
  const int wide = columns(*after);
  EXPECT_GT(wide, narrow + 10) << narrow << " columns before, " << wide << " maximised";
  auto bar = session->WaitFor([&](const WindowEntry& e) {
    return e.cls == "QScrollBar" && e.visible && e.text.rfind("vertical 0..", 0) == 0 &&
           e.x + e.width == after->x + after->width;
  });
  EXPECT_TRUE(bar.has_value()) << "no vertical scroll bar at the font window's right edge";
  CloseAndExpectTheEnd();
}

// The Pen in a character editor: four contours of four corner clicks
// each, every one closed by a click on its start, are saved as four
// closed contours of four corners.
TEST_F(GlimretDesktop, PenDrawsFourContoursOfFourClicksEach) {
  const Char before = ReadCharacter(font, kCharA);
  ASSERT_TRUE(before.ok);
  const std::size_t contoursBefore = before.Contours().size();
  ASSERT_GT(contoursBefore, 0u);
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  const std::optional<WindowEntry> editor = OpenEditorOnA();
  ASSERT_TRUE(editor.has_value()) << "no editor after the double click";
  ASSERT_TRUE(session->ChooseMenu("&Tools", "Pen Tool\tAlt+Q")) << "no Pen Tool in Tools";
  // Squares of 50 pixels down the editor's left side, left of A and of
  // its em frame.
  ASSERT_GT(editor->height, 620);
  for (int k = 0; k < 4; ++k) {
    const int x0 = editor->x + 40, y0 = editor->y + 40 + 160 * k;
    const int corners[4][2] = {{x0, y0}, {x0 + 50, y0}, {x0 + 50, y0 + 50}, {x0, y0 + 50}};
    for (const auto& c : corners) session->Click(c[0], c[1], 150);
    session->Click(x0, y0, 300);  // on the start: the contour closes
  }
  session->Shot("1-pen-contours");
  session->Keys({"ctrl+s"}, 800);
  const Char after = ReadCharacter(font, kCharA);
  ASSERT_TRUE(after.ok);
  const std::vector<std::vector<Char::Point>> contours = after.Contours();
  ASSERT_EQ(contours.size(), contoursBefore + 4) << "the saved A has not four contours more";
  for (std::size_t k = contoursBefore; k < contours.size(); ++k) {
    const std::vector<Char::Point>& c = contours[k];
    SCOPED_TRACE("new contour " + std::to_string(k - contoursBefore + 1));
    // Its start, three corners and the closing corner on the start.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].code, orl::rws::kStart);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(c[i].code, orl::rws::kCorner) << "point " << i;
    EXPECT_EQ(c[4].x, c[0].x);
    EXPECT_EQ(c[4].y, c[0].y);
    // Four distinct corners of an axis-aligned square (y up in the font).
    EXPECT_LT(c[0].x, c[1].x);
    EXPECT_EQ(c[0].y, c[1].y);
    EXPECT_EQ(c[1].x, c[2].x);
    EXPECT_GT(c[1].y, c[2].y);
    EXPECT_EQ(c[2].y, c[3].y);
    EXPECT_EQ(c[3].x, c[0].x);
  }
  CloseAndExpectTheEnd();
}

// File > Print with a character editor active prints its character: the
// print dialog's PDF printer (its output file as the dialog proposes it)
// gets one page with the glyph on it.
TEST_F(GlimretDesktop, PrintFromTheEditorWritesOnePage) {
  if (QStandardPaths::findExecutable("gs").isEmpty()) GTEST_SKIP() << "no gs (scripts/deps.sh)";
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(OpenEditorOnA().has_value()) << "no editor after the double click";
  const std::string pdf = session->Home() + "/print.pdf";
  ASSERT_TRUE(session->ChooseMenu("&File", "&Print...\tCtrl+P")) << "no Print in the editor's File menu";
  const unsigned long dialog = session->WaitForTitle("^Print$", 10000);
  session->Shot("1-print-dialog");
  ASSERT_NE(dialog, 0u) << "no print dialog";
  ASSERT_EQ(session->Run("xdotool", {"windowfocus", "--sync", std::to_string(dialog)}), 0);
  // Return takes the dialog's default button, Print.
  session->Keys({"Return"}, 500);
  // The file is whole once the print ended and the dialog is gone.
  for (int i = 0; i < 100 && (session->WaitForTitle("^Print", 100) != 0 || !fs::exists(pdf)); ++i) Sleep(200);
  Sleep(500);
  session->Shot("2-printed");
  ASSERT_TRUE(fs::exists(pdf)) << "nothing printed to " << pdf << "\n" << session->Output();
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(PdfPageCount(*session, pdf), 1) << "the editor printed more than its character";
  EXPECT_TRUE(PdfHasInk(*session, pdf)) << "the printed page is blank";
  CloseAndExpectTheEnd();
}

// A font opened and saved untouched stays byte for byte what it was: from
// the font window's File > Save, from an editor's Ctrl+S with nothing
// changed, and after the program's end.
TEST_F(GlimretDesktop, UntouchedFontSavesByteIdentical) {
  const std::string original = ReadAll(font);
  ASSERT_FALSE(original.empty());
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(session->WaitFor(Class("CGlimretView")).has_value());
  ASSERT_TRUE(session->ChooseMenu("&File", "&Save\tCtrl+S")) << "no Save in the font window's File menu";
  Sleep(500);
  EXPECT_TRUE(ReadAll(font) == original) << "File > Save changed the untouched font";
  ASSERT_TRUE(OpenEditorOnA().has_value()) << "no editor after the double click";
  session->Keys({"ctrl+s"}, 800);
  EXPECT_TRUE(ReadAll(font) == original) << "the editor's Save changed the untouched font";
  session->Shot("1-saved");
  CloseAndExpectTheEnd();
  EXPECT_TRUE(ReadAll(font) == original) << "the font changed when the program ended";
}

// The Measurement tool shows the measurement bar beside the display bar:
// the editor's window stays where it was, and the bar's read-out is
// whole.
TEST_F(GlimretDesktop, MeasurementBarLeavesTheWorkspaceInPlace) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(OpenEditorOnA().has_value()) << "no editor after the double click";
  auto frame = session->WaitFor(Class("ViewCharFrame"));
  ASSERT_TRUE(frame.has_value());
  session->Shot("1-editor");
  ASSERT_TRUE(session->ChooseMenu("&Tools", "Measurement\tAlt+S")) << "no Measurement in Tools";
  auto bar = session->WaitFor([](const WindowEntry& e) { return e.cls == "CDialogBar" && e.visible; }, 5000);
  session->Shot("2-measurement-bar");
  ASSERT_TRUE(bar.has_value()) << "no measurement bar";
  auto moved = session->WaitFor(Class("ViewCharFrame"));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->y, frame->y) << "the workspace moved down when the measurement bar appeared";
  EXPECT_EQ(moved->x, frame->x);
  // Every label of the bar lies inside it, on the screen.
  int labels = 0;
  for (const WindowEntry& e : session->Windows())
    if (e.cls == "CStatic" && e.visible && e.y >= bar->y && e.y < bar->y + bar->height && e.x >= bar->x &&
        e.x < bar->x + bar->width) {
      ++labels;
      EXPECT_LE(e.x + e.width, bar->x + bar->width) << e.text;
      EXPECT_LE(e.y + e.height, bar->y + bar->height) << e.text;
    }
  EXPECT_GT(labels, 0);
  EXPECT_LE(bar->x + bar->width, 1280);
  CloseAndExpectTheEnd();
}

TEST_F(GlimretDesktop, MetricsEditorShowsTheLineWithItsSideBearings) {
  const Char a = ReadCharacter(font, kCharA);
  ASSERT_TRUE(a.ok);
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(session->ChooseMenu("F&ont", "Metrics Editor"));
  auto input = session->WaitFor(Control("CEdit", 1075));
  ASSERT_TRUE(input.has_value()) << "the Metrics Editor has no text line";
  ASSERT_TRUE(session->WaitFor(Class("MetricsInputWnd")).has_value());
  auto view = session->WaitFor(Class("MetricsWnd"));
  ASSERT_TRUE(view.has_value());
  ASSERT_TRUE(session->WaitFor(Class("MetricsInfoWnd")).has_value());
  session->Click(input->cx(), input->cy());
  session->Type("AV");
  session->Keys({"Return"});
  // A click inside the first character's box selects A.
  session->Click(view->x + view->width / 10, view->y + view->height / 3, 800);
  session->Shot("1-metrics-av");
  auto text = [&](int id) {
    auto e = session->WaitFor(Control("CEdit", id), 2000);
    return e ? e->text : std::string("<none>");
  };
  EXPECT_EQ(text(1075), "AV");
  EXPECT_EQ(text(1077), "A");
  EXPECT_EQ(text(1064), std::to_string(kCharA));
  EXPECT_EQ(text(1126), std::to_string(static_cast<int>(a.lsb)));
  EXPECT_EQ(text(1128), std::to_string(static_cast<int>(a.rsb)));
  EXPECT_EQ(text(1127), std::to_string(static_cast<int>(a.advance)));

  // Metrics Table of the font window (a click on it makes it the active
  // window) opens its dialog over the font.
  auto fontView = session->WaitFor(Class("CGlimretView"));
  ASSERT_TRUE(fontView.has_value());
  session->Click(fontView->x + 15, fontView->y + 20);
  ASSERT_TRUE(session->ChooseMenu("F&ont", "Metrics Table"));
  EXPECT_TRUE(session->WaitFor(Class("CMetricsTableDlg")).has_value()) << "Metrics Table showed nothing";
  session->Shot("2-metrics-table");
  session->Keys({"Escape"}, 600);
  CloseAndExpectTheEnd();
}

TEST_F(GlimretDesktop, TipOfTheDayReadsTheInstalledTips) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(session->ChooseMenu("&Help", "Ti&p of the Day..."));
  auto tip = session->WaitFor(Control("CStatic", 1004));
  ASSERT_TRUE(tip.has_value());
  session->Shot("1-tip");
  EXPECT_NE(tip->text.find("Double-click"), std::string::npos) << tip->text;
  session->Keys({"Escape"}, 600);
  CloseAndExpectTheEnd();
}

// One user on two displays: each display keeps its own program; a second
// start on the same display hands its font over and ends.
TEST_F(GlimretDesktop, ProgramsOnTwoDisplaysStayApart) {
  const std::string sans = session->ImportFont(kSans);
  ASSERT_FALSE(sans.empty()) << session->Error();
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  DesktopSession other(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-2");
  ASSERT_TRUE(other.StartDisplay()) << other.Error();
  other.ShareUserWith(*session);
  ASSERT_TRUE(other.StartProgram({sans}));
  EXPECT_NE(other.WaitForTitle("^Glimret - LiberationSans-Regular.be$"), 0u)
      << "the second display shows no program of its own\n"
      << other.Output();
  EXPECT_TRUE(other.Running());
  EXPECT_EQ(session->TitleOf(session->WaitForTitle("^Glimret")), "Glimret - LiberationSerif-Regular.be");
  other.Shot("other-display");
  // The same display: the font goes to the running program.
  std::string out;
  EXPECT_EQ(session->Run(GlimretProgram(), {sans}, &out), 0) << out;
  EXPECT_NE(session->WaitForTitle("^Glimret - LiberationSans-Regular.be$", 10000), 0u);
  session->Shot("handed-over");
  ASSERT_TRUE(other.CloseMainWindow());
  EXPECT_EQ(other.WaitForExit(10000), std::optional<int>(0));
  CloseAndExpectTheEnd();
}

TEST_F(GlimretDesktop, PrintWithoutAPrinterWritesAPdf) {
  const std::string pdf = fs::path(font).replace_extension(".pdf").string();
  std::string out;
  EXPECT_EQ(session->Run(GlimretProgram(), {"/p", font}, &out, 120000), 0) << out;
  ASSERT_TRUE(fs::exists(pdf)) << out;
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
  EXPECT_NE(out.find(pdf), std::string::npos) << out;
  std::string info;
  EXPECT_EQ(session->Run("pdfinfo", {pdf}, &info), 0) << info;
  // A font that cannot be opened prints nothing: the message, and a
  // status that says so.
  ASSERT_TRUE(session->StartProgram({"/p", session->Folder() + "/none.be"}));
  auto box = session->WaitFor(Class("QMessageBox"), 20000);
  ASSERT_TRUE(box.has_value()) << "no message about the missing font\n" << session->Output();
  EXPECT_NE(box->text.find("none.be"), std::string::npos) << box->text;
  session->Shot("missing-font");
  auto ok = session->WaitFor([](const WindowEntry& e) { return e.cls == "button" && e.visible; });
  ASSERT_TRUE(ok.has_value());
  session->Click(ok->cx(), ok->cy());
  const std::optional<int> status = session->WaitForExit(15000);
  ASSERT_TRUE(status.has_value()) << session->Output();
  EXPECT_NE(*status, 0);
}

TEST_F(GlimretDesktop, IdleWithTheStatusBarUsesNoCpu) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(session->ChooseMenu("&View", "&Status Bar"));
  ASSERT_TRUE(session->WaitFor(Class("CStatusBar")).has_value()) << "no status bar";
  session->Click(1000, 600);  // the pointer rests over the empty MDI area
  Sleep(2000);
  const long t0 = session->CpuTicks();
  Sleep(10000);
  const long t1 = session->CpuTicks();
  session->Shot("status-bar");
  ASSERT_GE(t0, 0);
  const double share = static_cast<double>(t1 - t0) / static_cast<double>(DesktopSession::TicksPerSecond()) / 10.0;
  RecordProperty("idle_cpu_share", std::to_string(share));
  std::printf("idle CPU over 10 s: %.2f %% of a core (%ld ticks)\n", share * 100.0, t1 - t0);
  EXPECT_LT(share, 0.02);
  CloseAndExpectTheEnd();
}

}  // namespace
}  // namespace glimret::desktop
