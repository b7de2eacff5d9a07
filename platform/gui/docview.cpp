// Documents, templates, the document manager, views and scroll views
// (docview.h).
#include "platform/gui/docview.h"

#include <QAbstractSlider>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <string_view>

#include "platform/core/archive.h"
#include "platform/core/msgbox.h"
#include "platform/core/paths.h"
#include "platform/gui/frame.h"
#include "platform/gui/wincalls.h"
#include "platform/gui/wnd_internal.h"

// ------------------------------------------------------------ CDocument
ORL_IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// Cuts the back pointer of each remaining view before the document goes, because ~CView looks into
// the m_viewList of its document and would otherwise reach freed memory. The template is told
// last, so that it no longer lists the document.
CDocument::~CDocument() {
  for (POSITION p = m_viewList.GetHeadPosition(); p;)
    static_cast<CView*>(m_viewList.GetNext(p))->m_pDocument = nullptr;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// A null title counts as an empty one. Each frame that shows the document gets its caption
// refreshed, so a document with two windows updates both.
void CDocument::SetTitle(LPCTSTR title) {
  m_strTitle = title ? title : "";
  for (POSITION p = m_viewList.GetHeadPosition(); p;) {
    if (CFrameWnd* f = static_cast<CView*>(m_viewList.GetNext(p))->GetParentFrame()) {
      f->OnUpdateFrameTitle(TRUE);
      // The frame around an MDI child is two levels up: the child's parent is the MDI client
      // window and that one's parent is the main frame. Its caption can carry the document title
      // too, hence the second refresh.
      if (CWnd* main = f->GetParent() ? f->GetParent()->GetParent() : nullptr)
        if (main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(main)->OnUpdateFrameTitle(TRUE);
    }
  }
}

// The title is the part after the last '/': "/data/plans/a.dat" gives "a.dat", and a path without
// a slash is its own title. An empty path stays out of the recent list even when addToMRU is set.
void CDocument::SetPathName(LPCTSTR path, BOOL addToMRU) {
  m_strPathName = path ? path : "";
  std::string s = m_strPathName.GetString();
  std::size_t slash = s.find_last_of('/');
  SetTitle(slash == std::string::npos ? s.c_str() : s.c_str() + slash + 1);
  if (addToMRU && !s.empty())
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(s.c_str());
}

// A view already in the list is ignored, so UpdateAllViews calls a view once and a single
// RemoveView takes it out completely.
void CDocument::AddView(CView* view) {
  if (!view || m_viewList.Find(view)) return;
  m_viewList.AddTail(view);
  view->m_pDocument = this;
}

// Can delete the document: with m_bAutoDelete set, removing the last view runs OnCloseDocument,
// which ends in `delete this`. A caller must not touch the document after this call unless it has
// cleared that flag first.
void CDocument::RemoveView(CView* view) {
  POSITION p = m_viewList.Find(view);
  if (!p) return;
  m_viewList.RemoveAt(p);
  view->m_pDocument = nullptr;
  // The last window of a document closes it.
  if (m_viewList.IsEmpty() && m_bAutoDelete) OnCloseDocument();
}

CView* CDocument::GetNextView(POSITION& pos) const {
  return static_cast<CView*>(const_cast<CPtrList&>(m_viewList).GetNext(pos));
}

// The sender is skipped because it has normally shown its own change already; a null sender
// updates all views. GetNextView moves p on before OnUpdate runs, so the loop no longer depends on
// the entry of the view being updated.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (POSITION p = m_viewList.GetHeadPosition(); p;) {
    CView* v = GetNextView(p);
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
  }
}

void CDocument::DeleteContents() {}

