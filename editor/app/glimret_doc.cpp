#include "editor/app/glimret_doc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fontfiles/zkchardata.h"  // before the cell header, which uses it
#include "editor/app/char_cell_wnd.h"
#include "editor/app/child_frame.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_app.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/glimret_view.h"
#include "editor/app/window_protocol.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/archive.h"
#include "platform/core/msgbox.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/frame.h"
#include "platform/gui/resources.h"

ORL_IMPLEMENT_DYNCREATE(CGlimretDoc, CDocument, 0xFFFF)

BEGIN_MESSAGE_MAP(CGlimretDoc, CDocument)
  ON_COMMAND(ID_FILE_SAVE_AS, SaveFontAs)
  ON_COMMAND(glimret::kCmdSaveFontAs2, SaveFontAs)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The runtime class name of a window, "" for none.
const char* class_name(const CObject* o) { return o ? o->GetRuntimeClass()->m_lpszClassName : ""; }

void set_float(std::int32_t* words, int i, float v) { std::memcpy(&words[i], &v, 4); }
float get_float(const std::int32_t* words, int i) {
  float v;
  std::memcpy(&v, &words[i], 4);
  return v;
}

template <std::size_t N>
void copy_path(char (&dst)[N], const std::string& src) {
  const std::size_t n = std::min<std::size_t>(src.size(), sizeof dst - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

void show(const std::string& text, UINT type = MB_OK | MB_ICONEXCLAMATION) { AfxMessageBox(text.c_str(), type); }

// A free name for a temporary copy beside `wanted`: `wanted` itself when no
// file is there, else the first free of wanted + ".1", ".2", ...
std::string free_name(const std::string& wanted) {
  if (!exists(wanted)) return wanted;
  for (int i = 1; i < 1000; ++i) {
    std::string p = wanted + "." + std::to_string(i);
    if (!exists(p)) return p;
  }
  return {};
}

}  // namespace

CGlimretDoc::CGlimretDoc() {
  set_float(m_contouringParams, 0, 2.0f);
  set_float(m_contouringParams, 6, 2.0f);
  for (int w : {12, 13, 15, 16}) set_float(m_contouringParams, w, 1.0f);
  for (int w = 0; w < 4; ++w) set_float(m_improveParams, w, 15.0f);
  set_float(m_improveParams, 4, 5.0f);
  set_float(m_improveParams, 5, 3.0f);
  for (int w : {9, 12, 13}) m_improveParams[w] = 1;
  m_fileParam.m_nFileKind = kFileKindBE;
  // The highest free unit of the pool; none left leaves the document
  // without one, and its open is refused.
  FileUnitPool& pool = glimret::UnitPool();
  m_nUnit = pool.GetFreeUnit();
  if (m_nUnit >= 0) {
    pool.TakeUnit(m_nUnit);
    m_fileParam.m_nUnit = m_nUnit;
  }
}

CGlimretDoc::~CGlimretDoc() {
  CloseFont();
  if (m_nUnit >= 0) glimret::UnitPool().ReleaseUnit(m_nUnit);
}

float CGlimretDoc::ContouringParam(int word) const {
  return word >= 0 && word < 20 ? get_float(m_contouringParams, word) : 0.0f;
}
float CGlimretDoc::ImproveParam(int word) const {
  return word >= 0 && word < 26 ? get_float(m_improveParams, word) : 0.0f;
}
void CGlimretDoc::SetImproveParam(int word, float value) {
  if (word >= 0 && word < 26) set_float(m_improveParams, word, value);
}

BOOL CGlimretDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

void CGlimretDoc::Serialize(CArchive& ar) {
  // The font is read through its access record, never through the archive:
  // loading only records the file's path.
  if (ar.IsLoading() && ar.GetFile() != nullptr) m_strFilePath = ar.GetFile()->GetFilePath();
}

void CGlimretDoc::DeleteContents() { CloseFont(); }

void CGlimretDoc::CloseFont() {
  if (m_pRecordIndex != nullptr && m_hRecordIndex != nullptr) GlobalUnlock(m_hRecordIndex);
  m_pRecordIndex = nullptr;
  glimret::CloseFont(m_fileParam, m_hRecordIndex);
  m_hRecordIndex = nullptr;
}

int CGlimretDoc::BodySize() const {
  const int b = m_fontHeader[glimret::kHeaderBodySize];
  return b > 0 ? b : 1000;
}

BOOL CGlimretDoc::OpenFontFile(const char* path, BOOL report) {
  CloseFont();
  if (m_nUnit < 0) {
    if (report) show(glimret::Text(glimret::kStrNoUnit));
    return FALSE;
  }
  const std::string p = glimret::SlashPath(path ? path : "");
  // A path with no font behind it would be made into a new, empty font by
  // the open: only existing, non-empty files are opened here.
  if (p.empty() || p.size() >= sizeof m_fileParam.m_szFilePath || file_size(p) <= 0) {
    if (report) show(std::string(glimret::Text(glimret::kStrNotBeFont)) + "\r\n" + p);
    return FALSE;
  }
  m_fileParam.m_nFileKind = glimret::FileKindOfPath(p);
  copy_path(m_fileParam.m_szFilePath, p);
  m_fileParam.m_nFlag = 1;
  m_fileParam.m_nUnit = m_nUnit;
  std::uint16_t header[72] = {};
  int count = 0;
  HGLOBAL index = nullptr;
  const int st = glimret::OpenFont(m_fileParam, header, index, count);
  if (st != 0) {
    // The font library has shown why.
    glimret::CloseFont(m_fileParam, index);
    return FALSE;
  }
  // Format code in word 49: "BE" in either case.
  const auto* code = reinterpret_cast<const unsigned char*>(&header[49]);
  const bool be = (code[0] == 'B' || code[0] == 'b') && (code[1] == 'E' || code[1] == 'e');
  if (!be) {
    glimret::CloseFont(m_fileParam, index);
    if (report) show(std::string(glimret::Text(glimret::kStrNotBeFont)) + "\r\n" + p);
    return FALSE;
  }
  std::memcpy(m_fontHeader, header, sizeof header);
  m_hRecordIndex = index;
  m_nCharacters = count;
  std::memcpy(m_fileParam.m_szMode, "read ", 5);
  return TRUE;
}

BOOL CGlimretDoc::OnOpenDocument(LPCTSTR path) {
  if (m_nUnit < 0) {
    show(glimret::Text(glimret::kStrNoUnit));
    return FALSE;
  }
  if (!CDocument::OnOpenDocument(path)) return FALSE;
  if (m_strFilePath.IsEmpty()) m_strFilePath = path;
  if (!OpenFontFile(m_strFilePath.GetString(), TRUE)) return FALSE;
  glimret::Windows().m_nDocumentsOpened++;
  // A header without a body size counts as 1000 units.
  const int body = BodySize();
  m_fBodyPercent = static_cast<float>(body) / 100.0f;
  SetImproveParam(0, m_fBodyPercent);
  m_sizeDocument = CSize(10 * body, 10 * body);
  glimret::Settings().m_currentDisplay.DisplayFrameSize = body;
  return TRUE;
}

CGlimretView* CGlimretDoc::GetFontView() const {
  for (POSITION p = GetFirstViewPosition(); p;) {
    CView* v = GetNextView(p);
    if (std::strcmp(class_name(v), "CGlimretView") == 0) return static_cast<CGlimretView*>(v);
  }
  return nullptr;
}

int CGlimretDoc::CharNumberAt(int position) const {
  if (position < 0 || position >= m_nCharacters) return -1;
  return glimret::IndexCharNumber(m_hRecordIndex, position);
}

int CGlimretDoc::FindCharPosition(int number) const {
  const int n = glimret::IndexWalkCount(m_hRecordIndex, m_nCharacters);
  for (int i = 0; i < n; ++i)
    if (glimret::IndexCharNumber(m_hRecordIndex, i) == number) return i;
  return m_nCharacters;
}

int CGlimretDoc::FindIndexPosition(int number) const {
  const int n = glimret::IndexEntries(m_hRecordIndex);
  for (int i = 0; i < n; ++i)
    if (glimret::IndexCharNumber(m_hRecordIndex, i) == number) return i;
  return n;
}

void CGlimretDoc::ReloadIndex(bool takeCount) {
  if (m_fileParam.m_pOpen == nullptr) return;
  HGLOBAL h = nullptr;
  Zeprin_GetRecIndex(&m_fileParam, m_fontHeader, &h);
  if (m_hRecordIndex != nullptr) {
    while (GlobalFlags(m_hRecordIndex) & 0xFF) GlobalUnlock(m_hRecordIndex);
    GlobalFree(m_hRecordIndex);
  }
  m_pRecordIndex = nullptr;
  m_hRecordIndex = h;
  if (takeCount) m_nCharacters = m_fontHeader[glimret::kHeaderCount];
}

// ---------------------------------------------------------------- Save As

BOOL CGlimretDoc::SaveFontTo(const char* chosen, BOOL askReplace) {
  const std::string target = glimret::SlashPath(chosen ? chosen : "");
  const std::string own = m_fileParam.m_szFilePath;
  if (target.empty() || m_fileParam.m_pOpen == nullptr) return FALSE;
  const bool same = target == own;
  if (!same && askReplace && exists(target)) {
    CString q;
    q.Format(glimret::Text(glimret::kStrReplaceOther), target.c_str());
    if (AfxMessageBox(q.GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  }
  // The copy is built in a file of its own, which starts empty: the
  // reorganisation file beside the font for its own path (the last two
  // characters replaced by "eo"), the target with "_REO" otherwise.
  std::string wanted = target + "_REO";
  if (same && target.size() >= 2) wanted = target.substr(0, target.size() - 2) + "eo";
  if (wanted == target) wanted = target + "_REO";
  const std::string temp = free_name(wanted);
  if (temp.empty() || temp.size() >= sizeof m_fileParam.m_szFilePath) {
    show("wrong by open file");
    return FALSE;
  }
  bool ok = true;
  {
    BrennoFileAccessParam copy;
    copy.m_nFileKind = kFileKindBE;
    copy.m_nFlag = 1;
    copy.AllocIOBuffer();
    copy.m_nUnit = 30;
    copy.m_nStatus = 0;
    copy_path(copy.m_szFilePath, temp);
    std::uint16_t header[72] = {};
    Zeprin_OpenFont(&copy, header);
    if (copy.m_nStatus != 0) {
      Zeprin_CloseFont(&copy);
      ::unlink(temp.c_str());
      show("wrong by open file");
      return FALSE;
    }
    if (void* buffer = GlobalLock(copy.m_hIOBuffer)) {
      Plindo_UpdateFontHeader(m_fontHeader, buffer);
      GlobalUnlock(copy.m_hIOBuffer);
    }
    const int n = glimret::IndexWalkCount(m_hRecordIndex, m_nCharacters);
    ZKCharData ch;
    for (int i = 0; i < n && ok; ++i) {
      const int number = glimret::IndexCharNumber(m_hRecordIndex, i);
      if (number < 0) continue;
      if (Zeprin_GetCharKXY(&m_fileParam, number, &ch) != 0) {
        ok = false;
      } else {
        // The copy keeps the stored widths and side bearings as they are:
        // without side-bearing lines the save takes them from the header
        // instead of working them out again.
        ch.m_leftLine = ch.m_rightLine = 0;
        if (Zeprin_SaveCharKXY(&copy, number, &ch) != 0) ok = false;
      }
      ch.ReleaseAll();
    }
    if (Zeprin_CloseFont(&copy) != 0) ok = false;
  }
  if (!ok) {
    // The font is untouched and still open on its own file.
    ::unlink(temp.c_str());
    CString msg;
    msg.Format(glimret::Text(glimret::kStrSaveFailed), target.c_str());
    show(msg.GetString());
    return FALSE;
  }
  // The copy is complete: close the font and move the copy over the target
  // (rename replaces it in one step; the old file stays until then).
  CloseFont();
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    std::string msg = " Error : Could not rename reorganization file : " + temp + "\r\n" + std::strerror(err);
    show(msg);
    OpenFontFile(own.c_str(), TRUE);
    return FALSE;
  }
  if (!OpenFontFile(target.c_str(), TRUE)) {
    // The copy cannot be read back: stay on the font's own file.
    OpenFontFile(own.c_str(), TRUE);
    return FALSE;
  }
  m_strFilePath = target.c_str();
  SetPathName(target.c_str(), TRUE);
  return TRUE;
}

void CGlimretDoc::SaveFontAs() {
  std::string proposed = GetPathName().GetString();
  if (proposed.empty()) {
    std::string title = GetTitle().GetString();
    const auto cut = title.find_first_of(" #%;/\\");
    if (cut != std::string::npos) title.resize(cut);
    CString ext;
    if (m_pDocTemplate) m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt);
    proposed = title + ext.GetString();
  }
  CString filter;
  CString filterName, filterExt;
  if (m_pDocTemplate) {
    m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName);
    m_pDocTemplate->GetDocString(filterExt, CDocTemplate::filterExt);
  }
  std::string f = std::string(filterName.GetString()) + "|*" + filterExt.GetString() + "|All Files (*.*)|*.*||";
  CFileDialog dlg(FALSE, nullptr, proposed.c_str(), 0x10004, f.c_str());
  dlg.m_ofn.lpstrTitle = glimret::Text(glimret::kStrSaveAsTitle);
  if (dlg.DoModal() != IDOK) return;
  SaveFontTo(dlg.GetPathName().c_str(), TRUE);
}

