// Control notifications, colours and fonts from WM_CTLCOLOR, and a splash
// window that swallows the first press.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

using orl::gui::test::DialogDriver;

// Opens dialogs from registered templates, works them with a scripted user and checks what the
// program was told and what got painted. A dialog class shares its id with a template and records
// what its handlers see in plain members. The lambda given to RunModal runs while the dialog is
// open, copies state into locals and ends by clicking IDOK; the expectations follow once RunModal
// has returned. The splash test adds an application object that sees messages before they are
// dispatched.
constexpr UINT kDlgId = 9300;
// The ids run on from 1201, so kRed is 1206 and the second set of controls further down can start
// at 1207 without a clash.
enum { kList = 1201, kView, kCombo, kLog, kBold, kRed };

class ListsDlg : public CDialog {
 public:
  // The font is a member because OnCtlColor only selects it into a context; it has to live as long
  // as the dialog can paint. The negative height asks for a character height of 11 rather than a
  // cell height.
  ListsDlg() : CDialog(kDlgId) { bold.CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif"); }
  std::vector<std::string> events;
  CListCtrl view;
  CFont bold;
  // Starts at -2 because -1 is what a list view reports for a click beside its items.
  int lastItem = -2;
 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kView, view); }
  BOOL OnInitDialog() override {
    // The base call runs DoDataExchange, which binds view to its control. The InsertColumn and
    // InsertItem calls below would have no window before it.
    CDialog::OnInitDialog();
    auto* lb = static_cast<CListBox*>(GetDlgItem(kList));
    lb->AddString("one");
    lb->AddString("two");
    view.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    view.InsertColumn(1, "Size", LVCFMT_RIGHT, 40);
    // Each row is inserted at index 0, which alone would leave c.be, a.be, b.be. The sorted order
    // a, b, c that the test expects can only come from LVS_SORTASCENDING.
    for (const char* s : {"b.be", "a.be", "c.be"}) view.InsertItem(0, s);
    view.SetItemText(0, 1, "12");
    auto* cb = static_cast<CComboBox*>(GetDlgItem(kCombo));
    cb->AddString("BE");
    cb->AddString("ZK");
    SetDlgItemText(kLog, "line 1\r\nline 2");  // a program write to the read-only listing
    return TRUE;
  }
  void Note(const char* what) { events.push_back(what); }
  void OnSelChange() { Note("LBN_SELCHANGE"); }
  void OnDblclkList() { Note("LBN_DBLCLK"); }
  void OnSelendok() { Note("CBN_SELENDOK"); }
  void OnComboChange() { Note("CBN_SELCHANGE"); }
  void OnLogChange() { Note("EN_CHANGE"); }
  void OnClickView(NMHDR* h, LRESULT* r) {
    Note("NM_CLICK");
    // NMHDR is the first member of NMITEMACTIVATE, so the pointer can be cast back to the larger
    // structure that carries the row.
    lastItem = reinterpret_cast<NMITEMACTIVATE*>(h)->iItem;
    *r = 0;
  }
  void OnDblclkView(NMHDR* h, LRESULT* r) {
    Note("NM_DBLCLK");
    lastItem = reinterpret_cast<NMITEMACTIVATE*>(h)->iItem;
    *r = 0;
  }
  // Called for a control when it is about to paint. The base class supplies the brush to return,
  // and the handler changes only the context: text colour for kRed, font for kBold, defaults for
  // the rest.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    HBRUSH hb = CDialog::OnCtlColor(dc, wnd, kind);
    if (wnd->GetDlgCtrlID() == kRed) dc->SetTextColor(RGB(255, 0, 0));
    if (wnd->GetDlgCtrlID() == kBold) dc->SelectObject(&bold);
    return hb;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ListsDlg, CDialog)
  ON_LBN_SELCHANGE(kList, OnSelChange)
  ON_LBN_DBLCLK(kList, OnDblclkList)
  ON_CBN_SELCHANGE(kCombo, OnComboChange)
  ON_CBN_SELENDOK(kCombo, OnSelendok)
  ON_EN_CHANGE(kLog, OnLogChange)
  ON_NOTIFY(NM_CLICK, kView, OnClickView)
  ON_NOTIFY(NM_DBLCLK, kView, OnDblclkView)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class ControlsTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the template is registered anew even for tests that
  // open another dialog.
  void SetUp() override {
    orl::gui::test::InitApplication();
    using namespace orl::res;
    AddDialog(DialogTemplate(kDlgId, 0, 0, 300, 160, "Lists", DS_MODALFRAME | WS_POPUP | WS_CAPTION)
                  .Add(ListBox(kList, 5, 5, 80, 50, LBS_NOINTEGRALHEIGHT | WS_VSCROLL))
                  .Add(ListView(kView, 90, 5, 130, 60, LVS_REPORT | LVS_SORTASCENDING | LVS_SINGLESEL))
                  .Add(ComboBox(kCombo, 230, 5, 60, 50, CBS_DROPDOWNLIST))
                  .Add(EditText(kLog, 5, 70, 200, 40, ES_MULTILINE | ES_READONLY | WS_VSCROLL))
                  .Add(LText("Bold", kBold, 5, 115, 60, 8))
                  .Add(LText("Red", kRed, 70, 115, 60, 8))
                  .Add(DefPushButton("OK", IDOK, 240, 140, 50, 14)));
  }
};