// Reuses the object for an empty document: old contents go first, then the path, so that
// DoFileSave cannot write the new data over the previous file.
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The file is opened before DeleteContents, so a path that cannot be opened leaves the present
// contents alone. A failure while reading drops the half-loaded data instead. The path is not
// stored here; CMultiDocTemplate::OpenDocumentFile does that after success.
BOOL CDocument::OnOpenDocument(LPCTSTR path) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead)) {
    AfxMessageBox((std::string("Cannot open ") + (path ? path : "") + ".").c_str(), MB_ICONEXCLAMATION);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);  // while loading: a partial load is never "unchanged"
  try {
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    ar.Close();
  } catch (const CArchiveException&) {
    DeleteContents();
    AfxMessageBox("Failed to open document.", MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Serializes into memory first and touches the file only when that has worked, so an exception
// from Serialize leaves the existing file as it was. The modified flag is cleared only after the
// contents are written.
BOOL CDocument::OnSaveDocument(LPCTSTR path) {
  if (!path || !*path) return FALSE;
  std::vector<std::uint8_t> bytes;
  try {
    CArchive ar(bytes);
    Serialize(ar);
    // Closed before the bytes are handed on, and inside the try so that a CArchiveException thrown
    // while closing takes the same failure path.
    ar.Close();
  } catch (const CArchiveException&) {
    AfxMessageBox("Failed to save document.", MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!orl::ReplaceFileContents(path, data)) {
    AfxMessageBox((std::string("Cannot save ") + path + ".").c_str(), MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Needs a path: without one nothing is written and FALSE comes back. SaveModified passes that
// result on, so a "Yes" that could not be carried out stops the close.
BOOL CDocument::DoFileSave() {
  if (m_strPathName.IsEmpty()) return FALSE;
  if (!OnSaveDocument(m_strPathName.GetString())) return FALSE;
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName.GetString());
  return TRUE;
}

// TRUE means the caller may go on and close: nothing was changed, the save worked, or the user
// answered No. Cancel and a failed save both give FALSE. No leaves the modified flag set.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  std::string name = m_strPathName.IsEmpty() ? m_strTitle.GetString() : m_strPathName.GetString();
  int answer = AfxMessageBox(("Save changes to " + name + "?").c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
  if (answer == IDCANCEL) return FALSE;
  if (answer == IDYES) return DoFileSave();
  return TRUE;
}

// Counts views, not windows, that sit in a different frame. Two views inside `frame` itself give
// others == 0 and the user is asked; one view in a second frame is enough to close without a
// question.
BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  // Other windows of the document stay open: only the last one asks.
  int others = 0;
  for (POSITION p = m_viewList.GetHeadPosition(); p;)
    if (GetNextView(p)->GetParentFrame() != frame) ++others;
  return others > 0 ? TRUE : SaveModified();
}

// Closes without asking, so SaveModified must have run before. With m_bAutoDelete set the object
// is gone on return, and neither the caller nor an override may use it afterwards.
void CDocument::OnCloseDocument() {
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the views going away must not close it again
  // Takes the head again each round because destroying one frame can remove several views of this
  // document at once. Each destroyed view leaves the list through CView::OnDestroy and RemoveView.
  while (!m_viewList.IsEmpty()) {
    CView* v = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* f = v->GetParentFrame();
    if (f) f->DestroyWindow();
    else v->DestroyWindow();
    // By now v may be a deleted object, so its address is only compared with the list's head. A
    // view still listed is taken out by hand, or the loop would not end.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == v) RemoveView(v);  // not destroyed
  }
  // The flag is put back only once the list is empty; it then decides whether the document deletes
  // itself or stays for reuse with its contents cleared.
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

// Second stage of the command route: a view passes on what it does not handle, the document tries
// its own message map, and the template comes last.
BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo) : FALSE;
}

// ------------------------------------------------------------ templates
ORL_IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
ORL_IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
    : m_nIDResource(id), m_pDocClass(doc), m_pFrameClass(frame), m_pViewClass(view) {
  m_strDocStrings.LoadString(id);
}
CDocTemplate::~CDocTemplate() = default;

// The base class keeps only the back pointer. CMultiDocTemplate adds the list of open documents on
// top, and ~CDocument undoes both through the virtual RemoveDocument.
void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* doc) { doc->m_pDocTemplate = nullptr; }

// Picks one field of the newline-separated resource string by skipping `index` newlines. With
// "Main\nDoc\nFiles" and index 1 the newline at 4 sets start to 5, the next is at 8, and "Doc"
// comes out. A missing field and an empty one both return FALSE, which lets SetDefaultTitle fall
// back to its own name.
BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
  std::string all = m_strDocStrings.GetString();
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    std::size_t nl = all.find('\n', start);
    if (nl == std::string::npos) {
      out.Empty();
      return FALSE;
    }
    start = nl + 1;
  }
  std::size_t end = all.find('\n', start);
  out = CString(all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
  return !out.IsEmpty();
}

// The runtime class may create any CObject, so the kind is checked before the cast and a wrong
// object is deleted. The new document is already registered with the template when it is returned.
CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* o = m_pDocClass->CreateObject();
  if (!o) return nullptr;
  if (!o->IsKindOf(RUNTIME_CLASS(CDocument))) {
    delete o;
    return nullptr;
  }
  auto* doc = static_cast<CDocument*>(o);
  AddDocument(doc);
  return doc;
}

