/*
 * Drives the editing of one character's side bearings, with the font behind m_pDoc as the common
 * store. Enter in the info form leads to CommitEntry, which snapshots the working character, has
 * ApplyMetricsEntry recompute it, writes it to the font and reads it back. Undo and redo share
 * ExchangeWithFont, which swaps a snapshot with the font's state and then refreshes the working
 * copy and the form. The frame creates its rows by class name, while the info form finds the frame
 * by walking up its parent windows.
 */
#include "editor/app/metrics_frame.h"

#include <algorithm>

#include "editor/app/glimret_doc.h"
#include "editor/app/window_protocol.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resources.h"

namespace glimret {

MetricsCharacterView::~MetricsCharacterView() = default;

void RegisterMetricsResources() {
  // Each MetricsInfoWnd constructor calls this function; the flag keeps a second form from adding
  // the same dialog template again.
  static bool done = false;
  if (done) return;
  done = true;
  using namespace orl::res;
  // The info form: one row of labelled edits.
  AddDialog(DialogTemplate(kDlgMetricsInfo, 0, 0, 440, 22, "", WS_CHILD)
                .Add(LText("Char", IDC_STATIC, 4, 6, 24, 8))
                .Add(EditText(kIdcInfoName, 30, 4, 56, 12, ES_AUTOHSCROLL))
                .Add(LText("Char Nr.", IDC_STATIC, 92, 6, 40, 8))
                .Add(EditText(kIdcInfoNumber, 134, 4, 36, 12, ES_AUTOHSCROLL))
                .Add(LText("LSB", IDC_STATIC, 176, 6, 22, 8))
                .Add(EditText(kIdcInfoLsb, 200, 4, 36, 12, ES_AUTOHSCROLL))
                .Add(LText("RSB", IDC_STATIC, 242, 6, 22, 8))
                .Add(EditText(kIdcInfoRsb, 266, 4, 36, 12, ES_AUTOHSCROLL))
                .Add(LText("Total Width", IDC_STATIC, 308, 6, 54, 8))
                .Add(EditText(kIdcInfoTotal, 364, 4, 40, 12, ES_AUTOHSCROLL)));
}

namespace {
// Limits the value to the signed field's range, so the later cast to int16 stores the same number
// that the form shows.
int ClampSigned16(long v) { return static_cast<int>(std::clamp<long>(v, -32768, 32767)); }
int ClampUnsigned16(long v) { return static_cast<int>(std::clamp<long>(v, 0, 65535)); }
int CharNumberOf(const ZKCharData& ch) { return ch.m_header[ZKCharData::kCharNumber]; }
}  // namespace

// A typed total takes precedence: when it differs from oldTotal, the new sides are worked out from
// the stored ones and the lsb and rsb arguments are not used.
MetricsValues ApplyMetricsEntry(ZKCharData& ch, int lsb, int rsb, int total, int oldTotal) {
  // Both old values must be read before the header words are overwritten, since the side-bearing
  // lines below move by the difference from them.
  const int oldL = ch.SignedWord(ZKCharData::kLeftSideBearing);
  const int oldR = ch.SignedWord(ZKCharData::kRightSideBearing);
  const long width = ch.m_header[ZKCharData::kBlackWidth];
  MetricsValues v;
  if (total == oldTotal) {
    v.lsb = ClampSigned16(lsb);
    v.rsb = ClampSigned16(rsb);
    // The total follows the side bearings: total = LSB + width + RSB.
    v.total = ClampUnsigned16(v.lsb + width + v.rsb);
  } else {
    // Example: LSB 10, width 100, RSB 20 and a total going from 130 to 125 give d = -5, h = -2 and
    // odd = -1. LSB becomes 8 and RSB 17, and 8 + 100 + 17 is 125 again.
    const long d = static_cast<long>(total) - oldTotal;
    const long h = d / 2;  // toward zero
    const long odd = (d % 2 == 0) ? 0 : (d > 0 ? 1 : -1);
    v.lsb = ClampSigned16(oldL + h);
    v.rsb = ClampSigned16(oldR + h + odd);
    v.total = ClampUnsigned16(total);
    // A side bearing that hit its field's limit took less than its share:
    // the total then is what the two sides and the width give.
    if (v.lsb != oldL + h || v.rsb != oldR + h + odd) v.total = ClampUnsigned16(v.lsb + width + v.rsb);
  }
  // The lines move outward as the sides grow, hence the opposite signs: LSB 10 to 8 moves the left
  // line by +2, RSB 20 to 17 moves the right line by -3.
  ch.m_leftLine -= v.lsb - oldL;
  ch.m_rightLine += v.rsb - oldR;
  ch.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(v.lsb));
  ch.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(v.rsb));
  ch.m_header[ZKCharData::kAdvanceWidth] = static_cast<std::uint16_t>(v.total);
  return v;
}

}  // namespace glimret