// Separates changes made by the program from those made by the user. The events list is copied and
// cleared between steps, so each copy holds only what one group of actions raised.
TEST_F(ControlsTest, UserActionsRaiseTheNotifications) {
  ListsDlg dlg;
  std::vector<std::string> afterInit, afterList, afterView, afterCombo;
  std::string sorted, log;
  int clicked = -2, dbl = -2;
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    afterInit = dlg.events;
    sorted = dlg.view.GetItemText(0, 0) + "," + dlg.view.GetItemText(1, 0) + "," + dlg.view.GetItemText(2, 0);
    log = d.Text(kLog);
    // Starting on row 0 makes the Select of row 1 below a real change of selection.
    static_cast<CListBox*>(d.Window().GetDlgItem(kList))->SetCurSel(0);  // a program change: silent
    dlg.events.clear();
    d.Select(kList, 1);
    d.DoubleClick(kList, 0);
    afterList = dlg.events;
    dlg.events.clear();
    // Select is one click on row 2. DoubleClick on row 1 then adds a click and a double click,
    // which gives the three entries expected in afterView.
    d.Select(kView, 2);
    clicked = dlg.lastItem;
    d.DoubleClick(kView, 1);
    dbl = dlg.lastItem;
    afterView = dlg.events;
    dlg.events.clear();
    d.Select(kCombo, 1);
    afterCombo = dlg.events;
    d.Click(IDOK);
  });
  EXPECT_TRUE(afterInit.empty());  // program writes, the listing's included, raise nothing
  EXPECT_EQ(log, "line 1\r\nline 2");
  EXPECT_EQ(sorted, "a.be,b.be,c.be");
  // Only the first and last entries are fixed, so it stays open whether the double click reports a
  // selection change of its own.
  EXPECT_EQ(afterList.front(), "LBN_SELCHANGE");
  EXPECT_EQ(afterList.back(), "LBN_DBLCLK");
  EXPECT_EQ(afterView, (std::vector<std::string>{"NM_CLICK", "NM_CLICK", "NM_DBLCLK"}));
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(afterCombo, (std::vector<std::string>{"CBN_SELCHANGE", "CBN_SELENDOK"}));
  // Rows 2 and 1 were both clicked, but LVS_SINGLESEL lets the second replace the first. The count
  // is read after RunModal has returned, so view must still answer then.
  EXPECT_EQ(dlg.view.GetSelectedCount(), 1);
}

TEST_F(ControlsTest, CtlColorSetsTextColoursAndFonts) {
  ListsDlg dlg;
  QColor red;
  bool boldApplied = false, plainStays = false;
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    // The colour and font are applied in OnCtlColor, so a painting has to happen before the
    // palette and font are worth reading.
    d.Grab();
    red = d.Control(kRed)->palette().color(QPalette::WindowText);
    boldApplied = d.Control(kBold)->font().weight() == QFont::Bold;
    // The counter-check: the font selected for kBold must not leak into the other label.
    plainStays = d.Control(kRed)->font().weight() != QFont::Bold;
    d.Grab();  // the bold font outlives the painting that chose it
    boldApplied = boldApplied && d.Control(kBold)->font().weight() == QFont::Bold;
    d.Click(IDOK);
  });
  EXPECT_EQ(red, QColor(255, 0, 0));
  EXPECT_TRUE(boldApplied);
  EXPECT_TRUE(plainStays);
}

