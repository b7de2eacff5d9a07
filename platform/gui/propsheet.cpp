// Property sheets and their pages (propsheet.h).
#include "platform/gui/propsheet.h"

#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "platform/gui/resources.h"
#include "platform/gui/wnd_internal.h"

namespace {

// The sheet's own window is built from a template made at DoModal, under
// an id no program uses.
constexpr UINT kSheetTemplateId = 0xFFFFFE01u;

// Button geometry in the sheet's dialog units.
constexpr int kButtonCx = 50, kButtonCy = 14, kButtonGap = 6, kMargin = 7;

// Converts the template's size with the base units of its own font, since dialog units mean
// nothing without one. With units 6 by 16, a 200 by 100 template gives 200*6/4 = 300 by 100*16/8 =
// 200 pixels.
QSize TemplatePixels(const orl::res::DialogTemplate& tpl) {
  orl::gui::DialogBaseUnits bu = orl::gui::BaseUnitsFor(tpl.faceName, tpl.pointSize);
  RECT r = orl::gui::DluToPixels(bu, 0, 0, tpl.cx, tpl.cy);
  return QSize(r.right - r.left, r.bottom - r.top);
}

}  // namespace

// ------------------------------------------------------------ CPropertyPage
ORL_IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
  ON_COMMAND(IDOK, OnEnterKey)
  ON_COMMAND(IDCANCEL, OnEscapeKey)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_nIDCaption(captionId) {}
CPropertyPage::~CPropertyPage() = default;

// The sheet looks at its pages again on each call, so marking one page unchanged leaves Apply
// enabled while another is still modified.
void CPropertyPage::SetModified(BOOL changed) {
  m_bModified = changed ? TRUE : FALSE;
  if (m_pSheet) m_pSheet->PageChanged();
}

std::string CPropertyPage::GetCaption() const {
  CString s;
  // A caption id whose string can't be loaded falls through to the template's caption, and a page
  // without a registered template gets an empty tab text.
  if (m_nIDCaption && s.LoadString(m_nIDCaption)) return s.str();
  const orl::res::DialogTemplate* tpl = orl::res::FindDialog(m_nIDTemplate);
  return tpl ? tpl->caption : std::string();
}