// ------------------------------------------------------------ MetricsFrmWnd
ORL_IMPLEMENT_DYNCREATE(MetricsFrmWnd, CMDIChildWnd, 0xFFFF)

BEGIN_MESSAGE_MAP(MetricsFrmWnd, CMDIChildWnd)
  ON_WM_CLOSE()
  ON_COMMAND(glimret::kCmdEditUndo, OnEditUndo)
  ON_UPDATE_COMMAND_UI(glimret::kCmdEditUndo, OnUpdateEditUndo)
  ON_COMMAND(glimret::kCmdEditRedo, OnEditRedo)
  ON_UPDATE_COMMAND_UI(glimret::kCmdEditRedo, OnUpdateEditRedo)
END_MESSAGE_MAP()

const char* MetricsFrmWnd::s_pszInputClass = "MetricsInputWnd";
const char* MetricsFrmWnd::s_pszViewClass = "MetricsWnd";
const char* MetricsFrmWnd::s_pszInfoClass = "MetricsInfoWnd";

MetricsFrmWnd::MetricsFrmWnd() = default;

MetricsFrmWnd::~MetricsFrmWnd() { FreeUndoList(); }

// The list holds bare pointers, so RemoveAll alone would leak the snapshots. GetNext moves pos on
// before the delete.
void MetricsFrmWnd::FreeUndoList() {
  for (POSITION pos = m_undoList.GetHeadPosition(); pos;) delete static_cast<ZKCharData*>(m_undoList.GetNext(pos));
  m_undoList.RemoveAll();
  m_nUndoPos = 0;
}

void MetricsFrmWnd::SetDocumentWindow(CGlimretDoc* doc, CGlimretView*) { m_pDoc = doc; }

// Places the frame inside the main window's client area, reaching to its right edge. A client
// height of 900 gives a top of 300 and a height of 550; without a main window the position passed
// in stays.
BOOL MetricsFrmWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
  if (CWnd* main = AfxGetMainWnd()) {
    CRect client;
    main->GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    cs.x = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE) + 130;
    cs.y = h / 3;
    cs.cx = w - cs.x;
    cs.cy = h / 2 + 100;
  }
  return CMDIChildWnd::PreCreateWindow(cs);
}

BOOL MetricsFrmWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (context && context->m_pCurrentDoc && context->m_pCurrentDoc->IsKindOf(RUNTIME_CLASS(CGlimretDoc)))
    m_pDoc = static_cast<CGlimretDoc*>(context->m_pCurrentDoc);
  if (!m_wndSplitter.CreateStatic(this, 3, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  const struct {
    const char* cls;
    int height;
  } rows[3] = {{s_pszInputClass, 30}, {s_pszViewClass, 360}, {s_pszInfoClass, 0}};
  for (int r = 0; r < 3; ++r) {
    CRuntimeClass* cls = const_cast<CRuntimeClass*>(CRuntimeClass::FromName(rows[r].cls));
    // A row that cannot be created only gets its height set, so the other rows still open and the
    // frame is still built. The view pointers can therefore stay null, and their users test for
    // that.
    if (cls == nullptr || cls->m_pfnCreateObject == nullptr || !m_wndSplitter.CreateView(r, 0, cls, CSize(0, rows[r].height), context))
      m_wndSplitter.SetRowInfo(r, rows[r].height, 0);
  }
  // The views store themselves when they come up; until then the panes.
  if (!m_pInputView) m_pInputView = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0));
  if (!m_pMetricsView) m_pMetricsView = dynamic_cast<CView*>(m_wndSplitter.GetPane(1, 0));
  if (!m_pInfoView) m_pInfoView = dynamic_cast<MetricsInfoWnd*>(m_wndSplitter.GetPane(2, 0));
  if (m_pMetricsView) SetActiveView(m_pMetricsView, FALSE);
  return TRUE;
}

void MetricsFrmWnd::OnClose() {
  if (m_pDoc != nullptr) {
    for (POSITION pos = m_pDoc->GetFirstViewPosition(); pos;) {
      auto* view = dynamic_cast<CGlimretView*>(m_pDoc->GetNextView(pos));
      // The document's views must forget this frame before the base class closes it. A view
      // pointing at another metrics frame keeps its pointer.
      if (view != nullptr && view->m_pMetricsFrame == this) view->m_pMetricsFrame = nullptr;
    }
  }
  CMDIChildWnd::OnClose();
}