// The start-up picture: a popup window over its owner that paints a bitmap
// from a memory context and closes at the first key or mouse press.
class Splash : public CWnd {
 public:
  // The one splash on screen, or null. SplashDlg sets it, the destructor clears it, and the
  // message filter tests it.
  static Splash* shown;
  CBitmap bitmap;
  ~Splash() override { shown = nullptr; }
  // Loads the bitmap first because the window takes its size from it. A borderless popup has a
  // client area as large as itself, so a 40 x 20 bitmap gives a 40 x 20 window. The position 0, 0
  // is provisional, since OnCreate centres it.
  BOOL Make(CWnd* owner) {
    if (!bitmap.LoadBitmap(132)) return FALSE;
    BITMAP bm;
    bitmap.GetBitmap(&bm);
    return CreateEx(0, AfxRegisterWndClass(0, AfxGetApp()->LoadStandardCursor(IDC_ARROW)), "", WS_POPUP | WS_VISIBLE,
                    0, 0, bm.bmWidth, bm.bmHeight, owner ? owner->m_hWnd : nullptr, nullptr);
  }
  // Sees each message before dispatch. TRUE means the message is used up, so the press that closes
  // the splash never reaches the control under it; mouse moves, paints and the like pass with
  // FALSE.
  static BOOL PreTranslateAppMessage(MSG* m) {
    if (!shown) return FALSE;
    switch (m->message) {
      case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        // Destroying the window ends in PostNcDestroy, which deletes the object and so resets
        // shown. The pointer must not be used after this call, and the next press goes through.
        shown->DestroyWindow();
        return TRUE;
      default:
        return FALSE;
    }
  }
 protected:
  int OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    CenterWindow();
    return 0;
  }
  void OnPaint() {
    CPaintDC dc(this);
    CDC mem;
    if (!mem.CreateCompatibleDC(&dc)) return;
    CBitmap* old = mem.SelectObject(&bitmap);
    BITMAP bm;
    bitmap.GetBitmap(&bm);
    dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
    // Takes the bitmap out of the memory context before that context goes, since the bitmap
    // belongs to the Splash and is painted again.
    mem.SelectObject(old);
  }
  // The window owns itself, so a Splash has to be created with new.
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};
Splash* Splash::shown = nullptr;
BEGIN_MESSAGE_MAP(Splash, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

class SplashApp : public CWinApp {
 public:
  BOOL PreTranslateMessage(MSG* m) override {
    // The splash is asked first; its TRUE ends the handling before the dialog's own key and button
    // processing.
    if (Splash::PreTranslateAppMessage(m)) return TRUE;
    return CWinApp::PreTranslateMessage(m);
  }
};

class SplashDlg : public CDialog {
 public:
  SplashDlg() : CDialog(kDlgId) {}
  int okClicks = 0;
 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* s = new Splash;
    // Set before Make so that the filter knows the window from the start. If Make fails, the
    // delete clears the pointer again.
    Splash::shown = s;
    if (!s->Make(this)) delete s;
    else s->UpdateWindow();
    return TRUE;
  }
  void OnOK() override {
    ++okClicks;
    CDialog::OnOK();
  }
};

TEST_F(ControlsTest, SplashTakesTheFirstClickAndPaintsItsBitmap) {
  // Has to exist before the dialog runs: its PreTranslateMessage feeds the splash filter, and Make
  // reaches it through AfxGetApp.
  SplashApp app;
  QImage pic(40, 20, QImage::Format_RGB32);
  pic.fill(qRgb(10, 200, 30));
  orl::res::AddBitmap(132, pic, 8);
  SplashDlg dlg;
  bool wasShown = false, goneAfterClick = false;
  QImage splashShot;
  // Starts at -1 so that the expected 0 can only come from the script.
  int clicksWhileShown = -1;
  int r = orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    wasShown = Splash::shown != nullptr;
    if (Splash::shown) splashShot = orl::gui::test::GrabWindow(*Splash::shown);
    d.Click(IDOK);  // closes the splash only
    clicksWhileShown = dlg.okClicks;
    goneAfterClick = Splash::shown == nullptr;
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_TRUE(wasShown);
  // Asserted before the pixel is read, because splashShot stays empty if no splash appeared.
  ASSERT_EQ(splashShot.size(), QSize(40, 20));
  EXPECT_EQ(splashShot.pixel(20, 10), qRgb(10, 200, 30));
  EXPECT_EQ(clicksWhileShown, 0);
  EXPECT_TRUE(goneAfterClick);
  EXPECT_EQ(dlg.okClicks, 1);
}

constexpr UINT kButtonsId = 9301;
enum { kPlain = 1207, kHidden = 1208, kPicture = 1209 };

