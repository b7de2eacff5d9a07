/*
 * Prints the characters of a font window, or of a proof list, and keeps the options that steer the
 * job. The framework calls the steps in order: OnPreparePrinting opens the proof fonts,
 * OnBeginPrinting has the layout library fill a page table, PreparePrintDC sets the mapping,
 * OnPrint draws one page from the table, and OnEndPrinting frees table and fonts. Table and font
 * records live in the view between these calls, so each step relies on the earlier ones. Proof()
 * hands out references to the live proof state, so writing to a field changes the state itself.
 */
#include "editor/app/print_proof.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/lumrik.h"
#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/window_protocol.h"
#include "outside/krastel/krastel.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/vornic/vornic.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/print.h"
#include "platform/gui/time.h"

namespace glimret {

PrintOptionsExchange::~PrintOptionsExchange() = default;

namespace {

// The proof state without a CGlimretApp (tests, other programs).
struct ProcessProof {
  int printRange = 0, lineMode = 1, textMode = 0, textSource = 1;
  CObject* fonts = nullptr;
  int* numbers = nullptr;
  CString* textFile = nullptr;
  CString text;
  // The struct owns what the three pointers name. The number list comes from new[] and so needs
  // delete[].
  ~ProcessProof() {
    delete fonts;
    delete textFile;
    delete[] numbers;
  }
};

constexpr int kMaxProofNumbers = 32000;

// The cast cuts toward zero, so half a unit is added on the number's own side first: 2.5 gives 3
// and -2.5 gives -3.
int RoundAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The proof list as a vector (the count checked against the list's room).
std::vector<std::int32_t> ProofNumbers() {
  const int* list = Proof().numbers;
  std::vector<std::int32_t> out;
  if (list == nullptr) return out;
  // Element 0 is the count and the numbers follow it: {3, 65, 66, 67} gives 65, 66, 67. A negative
  // count reads as an empty list.
  const int n = std::clamp(list[0], 0, kMaxProofNumbers);
  out.assign(list + 1, list + 1 + n);
  return out;
}

std::string Format(const char* form, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* form, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, form);
  std::vsnprintf(buf, sizeof buf, form, ap);
  va_end(ap);
  return buf;
}

}  // namespace

// The braces fill ProofState by position, so their order must follow its member order; the int
// references would still compile if two of them changed places. The application is looked up on
// every call, so values set before it exists stay in the process-wide copy and are not carried
// over.
ProofState Proof() {
  if (CGlimretApp* a = GlimretApp())
    return {a->m_nPrintRange, a->m_nProofLineMode, a->m_pProofFonts,     a->m_pProofNumbers,
            a->m_pProofTextFile, a->m_strProofText, a->m_nProofTextMode, a->m_nProofTextSource};
  static ProcessProof p;
  return {p.printRange, p.lineMode, p.fonts, p.numbers, p.textFile, p.text, p.textMode, p.textSource};
}

void SetProofNumbers(const std::vector<int>& numbers) {
  ProofState s = Proof();
  // Numbers past the limit are dropped from the end. The new list is complete before the old one
  // is freed, so a failed allocation leaves the old list in place. {65, -1, 66} is stored as {3,
  // 65, -1, 66}.
  const int n = std::min(static_cast<int>(numbers.size()), kMaxProofNumbers);
  int* list = new int[static_cast<std::size_t>(n) + 1];
  list[0] = n;
  std::copy(numbers.begin(), numbers.begin() + n, list + 1);
  delete[] s.numbers;
  s.numbers = list;
}

void SetProofFonts(const std::vector<std::string>& paths) {
  ProofState s = Proof();
  auto* list = new CStringArray;
  for (const std::string& p : paths) list->Add(p.c_str());
  delete s.fonts;
  s.fonts = list;
}

int SafeBodySize(const std::uint16_t* header) {
  // The word is read as signed, so 15000 stays 15000, while 0, a null header or 0xFFFF (read as
  // -1) gives 1000. Callers divide by the result and use it as a window extent, so it must not be
  // 0.
  const int e = header ? static_cast<std::int16_t>(header[kHeaderBodySize]) : 0;
  return e < 1 ? 1000 : e;
}

int PaperSizeMm(int portrait, int code, float* width, float* height) {
  // Width and height of each code, in millimetres (inch sizes × 25.4).
  constexpr float in = 25.4f;
  // The row number is the paper code less one, so a row added or moved in the middle shifts the
  // codes after it.
  static const float sizes[41][2] = {
      {8.5f * in, 11 * in},       // 1 Letter
      {8.5f * in, 11 * in},       // 2 Letter Small
      {11 * in, 17 * in},         // 3 Tabloid
      {17 * in, 11 * in},         // 4 Ledger
      {8.5f * in, 14 * in},       // 5 Legal
      {5.5f * in, 8.5f * in},     // 6 Statement
      {7.25f * in, 10.5f * in},   // 7 Executive
      {297, 420},                 // 8 A3
      {210, 297},                 // 9 A4
      {210, 297},                 // 10 A4 Small
      {148, 210},                 // 11 A5
      {250, 354},                 // 12 B4
      {182, 257},                 // 13 B5
      {8.5f * in, 13 * in},       // 14 Folio
      {215, 275},                 // 15 Quarto
      {10 * in, 14 * in},         // 16 10x14
      {11 * in, 17 * in},         // 17 11x17
      {8.5f * in, 11 * in},       // 18 Note
      {3.875f * in, 8.875f * in}, // 19 Envelope #9
      {4.125f * in, 9.5f * in},   // 20 Envelope #10
      {4.5f * in, 10.375f * in},  // 21 Envelope #11
      {4.75f * in, 11 * in},      // 22 Envelope #12
      {5 * in, 11.5f * in},       // 23 Envelope #14
      {17 * in, 22 * in},         // 24 C size sheet
      {22 * in, 34 * in},         // 25 D size sheet
      {34 * in, 44 * in},         // 26 E size sheet
      {110, 220},                 // 27 Envelope DL
      {162, 229},                 // 28 Envelope C5
      {324, 458},                 // 29 Envelope C3
      {229, 324},                 // 30 Envelope C4
      {114, 162},                 // 31 Envelope C6
      {114, 229},                 // 32 Envelope C65
      {250, 353},                 // 33 Envelope B4
      {176, 250},                 // 34 Envelope B5
      {176, 125},                 // 35 Envelope B6
      {110, 230},                 // 36 Envelope Italy
      {3.875f * in, 7.5f * in},   // 37 Envelope Monarch
      {3.625f * in, 6.5f * in},   // 38 6 3/4 Envelope
      {14.875f * in, 11 * in},    // 39 US Std Fanfold
      {8.5f * in, 12 * in},       // 40 German Std Fanfold
      {8.5f * in, 13 * in},       // 41 German Legal Fanfold
  };
  float w = 0, h = 0;
  const bool known = code >= 1 && code <= 41;
  if (known) w = sizes[code - 1][0], h = sizes[code - 1][1];
  // Code 9 gives 210 × 297 with portrait 1 and 297 × 210 with any other value. An unknown code
  // passes through here as 0 × 0, so the outputs are written in either case; each output pointer
  // may be null.
  if (portrait != 1) std::swap(w, h);
  if (width) *width = w;
  if (height) *height = h;
  return known ? 1 : 0;
}

}  // namespace glimret

