// The property sheet's contract on a sheet of three pages: tabs in the
// order added, Apply enabled by SetModified, Apply and OK validating the
// page shown and then applying the pages created so far, in order.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <string>
#include <vector>

#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"
#include "platform/gui/propsheet.h"
#include "platform/gui/resources.h"

namespace {

using orl::gui::test::DialogDriver;

constexpr UINT kPage1 = 3101, kPage2 = 3102, kPage3 = 3103;

void RegisterPages() {
  using namespace orl::res;
  const UINT ids[] = {kPage1, kPage2, kPage3};
  const char* captions[] = {"First", "Second", "Third"};
  for (int i = 0; i < 3; ++i)
    AddDialog(DialogTemplate(ids[i], 0, 0, 200, 100, captions[i], WS_CHILD | WS_CAPTION, 8, "MS Sans Serif")
                  .Add(LText("Value:", IDC_STATIC, 7, 10, 40, 8))
                  .Add(EditText(1000, 50, 8, 60, 14)));
}

std::vector<std::string>* g_log = nullptr;

// A page with one number between 0 and 99.
class NumberPage : public CPropertyPage {
 public:
  NumberPage(UINT id, std::string name) : CPropertyPage(id), name_(std::move(name)) {}
  int value = 0;
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 1000, value);
    DDV_MinMaxInt(dx, value, 0, 99);
  }
  BOOL OnApply() override {
    if (g_log) g_log->push_back(name_ + "=" + std::to_string(value));
    return CPropertyPage::OnApply();
  }
  BOOL OnSetActive() override {
    if (g_log) g_log->push_back("active " + name_);
    return CPropertyPage::OnSetActive();
  }

 private:
  std::string name_;
};

struct Sheet {
  NumberPage p1{kPage1, "p1"}, p2{kPage2, "p2"}, p3{kPage3, "p3"};
  CPropertySheet sheet{"Test sheet"};
  Sheet() {
    sheet.AddPage(&p1);
    sheet.AddPage(&p2);
    sheet.AddPage(&p3);
  }
};

TEST(PropertySheet, TabsApplyAndValidation) {
  orl::gui::test::InitApplication();
  RegisterPages();
  Sheet s;
  s.p1.value = 1;
  s.p2.value = 2;
  s.p3.value = 3;
  std::vector<std::string> log;
  g_log = &log;
  orl::MessageBoxRecorder boxes({IDOK, IDOK});
  std::vector<std::string> tabs;
  bool applyAtStart = true, applyAfterModify = false, applyAfterApply = true, helpShown = false;
  bool p3CreatedEarly = true, stayedOnBadPage = false;
  std::vector<std::string> afterFirstApply, afterBadApply;
  int result = orl::gui::test::RunModal(s.sheet, [&](DialogDriver& d) {
    auto* tw = d.Window().GetWidget()->findChild<QTabWidget*>();
    for (int i = 0; tw && i < tw->count(); ++i) tabs.push_back(tw->tabText(i).toStdString());
    helpShown = d.Visible(IDHELP);
    applyAtStart = d.Enabled(ID_APPLY_NOW);
    // Only the first page is created; Apply stays disabled without a change.
    d.Click(ID_APPLY_NOW);
    s.p1.SetModified();
    applyAfterModify = d.Enabled(ID_APPLY_NOW);
    ASSERT_TRUE(s.sheet.SetActivePage(1));
    DialogDriver p2(s.p2);
    p2.SetText(1000, "42");
    p3CreatedEarly = s.p3.m_hWnd != nullptr;
    d.Click(ID_APPLY_NOW);
    afterFirstApply = log;
    applyAfterApply = d.Enabled(ID_APPLY_NOW);
    // A value out of range on the page shown: the message, the page stays,
    // nothing is applied.
    log.clear();
    s.p2.SetModified();
    p2.SetText(1000, "500");
    d.Click(IDOK);
    afterBadApply = log;
    stayedOnBadPage = s.sheet.GetActiveIndex() == 1 && s.sheet.m_hWnd != nullptr;
    // Leaving the bad page is refused as well.
    EXPECT_FALSE(s.sheet.SetActivePage(2));
    p2.SetText(1000, "7");
    d.Click(IDOK);
  });
  g_log = nullptr;
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(tabs, (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_TRUE(helpShown);
  EXPECT_FALSE(applyAtStart);
  EXPECT_TRUE(applyAfterModify);
  EXPECT_FALSE(applyAfterApply);
  EXPECT_FALSE(p3CreatedEarly);
  // The pages created so far, in order; the third was never shown.
  EXPECT_EQ(afterFirstApply, (std::vector<std::string>{"active p1", "active p2", "p1=1", "p2=42"}));
  EXPECT_TRUE(afterBadApply.empty());
  EXPECT_TRUE(stayedOnBadPage);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Please enter an integer between 0 and 99.");
  EXPECT_EQ(s.p2.value, 7);
  EXPECT_EQ(s.p3.value, 3);
}

TEST(PropertySheet, CancelKeepsValuesAndRenamedApply) {
  orl::gui::test::InitApplication();
  RegisterPages();
  Sheet s;
  s.sheet.SetActivePage(2);
  std::string applyText;
  bool p1Created = true;
  int result = orl::gui::test::RunModal(s.sheet, [&](DialogDriver& d) {
    d.Window().SetDlgItemText(ID_APPLY_NOW, "&Save");
    applyText = d.Text(ID_APPLY_NOW);
    d.Window().GetDlgItem(IDHELP)->ShowWindow(SW_HIDE);
    EXPECT_FALSE(d.Visible(IDHELP));
    p1Created = s.p1.m_hWnd != nullptr;
    DialogDriver p3(s.p3);
    p3.SetText(1000, "55");
    p3.PressEscape();  // Escape inside a page cancels the sheet
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(p1Created);
  EXPECT_EQ(applyText, "&Save");
  EXPECT_EQ(s.p3.value, 0);
  // The sheet runs again on the page it ended on.
  result = orl::gui::test::RunModal(s.sheet, [&](DialogDriver& d) {
    EXPECT_EQ(s.sheet.GetActiveIndex(), 2);
    DialogDriver p3(s.p3);
    EXPECT_EQ(p3.Text(1000), "0");
    p3.SetText(1000, "56");
    p3.PressEnter();  // Enter is OK
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(s.p3.value, 56);
}

}  // namespace