// ---------------------------------------------------------------- Close

bool CGlimretDoc::WriteCharacterFlushed(int number, const ZKCharData& ch) {
  // A character the font already holds as it is is not rewritten: a save
  // that changes nothing leaves the file as it was. The flush still runs,
  // for an earlier write whose flush the disk refused.
  ZKCharData stored;
  const bool same = glimret::ReadChar(m_fileParam, number, stored) == 0 && glimret::SameCharacterContent(stored, ch);
  int st = same ? 0 : glimret::WriteChar(m_fileParam, number, ch);
  if (st == 0) st = Zeprin_SaveFont(&m_fileParam);
  return st == 0;
}

int CGlimretDoc::AskSaveEditor(const glimret::EditorInfo& e, CWnd* parent) {
  if (!e.modified) return 0;
  CString q;
  q.Format(glimret::Text(glimret::kStrCharChanged), e.charNumber);
  // The program registers its dialogs at start; a host that did not gets
  // them here.
  if (orl::res::FindDialog(glimret::kDlgMessage) == nullptr) glimret::RegisterSimpleDialogs();
  CMessageDlg dlg(parent);
  dlg.m_strMessage = q.GetString();
  const int answer = static_cast<int>(dlg.DoModal());
  // A question that could not be shown counts as Cancel: nothing is lost.
  if (answer == IDCANCEL || answer == -1) return IDCANCEL;
  if (answer != 6) return 7;
  if (e.working == nullptr || !WriteCharacterFlushed(e.charNumber, *e.working)) return IDCANCEL;
  // The cell shows the saved character.
  if (e.cell != nullptr && e.cell->GetSafeHwnd()) {
    e.cell->ShowWindow(SW_HIDE);
    e.cell->ShowWindow(SW_SHOW);
    e.cell->Invalidate();
  }
  return 6;
}