// ------------------------------------------------------------ the commands
const char* CGlimretView::s_pszPrintOptionsClass = "CPrintOptionsDlg";

// Creates the dialog by its class name, so this unit needs no declaration of the dialog itself.
// Without a registered, creatable class the command does nothing.
void CGlimretView::OnPrintingOption() {
  const CRuntimeClass* cls = CRuntimeClass::FromName(s_pszPrintOptionsClass);
  if (cls == nullptr || cls->m_pfnCreateObject == nullptr) return;
  CObject* obj = cls->CreateObject();
  auto* dlg = dynamic_cast<CDialog*>(obj);
  auto* exchange = dynamic_cast<glimret::PrintOptionsExchange*>(obj);
  if (dlg != nullptr && exchange != nullptr) {
    GlimretSettings& s = glimret::Settings();
    glimret::ProofState proof = glimret::Proof();
    glimret::PrintOptionValues v;
    v.charSize = s.SeveralCharSize, v.charSpacing = s.CharSpacing, v.lineSpacing = s.LineSpacing;
    v.filled = s.PrintFillMode, v.marks = s.PrintMarks, v.boundingBox = s.PrintBoundingBox;
    v.emSquare = s.PrintEMSquare, v.lsbRsb = s.PrintLSBRSB, v.vertical = s.UseVerticalSetting;
    v.secondSquare = s.SecondRectangle, v.secondPercent = s.SecondRectPercent;
    v.displayNumbers = s.PrintCharNumber, v.hex = s.PrintInHex, v.textHeight = s.TextHeight;
    v.printRange = proof.printRange, v.lineMode = proof.lineMode, v.proofText = proof.text;
    v.textMode = proof.textMode, v.textSource = proof.textSource, v.textFile = proof.textFile;
    v.proofFonts = dynamic_cast<CStringArray*>(proof.fonts);
    for (std::int32_t n : glimret::ProofNumbers()) v.numbers.push_back(n);
    exchange->PutPrintOptions(v);
    if (dlg->DoModal() == IDOK) {
      exchange->TakePrintOptions(v);
      s.SeveralCharSize = v.charSize, s.CharSpacing = v.charSpacing, s.LineSpacing = v.lineSpacing;
      s.PrintFillMode = v.filled, s.PrintMarks = v.marks, s.PrintBoundingBox = v.boundingBox;
      s.PrintEMSquare = v.emSquare, s.PrintLSBRSB = v.lsbRsb, s.UseVerticalSetting = v.vertical;
      s.SecondRectangle = v.secondSquare, s.SecondRectPercent = v.secondPercent;
      s.PrintCharNumber = v.displayNumbers, s.PrintInHex = v.hex, s.TextHeight = v.textHeight;
      proof.printRange = v.printRange, proof.lineMode = v.lineMode, proof.text = v.proofText;
      proof.textMode = v.textMode, proof.textSource = v.textSource;
      // A text file or font list the dialog replaced is freed.
      if (v.textFile != proof.textFile) {
        // An equal pointer means the dialog kept the application's object. A different one passes
        // the new object to the proof state, and the old one is freed before its pointer is lost.
        delete proof.textFile;
        proof.textFile = v.textFile;
      }
      if (static_cast<CObject*>(v.proofFonts) != proof.fonts) {
        delete proof.fonts;
        proof.fonts = v.proofFonts;
      }
      glimret::SetProofNumbers(v.numbers);
    }
  }
  delete obj;
}