// The context travels through LoadFrame to the creation of the windows; CView::OnCreate reads
// m_pCurrentDoc from it and attaches the view. A frame returned here can therefore already have
// its view in the document's list.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  if (!m_pFrameClass) return nullptr;
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* o = m_pFrameClass->CreateObject();
  if (!o || !o->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    delete o;
    return nullptr;
  }
  auto* frame = static_cast<CFrameWnd*>(o);
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    // Deleting only a frame that has no window avoids freeing it twice.
    if (!frame->m_hWnd) delete frame;  // a window that existed deleted itself
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL visible) {
  frame->InitialUpdateFrame(doc, visible);
}

// Closes without offering to save. Starts again from the first document each round, because
// closing one deletes it and its destructor takes it off the list, so a position kept from before
// would be stale. The loop relies on each close removing its document.
void CDocTemplate::CloseAllDocuments(BOOL) {
  while (POSITION p = GetFirstDocPosition()) {
    CDocument* doc = GetNextDoc(p);
    doc->OnCloseDocument();
  }
}

CMultiDocTemplate::CMultiDocTemplate(UINT id, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
    : CDocTemplate(id, doc, frame, view) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents still open when the program ends go with their template.
  while (!m_docList.IsEmpty()) {
    auto* doc = static_cast<CDocument*>(m_docList.RemoveHead());
    // Cleared before the delete so that ~CDocument does not call RemoveDocument on a template that
    // is itself being destroyed.
    doc->m_pDocTemplate = nullptr;
    delete doc;
  }
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& pos) const {
  return static_cast<CDocument*>(const_cast<CPtrList&>(m_docList).GetNext(pos));
}

// Appends, so documents are visited in the order they were opened.
void CMultiDocTemplate::AddDocument(CDocument* doc) {
  CDocTemplate::AddDocument(doc);
  m_docList.AddTail(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
  if (POSITION p = m_docList.Find(doc)) m_docList.RemoveAt(p);
  CDocTemplate::RemoveDocument(doc);
}

// The counter goes up before it is used and belongs to the template, so numbers are not reused
// when a document closes: with the counter at 2 and the name "Plan" the title becomes "Plan3".
void CMultiDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString name;
  if (!GetDocString(name, docName)) name = "Untitled";
  CString title;
  title.Format("%s%u", name.GetString(), ++m_nUntitledCount);
  doc->SetTitle(title.GetString());
}

// Builds document, frame and view first, then fills the document, and only then runs
// InitialUpdateFrame, so the views' first update finds the data in place. A null path makes a new,
// untitled document. Null is returned when any stage fails.
CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL visible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  BOOL autoDelete = doc->m_bAutoDelete;
  // If LoadFrame fails after the view was attached, the view's destruction empties the list, and
  // RemoveView would delete the document that is deleted again below. The saved value is restored
  // right after the frame is made.
  doc->m_bAutoDelete = FALSE;  // a frame failing must not delete it under us
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    delete doc;
    return nullptr;
  }
  bool ok;
  if (!path) {
    SetDefaultTitle(doc);
    ok = doc->OnNewDocument();
  } else {
    ok = doc->OnOpenDocument(path);
    // Set only after a successful load, so a file that could not be read gets neither a title nor
    // a place in the recent list.
    if (ok) doc->SetPathName(path);
  }
  if (!ok) {
    frame->DestroyWindow();  // closes the document with its last view
    return nullptr;
  }
  InitialUpdateFrame(frame, doc, visible);
  return doc;
}

// ------------------------------------------------------------ the manager
CDocManager::CDocManager() = default;
CDocManager::~CDocManager() {
  while (!m_templateList.IsEmpty()) delete static_cast<CDocTemplate*>(m_templateList.RemoveHead());
}

void CDocManager::AddDocTemplate(CDocTemplate* tpl) {
  if (tpl && !m_templateList.Find(tpl)) m_templateList.AddTail(tpl);
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(const_cast<CPtrList&>(m_templateList).GetNext(pos));
}

// Walks the lists of all templates; the inner loop's step expression does the advancing, and its
// returned document is ignored.
int CDocManager::GetOpenDocumentCount() const {
  int n = 0;
  for (POSITION p = GetFirstDocTemplatePosition(); p;) {
    CDocTemplate* t = GetNextDocTemplate(p);
    for (POSITION d = t->GetFirstDocPosition(); d; t->GetNextDoc(d)) ++n;
  }
  return n;
}

