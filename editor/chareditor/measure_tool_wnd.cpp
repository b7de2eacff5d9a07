/*
 * Exchanges the fourteen texts with the dialog's controls, gives the main frame the first chance
 * at accelerator keys, and answers the update requests of commands 600 to 623 with a handler that
 * leaves their state alone.
 */
#include "editor/chareditor/measure_tool_wnd.h"

#include "platform/gui/app.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/frame.h"

BEGIN_MESSAGE_MAP(MeasureToolWnd, CDialog)
  ON_UPDATE_COMMAND_UI_RANGE(600, 623, OnUpdateTools)
END_MESSAGE_MAP()

MeasureToolWnd::MeasureToolWnd()
    : CDialog(134), m_fields{"0", "0", "0", "0", "0", "0", "0", "0", "", "", "", "", "", ""} {}

void MeasureToolWnd::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (std::size_t i = 0; i < kFields.size(); ++i) DDX_Text(dx, kFields[i], m_fields[i]);
}

BOOL MeasureToolWnd::PreTranslateMessage(MSG* msg) {
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  // A key the frame has translated counts as handled; passing it on would let the dialog act on it
  // too.
  if (frame != nullptr && frame->m_hAccelTable != nullptr &&
      TranslateAccelerator(frame->GetSafeHwnd(), frame->m_hAccelTable, msg))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

// The tool commands need nothing here: their handlers belong to the editor.
void MeasureToolWnd::OnUpdateTools(CCmdUI*) {}
