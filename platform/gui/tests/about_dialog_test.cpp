// The About dialog built from its template: control positions from the
// dialog-unit rule, its texts, a PNG of it, and its modal loop.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

constexpr UINT kAboutId = 100;

void RegisterAboutTemplate() {
  using namespace orl::res;
  AddDialog(DialogTemplate(kAboutId, 0, 0, 217, 52, "About WRXBase",
                           DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "MS Sans Serif")
                .Add(Icon(128, IDC_STATIC, 11, 15))
                .Add(LText("", 1009, 40, 14, 170, 8, SS_NOPREFIX))
                .Add(LText("", 1011, 40, 29, 119, 8))
                .Add(DefPushButton("OK", IDOK, 178, 31, 32, 14)));
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(qRgb(0, 0, 160));
  AddIcon(128, icon);
}

// The About dialog as the checker program writes it.
class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(UINT id) : CDialog(id) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowText("TVX Orlisk");
    if (CWnd* w = GetDlgItem(1009)) w->SetWindowText("TVX Orlisk 1.08.002");
    if (CWnd* w = GetDlgItem(1011)) w->SetWindowText("Copyright Brenno Type Systems");
    return TRUE;
  }
};

// The base units computed here from the font itself, as the original
// platform computes them.
orl::gui::DialogBaseUnits ExpectedUnits() {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(11);  // 8 points at 96 dots an inch
  QFontMetrics fm(f);
  int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(w / 26 + 1) / 2, fm.height()};
}

int DarkPixels(const QImage& img, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}

TEST(AboutDialog, ControlsSitWhereDialogUnitsSay) {
  orl::gui::test::InitApplication();
  RegisterAboutTemplate();
  orl::gui::DialogBaseUnits bu = ExpectedUnits();
  ASSERT_GT(bu.cx, 3);
  ASSERT_GT(bu.cy, 8);
  auto px = [&](int x, int y, int cx, int cy) {
    return QRect(MulDiv(x, bu.cx, 4), MulDiv(y, bu.cy, 8), MulDiv(cx, bu.cx, 4), MulDiv(cy, bu.cy, 8));
  };
  CAboutDlg dlg(kAboutId);
  QImage shot;
  std::string caption, version;
  QRect r1009, r1011, rOk, rIcon;
  QSize client;
  int result = orl::gui::test::RunModal(dlg, [&](orl::gui::test::DialogDriver& d) {
    client = d.Window().GetWidget()->size();
    r1009 = d.Geometry(1009);
    r1011 = d.Geometry(1011);
    rOk = d.Geometry(IDOK);
    caption = d.Window().GetWindowText();
    version = d.Text(1009);
    for (CWnd* c : d.Window().GetChildren())
      if (c->GetDlgCtrlID() == IDC_STATIC) rIcon = c->GetWidget()->geometry();
    shot = d.Grab();
    ASSERT_TRUE(d.SavePng(ORL_BINARY_DIR "/about_dialog.png"));
    d.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(orl::gui::test::TimedOut());
  EXPECT_EQ(client, QSize(MulDiv(217, bu.cx, 4), MulDiv(52, bu.cy, 8)));
  EXPECT_EQ(r1009, px(40, 14, 170, 8));
  EXPECT_EQ(r1011, px(40, 29, 119, 8));
  EXPECT_EQ(rOk, px(178, 31, 32, 14));
  EXPECT_EQ(rIcon, QRect(px(11, 15, 0, 0).topLeft(), QSize(32, 32)));
  EXPECT_EQ(caption, "TVX Orlisk");
  EXPECT_EQ(version, "TVX Orlisk 1.08.002");
  // The texts render: dark pixels inside both static controls, none left of them.
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(DarkPixels(shot, r1009), 40);
  EXPECT_GT(DarkPixels(shot, r1011), 40);
  EXPECT_EQ(DarkPixels(shot, QRect(0, 0, rIcon.left(), client.height())), 0);
  // The window is gone once DoModal returns.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(AboutDialog, DejaVuSansEightPointUnits) {
  // Windows' rule on DejaVu Sans 8 pt at 96 dpi: 7 × 13 (platform facts).
  orl::gui::test::InitApplication();
  orl::gui::DialogBaseUnits bu = orl::gui::BaseUnitsFor("MS Sans Serif", 8);
  orl::gui::DialogBaseUnits want = ExpectedUnits();
  EXPECT_EQ(bu.cx, want.cx);
  EXPECT_EQ(bu.cy, want.cy);
  RECT r = orl::gui::DluToPixels(bu, 0, 0, 186, 95);
  EXPECT_EQ(r.right, MulDiv(186, bu.cx, 4));
  EXPECT_EQ(r.bottom, MulDiv(95, bu.cy, 8));
}

TEST(AboutDialog, MissingTemplateGivesMinusOne) {
  orl::gui::test::InitApplication();
  CDialog dlg(4711);
  EXPECT_EQ(dlg.DoModal(), -1);
}

}  // namespace