// A file that is already open is not loaded a second time: its first view's MDI child is activated
// and the same document returned. The path must equal the stored one as text. Otherwise the first
// registered template opens it, so the order of AddDocTemplate calls matters. A null or empty path
// asks for a new document.
CDocument* CDocManager::OpenDocumentFile(LPCTSTR path) {
  if (path && *path) {
    for (POSITION p = GetFirstDocTemplatePosition(); p;) {
      CDocTemplate* t = GetNextDocTemplate(p);
      for (POSITION d = t->GetFirstDocPosition(); d;) {
        CDocument* doc = t->GetNextDoc(d);
        if (doc->GetPathName() == path) {
          POSITION v = doc->GetFirstViewPosition();
          if (v)
            if (CFrameWnd* f = doc->GetNextView(v)->GetParentFrame())
              if (f->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) static_cast<CMDIChildWnd*>(f)->MDIActivate();
          return doc;
        }
      }
    }
  }
  POSITION p = GetFirstDocTemplatePosition();
  if (!p) return nullptr;
  return GetNextDocTemplate(p)->OpenDocumentFile(path && *path ? path : nullptr);
}

void CDocManager::CloseAllDocuments(BOOL endSession) {
  for (POSITION p = GetFirstDocTemplatePosition(); p;) GetNextDocTemplate(p)->CloseAllDocuments(endSession);
}

// Stops at the first document whose SaveModified returns FALSE. Documents before it may have been
// saved by then, but none has been closed. Run this before CloseAllDocuments, which does not ask.
BOOL CDocManager::SaveAllModified() {
  for (POSITION p = GetFirstDocTemplatePosition(); p;) {
    CDocTemplate* t = GetNextDocTemplate(p);
    for (POSITION d = t->GetFirstDocPosition(); d;)
      if (!t->GetNextDoc(d)->SaveModified()) return FALSE;
  }
  return TRUE;
}

void CDocManager::AddToRecentFileList(LPCTSTR path) {
  if (!path || !*path) return;
  // Copied before the list changes, since `path` may point into one of the strings in m_recent.
  std::string s = path;
  // Removing the old entry before inserting at the front keeps each path once: adding c to a, b, c
  // gives c, a, b. The cut to kRecentMax then drops the oldest.
  m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), s), m_recent.end());
  m_recent.insert(m_recent.begin(), s);
  if (m_recent.size() > kRecentMax) m_recent.resize(kRecentMax);
  SaveRecentFileList();
}

void CDocManager::RemoveFromRecentFileList(int index) {
  if (index < 0 || index >= static_cast<int>(m_recent.size())) return;
  m_recent.erase(m_recent.begin() + index);
  SaveRecentFileList();
}

// The profile numbers its entries from 1 and the list from 0. Empty slots are skipped, so if only
// File1 and File3 are filled they become entries 0 and 1.
void CDocManager::LoadRecentFileList() {
  m_recent.clear();
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 1; i <= kRecentMax; ++i) {
    CString key;
    key.Format("File%d", i);
    CString v = app->GetProfileString("Recent File List", key.GetString(), "");
    if (!v.IsEmpty()) m_recent.emplace_back(v.GetString());
  }
}

// Writes every slot up to kRecentMax, not just the used ones; otherwise an entry dropped from a
// list that got shorter would still be in the profile at the next load.
void CDocManager::SaveRecentFileList() const {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < kRecentMax; ++i) {
    const char* v = i < static_cast<int>(m_recent.size()) ? m_recent[static_cast<std::size_t>(i)].c_str() : "";
    CString key;
    key.Format("File%d", i + 1);
    app->WriteProfileString("Recent File List", key.GetString(), v);
  }
}

// The application's side of the templates (declared in app.h).
CDocManager* CWinApp::DocManager() {
  // Made on first need, so a program without templates or recent files has no manager. The const
  // lookup below does not create one.
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  return m_pDocManager;
}
void CWinApp::AddDocTemplate(CDocTemplate* tpl) { DocManager()->AddDocTemplate(tpl); }
POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}
// Needs a position from GetFirstDocTemplatePosition, which is null while there is no manager; the
// manager is not checked here.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const { return m_pDocManager->GetNextDocTemplate(pos); }
void CWinApp::AddToRecentFileList(LPCTSTR path) { DocManager()->AddToRecentFileList(path); }
void CWinApp::LoadStdProfileSettings(UINT) { DocManager()->LoadRecentFileList(); }
void CWinApp::DeleteDocManager() {
  delete m_pDocManager;
  m_pDocManager = nullptr;
}

// ------------------------------------------------------------ CView
ORL_IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

