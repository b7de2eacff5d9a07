// The base tool dialog's batch loop, its framing operations and the
// result-listing operations.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pipeline/basetool/wrxbase_dlg.h"
#include "platform/gui/app.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/time.h"

namespace {

// The listing ids of the base, per role: the base column and the export column.
constexpr int kBaseIds[kListRoleCount] = {255, 103, 106, 107, 114, 108, -1, 102, 105, 104};
// Both tables are indexed by role and must keep the same order. They differ at indexes 6 to 8
// only: -1, 102, 105 for the base become 254, 133, 134 for an export. The -1 marks a role without
// a text, which the callers skip with a test for an id above zero.
constexpr int kExportIds[kListRoleCount] = {255, 103, 106, 107, 114, 108, 254, 133, 134, 104};

// Null arguments become empty strings, so AfxFormatStrings gets two valid pointers and an unused
// %1 or %2 simply vanishes from the text.
CString fill_placeholders(const CString& text, const char* a1, const char* a2) {
  const LPCTSTR args[2] = {a1 != nullptr ? a1 : "", a2 != nullptr ? a2 : ""};
  CString out;
  AfxFormatStrings(out, text, args, 2);
  return out;
}

// Lets BeginFile tell a file that exists but refuses reading (290) from one that is missing (228).
bool readable(const char* path) { return ::access(path, R_OK) == 0; }

}  // namespace

// An id of zero or below gives an empty text, which the listing functions take as nothing to
// write. Role ids of -1 can therefore be passed on unchecked.
CString CWRXBaseDlg::LoadText(int id) {
  CString text;
  if (id > 0) text.LoadString(static_cast<UINT>(id));
  return text;
}

// The second placeholder stays empty here. The window is repainted at once, because the batch loop
// goes on without returning to the message loop.
int CWRXBaseDlg::Ask(UINT id, UINT type, const char* arg1) {
  const int answer = AfxMessageBox(fill_placeholders(LoadText(static_cast<int>(id)), arg1, nullptr), type);
  UpdateWindow();
  return answer;
}

// Without a log list the text is dropped; the list exists from OnInitDialog or InitWithoutWindow
// on.
void CWRXBaseDlg::WriteListing(const char* text, int level) {
  if (m_pLogList) m_pLogList->Write(text, level);
}

// Writes the string as it stands; a string with %1 or %2 must go through WriteListingText instead.
void CWRXBaseDlg::WriteListingString(UINT id) {
  const CString text = LoadText(static_cast<int>(id));
  if (!text.IsEmpty()) WriteListing(text, 1);
}

void CWRXBaseDlg::WriteListingText(int id, const char* arg1, const char* arg2) {
  const CString text = fill_placeholders(LoadText(id), arg1, arg2);
  if (!text.IsEmpty()) WriteListing(text, 1);
}

void CWRXBaseDlg::LogBegin() {
  if (m_pLogList) m_pLogList->Begin();
}

// The flag is set even without a log list and is not reset here; EnableControls needs it before it
// offers Save, Print and View.
void CWRXBaseDlg::LogEnd() {
  if (m_pLogList) m_pLogList->End();
  m_bListingClosedOnce = 1;
}

void CWRXBaseDlg::SaveListing() {
  if (m_pLogList) m_pLogList->Save();
}
void CWRXBaseDlg::PrintListing() {
  if (m_pLogList) m_pLogList->Print();
}
void CWRXBaseDlg::ViewListing() {
  if (m_pLogList) m_pLogList->View();
}

// Removes the files but keeps their names, so each batch can use the same paths again. A file that
// was never written makes unlink fail, which is ignored.
void CWRXBaseDlg::DeleteTempFiles() {
  for (const CString& t : m_strTempFiles) {
    if (!t.IsEmpty()) ::unlink(t);
  }
}

void CWRXBaseDlg::ListModuleMessages(const char* path) {
  if (path == nullptr) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) return;
  // Read as text: a CR LF line end is one line feed.
  std::string lines;
  lines.reserve(text.size());
  // Only a CR directly before an LF is dropped; a lone CR stays. A zero byte becomes a space,
  // since WriteListing takes a C string that would end there.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i] == '\0' ? ' ' : text[i];
  }
  WriteListingString(241);
  std::size_t start = 0;
  // Writes one line per LF, plus whatever follows the last one: "a\nb\n" gives "a", "b" and an
  // empty line.
  for (;;) {
    const std::size_t lf = lines.find('\n', start);
    WriteListing(lines.substr(start, lf == std::string::npos ? std::string::npos : lf - start).c_str(), 1);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  WriteListingString(242);
}