void CGlimretView::OnProof() {
  // The reference stays good after the temporary ProofState is gone, because it names the
  // application's or the process-wide int and not a part of the temporary.
  int& flag = glimret::Proof().printRange;
  flag = flag ? 0 : 1;
}

void CGlimretView::OnUpdateProof(CCmdUI* ui) { ui->SetCheck(glimret::Proof().printRange ? 1 : 0); }

// ------------------------------------------------------------ proof fonts
void CGlimretView::OpenProofFonts() {
  // Frees what an earlier call left open, so that its records and units are not lost when the
  // members are set again below.
  CloseProofFonts();
  glimret::ProofState proof = glimret::Proof();
  auto* list = dynamic_cast<CStringArray*>(proof.fonts);
  if (list == nullptr || !proof.printRange || list->GetSize() < 1) return;
  const int n = list->GetSize();
  // The closing () sets all entries to null. A null entry means the font did not open; it keeps
  // its place, so the index still matches the font numbers of the layout, and OnPrint skips its
  // placements.
  auto** params = new void*[static_cast<std::size_t>(n)]();
  auto** headers = new std::uint16_t*[static_cast<std::size_t>(n)]();
  m_pProofParams = params;
  m_pProofHeaders = headers;
  // 1 marks a record this view created. Shared and borrowed entries stay 0, which keeps
  // CloseProofFonts from closing them.
  m_proofOwned.assign(static_cast<std::size_t>(n), 0);
  m_nProofFonts = n;
  FileUnitPool& pool = glimret::UnitPool();
  for (int i = 0; i < n; ++i) {
    const std::string path = list->GetAt(i).str();
    // A path given before: the same font.
    bool shared = false;
    // For the paths A, B, A the third entry takes the pointers of the first and stays unowned, so
    // the record is closed once only.
    for (int j = 0; j < i && !shared; ++j)
      if (params[j] != nullptr && list->GetAt(j).str() == path) {
        params[i] = params[j], headers[i] = headers[j], shared = true;
      }
    if (shared) continue;
    // A font open in a document lends its record and header.
    CGlimretDoc* open = nullptr;
    if (CWinApp* app = AfxGetApp()) {
      for (POSITION tp = app->GetFirstDocTemplatePosition(); tp && !open;) {
        CDocTemplate* t = app->GetNextDocTemplate(tp);
        for (POSITION dp = t ? t->GetFirstDocPosition() : nullptr; dp && !open;) {
          auto* d = dynamic_cast<CGlimretDoc*>(t->GetNextDoc(dp));
          if (d != nullptr && d->GetPathName().str() == path) open = d;
        }
      }
    }
    if (open != nullptr) {
      // The entry points into the document, so the document must stay open until CloseProofFonts
      // has dropped it.
      params[i] = &open->m_fileParam, headers[i] = open->m_fontHeader;
      continue;
    }
    // Its own record, read-only: a wrong path never makes a file.
    const int unit = pool.GetFreeUnit();
    auto* rec = new BrennoFileAccessParam;
    auto* header = new std::uint16_t[kFontHeaderWords]();
    int status = -1;
    bool tried = false;  // Zeprin reports a failed open itself
    // The path must fit with its closing zero, hence < and not <=. Without a unit, or with a path
    // too long, status stays -1 and the common failure branch below cleans up.
    if (unit >= 1 && path.size() < sizeof rec->m_szFilePath) {
      rec->m_nFileKind = glimret::FileKindOfPath(path) == 2 ? rec->m_nFileKind : glimret::FileKindOfPath(path);
      std::memcpy(rec->m_szFilePath, path.c_str(), path.size() + 1);
      rec->m_nFlag = 4;
      rec->m_nUnit = unit;
      if (rec->AllocIOBuffer()) {
        tried = true;
        status = Zeprin_OpenFont(rec, header);
      }
    }
    if (status != 0) {
      if (!tried)
        AfxMessageBox(("The proof font\n" + path + "\ncannot be opened; its characters are not printed.").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
      delete rec;
      delete[] header;
      continue;
    }
    std::memcpy(rec->m_szMode, "read ", 5);
    // The unit found by GetFreeUnit is claimed only once the open has succeeded, so the failure
    // branch has no unit to give back.
    pool.TakeUnit(unit);
    params[i] = rec, headers[i] = header;
    m_proofOwned[static_cast<std::size_t>(i)] = 1;
  }
}

void CGlimretView::CloseProofFonts() {
  auto** params = reinterpret_cast<BrennoFileAccessParam**>(m_pProofParams);
  for (int i = 0; params != nullptr && i < m_nProofFonts; ++i) {
    if (i >= static_cast<int>(m_proofOwned.size()) || !m_proofOwned[static_cast<std::size_t>(i)] || !params[i])
      continue;
    BrennoFileAccessParam* rec = params[i];
    // The file is closed before its unit number returns to the pool, where the next open could
    // pick it up, and the number is read before the record goes.
    Zeprin_CloseFont(rec);
    glimret::UnitPool().ReleaseUnit(rec->m_nUnit);
    delete rec;
    delete[] m_pProofHeaders[i];
  }
  delete[] m_pProofParams;
  delete[] m_pProofHeaders;
  m_pProofParams = nullptr;
  m_pProofHeaders = nullptr;
  m_proofOwned.clear();
  m_nProofFonts = 0;
}

// ------------------------------------------------------------ the print job
namespace {

using PageMetrics = glimret::PrintPageMeasures;
PageMetrics Metrics(CDC* dc) { return glimret::MeasurePrintPage(dc); }

// Frees from the inside out, because the placement pointers lie in the line arrays and those in
// the page array. The arrays are released with free, whereas the table itself comes from new in
// OnBeginPrinting and is deleted by the caller.
void FreePageTable(PrintPageTable* t) {
  if (t == nullptr) return;
  for (int p = 0; t->pages != nullptr && p < t->pageCount; ++p) {
    for (int l = 0; t->pages[p].lines != nullptr && l < t->pages[p].count; ++l) std::free(t->pages[p].lines[l].placements);
    std::free(t->pages[p].lines);
  }
  std::free(t->pages);
  t->pages = nullptr;
}

}  // namespace

void CGlimretView::ReleasePrintJob() {
  auto* table = static_cast<PrintPageTable*>(m_pPageTable);
  FreePageTable(table);
  delete table;
  m_pPageTable = nullptr;
  CloseProofFonts();
}

// The fonts are opened only after the user has accepted the print dialog, and must be open before
// OnBeginPrinting passes their records to the layout.
BOOL CGlimretView::OnPreparePrinting(CPrintInfo* info) {
  if (!DoPreparePrinting(info)) return FALSE;
  OpenProofFonts();
  return TRUE;
}

void CGlimretView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  auto* old = static_cast<PrintPageTable*>(m_pPageTable);
  FreePageTable(old);
  delete old;
  m_pPageTable = nullptr;
  info->SetMinPage(1);
  // A last page below the first leaves no page to print. It stands when the function returns
  // early; the real count is set at the end.
  info->SetMaxPage(0);
  CGlimretDoc* doc = GetDocument();
  const PageMetrics m = Metrics(dc);
  if (doc == nullptr || !m.valid) return;
  const GlimretSettings& s = glimret::Settings();
  const bool proof = glimret::Proof().printRange != 0;
  std::vector<std::int32_t> numbers;
  if (proof) {
    numbers = glimret::ProofNumbers();
  } else {
    const int count = glimret::IndexWalkCount(doc->m_hRecordIndex, doc->m_nCharacters);
    for (int i = 0; i < count; ++i) numbers.push_back(glimret::IndexCharNumber(doc->m_hRecordIndex, i));
  }
  const int frameRight = static_cast<int>(m.hr - 10 * m.px);
  // Lengths go to the layout in tenths of a millimetre. With 10 pixels a millimetre and hr 2000,
  // frameRight is 1900 and the fourth value 1900 / 10 * 10 - 30 = 1870; vr 2800 gives (2800 - 200)
  // / 10 * 10 = 2600; a line spacing of 3.0 becomes 30.
  const std::int32_t layout[8] = {static_cast<std::int32_t>(numbers.size()),
                                  230,
                                  300,
                                  static_cast<std::int32_t>(frameRight / m.px * 10 - 30),
                                  static_cast<std::int32_t>((m.vr - static_cast<int>(20 * m.px)) / m.py * 10),
                                  s.UseVerticalSetting ? 2 : 1,
                                  static_cast<std::int32_t>(s.LineSpacing * 10),
                                  static_cast<std::int32_t>(s.CharSpacing * 10)};
  auto* table = new PrintPageTable{};
  table->scale = 0;
  table->one = 1;
  const float size = s.SeveralCharSize;
  Krastel_PrintPos_mfm(&doc->m_fileParam, reinterpret_cast<BrennoFileAccessParam**>(m_pProofParams),
                       proof ? m_nProofFonts : 0, proof ? glimret::Proof().lineMode : 0, numbers.data(), &size,
                       layout, table);
  // y from the upper page edge.
  const std::int64_t pageHeight = static_cast<std::int64_t>(m.vs) * 10000;
  // A page 297 mm high gives 2970000, so a placement 500000 above the lower edge becomes 2470000
  // below the upper one. OnPrint relies on this, as device y grows downward.
  for (int p = 0; table->pages != nullptr && p < table->pageCount; ++p)
    for (int l = 0; l < table->pages[p].count; ++l) {
      PrintLine& line = table->pages[p].lines[l];
      for (int k = 0; k < line.count; ++k)
        line.placements[k].y = static_cast<std::int32_t>(pageHeight - line.placements[k].y);
    }
  m_pPageTable = table;
  info->SetMaxPage(static_cast<UINT>(std::max(table->pageCount, 0)));
}