CView::CView() = default;
CView::~CView() {
  // Reached with m_pDocument still set when the view goes without OnDestroy having detached it. It
  // leaves the list directly, not through RemoveView, so this path does not close the document.
  if (m_pDocument) {
    CDocument* d = m_pDocument;
    if (POSITION p = d->m_viewList.Find(this)) d->m_viewList.RemoveAt(p);
  }
}

BOOL CView::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT id, void* context) {
  return CreateEx(0, cls, name, style | WS_CHILD, r, parent, id, context);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // The default view class erases with the window colour.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, GetSysColorBrush(COLOR_WINDOW));
  return TRUE;
}

// The view owns itself: it must be created with new, and no pointer to it may be used once its
// window is destroyed.
void CView::PostNcDestroy() { delete this; }

// lpCreateParams is taken to be a CCreateContext, so whoever creates a view must pass one or null
// as `context`. Without a current document the view starts unattached.
int CView::OnCreate(LPCREATESTRUCT cs) {
  if (auto* ctx = static_cast<CCreateContext*>(cs->lpCreateParams); ctx && ctx->m_pCurrentDoc)
    ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

// The frame's active-view pointer is cleared first, so it does not outlive the view. RemoveView
// comes last because it may close and delete the document when this was its last view.
void CView::OnDestroy() {
  if (CFrameWnd* f = GetParentFrame(); f && f->m_pViewActive == this) f->m_pViewActive = nullptr;
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// OnPrepareDC runs before OnDraw so that drawing code can use logical coordinates; CScrollView
// sets its mapping mode and scroll offset there.
void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnLButtonDown(UINT, CPoint) {
  // A click makes the view the active one of its frame (and its MDI child
  // the active child).
  if (CFrameWnd* f = GetParentFrame()) {
    f->SetActiveView(this);
    if (f->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) static_cast<CMDIChildWnd*>(f)->MDIActivate();
  }
}

// Finds the nearest frame above the view, so a view nested in other windows still gets its own MDI
// child and not the main frame.
CFrameWnd* CView::GetParentFrame() const {
  for (CWnd* w = GetParent(); w; w = w->GetParent())
    if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
  return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnPrepareDC(CDC*, CPrintInfo*) {}
void CView::OnActivateView(BOOL, CView*, CView*) {}
BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return m_pDocument ? m_pDocument->OnCmdMsg(id, code, extra, handlerInfo) : FALSE;
}

// ------------------------------------------------------------ CScrollView
ORL_IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;

namespace orl::gui {
// Translates Qt's slider actions into the scroll codes of WM_HSCROLL and WM_VSCROLL. The vertical
// names serve both directions, since SB_LINEUP and SB_LINELEFT, for example, share a value. An
// action without a counterpart returns false and leaves *code alone.
bool ScrollCodeFor(int action, UINT* code) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: *code = SB_LINEDOWN; return true;
    case QAbstractSlider::SliderSingleStepSub: *code = SB_LINEUP; return true;
    case QAbstractSlider::SliderPageStepAdd: *code = SB_PAGEDOWN; return true;
    case QAbstractSlider::SliderPageStepSub: *code = SB_PAGEUP; return true;
    case QAbstractSlider::SliderToMinimum: *code = SB_TOP; return true;
    case QAbstractSlider::SliderToMaximum: *code = SB_BOTTOM; return true;
    case QAbstractSlider::SliderMove: *code = SB_THUMBTRACK; return true;
    default: return false;
  }
}
}  // namespace orl::gui

namespace {
CSize ClientSize(const CWnd* w) {
  CRect r;
  w->GetClientRect(&r);
  return CSize(r.Width(), r.Height());
}
}  // namespace

// Keeps the total in logical and in device units; scrolling works in device units throughout. A
// page or line of zero gets a default: in MM_TEXT a total of 1000 x 500 gives pages of 100 x 50
// and lines of 10 x 5. May be called before the window exists, in which case the bars wait for a
// later UpdateBars.
void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
  m_nMapMode = mapMode;
  m_totalLog = total;
  m_totalDev = total;
  m_pageDev = page;
  m_lineDev = line;
  if (mapMode != MM_TEXT) {
    // Logical to device sizes with the mode's own scale (MM_ISOTROPIC
    // starts with MM_LOMETRIC's extents).
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC ? MM_LOMETRIC : mapMode);
    if (mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC) dc.SetMapMode(mapMode);
    dc.LPtoDP(&m_totalDev);
    dc.LPtoDP(&m_pageDev);
    dc.LPtoDP(&m_lineDev);
    // In the metric and similar modes y grows upwards, so a positive logical height converts to a
    // negative device one; only the magnitude is wanted as a size.
    m_totalDev.cx = std::abs(m_totalDev.cx), m_totalDev.cy = std::abs(m_totalDev.cy);
    m_pageDev.cx = std::abs(m_pageDev.cx), m_pageDev.cy = std::abs(m_pageDev.cy);
    m_lineDev.cx = std::abs(m_lineDev.cx), m_lineDev.cy = std::abs(m_lineDev.cy);
  }
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