// The ids are copied at the start of a batch, so m_bExportMode must be set before BeginBatch; a
// later change does not reach the texts of the running batch.
void CWRXBaseDlg::SetListingStringIds() {
  const int* ids = m_bExportMode != 0 ? kExportIds : kBaseIds;
  for (int i = 0; i < kListRoleCount; ++i) m_nListingIds[i] = ids[i];
}

// m_nPending takes the selector's full count rather than being incremented, so it also covers
// files collected earlier.
void CWRXBaseDlg::AddInputFile(const char* path) {
  if (m_pInputSelA) {
    m_pInputSelA->OnButtonAddFile(path, 1);
    m_nPending = m_pInputSelA->LoopCount();
  } else {
    m_nPending = 0;
  }
}

void CWRXBaseDlg::RunPending() {
  if (m_bInBatch != 0) return;  // taken up when the running batch has ended
  m_bExportMode = 0;
  if (m_pInputSelA && m_nPending > 0) {
    RunBatch();
    EmptySelectorA();
    // Cleared whatever the batch returned: files of a refused batch are dropped together with the
    // selector's contents and not tried again.
    m_nPending = 0;
  }
}

// Returning TRUE swallows the message. This holds only while the dialog itself is the active modal
// window, so a question opened by Ask still gets its keys and clicks.
BOOL CWRXBaseDlg::PreTranslateMessage(MSG* msg) {
  if (m_bInBatch != 0 && orl::gui::ActiveModalWindow() == this) {
    switch (msg->message) {
      case WM_KEYDOWN:
        if (msg->wParam == VK_ESCAPE) m_bCancel = 1;
        return TRUE;
      case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR:
      case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
      case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

void CWRXBaseDlg::RunBatch() {
  // A batch started from inside a running one (a drop, a pending batch)
  // is refused.
  if (!m_pInputSelA || m_bInBatch != 0) return;
  struct InBatch {
    CWRXBaseDlg& dlg;
    explicit InBatch(CWRXBaseDlg& d) : dlg(d) { dlg.m_bInBatch = 1; }
    ~InBatch() {
      // What the user did during the last lines is taken away too, before
      // the enabled controls could act on it.
      orl::gui::ProcessEvents();
      // Must come after ProcessEvents: PreTranslateMessage swallows input only while the flag is
      // 1. As a destructor this runs on every way out of RunBatch, and after EndBatch.
      dlg.m_bInBatch = 0;
    }
  } running(*this);
  // A nonzero result skips the files and the summary, but EndBatch still runs below, since it
  // clears m_bBusy and closes the listing.
  const int r = BeginBatch();
  int done = 0, corrected = 0;
  bool counted = false;  // a file's operation counted its corrections
  std::vector<std::string> failed;
  if (r == 0) {
    // The file's operation, framed by its start and end; true when the
    // batch goes on. A file counts as done when it started, its operation
    // succeeded and the batch was not canceled on it.
    auto one_file = [&] {
      const std::string source = static_cast<const char*>(m_strSourceA);
      // -1 means that the operation reported no count, 0 that it counted and corrected nothing.
      // One file with 0 or more is enough to bring the corrected figure into the summary.
      m_nFileCorrections = -1;
      const int f = BeginFile();
      // For a refused file st stays 0; the test of f below keeps it from counting as done.
      const int st = f == 0 ? ProcessFile() : 0;
      counted = counted || m_nFileCorrections >= 0;
      // Called for refused files too, because it also counts down the files left.
      EndFile(f);
      if (f == 0 && st == 0 && m_bCancel == 0) {
        ++done;
        if (m_nFileCorrections > 0) ++corrected;
      } else {
        failed.push_back(source);
      }
      UpdateWindow();
      return m_bCancel == 0;
    };
    CPathSelector* a = m_pInputSelA.get();
    CPathSelector* b = m_pInputSelB.get();
    if (b == nullptr) {
      for (a->LoopStart(); a->LoopRun(); a->LoopNext()) {
        // An empty path is passed over without being counted as done or failed.
        m_strSourceA = a->LoopGetPath();
        if (!m_strSourceA.IsEmpty() && !one_file()) break;
      }
    } else {
      a->LoopStart();
      b->LoopStart();
      // Both selectors advance in step, pairing the first A with the first B and so on. BeginBatch
      // has already refused unequal counts.
      for (; a->LoopRun() && b->LoopRun(); a->LoopNext(), b->LoopNext()) {
        m_strSourceA = a->LoopGetPath();
        m_strSourceB = b->LoopGetPath();
        if (!m_strSourceA.IsEmpty() && !m_strSourceB.IsEmpty() && !one_file()) break;
      }
    }
    // One line that sums the batch up, the failed files by name.
    std::string summary = "= " + std::to_string(done) + (done == 1 ? " file" : " files") + " done, ";
    if (counted) summary += std::to_string(corrected) + " corrected, ";
    summary += std::to_string(failed.size()) + " failed";
    // With three files, one failed and one of the others corrected, the line reads: = 2 files
    // done, 1 corrected, 1 failed: "/in/x.pfb".
    for (std::size_t k = 0; k < failed.size(); ++k) summary += (k ? ", \"" : ": \"") + failed[k] + "\"";
    WriteListing(summary.c_str(), 1);
  }
  EndBatch(r);
}

void CWRXBaseDlg::WriteTimeStamp() {
  if (m_nListingIds[kListTimeStamp] <= 0) return;
  const std::string now = CTime::GetCurrentTime().Format("%b-%d-%Y %X");
  WriteListingText(m_nListingIds[kListTimeStamp], m_strVersion, now.c_str());
}

// Returns 0 when the batch may run, otherwise the number of the failed check. The listing ids and
// LogBegin come before the checks, because both the checks and the failure path rely on them.
int CWRXBaseDlg::BeginBatch() {
  m_bOverwriteAll = 0;
  m_bCancel = 0;
  m_bSkipExportDialog = 0;
  m_bBusy = 1;
  EnableControls();
  SetListingStringIds();
  DeleteTempFiles();
  LogBegin();
  if (m_pLayoutSelector) {
    m_strLayoutPath = m_pLayoutSelector->GetChaPath();
    m_strEncodingKey = m_pLayoutSelector->GetEncodingKey();
  } else {
    m_strLayoutPath = m_strLayoutDir + "glimret.cha";
    m_strEncodingKey = "ANNumLat1";
  }
  // A nonzero result is used below as a position in kFailures, so it must lie between 1 and 4.
  int s = CheckTargetPath();
  if (s == 0 && m_nListingIds[kListLayoutFile] > 0 && m_bUseStandardLayout == 0) {
    if (Tesmor::CheckChaFile(m_strLayoutPath, "PSName") != 0 || Tesmor::CheckChaFile(m_strLayoutPath, m_strEncodingKey) != 0)
      s = 2;
  }
  if (s == 0) {
    const int nA = m_pInputSelA ? m_pInputSelA->LoopCount() : 0;
    const int nB = m_pInputSelB ? m_pInputSelB->LoopCount() : 0;
    if (nA == 0) {
      s = 3;
    } else if (m_pInputSelB && nB != nA) {
      s = 4;
    }
    if (s == 0) {
      m_nFilesA = m_nFilesALeft = nA;
      m_nFilesB = m_nFilesBLeft = nB;
    } else {
      m_nFilesA = m_nFilesALeft = m_nFilesB = m_nFilesBLeft = 0;
    }
  }
  if (s == 0) {
    WriteTimeStamp();
    if (m_nListingIds[kListBatchStart] > 0) WriteListingString(static_cast<UINT>(m_nListingIds[kListBatchStart]));
    if (m_nListingIds[kListEmSquare] > 0) {
      CString text = LoadText(m_nListingIds[kListEmSquare]);
      if (!text.IsEmpty()) {
        CString line;
        // The loaded string serves as a printf format here, so it must hold exactly one integer
        // conversion and no %1 placeholder.
        line.Format(text, m_nEmSquare);
        if (!line.IsEmpty()) WriteListing(line, 1);
      }
    }
    if (m_nListingIds[kListLayoutFile] > 0 || m_nListingIds[kListEncodingKey] > 0) {
      if (m_bUseStandardLayout != 0) {
        WriteListingString(246);
      } else {
        WriteListingText(m_nListingIds[kListLayoutFile], m_strLayoutPath);
        WriteListingText(m_nListingIds[kListEncodingKey], m_strEncodingKey);
      }
    }
    return 0;
  }
  struct Failure {
    UINT box;
    UINT line;
  };
  static constexpr Failure kFailures[] = {{109, 129}, {130, 112}, {209, 222}, {221, 210}};
  const Failure& f = kFailures[s - 1];
  const CString text = fill_placeholders(LoadText(static_cast<int>(f.box)), m_strLayoutPath, m_strEncodingKey);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  WriteListingString(f.line);
  return s;
}

void CWRXBaseDlg::WriteFileLine(int id) {
  if (id <= 0) return;
  if (!m_pInputSelB) {
    WriteListingText(id, m_strSourceA, m_strTargetPath);
    return;
  }
  // With two inputs the string is a printf format taking three strings, A, B and target; with one
  // input it uses %1 and %2. A tool with a second selector needs matching string resources.
  const CString text = LoadText(id);
  if (text.IsEmpty()) return;
  CString line;
  line.Format(text, m_strSourceA.GetString(), m_strSourceB.GetString(), m_strTargetPath.GetString());
  if (!line.IsEmpty()) WriteListing(line, 1);
}

// Returns 0 when the file may be processed, 1 when an existing target is kept, 2 on cancel, 3 for
// the same file twice, 4 for an unusable input, 5 for differing formats and 6 without output
// paths. Only 2 ends the batch, through m_bCancel.
int CWRXBaseDlg::BeginFile() {
  if (MakeOutputPaths() != 0) {
    WriteListingString(152);
    return 6;
  }
  // Same-file check.
  CString same;
  // A target equal to a source is let through when only checking, and source A also in export
  // mode. A equal to B is refused in every mode.
  if (m_strSourceA == m_strTargetPath && m_bCheckOnly == 0 && m_bExportMode == 0) {
    same = m_strSourceA;
  } else if (m_pInputSelB) {
    if (m_strSourceA == m_strSourceB) {
      same = m_strSourceA;
    } else if (m_strSourceB == m_strTargetPath && m_bCheckOnly == 0) {
      same = m_strSourceB;
    }
  }
  if (!same.IsEmpty()) {
    // OK skips just this file; Cancel ends the whole batch.
    if (Ask(211, MB_OKCANCEL | MB_ICONQUESTION, same) == IDCANCEL) {
      m_bCancel = 1;
      WriteListingString(115);
      return 2;
    }
    WriteListingText(212, same);
    return 3;
  }
  if (m_pInputSelB && GetInputFormat(m_strSourceA) != GetInputFormat(m_strSourceB)) {
    if (Ask(244, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) {
      m_bCancel = 1;
      WriteListingString(115);
      return 2;
    }
    WriteListingString(245);
    return 5;
  }
  if (m_bCheckOnly == 0 && m_bOverwriteAll == 0 && m_bExportMode == 0 && Tesmor::DoesFileExist(m_strTargetPath)) {
    switch (Ask(111, MB_YESNOCANCEL | MB_ICONQUESTION, m_strTargetPath)) {
      case IDYES:
        // Yes holds for all later files of this batch; BeginBatch resets it.
        m_bOverwriteAll = 1;
        break;
      case IDNO:
        WriteListingText(110, m_strTargetPath);
        return 1;
      default:
        m_bCancel = 1;
        return 2;
    }
  }
  // Inputs: missing (228), or present but not readable or of no known font
  // format; each one listed.
  int result = 0;
  auto check_input = [&](const CString& path) {
    // Existence is tested first, because the access test fails for a missing file as well and
    // would list 290 instead of 228.
    if (!Tesmor::DoesFileExist(path)) {
      WriteListingText(228, path);
      result = 4;
    } else if (!readable(path)) {
      WriteListingText(290, path);
      result = 4;
    } else if (GetInputFormat(path) == kFormatNone) {
      WriteListingText(291, path);
      result = 4;
    }
  };
  check_input(m_strSourceA);
  if (m_pInputSelB) check_input(m_strSourceB);
  if (result == 0) WriteFileLine(m_nListingIds[kListFileStart]);
  return result;
}

void CWRXBaseDlg::EndFile(int beginFileResult) {
  if (m_bCancel != 0) {
    WriteListingString(115);
  } else if (beginFileResult == 0) {
    WriteFileLine(m_nListingIds[kListFileEnd]);
  }
  // After a cancel nothing is left to do, so the counters drop to zero instead of by one.
  if (m_bCancel != 0) {
    m_nFilesALeft = 0;
    m_nFilesBLeft = 0;
  } else {
    --m_nFilesALeft;
    if (m_pInputSelB) --m_nFilesBLeft;
  }
}

void CWRXBaseDlg::EndBatch(int beginBatchResult) {
  if (beginBatchResult == 0) {
    if (m_nListingIds[kListBatchEnd] > 0) WriteListingString(static_cast<UINT>(m_nListingIds[kListBatchEnd]));
    WriteTimeStamp();
  }
  for (CPathSelector* s : {m_pOutputSel.get(), m_pInputSelA.get(), m_pInputSelB.get()}) {
    if (s != nullptr) s->Update(0);
  }
  // Cleared before EnableControls, which would otherwise keep the buttons disabled.
  m_bBusy = 0;
  UpdateTargetName();
  EnableControls();
  LogEnd();
  // Once the listing is closed, Save, Print and View apply to it.
  EnableControls();
}
