// Property sheets: a modal dialog of tabbed pages, each page a dialog
// template of its own.
//
//   CMySheet sheet;                       // CPropertySheet(captionId, parent)
//   sheet.AddPage(&m_page1);              // tabs in the order added
//   sheet.AddPage(&m_page2);
//   if (sheet.DoModal() == IDOK) ...
//
// The sheet window holds the tabs and, below them, the buttons OK (IDOK),
// Cancel (IDCANCEL), Apply (ID_APPLY_NOW, 12321, text "&Apply") and Help
// (IDHELP, 9), in that order from the left, aligned to the right. They are
// controls of the sheet: GetDlgItem(ID_APPLY_NOW)->SetWindowText renames
// Apply, GetDlgItem(IDHELP)->ShowWindow(SW_HIDE) hides Help (a derived
// OnInitDialog may do either before or after calling the base).
//
// The contract:
//   - A page's window is made from its template the first time its tab is
//     turned to ("created"); the start page (SetActivePage before DoModal,
//     else the first) is created by the sheet's OnInitDialog. Every page is
//     created with the sheet as its parent; its OnInitDialog runs then.
//   - Turning to another tab asks the page shown OnKillActive (default:
//     UpdateData(TRUE)); FALSE keeps it shown. Then the new page is created
//     when needed, shown, and gets OnSetActive (default: UpdateData(FALSE)
//     except on its first activation, whose OnInitDialog has just done it);
//     FALSE there turns back to the previous page.
//   - Apply is disabled until a page calls SetModified(TRUE); it is enabled
//     while any page is modified.
//   - Apply and OK: OnKillActive of the page shown (FALSE: nothing more, the
//     sheet stays open on it); then OnApply of every created page, in the
//     order added (default: OnOK(), TRUE). A page returning FALSE is turned
//     to and the rest are not applied; the sheet stays open. When all
//     succeed, every page becomes unmodified (Apply disabled) and OK ends
//     the sheet with IDOK.
//   - Cancel (also Escape and the close box): OnQueryCancel of the page
//     shown (FALSE: the sheet stays), then OnReset of every created page
//     (default: OnCancel(), which does nothing), and the sheet ends with
//     IDCANCEL.
//   - Enter and Escape inside a page act on the sheet (OK and Cancel).
//   - When DoModal returns, the pages' windows are gone and the page
//     objects keep the values their DoDataExchange took; the sheet can run
//     again.
// Pages are owned by the caller and must outlive the sheet's DoModal. A
// sheet that holds its pages as members removes them (RemovePage) in its
// own destructor, since they are gone before the base class's runs.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/dialog.h"

class QTabWidget;
class CPropertySheet;

inline constexpr UINT ID_APPLY_NOW = 12321;

class CPropertyPage : public CDialog {
  ORL_DECLARE_DYNAMIC(CPropertyPage)
 public:
  // captionId: a string resource for the tab (0: the template's caption).
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  ~CPropertyPage() override;

  // Marks the page changed (enables the sheet's Apply) or unchanged.
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_bModified; }
  // The tab text.
  std::string GetCaption() const;
  // The sheet the page was added to (null before AddPage).
  CPropertySheet* GetParentSheet() const { return m_pSheet; }

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  // Called by the default OnApply and OnReset; do nothing here.
  void OnOK() override;
  void OnCancel() override;

 protected:
  DECLARE_MESSAGE_MAP()
  // Enter and Escape inside the page go to the sheet.
  void OnEnterKey();
  void OnEscapeKey();

 private:
  friend class CPropertySheet;
  BOOL CreatePage(CPropertySheet* sheet, QWidget* holder);
  CPropertySheet* m_pSheet = nullptr;
  UINT m_nIDCaption = 0;
  BOOL m_bModified = FALSE;
  bool m_firstSetActive = true;
};

class CPropertySheet : public CDialog {
  ORL_DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(UINT captionId = 0, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);  // before DoModal only
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(CPropertyPage* page) const;  // -1 when not added
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Turns to a page as a click on its tab does (before DoModal: the start
  // page). FALSE when the page shown refuses to be left or the page is not
  // there.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  void SetTitle(const char* title);

  int DoModal() override;
  BOOL OnInitDialog() override;
  BOOL DestroyWindow() override;

  // Apply as the button does; TRUE when every created page applied.
  BOOL ApplyChanges();
  // Called by CPropertyPage::SetModified.
  void PageChanged();

 protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnApplyNow();
  afx_msg void OnHelpButton();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL ShowPage(int index);
  void TabChanged(int index);
  std::string m_caption;
  std::vector<CPropertyPage*> m_pages;
  int m_startPage = 0;
  int m_active = -1;
  bool m_switching = false;
  QTabWidget* m_tabs = nullptr;
};