void CGlimretView::PreparePrintDC(CDC* dc, CPrintInfo*) {
  CGlimretDoc* doc = GetDocument();
  const PageMetrics m = Metrics(dc);
  if (doc == nullptr || !m.valid) return;
  // Sets a mapping in which one em of the document fills a square fitted to the frame. With 200 ×
  // 280 mm at 10 pixels a millimetre the rectangle is 1700 by 2600 pixels, and the side is
  // min(2600, 1700 - 100) = 1600, so an em of 1000 gets 1.6 pixels a unit.
  const CRect r(static_cast<int>(20 * m.px), static_cast<int>(10 * m.py), static_cast<int>(m.hr - 10 * m.px),
                static_cast<int>(m.vr - 10 * m.py));
  const int side = static_cast<int>(std::min<float>(static_cast<float>(r.Height()), r.Width() - 10 * m.px));
  const int e = glimret::SafeBodySize(doc->m_fontHeader);
  dc->SetMapMode(MM_ISOTROPIC);
  // In MM_ISOTROPIC the window extent has to be set before the viewport extent, which Windows
  // adjusts to keep the units square. The negative y extent makes logical y grow upward, and the
  // lower limit of 1 avoids an extent of zero.
  dc->SetWindowExt(e, e);
  dc->SetViewportExt(std::max(side, 1), -std::max(side, 1));
  dc->SetViewportOrg(0, 0);  // the page's corner, whatever the scroll position
}