class ButtonsDlg : public CDialog {
 public:
  ButtonsDlg() : CDialog(kButtonsId) {}
  int clicks = 0;
  bool stateInHandler = true;
 protected:
  void OnPlain() {
    ++clicks;
    // Read before the toggle below. The first click sees 0 and checks the box, the second sees 1
    // and clears it, so the member ends as true.
    stateInHandler = IsDlgButtonChecked(kPlain) != 0;
    CheckDlgButton(kPlain, IsDlgButtonChecked(kPlain) ? 0 : 1);  // the program decides
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ButtonsDlg, CDialog)
  ON_BN_CLICKED(kPlain, OnPlain)
END_MESSAGE_MAP()

TEST_F(ControlsTest, PlainCheckBoxesHiddenControlsAndBitmaps) {
  using namespace orl::res;
  QImage pic(114, 25, QImage::Format_RGB32);
  pic.fill(qRgb(200, 0, 0));
  // The template entry for the picture gives only a position; its 114 x 25 pixels come from this
  // image.
  AddBitmap(134, pic, 24);
  AddDialog(DialogTemplate(kButtonsId, 0, 0, 200, 80, "Buttons", DS_MODALFRAME | WS_POPUP | WS_CAPTION)
                .Add(CheckBox("Plain", kPlain, 5, 5, 60, 10))
                .Add(AutoCheckBox("Hidden", kHidden, 5, 20, 60, 10).Without(WS_VISIBLE))
                .Add(Bitmap(134, kPicture, 5, 35))
                .Add(DefPushButton("OK", IDOK, 140, 60, 50, 14)));
  ButtonsDlg dlg;
  bool hiddenExists = false, hiddenVisible = true, afterFirst = false;
  QSize picture;
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    hiddenExists = d.Window().GetDlgItem(kHidden) != nullptr;
    hiddenVisible = d.Visible(kHidden);
    picture = d.Geometry(kPicture).size();
    d.Click(kPlain);
    afterFirst = d.Checked(kPlain);
    d.Click(kPlain);
    d.Click(IDOK);
  });
  EXPECT_TRUE(hiddenExists);
  EXPECT_FALSE(hiddenVisible);
  EXPECT_EQ(picture, QSize(114, 25));  // the bitmap gives the control its size
  EXPECT_EQ(dlg.clicks, 2);
  EXPECT_TRUE(afterFirst);              // checked by the handler, not by the click
  EXPECT_TRUE(dlg.stateInHandler == true);  // the second click saw the handler's check
}

}  // namespace

namespace {

// A colour button as the editor's settings page has it: owner drawn, its
// rectangle in its colour with a black frame.
class CColorButton : public CButton {
 public:
  COLORREF color = RGB(0, 128, 255);
  bool ownContext = false;  // draws on GetDC() as the settings page's button does
  int draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++draws;
    // FromHandle only borrows the context it was sent, while one from GetDC has to be given back,
    // hence the matching ReleaseDC at the end.
    CDC* dc = ownContext ? GetDC() : CDC::FromHandle(dis->hDC);
    CRect r(dis->rcItem);
    // Fill first, frame second: the frame lies inside the same rectangle and the fill would cover
    // it.
    dc->FillSolidRect(&r, color);
    CBrush black(RGB(0, 0, 0));
    dc->FrameRect(&r, &black);
    if (ownContext) ReleaseDC(dc);
  }
};

class ColorDlg : public CDialog {
 public:
  explicit ColorDlg(UINT id) : CDialog(id) {}
  CColorButton button, second;
  int clicks = 0;
 protected:
  // Binding the CColorButton members to the controls is what brings WM_DRAWITEM to their DrawItem.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1301, button);
    DDX_Control(dx, 1302, second);
  }
  void OnColor() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColorDlg, CDialog)
  ON_BN_CLICKED(1301, OnColor)
END_MESSAGE_MAP()

TEST(OwnerDraw, ButtonsDrawThemselvesThroughWmDrawItem) {
  orl::gui::test::InitApplication();
  using namespace orl::res;
  AddDialog(DialogTemplate(9302, 0, 0, 120, 60, "Colours", DS_MODALFRAME | WS_POPUP | WS_CAPTION)
                .Add(PushButton("", 1301, 10, 10, 40, 14, BS_OWNERDRAW))
                .Add(PushButton("", 1302, 60, 10, 40, 14, BS_OWNERDRAW))
                .Add(DefPushButton("OK", IDOK, 60, 40, 50, 14)));
  ColorDlg dlg(9302);
  // Set before RunModal so that the first painting already uses them.
  dlg.second.ownContext = true;
  dlg.second.color = RGB(200, 20, 20);
  QImage shot;
  QRect at, at2;
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    // The rectangles locate the buttons in the grabbed picture: the top left pixel belongs to the
    // black frame, the centre to the fill.
    at = d.Geometry(1301);
    at2 = d.Geometry(1302);
    shot = d.Grab();
    d.Click(1301);
    d.Click(IDOK);
  });
  EXPECT_GT(dlg.button.draws, 0);
  EXPECT_EQ(dlg.clicks, 1);
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.pixel(at.center()), qRgb(0, 128, 255));
  EXPECT_EQ(shot.pixel(at.topLeft()), qRgb(0, 0, 0));
  // The button's own context reaches its pixels while it is drawn.
  EXPECT_GT(dlg.second.draws, 0);
  EXPECT_EQ(shot.pixel(at2.center()), qRgb(200, 20, 20));
  EXPECT_EQ(shot.pixel(at2.topLeft()), qRgb(0, 0, 0));
}

}  // namespace