// The largest scroll position: a total of 1000 in a client width of 300 gives 700, and content
// that fits gives 0. It depends on the current client area, so it changes when a bar comes or
// goes.
int CScrollView::GetScrollLimit(int bar) const {
  CSize client = ClientSize(this);
  int limit = bar == SB_HORZ ? m_totalDev.cx - client.cx : m_totalDev.cy - client.cy;
  return std::max(0, limit);
}

void CScrollView::UpdateBars() {
  // A bar appears in a direction whose total exceeds the window's extent
  // there, less the other bar's room where that one is needed; the client
  // area is what the bars leave, and the position is clamped to the new
  // range. The bars coming or going send no WM_SIZE: a view that sets its
  // sizes goes on with the client area as they leave it.
  if (m_bInsideUpdate || !m_hWnd) return;
  orl::gui::WidgetInfo* info = orl::gui::InfoOf(GetWidget());
  if (info == nullptr) return;
  // Blocks re-entry: a size message arriving while the bars are changed would come back here
  // through OnSize.
  m_bInsideUpdate = TRUE;
  CSize size, bars;
  GetTrueClientSize(size, bars);
  bool needH = false, needV = false;
  if (m_nMapMode != 0) {
    needH = m_totalDev.cx > size.cx;
    needV = m_totalDev.cy > size.cy;
    // One bar can make the other necessary. With a 200 x 200 window, bars 16 thick and a total of
    // 300 x 190, the width needs a bar; that leaves a height of 184, less than 190, so the
    // vertical bar is needed too.
    if (needH && !needV) needV = m_totalDev.cy > size.cy - bars.cy;
    if (needV && !needH) needH = m_totalDev.cx > size.cx - bars.cx;
  }
  // A window too small for a bar keeps its whole area.
  if (needV && size.cx <= bars.cx) needV = false;
  if (needH && size.cy <= bars.cy) needH = false;
  // Must be stored before the positions are clamped, because GetScrollLimit measures the client
  // area that this room reduces.
  info->barRoom = QSize(needV ? bars.cx : 0, needH ? bars.cy : 0);
  ModifyStyle((needH ? 0 : WS_HSCROLL) | (needV ? 0 : WS_VSCROLL), (needH ? WS_HSCROLL : 0) | (needV ? WS_VSCROLL : 0));
  m_pos.x = std::clamp(static_cast<int>(m_pos.x), 0, GetScrollLimit(SB_HORZ));
  m_pos.y = std::clamp(static_cast<int>(m_pos.y), 0, GetScrollLimit(SB_VERT));
  SyncBars();
  m_bInsideUpdate = FALSE;
}