BOOL CPropertyPage::OnSetActive() {
  // CreatePage sets the flag again, so the refresh is skipped once for each new window, not once
  // in the page object's life.
  if (m_firstSetActive) m_firstSetActive = false;
  else UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// Sent to the sheet as if its OK button had been clicked, so Enter goes through the sheet's checks
// instead of ending the page as a dialog of its own. The handler may close the sheet and destroy
// this page's window, so nothing should touch either after the call.
void CPropertyPage::OnEnterKey() {
  if (m_pSheet && m_pSheet->m_hWnd) m_pSheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CPropertyPage::OnEscapeKey() {
  if (m_pSheet && m_pSheet->m_hWnd) m_pSheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Called by ShowPage when a page without a window is first turned to. The sheet becomes the parent
// at creation, so OnInitDialog can already reach it; the widget is moved into the tab's holder
// only afterwards.
BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, QWidget* holder) {
  m_firstSetActive = true;
  if (!CreateFromTemplate(m_nIDTemplate, sheet)) return FALSE;
  QWidget* w = GetWidget();
  if (!w) return FALSE;
  // The template makes a window of its own; the page lives inside its tab.
  w->setParent(holder, Qt::Widget);
  w->move(0, 0);
  // Qt hides a widget when its parent changes, so it has to be shown again.
  w->show();
  return TRUE;
}

// ------------------------------------------------------------ CPropertySheet
ORL_IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
  ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
  ON_COMMAND(IDHELP, OnHelpButton)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CDialog(kSheetTemplateId, parent), m_startPage(static_cast<int>(selectPage)) {
  CString s;
  if (captionId && s.LoadString(captionId)) m_caption = s.str();
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : CDialog(kSheetTemplateId, parent), m_caption(caption ? caption : ""), m_startPage(static_cast<int>(selectPage)) {}

CPropertySheet::~CPropertySheet() {
  // Inside a destructor this resolves to the class's own DestroyWindow, which takes down the page
  // windows before the sheet's.
  if (m_hWnd) DestroyWindow();
  // A page since added to another sheet points there and keeps that link. The pages are read here,
  // so one that is already destroyed must have been removed before.
  for (CPropertyPage* p : m_pages)
    if (p->m_pSheet == this) p->m_pSheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  // Null and repeated pages are ignored, which keeps one tab for each entry of m_pages.
  if (!page || GetPageIndex(page) >= 0) return;
  page->m_pSheet = this;
  m_pages.push_back(page);
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
  // While the window exists, tab indices and m_pages indices must match, so removal does nothing
  // then.
  if (m_hWnd) return;
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  if (it == m_pages.end()) return;
  (*it)->m_pSheet = nullptr;
  m_pages.erase(it);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

// While the window is up but no page has been activated yet this is -1, for which GetPage returns
// null.
int CPropertySheet::GetActiveIndex() const { return m_hWnd ? m_active : m_startPage; }

void CPropertySheet::SetTitle(const char* title) {
  m_caption = title ? title : "";
  if (m_hWnd) SetWindowText(m_caption);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  // Without tabs the index is only remembered; OnInitDialog opens the sheet on it.
  if (!m_hWnd || !m_tabs) {
    m_startPage = index;
    return TRUE;
  }
  if (index == m_active) return TRUE;
  m_tabs->setCurrentIndex(index);  // runs TabChanged
  // The signal runs TabChanged before setCurrentIndex returns, so m_active already tells whether
  // the change was accepted or turned back.
  return m_active == index;
}

// Qt has already switched tabs when this runs, so a refusal has to be undone rather than
// prevented. First the old page may refuse to be left, then ShowPage may fail to create or
// activate the new one.
void CPropertySheet::TabChanged(int index) {
  if (m_switching) return;
  int old = m_active;
  CPropertyPage* leaving = GetPage(old);
  bool ok = !leaving || !leaving->m_hWnd || leaving->OnKillActive();
  if (ok) ok = ShowPage(index);
  if (!ok && m_tabs && old >= 0) {
    // Turning back emits currentChanged again; the flag stops that nested call from asking the
    // pages a second time.
    m_switching = true;
    m_tabs->setCurrentIndex(old);
    m_switching = false;
    if (leaving && leaving->GetWidget()) leaving->GetWidget()->show();
  }
}

BOOL CPropertySheet::ShowPage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page || !m_tabs) return FALSE;
  if (!page->m_hWnd && !page->CreatePage(this, m_tabs->widget(index))) return FALSE;
  int old = m_active;
  // Set before OnSetActive so that GetActivePage called from the handler gives the new page; a
  // refusal restores the old index. The refused page keeps its window and is not created again on
  // the next try.
  m_active = index;
  if (!page->OnSetActive()) {
    m_active = old;
    return FALSE;
  }
  return TRUE;
}

int CPropertySheet::DoModal() {
  using namespace orl::res;
  // A template for the sheet: its size is set again by OnInitDialog from
  // the pages; only the buttons matter here.
  DialogTemplate tpl(kSheetTemplateId, 0, 0, 4 * kButtonCx + 5 * kButtonGap, 40, m_caption,
                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "MS Sans Serif");
  tpl.Add(DefPushButton("OK", IDOK, 0, 0, kButtonCx, kButtonCy));
  tpl.Add(PushButton("Cancel", IDCANCEL, 0, 0, kButtonCx, kButtonCy));
  tpl.Add(PushButton("&Apply", ID_APPLY_NOW, 0, 0, kButtonCx, kButtonCy));
  tpl.Add(PushButton("Help", IDHELP, 0, 0, kButtonCx, kButtonCy));
  // Registered under one fixed id, so each run replaces the template of the run before, with the
  // present caption.
  AddDialog(std::move(tpl));
  m_nIDTemplate = kSheetTemplateId;
  // No page is active yet, so the first ShowPage has nothing to leave.
  m_active = -1;
  // A cancelled run leaves its flags set; they must not enable Apply in the next one.
  for (CPropertyPage* p : m_pages) p->m_bModified = FALSE;
  return CDialog::DoModal();
}

BOOL CPropertySheet::OnInitDialog() {
  QWidget* w = GetWidget();
  if (!w) return FALSE;
  SetWindowText(m_caption);
  m_tabs = new QTabWidget(w);
  m_tabs->setFont(w->font());
  // Width and height grow independently: pages of 200 by 100 and 150 by 180 give every tab 200 by
  // 180.
  QSize pageSize(0, 0);
  for (CPropertyPage* p : m_pages) {
    // An empty holder stands in for each page, so all tabs show at once while the page windows are
    // made on demand. The tab widget owns the holders.
    auto* holder = new QWidget();
    if (const orl::res::DialogTemplate* pt = orl::res::FindDialog(p->m_nIDTemplate)) pageSize = pageSize.expandedTo(TemplatePixels(*pt));
    m_tabs->addTab(holder, QString::fromStdString(p->GetCaption()));
  }
  for (int i = 0; i < m_tabs->count(); ++i) m_tabs->widget(i)->setFixedSize(pageSize);
  RECT margin{0, 0, kMargin, kMargin}, button{0, 0, kButtonCx, kButtonCy}, gap{0, 0, kButtonGap, kButtonGap};
  MapDialogRect(&margin);
  MapDialogRect(&button);
  MapDialogRect(&gap);
  const int mx = margin.right, my = margin.bottom, bw = button.right, bh = button.bottom, gx = gap.right;
  // The pages' area, the tab row above it and the pane's frame around it.
  const QSize tabSize = pageSize + QSize(4, 4 + m_tabs->tabBar()->sizeHint().height());
  m_tabs->setGeometry(mx, my, tabSize.width(), tabSize.height());
  // The wider of the tabs and the button row decides. With bw 75, gx 9 and mx 11 the row needs 300
  // + 27 + 22 = 349; tabs 400 wide need 422, and the first button then starts at 422 - 11 - 300 -
  // 27 = 84.
  const int width = std::max(tabSize.width() + 2 * mx, 4 * bw + 3 * gx + 2 * mx);
  const int by = my + tabSize.height() + my;
  const UINT ids[] = {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP};
  int x = width - mx - 4 * bw - 3 * gx;
  for (UINT id : ids) {
    if (CWnd* b = GetDlgItem(static_cast<int>(id))) b->MoveWindow(x, by, bw, bh);
    x += bw + gx;
  }
  w->setFixedSize(width, by + bh + my);
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(FALSE);

  int start = m_startPage >= 0 && m_startPage < GetPageCount() ? m_startPage : 0;
  m_switching = true;
  m_tabs->setCurrentIndex(start);
  m_switching = false;
  // Connected only after the start tab is selected, so the first page is activated by the direct
  // ShowPage call below and not by the signal.
  QObject::connect(m_tabs, &QTabWidget::currentChanged, m_tabs, [this](int i) { TabChanged(i); });
  if (GetPageCount() > 0) ShowPage(start);
  return TRUE;
}

BOOL CPropertySheet::DestroyWindow() {
  // Page windows go first, while the sheet and the holders they live in still exist.
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->DestroyWindow();
  m_tabs = nullptr;
  // Keeps the last page shown as the start page: GetActiveIndex still reports it after closing,
  // and the next DoModal opens on it.
  if (m_active >= 0) m_startPage = m_active;
  m_active = -1;
  return CDialog::DestroyWindow();
}

void CPropertySheet::PageChanged() {
  if (!m_hWnd) return;
  bool any = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->m_bModified; });
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(any ? TRUE : FALSE);
}

