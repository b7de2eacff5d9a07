// Documents, views and their templates: the document/view architecture of
// an editor with many windows.
//
//   class CMyApp : public CWinApp {
//     BOOL InitInstance() override {
//       AddDocTemplate(new CMultiDocTemplate(129, RUNTIME_CLASS(CFontDoc),
//                                            RUNTIME_CLASS(CMDIChildWnd),
//                                            RUNTIME_CLASS(CFontView)));
//       auto* main = new CMainFrame;          // a CMDIFrameWnd (frame.h)
//       main->LoadFrame(128);
//       m_pMainWnd = main;
//       OpenDocumentFile("/fonts/a.zk");      // document, frame and view
//       return TRUE;
//     }
//   };
//
// A template makes, for each document it opens, the document object, a frame
// window (its runtime class) and inside it the view (its runtime class) with
// a CCreateContext; the frame's InitialUpdateFrame then calls each view's
// OnInitialUpdate. The document owns nothing of the windows: it keeps a list
// of its views; closing the document (OnCloseDocument) destroys the frames
// of its views and deletes the document. Views and frames delete themselves
// when their windows are destroyed (PostNcDestroy).
//
// Strings: a template's resource id names a string resource with the fields
// "window title\ndocument name\n..." separated by '\n'; the document name
// gives the title of a new, unnamed document ("Font1", "Font2", ...).
//
// Files: OnOpenDocument loads the file through a CArchive and Serialize;
// a truncated or damaged file (CArchiveException) leaves the open failed and
// reports "Failed to open document.". OnSaveDocument stores into memory first
// and replaces the file only when everything was written (the file is never
// left half-written).
//
// The recent-file list keeps the eight most recently opened or saved paths,
// the newest first, each path once; LoadStdProfileSettings reads it from and
// the list writes it back to the profile section "Recent File List"
// (entries "File1" ... "File8").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/lists.h"
#include "platform/gui/app.h"
#include "platform/gui/wnd.h"

class QScrollBar;

class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;
class CPrintInfo;
class QPrinter;

// What a frame's creation passes down to the views it makes.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// Standard command ids of the document commands.
constexpr UINT ID_FILE_NEW = 57600, ID_FILE_OPEN = 57601, ID_FILE_CLOSE = 57602,
               ID_FILE_SAVE = 57603, ID_FILE_SAVE_AS = 57604, ID_FILE_PAGE_SETUP = 57605,
               ID_FILE_PRINT_SETUP = 57606, ID_FILE_PRINT = 57607, ID_FILE_PRINT_DIRECT = 57608,
               ID_FILE_PRINT_PREVIEW = 57609, ID_FILE_MRU_FILE1 = 57616, ID_FILE_MRU_FILE8 = 57623;

class CDocument : public CCmdTarget {
  ORL_DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  // Sets the title and updates the captions of the frames of the views.
  virtual void SetTitle(LPCTSTR title);
  const CString& GetPathName() const { return m_strPathName; }
  // Sets the path; the title becomes its last component. addToMRU puts the
  // path at the top of the application's recent-file list.
  virtual void SetPathName(LPCTSTR path, BOOL addToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  // The views, in the order they were added.
  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  CView* GetNextView(POSITION& pos) const;
  // OnUpdate of every view except `sender`.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR path);
  virtual BOOL OnSaveDocument(LPCTSTR path);
  // Destroys the frames of the views and deletes the document.
  virtual void OnCloseDocument();
  virtual void DeleteContents();
  // Asks about saving a modified document: Yes saves (FALSE when the save
  // fails), No discards, Cancel keeps the document open (FALSE).
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Saves to the document's path, or FALSE when it has none.
  virtual BOOL DoFileSave();

  // The command-routing step of a document: its own tables, then its
  // template's.
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  CPtrList m_viewList;
  BOOL m_bModified = FALSE;
  BOOL m_bAutoDelete = TRUE;

 protected:
  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  DECLARE_MESSAGE_MAP()
  friend class CDocTemplate;
};

class CDocTemplate : public CCmdTarget {
  ORL_DECLARE_DYNAMIC(CDocTemplate)
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId,
                        regFileTypeName };
  CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
               CRuntimeClass* viewClass);
  ~CDocTemplate() override;

  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
  virtual void AddDocument(CDocument* doc);
  virtual void RemoveDocument(CDocument* doc);
  // A field of the template's string resource ("" when missing).
  virtual BOOL GetDocString(CString& out, DocStringIndex index) const;

  virtual CDocument* CreateNewDocument();
  // A frame of the template's class, made with LoadFrame(resource id,
  // WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE) and holding a view of the
  // template's class on `doc`; null on failure.
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  // Opens `path` in a new document (null: a new, unnamed one); the
  // document, or null when it could not be made or read (nothing is left
  // open then).
  virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) = 0;
  virtual void CloseAllDocuments(BOOL endSession);
  virtual void SetDefaultTitle(CDocument* doc) = 0;

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
};

class CMultiDocTemplate : public CDocTemplate {
  ORL_DECLARE_DYNAMIC(CMultiDocTemplate)
 public:
  CMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                    CRuntimeClass* viewClass);
  ~CMultiDocTemplate() override;
  POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
  CDocument* GetNextDoc(POSITION& pos) const override;
  void AddDocument(CDocument* doc) override;
  void RemoveDocument(CDocument* doc) override;
  CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) override;
  void SetDefaultTitle(CDocument* doc) override;

  CPtrList m_docList;
  UINT m_nUntitledCount = 0;  // numbers the titles of new documents
};

