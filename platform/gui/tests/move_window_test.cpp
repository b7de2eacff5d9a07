// MoveWindow on a dialog without a sizing border changes its size, as it
// does for a sizable one (a dialog that cuts itself shorter relies on it).
#include <gtest/gtest.h>

#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

TEST(MoveWindow, ResizesFixedAndSizableDialogs) {
  orl::gui::test::InitApplication();
  const struct {
    UINT id;
    DWORD style;
  } cases[] = {{9310, WS_POPUP | WS_CAPTION | DS_MODALFRAME}, {9311, WS_POPUP | WS_CAPTION | WS_THICKFRAME}};
  for (const auto& c : cases) {
    using namespace orl::res;
    AddDialog(DialogTemplate(c.id, 0, 0, 200, 120, "Sized", c.style)
                  .Add(DefPushButton("OK", IDOK, 10, 10, 40, 14)));
    CDialog dlg(c.id);
    orl::gui::test::RunModal(dlg, [&](orl::gui::test::DialogDriver& d) {
      CRect before;
      dlg.GetClientRect(&before);
      dlg.MoveWindow(20, 30, before.Width() - 40, before.Height() - 50, TRUE);
      CRect after;
      dlg.GetClientRect(&after);
      EXPECT_EQ(after.Width(), before.Width() - 40) << c.id;
      EXPECT_EQ(after.Height(), before.Height() - 50) << c.id;
      d.Click(IDOK);
    });
  }
}

}  // namespace