BOOL CPropertySheet::ApplyChanges() {
  CPropertyPage* shown = GetActivePage();
  if (shown && shown->m_hWnd && !shown->OnKillActive()) return FALSE;
  // OnApply is a page's own code and may close or even delete the sheet. The token is tested
  // before m_hWnd because members can't be read once the object is gone.
  auto life = LifeToken();
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = m_pages[static_cast<size_t>(i)];
    // Pages never turned to have no window and no edits, so they are not asked.
    if (!p->m_hWnd) continue;
    if (!p->OnApply()) {
      // Goes through TabChanged, so the page shown gets OnKillActive once more. Pages that had
      // already applied stay marked modified, since the flags are cleared only when all succeed.
      if (*life && m_hWnd) SetActivePage(i);
      return FALSE;
    }
    if (!*life || !m_hWnd) return FALSE;
  }
  for (CPropertyPage* p : m_pages) p->m_bModified = FALSE;
  PageChanged();
  return TRUE;
}

void CPropertySheet::OnApplyNow() {
  CWnd* apply = GetDlgItem(ID_APPLY_NOW);
  // The command can also be sent by code, without a click, so the button's state is checked here
  // too.
  if (apply && !apply->IsWindowEnabled()) return;
  ApplyChanges();
}

void CPropertySheet::OnHelpButton() {}

void CPropertySheet::OnOK() {
  // ApplyChanges also returns FALSE when the sheet went away meanwhile, so EndDialog isn't called
  // on it.
  if (ApplyChanges()) EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  CPropertyPage* shown = GetActivePage();
  if (shown && shown->m_hWnd && !shown->OnQueryCancel()) return;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnReset();
  EndDialog(IDCANCEL);
}