// The application's templates and the recent-file list.
class CDocManager : public CObject {
 public:
  CDocManager();
  ~CDocManager() override;
  // Takes ownership of the template.
  void AddDocTemplate(CDocTemplate* tpl);
  POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  int GetOpenDocumentCount() const;
  // An open document of that path is activated and returned; otherwise the
  // first template opens the file.
  CDocument* OpenDocumentFile(LPCTSTR path);
  void CloseAllDocuments(BOOL endSession);
  BOOL SaveAllModified();

  static constexpr int kRecentMax = 8;
  void AddToRecentFileList(LPCTSTR path);
  void RemoveFromRecentFileList(int index);
  const std::vector<std::string>& RecentFiles() const { return m_recent; }
  void LoadRecentFileList();
  void SaveRecentFileList() const;

  CPtrList m_templateList;

 private:
  std::vector<std::string> m_recent;
};

// A window that shows a document. OnDraw draws it (into the window, a
// printer or the preview, after OnPrepareDC). A view keeps the pixels of
// its window between paints, so XOR feedback drawn with a CClientDC stays
// until it is drawn over again or the area is invalidated.
class CView : public CWnd {
  ORL_DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  // The frame the view sits in (a splitter between them is passed over).
  CFrameWnd* GetParentFrame() const;

  // Creates the window; `context` (CCreateContext*) attaches the view to
  // its document.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;

  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);

  // Printing steps (print.h drives them). The default OnPreparePrinting
  // is DoPreparePrinting: the print dialog (the default printer when
  // direct or previewing); FALSE when cancelled.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  BOOL DoPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);

  // View, then document.
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  CDocument* m_pDocument = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint p);
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintDirect();
  afx_msg void OnFilePrintPreview();
  // Runs the printing steps onto the printer.
  void PrintPages(CPrintInfo& info, QPrinter* device);
  DECLARE_MESSAGE_MAP()
  friend class CDocument;
};

// A view larger than its window. Sizes are set in logical units with
// SetScrollSizes; the device scroll position (pixels, >= 0) is what the
// scroll bars show, and OnPrepareDC moves the viewport origin by it. In
// MM_TEXT one logical unit is one pixel; in the metric and English modes
// and MM_ISOTROPIC (whose extents start as MM_LOMETRIC's: 0.1 mm a unit)
// y grows upwards, so the logical scroll position has y <= 0.
//
// Centring: with m_bCenter set, a total size smaller than the client area
// is centred in it: the device scroll position becomes negative by the
// margin (half the spare pixels), and the drawing moves right and down
// by it.
//
// The scroll bars are kept by the view itself: while a direction needs
// scrolling WS_HSCROLL or WS_VSCROLL is set and a bar shows at the right
// (bottom) edge, outside the client area: GetClientRect, painting and the
// mouse's client coordinates cover what the bars leave (WM_SIZE, sent when
// the window is resized, carries that size too). The bar's range,
// page and position are also in GetScrollInfo; a user's action on it
// reaches the view as WM_HSCROLL or WM_VSCROLL (derived tables first).
// WM_HSCROLL and WM_VSCROLL with the SB_ codes move the position by the
// line and page sizes, SB_THUMBTRACK and SB_THUMBPOSITION set it.
// GetTrueClientSize gives the client size the view has without any scroll
// bar.
class CScrollView : public CView {
  ORL_DECLARE_DYNAMIC(CScrollView)
 public:
  CScrollView();
  static const SIZE sizeDefault;  // (0, 0): a tenth (line) or the client size (page)

  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault,
                      const SIZE& line = sizeDefault);
  CPoint GetScrollPosition() const;        // logical
  CPoint GetDeviceScrollPosition() const;  // pixels (negative by the centring margin)
  // Scrolls so that the logical point is the top-left of the visible area
  // (clamped to the scroll range).
  void ScrollToPosition(POINT logical);
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const;
  // Client size without scroll bars, and the scroll bars' sizes; TRUE when
  // the client area can hold the scroll bars.
  BOOL GetTrueClientSize(CSize& size, CSize& scrollBarSize);
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
  // The scroll bar state of one direction (SB_HORZ or SB_VERT): the range
  // is 0 .. total - 1 pixels, the page the client extent.
  int GetScrollLimit(int bar) const;

  int m_nMapMode = 0;     // 0 until SetScrollSizes is first called
  CSize m_totalLog;
  CSize m_totalDev;
  CSize m_pageDev;
  CSize m_lineDev;
  BOOL m_bCenter = FALSE;
  BOOL m_bInsideUpdate = FALSE;

 protected:
  // Moves to the device position (clamped), scrolling the kept pixels.
  void ScrollToDevicePosition(POINT device);
  void UpdateBars();
  BOOL OnScroll(int bar, UINT code, int pos);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  DECLARE_MESSAGE_MAP()

 private:
  CPoint m_pos;  // device scroll position when not centred (>= 0)
  QScrollBar* m_bars[2] = {nullptr, nullptr};  // SB_HORZ, SB_VERT; children of the view's widget
  QWidget* m_corner = nullptr;                 // the square between both bars
  // Shows, places and sets the bars after a change of size or position.
  void SyncBars();
};

// A view made of a dialog template's controls; their notifications reach
// the view's tables (and go on to the document).
class CFormView : public CScrollView {
  ORL_DECLARE_DYNAMIC(CFormView)
 public:
  explicit CFormView(UINT templateId);
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id, void* context = nullptr) override;
  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override;
  UINT m_nIDTemplate;
};

namespace orl::res {
struct DialogTemplate;
}
namespace orl::gui {
// Makes a dialog template's controls on a program window (form views,
// dialog bars); the template's size in pixels.
CSize AddTemplateControls(CWnd* host, const orl::res::DialogTemplate& tpl);
}  // namespace orl::gui

