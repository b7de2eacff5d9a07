// The "Char Info:" dialog bar of the main frame (template 118) and the
// "Background" dialog bar of the editor frame (template 143).
//
//   auto* bar = new CCharInfoBar;               // the main frame's member
//   bar->Create(frame, 118, CBRS_ALIGN_RIGHT | ..., 59399);
//   bar->CreatePreview();                       // over static 1001
//   bar->UpdateCharInfo();                      // after every change
//
// UpdateCharInfo shows the metrics of the active editor's working
// character (the editor host's ActiveCharacter): with no editor frame
// open every value is empty; with frames open but no active editor view
// yet the values stay as they are. Each update repaints the preview.
// The CharInfo command (59399) of the editor toggles the bar through
// ToggleCharInfoBar and checks its menu item through UpdateCharInfoCheck.
#pragma once

#include <array>
#include <string>

#include "fontfiles/zkchardata.h"
#include "platform/core/lists.h"
#include "platform/gui/bars.h"
#include "platform/gui/cmdui.h"

class CCharPreviewWnd;
class CFrameWnd;

namespace glimret {

// The ten value controls of the Char Info bar, in the table's order:
// L, CW, R, TW, C, P, XMin, XMax, YMin, YMax.
inline constexpr std::array<int, 10> kCharInfoControls = {1006, 1015, 1035, 1017, 1002,
                                                          1037, 1019, 1021, 1023, 1025};
inline constexpr UINT kCmdCharInfo = 59399;

// The ten values of a character, in kCharInfoControls order (font units):
// L = x-minimum - left line, CW = width (word 10), R = right line -
// x-maximum, TW = total width (word 8), C = contours from the directory
// length ((word 17 * 2048 + word 18 - 2) / 6, toward zero), P = points,
// then the extrema. Header words are read as signed 16-bit values, the
// point count unsigned.
std::array<int, 10> CharInfoValues(const ZKCharData& ch);

}  // namespace glimret

class CCharInfoBar : public CDialogBar {
  ORL_DECLARE_DYNAMIC(CCharInfoBar)
 public:
  CCharInfoBar();
  ~CCharInfoBar() override;  // deletes the preview window

  // Makes the preview window (style WS_CHILD | WS_VISIBLE | WS_BORDER,
  // id 0) over the rectangle of static 1001; FALSE when the bar or the
  // static does not exist. A second call keeps the first preview.
  BOOL CreatePreview();
  void UpdateCharInfo();
  CCharPreviewWnd* Preview() const { return m_pPreview; }

 private:
  CCharPreviewWnd* m_pPreview = nullptr;
};

// The "Background" bar of the character editor frame (template 143: the
// text "Background" and the sorted list box 1084). Nothing fills the list.
class CEditorDialogBar : public CDialogBar {
  ORL_DECLARE_DYNAMIC(CEditorDialogBar)
 public:
  CEditorDialogBar();
  // After a background was loaded: returns 0 and changes nothing.
  int UpdateLayerList(CObList* layers);
  // A member taking three texts that nothing calls; returns 0.
  int AddLayer(const std::string& name, const std::string& file, const std::string& kind);
};

namespace glimret {
// The CharInfo command: shows the main frame's Char Info bar when it is
// hidden and hides it when it is visible (no delay), then updates it.
// Nothing happens without a main frame or bar.
void ToggleCharInfoBar();
// Its update handler: checked while the bar window is visible.
void UpdateCharInfoCheck(CCmdUI* ui);
}  // namespace glimret