BOOL CGlimretDoc::CloseEditor(const glimret::EditorInfo& e) {
  glimret::EditorHost& host = glimret::Host();
  host.SettlePendingPoints(e.view);
  if (AskSaveEditor(e, e.frame) == IDCANCEL) {
    m_bCloseAllowed = 0;
    return FALSE;
  }
  if (e.cell != nullptr && e.cell->m_pEditorFrame == e.frame) e.cell->m_pEditorFrame = nullptr;
  host.DestroyFrame(e.frame);
  glimret::Windows().RemoveEditorFrame(e.frame);
  return TRUE;
}

void CGlimretDoc::OnFileClose() {
  m_bCloseAllowed = 1;
  CWnd* main = AfxGetMainWnd();
  CFrameWnd* active = nullptr;
  if (main != nullptr && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
    active = static_cast<CMDIFrameWnd*>(main)->MDIGetActive();
  const char* activeName = class_name(active);
  if (std::strcmp(activeName, "CChildFrame") == 0) {
    if (m_bCloseRequested == 0) m_bCloseRequested = 1;
  } else if (std::strcmp(activeName, "FontAdminFrm") == 0 || std::strcmp(activeName, "MetricsFrmWnd") == 0) {
    return;
  }
  CGlimretView* fontView = GetFontView();
  if (fontView == nullptr) return;
  glimret::WindowRegistry& windows = glimret::Windows();
  glimret::EditorHost& host = glimret::Host();
  CView* v = windows.m_pLastFocusView;
  if (v == nullptr || std::strcmp(class_name(v), "CGlimretView") == 0 || !host.IsEditorView(v)) {
    // The font window had the focus: every editor of the font asks in view
    // order, then the font window closes.
    for (const glimret::EditorInfo& e : host.Editors(this))
      if (!CloseEditor(e)) {
        m_bCloseRequested = 0;
        return;
      }
    CFrameWnd* frame = fontView->GetParentFrame();
    // The close may delete this document: nothing of it is touched after.
    if (frame != nullptr) frame->SendMessage(WM_CLOSE);
    return;
  }
  // An editor had the focus: it closes with its own question; from the font
  // window's Close the editors close one after another.
  for (;;) {
    CFrameWnd* frame = v->GetParentFrame();
    if (frame == nullptr) break;
    frame->SendMessage(WM_CLOSE);
    if (windows.m_pActiveEditorFrame != nullptr && windows.m_pActiveEditorFrame->GetSafeHwnd())
      windows.m_pActiveEditorFrame->BringWindowToTop();
    CView* next = windows.m_pLastFocusView;
    if (!(m_bCloseRequested == 1 && windows.m_pActiveEditorFrame != nullptr && next != v && next != nullptr &&
          host.IsEditorView(next)))
      break;
    v = next;
  }
  // The editors are closed (the font window stays): the Close has ended.
  m_bCloseRequested = 0;
}