void CGlimretView::OnPrint(CDC* dc, CPrintInfo* info) {
  CGlimretDoc* doc = GetDocument();
  auto* table = static_cast<PrintPageTable*>(m_pPageTable);
  const PageMetrics m = Metrics(dc);
  if (doc == nullptr || table == nullptr || !m.valid) {
    CScrollView::OnPrint(dc, info);
    return;
  }
  const GlimretSettings& s = glimret::Settings();
  const int e = glimret::SafeBodySize(doc->m_fontHeader);
  const float px = m.px, py = m.py;
  // Turns device pixels into logical units of the mapping in force, working on a copy. Since y is
  // flipped, the top of a result is larger than its bottom.
  auto logical = [&](CRect r) {
    dc->DPtoLP(&r);
    return r;
  };
  const CRect outerDev(static_cast<int>(20 * px), static_cast<int>(10 * py), static_cast<int>(m.hr - 10 * px),
                       static_cast<int>(m.vr - 10 * py));
  const CRect innerDev(static_cast<int>(20 * px), static_cast<int>(20 * px), static_cast<int>(m.hr - 10 * px),
                       static_cast<int>(m.vr - 20 * py));
  const CRect outer = logical(outerDev), inner = logical(innerDev);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(&outer);
  dc->Rectangle(&inner);
  // The fold line and the two clip marks 40 mm above and below the middle.
  {
    CPoint a(0, (innerDev.top + innerDev.bottom) / 2), b(static_cast<int>(10 * px), a.y);
    dc->DPtoLP(&a);
    dc->DPtoLP(&b);
    dc->MoveTo(a.x, a.y);
    dc->LineTo(b.x, b.y);
    Vornic_DrawClipMarks(px, dc, 10.0f, static_cast<float>(m.vs / 2) - 40.0f, 2.5f, 10.0f);
    Vornic_DrawClipMarks(px, dc, 10.0f, static_cast<float>(m.vs / 2) + 40.0f, 2.5f, 10.0f);
  }
  // Texts in 8-point Arial.
  const CSize we = dc->GetWindowExt(), ve = dc->GetViewportExt();
  // 8 points are 8/72 inch; the extents turn that into logical units, and the minus sign asks for
  // character height rather than cell height. At 600 dots an inch with 1000 units on 4000 pixels:
  // 600 * 0.25 * -8 / 72 = -16.7, cut to -16.
  const int textHeight = static_cast<int>(dc->GetDeviceCaps(LOGPIXELSY) * (static_cast<double>(we.cx) / std::max<long>(ve.cx, 1)) * -8 / 72);
  CFont textFont;
  textFont.CreateFont(textHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* oldFont = dc->SelectObject(&textFont);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const UINT one = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  {
    CRect top(outer.left, outer.top, outer.right, inner.top);
    dc->DrawText(doc->m_fileParam.m_szFilePath, &top, one | DT_CENTER);
    CRect bottom(inner.left, inner.bottom, inner.right, outer.bottom);
    CRect left = bottom, right = bottom;
    // The side texts keep 2 mm from the frame at any resolution.
    CPoint i0(0, 0), i1(static_cast<int>(2 * px), 0);
    dc->DPtoLP(&i0);
    dc->DPtoLP(&i1);
    const int inset = std::max(20, static_cast<int>(std::abs(i1.x - i0.x)));
    left.left += inset;
    right.right -= inset;
    dc->DrawText(CTime::GetCurrentTime().Format("%A, %B %d, %Y ,%H:%M:%S"), &left, one | DT_LEFT);
    dc->DrawText(glimret::Format("Page: %u / %u", info->m_nCurPage, info->GetMaxPage()), &bottom, one | DT_CENTER);
    int length = 0, width = 0;
    PRINTDLG pd;
    if (CWinApp* app = AfxGetApp(); app && app->GetPrinterDeviceDefaults(&pd) && pd.hDevMode) {
      if (auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode))) {
        length = dm->dmPaperLength, width = dm->dmPaperWidth;
        GlobalUnlock(pd.hDevMode);
      }
    } else {
      orl::gui::DefaultPaperSize(&length, &width);
    }
    dc->DrawText(glimret::Format("Paper Size: %5.1fmm (H) x %5.1fmm (W)", length / 10.0, width / 10.0), &right,
                 one | DT_RIGHT);
  }
  // The boxes of the settings, two rows of three inside the frame's bottom.
  {
    const int h5 = static_cast<int>(5 * py), third = innerDev.Width() / 3;
    const std::string texts[2][3] = {
        {glimret::Format("Char Size: %4.2f mm", s.SeveralCharSize), glimret::Format("Char Spacing: %10.2f ", s.CharSpacing),
         glimret::Format("Line Spacing: %10.2f ", s.LineSpacing)},
        {glimret::Format("em Value: %d", e), s.UseVerticalSetting ? "Vertical" : "Horizontal", ""}};
    for (int row = 0; row < 2; ++row)
      for (int k = 0; k < 3; ++k) {
        const int bottom = innerDev.bottom - row * h5;
        CRect box = logical(CRect(innerDev.left + k * third, bottom - h5, innerDev.left + (k + 1) * third, bottom));
        dc->Rectangle(&box);
        dc->DrawText(texts[row][k], &box, one | DT_CENTER);
      }
  }
  // The characters: one em at trunc(size) millimetres.
  const int mm = std::max(1, static_cast<int>(s.SeveralCharSize));
  // The window extent stays one em, so this alone changes the scale to mm millimetres an em.
  // Frame, texts and boxes must be drawn before it, since their logical coordinates hold only for
  // the page mapping.
  dc->SetViewportExt(static_cast<int>(mm * px), -static_cast<int>(mm * py));
  CPoint z(0, 0), h(0, static_cast<int>(5 * py));
  dc->DPtoLP(&z);
  dc->DPtoLP(&h);
  const int h5 = std::abs(h.y - z.y);
  CFont labelFont;
  labelFont.CreateFont(-(h5 / 2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  const float t = s.SeveralCharSize / 150.0f;
  const DisplayColours& colours = s.m_currentColours;
  const int page = static_cast<int>(info->m_nCurPage) - 1;
  auto** proofParams = reinterpret_cast<BrennoFileAccessParam**>(m_pProofParams);
  const bool proof = glimret::Proof().printRange != 0;
  if (page >= 0 && page < table->pageCount && table->pages != nullptr) {
    const PrintPage& pg = table->pages[page];
    for (int l = 0; l < pg.count; ++l) {
      const PrintLine& line = pg.lines[l];
      for (int k = 0; k < line.count; ++k) {
        const PrintPlacement& p = line.placements[k];
        BrennoFileAccessParam* rec = &doc->m_fileParam;
        const std::uint16_t* header = doc->m_fontHeader;
        // Font numbers from 1 up name proof fonts; any other number falls back to the document's
        // own record and header.
        if (proof && p.font >= 1 && p.font <= m_nProofFonts) {
          rec = proofParams ? proofParams[p.font - 1] : nullptr;
          header = m_pProofHeaders ? m_pProofHeaders[p.font - 1] : nullptr;
          if (rec == nullptr || header == nullptr) continue;  // a proof font that did not open
        }
        ZKCharData ch;
        // Drops numbers outside 16 bits, such as the -1 of a line break, and characters that
        // cannot be read; the rest of the line goes on.
        if (p.number < 0 || p.number > 0xFFFF || glimret::ReadChar(*rec, p.number, ch) != 0) continue;
        const int x0 = glimret::RoundAway(p.x / 10000.0 * px), y0 = glimret::RoundAway(p.y / 10000.0 * py);
        // Document em over font em: 1000 over 2000 gives 0.5, which halves the outline. For a font
        // with the same em r is 1 and the scaling is skipped.
        const float r = static_cast<float>(e) / static_cast<float>(glimret::SafeBodySize(header));
        int a = static_cast<std::int16_t>(header[glimret::kHeaderDistance]);
        int b = header[glimret::kHeaderCapHeight] ? static_cast<std::int16_t>(header[glimret::kHeaderCapHeight])
                                                  : static_cast<std::int16_t>(header[glimret::kHeaderBodySize]);
        if (r != 1.0f) {
          // Another em: the outline and its side bearings to the document's.
          const int lsb = ch.SignedWord(ZKCharData::kLeftSideBearing), rsb = ch.SignedWord(ZKCharData::kRightSideBearing);
          // The bearings and lines are kept from before the scaling and written back from those
          // values, so they are scaled once whatever Molvar_ScaleChar does to them. A bearing of
          // 75 at 0.5 becomes 38, rounded; a and b below are cut, so 701 becomes 350.
          const std::int32_t left = ch.m_leftLine, right = ch.m_rightLine;
          Molvar_ScaleChar(&ch, r, r, 0, 0);
          ch.m_leftLine = glimret::RoundAway(left * r);
          ch.m_rightLine = glimret::RoundAway(right * r);
          ch.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(glimret::RoundAway(lsb * r)));
          ch.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(static_cast<std::int16_t>(glimret::RoundAway(rsb * r)));
          a = static_cast<int>(a * r);
          b = static_cast<int>(b * r);
        }
        const int lsb = ch.SignedWord(ZKCharData::kLeftSideBearing), rsb = ch.SignedWord(ZKCharData::kRightSideBearing);
        const int width = ch.m_header[ZKCharData::kBlackWidth];
        dc->SetViewportOrg(x0, y0);
        Lumrik_DisplayCharacter(dc, &ch, s.PrintFillMode ? DisplayFill : DisplayOutline, 0);
        if (s.PrintLSBRSB && !s.PrintEMSquare) Vornic_DisplayLSBRSB(dc, &ch, 0, t);
        if (s.PrintMarks)
          Lumrik_ShowBeCharMarks(dc, &ch, colours.StartColor, colours.CornerColor, colours.CurveColor,
                                 colours.TangentColor, 10, t);
        if (s.PrintEMSquare) Vornic_emSquare(dc, &ch, 0, a, b, 1.0f, static_cast<float>(e));
        if (s.SecondRectangle && s.SecondRectPercent != 0.0f)
          Vornic_emSquare(dc, &ch, 0, a, b, s.SecondRectPercent / 100.0f, static_cast<float>(e));
        if (s.PrintBoundingBox) Vornic_DisplayBoundingBox(dc, &ch, 0);
        if (s.PrintLSBRSB) Vornic_DisplayBaseLine(dc, 0, ch.m_leftLine, 0, ch.m_leftLine + lsb + width + rsb, 0);
        if (s.PrintCharNumber) {
          // Device y grows downward, so a positive TextHeight puts the number that many
          // millimetres below the origin.
          dc->SetViewportOrg(x0, y0 + static_cast<int>(s.TextHeight * py));
          CFont* before = dc->SelectObject(&labelFont);
          const std::string label = s.PrintInHex ? glimret::Format("0x%X", p.number) : glimret::Format("%d", p.number);
          CRect box(-2 * lsb, 0, lsb + width + rsb, -h5);
          dc->DrawText(label, &box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
          dc->SelectObject(before);
        }
        dc->SetViewportOrg(0, 0);
      }
    }
  }
  // The local fonts are destroyed when the function returns, so the old one has to be selected
  // before that; a font still selected in a context must not be deleted.
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
  if (oldBrush) dc->SelectObject(oldBrush->GetSafeHandle());
  CScrollView::OnPrint(dc, info);
}

void CGlimretView::OnEndPrinting(CDC* dc, CPrintInfo* info) {
  ReleasePrintJob();
  CScrollView::OnEndPrinting(dc, info);
}

glimret::PrintPageMeasures glimret::MeasurePrintPage(CDC* dc) {
  PrintPageMeasures m;
  m.hr = dc->GetDeviceCaps(HORZRES), m.vr = dc->GetDeviceCaps(VERTRES);
  m.hs = dc->GetDeviceCaps(HORZSIZE), m.vs = dc->GetDeviceCaps(VERTSIZE);
  m.valid = m.hr > 0 && m.vr > 0 && m.hs > 0 && m.vs > 0;
  // Worked out only for positive sizes, which avoids a division by zero; otherwise both factors
  // stay 1 and callers go by valid.
  if (m.valid) m.px = static_cast<float>(m.hr) / m.hs, m.py = static_cast<float>(m.vr) / m.vs;
  return m;
}