// Brings the window's scroll info and the Qt scroll bars into line with m_pos and the sizes. It
// changes no position itself, so callers set m_pos first.
void CScrollView::SyncBars() {
  QWidget* w = GetWidget();
  orl::gui::WidgetInfo* info = orl::gui::InfoOf(w);
  if (w == nullptr || info == nullptr) return;
  const CSize client = ClientSize(this);
  const QSize room = info->barRoom;
  // Indexed by SB_HORZ (0) and SB_VERT (1). A horizontal bar takes height and a vertical one
  // width, which is why the two look swapped.
  const bool shown[2] = {room.height() > 0, room.width() > 0};
  for (int bar : {SB_HORZ, SB_VERT}) {
    const int limit = GetScrollLimit(bar);
    const int pos = bar == SB_HORZ ? m_pos.x : m_pos.y;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is inclusive, so the last reachable position is nMax - nPage + 1. With a total of
    // 1000 and a client of 300 that is 999 - 300 + 1 = 700, the same as GetScrollLimit.
    si.nMax = std::max(0, (bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy) - 1);
    si.nPage = static_cast<UINT>(shown[bar] ? (bar == SB_HORZ ? client.cx : client.cy) : 0);
    si.nPos = pos;
    SetScrollInfo(m_hWnd, bar, &si, FALSE);
    QScrollBar*& b = m_bars[bar];
    if (!shown[bar]) {
      if (b) b->hide();
      continue;
    }
    if (b == nullptr) {
      // Created when first needed and then only hidden and shown. As a child of the view's widget
      // it is deleted by Qt along with it.
      b = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w);
      b->setFocusPolicy(Qt::NoFocus);
      const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
      QScrollBar* self = b;
      QObject::connect(b, &QAbstractSlider::actionTriggered, b, [this, self, bar, message](int action) {
        UINT code = 0;
        if (!orl::gui::ScrollCodeFor(action, &code)) return;
        // Goes out as a scroll message so that a derived view's handlers see it as well. Qt has
        // already moved sliderPosition when actionTriggered fires, so it holds the thumb's wanted
        // position.
        SendMessage(message, MAKEWPARAM(static_cast<int>(code), self->sliderPosition()), 0);
        // The view's position is what the bar shows, whatever the slider
        // itself would have made of the action.
        self->setSliderPosition(bar == SB_HORZ ? m_pos.x : m_pos.y);
      });
    }
    // Keeps the updates below from emitting the slider's signals. The range is set before the
    // value because QScrollBar clamps a value to its current range.
    const QSignalBlocker quiet(b);
    b->setRange(0, limit);
    b->setPageStep(std::max(1, bar == SB_HORZ ? client.cx : client.cy));
    b->setSingleStep(std::max(1, bar == SB_HORZ ? static_cast<int>(m_lineDev.cx) : static_cast<int>(m_lineDev.cy)));
    b->setValue(pos);
    // Outside the client area, along its right (bottom) edge.
    if (bar == SB_VERT)
      b->setGeometry(client.cx, 0, room.width(), client.cy);
    else
      b->setGeometry(0, client.cy, client.cx, room.height());
    b->show();
    b->raise();  // over the view's child windows
  }
  // The square where both bars meet is the bars' own, in their colour.
  if (shown[SB_HORZ] && shown[SB_VERT]) {
    if (m_corner == nullptr) {
      m_corner = new QWidget(w);
      m_corner->setAutoFillBackground(true);
      m_corner->setBackgroundRole(QPalette::Window);
    }
    m_corner->setGeometry(client.cx, client.cy, room.width(), room.height());
    m_corner->show();
    m_corner->raise();
  } else if (m_corner) {
    m_corner->hide();
  }
}

// With centring on, content smaller than the window gets a negative position: 100 wide in a client
// of 300 gives -100, which OnPrepareDC turns into an origin 100 pixels to the right. m_pos itself
// is not changed.
CPoint CScrollView::GetDeviceScrollPosition() const {
  CPoint p = m_pos;
  if (m_bCenter && m_nMapMode != 0) {
    CSize client = ClientSize(this);
    if (m_totalDev.cx < client.cx) p.x = -((client.cx - m_totalDev.cx) / 2);
    if (m_totalDev.cy < client.cy) p.y = -((client.cy - m_totalDev.cy) / 2);
  }
  return p;
}

CPoint CScrollView::GetScrollPosition() const {
  CPoint p = GetDeviceScrollPosition();
  if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(m_nMapMode);
    dc.DPtoLP(&p);
  }
  return p;
}

void CScrollView::ScrollToPosition(POINT logical) {
  CPoint p = logical;
  if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(m_nMapMode);
    dc.LPtoDP(&p);  // y upwards: a logical y <= 0 is a device y >= 0
  }
  ScrollToDevicePosition(p);
}

// The one place where scrolling by message, wheel or call ends up, so the clamping here lets
// callers pass positions beyond either end. An unchanged position returns early and saves a
// repaint.
void CScrollView::ScrollToDevicePosition(POINT device) {
  CPoint p(std::clamp(static_cast<int>(device.x), 0, GetScrollLimit(SB_HORZ)),
           std::clamp(static_cast<int>(device.y), 0, GetScrollLimit(SB_VERT)));
  if (p == m_pos) return;
  m_pos = p;
  SyncBars();
  Invalidate(TRUE);
}

void CScrollView::GetDeviceScrollSizes(int& mode, SIZE& total, SIZE& page, SIZE& line) const {
  mode = m_nMapMode, total = m_totalDev, page = m_pageDev, line = m_lineDev;
}