// With 5 snapshots and position 3, the last two are dropped and the new one becomes the fourth,
// leaving position 4. At 50 the oldest goes first, so the count stays at 50.
void MetricsFrmWnd::PushUndo(const ZKCharData& c) {
  // Snapshots past the position were undone: a new change replaces them.
  while (static_cast<int>(m_undoList.GetCount()) > m_nUndoPos)
    delete static_cast<ZKCharData*>(m_undoList.RemoveTail());
  if (m_undoList.GetCount() >= kMaxUndo) {
    delete static_cast<ZKCharData*>(m_undoList.RemoveHead());
    --m_nUndoPos;
  }
  // A copy is needed because the caller goes on to change the character it passed.
  auto* snap = new ZKCharData;
  *snap = c;
  m_undoList.AddTail(snap);
  m_nUndoPos = static_cast<int>(m_undoList.GetCount());
}

// The list keeps ownership; a later push may delete the returned snapshot. An index outside the
// list gives null.
const ZKCharData* MetricsFrmWnd::UndoSnapshot(int i) const {
  POSITION pos = m_undoList.FindIndex(i);
  return pos ? static_cast<const ZKCharData*>(m_undoList.GetAt(pos)) : nullptr;
}

BOOL MetricsFrmWnd::CanUndo() const { return !m_undoList.IsEmpty() && m_nUndoPos >= 1; }

// Snapshots from the position on are the ones that can be redone; a position equal to the count
// means that nothing was undone.
BOOL MetricsFrmWnd::CanRedo() const {
  return !m_undoList.IsEmpty() && m_nUndoPos < kMaxUndo && m_nUndoPos < static_cast<int>(m_undoList.GetCount());
}

ZKCharData* MetricsFrmWnd::WorkingCharacter() const {
  // The view class and the interface are unrelated types, so this is a cross cast; a middle view
  // that does not implement the interface gives null.
  auto* view = dynamic_cast<glimret::MetricsCharacterView*>(m_pMetricsView);
  return view ? view->MetricsCharacter() : nullptr;
}

void MetricsFrmWnd::RepaintViews() {
  if (m_pMetricsView && m_pMetricsView->GetSafeHwnd()) m_pMetricsView->Invalidate(TRUE);
  if (m_pInfoView && m_pInfoView->GetSafeHwnd()) m_pInfoView->Invalidate(TRUE);
}

bool MetricsFrmWnd::ExchangeWithFont(int index) {
  POSITION pos = m_undoList.FindIndex(index);
  if (pos == nullptr || m_pDoc == nullptr) return false;
  auto* snap = static_cast<ZKCharData*>(m_undoList.GetAt(pos));
  const int number = glimret::CharNumberOf(*snap);
  ZKCharData now;
  // The font is read before anything is changed, so a failed read leaves both snapshot and font as
  // they were.
  if (glimret::ReadChar(m_pDoc->m_fileParam, number, now) != 0) return false;
  // Copied because the next line overwrites the snapshot with the font's present state.
  ZKCharData older(*snap);
  *snap = now;
  glimret::WriteChar(m_pDoc->m_fileParam, number, older);
  glimret::ReadChar(m_pDoc->m_fileParam, number, older);
  // The metrics view edits its own copy: when that is the restored
  // character it takes the font's state, so a later commit starts from it.
  if (ZKCharData* w = WorkingCharacter(); w != nullptr && glimret::CharNumberOf(*w) == number) {
    *w = older;
    if (m_pInfoView && m_pInfoView->GetSafeHwnd()) {
      // A separate copy is taken because ShowCharacter assigns to m_strCharName, the very string
      // the name comes from.
      const std::string name = m_pInfoView->m_strCharName.str();
      m_pInfoView->ShowCharacter(*w, name.c_str());
    }
  }
  RepaintViews();
  return true;
}

// A step whose character the font no longer gives stays where it is.
void MetricsFrmWnd::OnEditUndo() {
  // With three snapshots and position 3, Undo exchanges index 2 and moves to 2; Redo then
  // exchanges index 2 again and returns to 3. The position moves only after a successful exchange.
  if (CanUndo() && ExchangeWithFont(m_nUndoPos - 1)) --m_nUndoPos;
}

void MetricsFrmWnd::OnEditRedo() {
  if (CanRedo() && ExchangeWithFont(m_nUndoPos)) ++m_nUndoPos;
}

