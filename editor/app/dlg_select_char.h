// CSelectCharDlg (dialog 139 "Select Character"): the modeless window of
// the main frame that lists the character numbers of a font, previews the
// selected one and opens its editor (a double click sent to its cell).
//
// Typing a number selects the first entry whose text begins with it (12
// may select 120 when there is no 12); a number outside 1..65000 brings the
// range message and the number keeps its last valid value. OK without a
// cell for the selection says string 624 and stays open.
//
// glimret::AppEditorHost is the application's editor host: it makes this
// dialog for the main frame and fills it; the character editor derives its
// own host from it.
#pragma once

#include <cstdint>

#include "editor/app/editor_host.h"
#include "fontfiles/zkchardata.h"
#include "outside/plindo/plindo.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"

class CGlimretView;

class CSelectCharDlg : public CDialog {
 public:
  CSelectCharDlg();
  ~CSelectCharDlg() override;
  // The main frame's modeless window, hidden.
  BOOL CreateHidden(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void FillCharList(HGLOBAL* index, const std::uint16_t* header, BrennoFileAccessParam* access, CGlimretView* view);

  CGlimretView* m_pFontView = nullptr;
  HGLOBAL* m_phRecordIndex = nullptr;
  ZKCharData m_previewChar;
  BrennoFileAccessParam* m_pAccess = nullptr;
  CStatic m_preview;
  CListBox m_charList;
  int m_nNumber = 0;
  std::uint16_t m_header[72] = {};
  int m_nEntries = 0;

 protected:
  void OnOK() override;
  void OnCancel() override;
  // The character number of list entry `i` (from the index), or -1.
  int EntryNumber(int i) const;
  void ReadPreview();
  void DrawPreview(CDC* dc);
  void ShowNumber();
  afx_msg void OnSelChange();
  afx_msg void OnNumberChange();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  bool m_bSettingNumber = false;
};

namespace glimret {

class AppEditorHost : public EditorHost {
 public:
  CDialog* NewSelectCharDlg() override;
  void FillCharList(CDialog* dlg, HGLOBAL index, const std::uint16_t* header, BrennoFileAccessParam* rec,
                    CGlimretView* view) override;

 private:
  HGLOBAL m_index = nullptr;  // the handle the dialog reads through
};

void RegisterSelectCharDialog();

}  // namespace glimret