// Reports the size as if no bars were shown, so UpdateBars decides from the same figures whether
// or not bars are present. FALSE means the window is no larger than a bar in at least one
// direction.
BOOL CScrollView::GetTrueClientSize(CSize& size, CSize& bars) {
  // The client area with the room of the bars shown now given back.
  CRect r;
  GetClientRect(&r);
  size = CSize(r.Width(), r.Height());
  if (const orl::gui::WidgetInfo* info = orl::gui::InfoOf(GetWidget()))
    size = CSize(size.cx + info->barRoom.width(), size.cy + info->barRoom.height());
  bars = CSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
  return size.cx > bars.cx && size.cy > bars.cy;
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  if (m_nMapMode != 0) dc->SetMapMode(m_nMapMode);
  // The origin is moved by the negated position: scrolled down by 50, the point at device y 50
  // lands on the window's top edge. A printer page is not shifted by the screen's scroll position.
  if (!dc->IsPrinting()) {
    CPoint p = GetDeviceScrollPosition();
    dc->SetViewportOrg(-p.x, -p.y);
  }
  CView::OnPrepareDC(dc, info);
}

void CScrollView::OnSize(UINT, int, int) {
  UpdateBars();
}

// Works out the new position without checking limits, since ScrollToDevicePosition clamps it: a
// page of 100 down from 690 with a limit of 700 ends at 700. `pos` counts only for the thumb
// codes; other unlisted codes return FALSE.
BOOL CScrollView::OnScroll(int bar, UINT code, int pos) {
  CPoint p = m_pos;
  auto& v = bar == SB_HORZ ? p.x : p.y;
  int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
  int page = bar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
  switch (code) {
    case SB_LINEUP: v -= line; break;
    case SB_LINEDOWN: v += line; break;
    case SB_PAGEUP: v -= page; break;
    case SB_PAGEDOWN: v += page; break;
    case SB_TOP: v = 0; break;
    case SB_BOTTOM: v = GetScrollLimit(bar); break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: v = pos; break;
    default: return FALSE;
  }
  ScrollToDevicePosition(p);
  return TRUE;
}

void CScrollView::OnHScroll(UINT code, UINT pos, CWnd*) { OnScroll(SB_HORZ, code, static_cast<int>(pos)); }
void CScrollView::OnVScroll(UINT code, UINT pos, CWnd*) { OnScroll(SB_VERT, code, static_cast<int>(pos)); }

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
  // One notch (120) scrolls three lines.
  int lines = -delta * 3 / 120;
  CPoint p = m_pos;
  p.y += lines * m_lineDev.cy;
  ScrollToDevicePosition(p);
  return TRUE;
}

// ------------------------------------------------------------ CFormView
ORL_IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CFormView::CFormView(UINT templateId) : m_nIDTemplate(templateId) {}

// Looks the template up before making anything, so a missing one leaves no window behind. The
// controls need the host's widget and therefore come after CView::Create. The template's pixel
// size becomes the scroll size, so bars appear when the frame is smaller than the form.
BOOL CFormView::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT id, void* context) {
  const orl::res::DialogTemplate* tpl = orl::res::FindDialog(m_nIDTemplate);
  if (!tpl) return FALSE;
  if (!CView::Create(cls, name, style, r, parent, id, context)) return FALSE;
  SetScrollSizes(MM_TEXT, orl::gui::AddTemplateControls(this, *tpl));
  return TRUE;
}

namespace orl::gui {
CSize AddTemplateControls(CWnd* host, const orl::res::DialogTemplate& tpl) {
  QWidget* w = host->GetWidget();
  DialogBaseUnits bu = BaseUnitsFor(tpl.faceName, tpl.pointSize);
  CFont font;
  // Converts points to pixels at 96 per inch; 8 points give MulDiv(8, 96, 72) = 11. The minus sign
  // asks for character height rather than cell height.
  font.CreateFont(-MulDiv(tpl.pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                  tpl.faceName.c_str());
  GdiRef ref = RefOf(font.m_hObject);  // the controls keep the font alive
  InfoOf(w)->font = ref;
  // Controls are made in template order, with positions converted by the same base units as the
  // returned size, so the scroll area matches the layout.
  for (const orl::res::DialogItem& item : tpl.items) {
    QWidget* c = CreateTemplateControl(w, item, bu, ref);
    // On a host already shown, a new control shows only when told to.
    if (c && !(item.removed & WS_VISIBLE)) c->show();
  }
  RECT size = DluToPixels(bu, 0, 0, tpl.cx, tpl.cy);
  return CSize(size.right - size.left, size.bottom - size.top);
}
}  // namespace orl::gui

void CFormView::OnInitialUpdate() {
  // Fills the controls before the base class triggers the first OnUpdate, so an override of
  // OnUpdate finds the member values already in them.
  UpdateData(FALSE);
  CScrollView::OnInitialUpdate();
}