void MetricsFrmWnd::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(CanUndo()); }
void MetricsFrmWnd::OnUpdateEditRedo(CCmdUI* ui) { ui->Enable(CanRedo()); }

// ------------------------------------------------------------ MetricsInfoWnd
ORL_IMPLEMENT_DYNCREATE(MetricsInfoWnd, CFormView, 0xFFFF)

BEGIN_MESSAGE_MAP(MetricsInfoWnd, CFormView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

MetricsInfoWnd::MetricsInfoWnd() : CFormView(glimret::kDlgMetricsInfo) { glimret::RegisterMetricsResources(); }
MetricsInfoWnd::~MetricsInfoWnd() {
  // Clears the frame's pointer only if it still names this form, so that RepaintViews does not
  // reach a destroyed view.
  if (MetricsFrmWnd* f = Frame(); f && f->m_pInfoView == this) f->m_pInfoView = nullptr;
}

MetricsFrmWnd* MetricsInfoWnd::Frame() const {
  // The form's direct parent is the splitter, so the search goes up until it meets the frame.
  for (CWnd* w = GetParent(); w != nullptr; w = w->GetParent())
    if (auto* f = dynamic_cast<MetricsFrmWnd*>(w)) return f;
  return nullptr;
}

void MetricsInfoWnd::DoDataExchange(CDataExchange* dx) {
  CFormView::DoDataExchange(dx);
  DDX_Text(dx, glimret::kIdcInfoName, m_strCharName);
  DDX_Text(dx, glimret::kIdcInfoNumber, m_nCharNumber);
  DDX_Text(dx, glimret::kIdcInfoLsb, m_nLsb);
  DDX_Text(dx, glimret::kIdcInfoRsb, m_nRsb);
  DDX_Text(dx, glimret::kIdcInfoTotal, m_nTotalWidth);
}

void MetricsInfoWnd::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  if (MetricsFrmWnd* f = Frame()) f->m_pInfoView = this;
}

void MetricsInfoWnd::OnSize(UINT, int, int) {
  // The form stores itself in its frame; the form keeps its own layout.
  if (MetricsFrmWnd* f = Frame()) f->m_pInfoView = this;
}

// Side bearings are read as signed words, so a stored 65531 shows as -5. The total set here is the
// one CommitEntry later compares with the typed total. Without a window only the members are
// filled.
void MetricsInfoWnd::ShowCharacter(const ZKCharData& ch, const char* name) {
  m_strCharName = name ? name : "";
  m_nCharNumber = ch.m_header[ZKCharData::kCharNumber];
  m_nLsb = ch.SignedWord(ZKCharData::kLeftSideBearing);
  m_nRsb = ch.SignedWord(ZKCharData::kRightSideBearing);
  m_nTotalWidth = ch.m_header[ZKCharData::kAdvanceWidth];
  if (GetSafeHwnd()) UpdateData(FALSE);
}

BOOL MetricsInfoWnd::CommitEntry() {
  MetricsFrmWnd* frame = Frame();
  if (frame == nullptr || frame->m_pDoc == nullptr) return FALSE;
  ZKCharData* w = frame->WorkingCharacter();
  if (w == nullptr) return FALSE;
  // Must be saved before UpdateData(TRUE) replaces the member with the typed total; otherwise a
  // changed total could not be detected.
  const int oldTotal = m_nTotalWidth;
  if (!UpdateData(TRUE)) return FALSE;
  // Pushed after the edits have parsed, so rejected input leaves no undo step, and before the
  // change, so the snapshot holds the old state.
  frame->PushUndo(*w);
  const glimret::MetricsValues v = glimret::ApplyMetricsEntry(*w, m_nLsb, m_nRsb, m_nTotalWidth, oldTotal);
  m_nLsb = v.lsb;
  m_nRsb = v.rsb;
  m_nTotalWidth = v.total;
  UpdateData(FALSE);
  // The number comes from the record, so text typed into the number edit does not redirect the
  // write to another character.
  const int number = w->m_header[ZKCharData::kCharNumber];
  glimret::WriteChar(frame->m_pDoc->m_fileParam, number, *w);
  glimret::ReadChar(frame->m_pDoc->m_fileParam, number, *w);
  if (frame->m_pMetricsView && frame->m_pMetricsView->GetSafeHwnd()) frame->m_pMetricsView->Invalidate(TRUE);
  return TRUE;
}

BOOL MetricsInfoWnd::PreTranslateMessage(MSG* msg) {
  // The key is caught before dispatch, whichever edit has the focus, and is still passed on to the
  // base class whether or not the commit succeeded.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) CommitEntry();
  return CFormView::PreTranslateMessage(msg);
}
