// The result listing of the tools (CLogList in dialog_items.h).
#include "outside/tesmor/dialog_items.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>

#include "fontfiles/cha_table.h"
#include "outside/tesmor/dialog_items_shared.h"
#include "platform/core/paths.h"
#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/msgbox.h"

using namespace orl::tesmor::items;

// ---- CLogList -------------------------------------------------------------------

namespace {
CLogList* g_current = nullptr;
constexpr double kPrintMarginMm = 15.0;

orl::tesmor::PrintAnswerer& print_answerer() {
  static orl::tesmor::PrintAnswerer a;
  return a;
}

bool has_display() {
  if (!QGuiApplication::instance()) return false;
  QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

// The pieces of a listing line that fit `width` as `measure` measures
// them: broken at the last blank that fits, a word longer than the width at
// the width. The pieces after the first keep the line's indent and two more
// blanks, so a continuation reads as one.
std::vector<QString> wrap_line(const QString& line, int width, const std::function<int(const QString&)>& measure) {
  std::vector<QString> out;
  int indent_len = 0;
  while (indent_len < line.size() && line[indent_len] == QLatin1Char(' ')) ++indent_len;
  const QString indent = line.left(indent_len) + QStringLiteral("  ");
  QString rest = line;
  int keep = indent_len;  // leading characters that are indent only
  while (rest.size() > keep + 1 && measure(rest) > width) {
    // The longest head that fits (measures grow with the length).
    int lo = keep + 1, hi = static_cast<int>(rest.size()) - 1;
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (measure(rest.left(mid)) <= width)
        lo = mid;
      else
        hi = mid - 1;
    }
    int cut = lo;
    const int blank = rest.lastIndexOf(QLatin1Char(' '), cut);
    if (blank > keep) cut = blank;
    out.push_back(rest.left(cut));
    QString next = rest.mid(cut);
    while (next.startsWith(QLatin1Char(' '))) next.remove(0, 1);
    rest = indent + next;
    keep = static_cast<int>(indent.size());
  }
  out.push_back(rest);
  return out;
}

orl::tesmor::PrintAnswer ask_printer(const std::string& title, QPrinter& printer) {
  if (auto& a = print_answerer()) return a(title);
  orl::tesmor::PrintAnswer none;
  if (!has_display()) return none;
  QPrintDialog dlg(&printer);
  dlg.setWindowTitle(QString::fromStdString(title));
  if (dlg.exec() != QDialog::Accepted) return none;
  none.ok = true;
  none.printer = printer.printerName().toStdString();
  if (printer.outputFormat() == QPrinter::PdfFormat) none.output_file = printer.outputFileName().toStdString();
  return none;
}
}  // namespace

orl::tesmor::PrintAnswerer orl::tesmor::SetPrintAnswerer(PrintAnswerer answerer) {
  PrintAnswerer old = std::move(print_answerer());
  print_answerer() = std::move(answerer);
  return old;
}

CLogList::CLogList(CWnd* dlg, int listId, int saveId, int printId, int viewId, const char* /*text*/)
    : CDialogItem(dlg), m_listId(listId), m_saveId(saveId), m_printId(printId), m_viewId(viewId) {
  g_current = this;
}

CLogList::~CLogList() {
  if (g_current == this) g_current = nullptr;
}

CLogList* CLogList::Current() { return g_current; }

CListBox* CLogList::List() const { return static_cast<CListBox*>(Control(m_listId)); }

void CLogList::Begin() {
  m_entries.clear();
  m_shown = 0;
  m_extent = 0;
  m_blank = -1;
  m_open = true;
  g_current = this;
  if (CListBox* lb = List()) {
    lb->ResetContent();
    lb->SetHorizontalExtent(0);
  }
  m_lastFlush = std::chrono::steady_clock::time_point{};
}

void CLogList::End() {
  Flush(false);
  m_open = false;
}

void CLogList::Write(const char* text, int level) {
  if (!text) return;
  m_entries.push_back({text, level});
  if (!List()) {
    m_shown = m_entries.size();
    return;
  }
  // The list box follows at a bounded rate: a long batch writes thousands
  // of lines, and a repaint per line costs far more on a real display than
  // the check itself.
  // A line written outside a listing shows at once, without handling
  // other events in the middle of its writer.
  if (!m_open) {
    Flush(false);
    return;
  }
  if (std::chrono::steady_clock::now() - m_lastFlush >= kFlushInterval) Flush();
}

int CLogList::ascii_advance(CListBox* lb, unsigned char c) {
  int& a = m_advance[c & 0x7f];
  if (a < 0) {
    // Sixteen in a row give the advance to a sixteenth of a pixel.
    const std::string run(16, static_cast<char>(c & 0x7f));
    a = std::max(0, lb->GetTextExtent(run.c_str()) - m_blank);
  }
  return a;
}

bool CLogList::is_ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

namespace {
// A row of ASCII characters needs at most the empty row's extent and the
// sum of their advances (kept in sixteenths of a pixel), and what kerning
// may add, which a sixty-fourth and two pixels cover.
long with_kerning_slack(long blank, long sixteenths) {
  const long extent = blank + (sixteenths + 15) / 16;
  return extent + extent / 64 + 2;
}
}  // namespace

int CLogList::row_bound(CListBox* lb, std::string_view row) {
  long sum = 0;
  for (const char ch : row) sum += ascii_advance(lb, static_cast<unsigned char>(ch));
  return static_cast<int>(std::min<long>(with_kerning_slack(m_blank, sum), std::numeric_limits<int>::max()));
}

void CLogList::add_row(CListBox* lb, std::string row, int width, std::vector<std::string>& rows) {
  if (!is_ascii(row)) {
    // Other text is shaped, measured and wrapped as a whole.
    auto measure = [lb](const QString& t) { return lb->GetTextExtent(t.toStdString().c_str()); };
    for (const QString& piece : wrap_line(QString::fromStdString(row), width, measure)) {
      rows.push_back(piece.toStdString());
      m_extent = std::max(m_extent, measure(piece));
    }
    return;
  }
  // An ASCII row is wrapped by the bounds of its heads, without laying out
  // its text: the same rule as wrap_line (the last blank that fits, a word
  // longer than the width at the width, continuations indented two more).
  std::size_t indent_len = 0;
  while (indent_len < row.size() && row[indent_len] == ' ') ++indent_len;
  const std::string indent = row.substr(0, indent_len) + "  ";
  std::string rest = std::move(row);
  std::size_t keep = indent_len;
  for (;;) {
    const int bound = row_bound(lb, rest);
    if (rest.size() <= keep + 1 || bound <= width) {
      m_extent = std::max(m_extent, bound);
      rows.push_back(std::move(rest));
      return;
    }
    // The longest head within the bound: heads grow by one advance a
    // character.
    std::size_t cut = keep + 1;
    long head = 0;
    for (std::size_t k = 0; k < cut; ++k) head += ascii_advance(lb, static_cast<unsigned char>(rest[k]));
    while (cut + 1 < rest.size()) {
      const long longer = head + ascii_advance(lb, static_cast<unsigned char>(rest[cut]));
      if (with_kerning_slack(m_blank, longer) > width) break;
      head = longer;
      ++cut;
    }
    const std::size_t blank = rest.rfind(' ', cut);
    if (blank != std::string::npos && blank > keep) cut = blank;
    std::string piece = rest.substr(0, cut);
    m_extent = std::max(m_extent, row_bound(lb, piece));
    rows.push_back(std::move(piece));
    std::size_t next = cut;
    while (next < rest.size() && rest[next] == ' ') ++next;
    rest = indent + rest.substr(next);
    keep = indent.size();
  }
}

void CLogList::show_rows(CListBox* lb, std::size_t from) {
  std::vector<std::string> rows;
  const int width = lb->GetRowWidth();
  if (m_blank < 0) {  // a new listing or font: the advances are measured anew
    m_blank = lb->GetTextExtent("");
    m_advance.fill(-1);
  }
  for (std::size_t i = from; i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    // Each line of an entry is a row of its own; the engines' lines are
    // indented by two blanks. A batch writes thousands: rows are wrapped to
    // the list box's width (every word shows without scrolling sideways)
    // and the list box lays out only the rows it shows.
    std::size_t start = 0;
    for (;;) {
      const std::size_t lf = e.text.find('\n', start);
      std::string line = e.text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
      line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
      if (e.level == 0) line.insert(0, "  ");
      add_row(lb, std::move(line), width, rows);
      if (lf == std::string::npos) break;
      start = lf + 1;
    }
  }
  if (rows.empty()) return;
  lb->SetHorizontalExtent(m_extent);
  const int last = lb->AddStrings(rows);
  lb->SetCurSel(last);
  lb->SetCaretIndex(last);
}

void CLogList::Flush(bool handle_events) {
  m_lastFlush = std::chrono::steady_clock::now();
  CListBox* lb = List();
  if (!lb || m_shown >= m_entries.size()) {
    m_shown = m_entries.size();
    return;
  }
  show_rows(lb, m_shown);
  m_shown = m_entries.size();
  // The window repaints and takes what the user did meanwhile; the tool
  // decides what input does while it is busy.
  lb->UpdateWindow();
  if (handle_events) orl::gui::ProcessEvents();
}

CString CLogList::GetEntry(int i) const {
  return i >= 0 && i < GetCount() ? CString(m_entries[static_cast<std::size_t>(i)].text) : CString();
}

int CLogList::GetLevel(int i) const {
  return i >= 0 && i < GetCount() ? m_entries[static_cast<std::size_t>(i)].level : -1;
}

std::string CLogList::Text() const {
  std::string out;
  for (const Entry& e : m_entries) {
    std::istringstream lines(e.text);
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out += (e.level == 0 ? "  " : "") + line + "\n";
      any = true;
    }
    if (!any) out += "\n";
  }
  return out;
}

void CLogList::mproc(int level, const char* text) {
  if (g_current && text) g_current->Write(text, level);
}

BOOL CLogList::WriteFile(const char* path) const {
  if (!path || !*path) return FALSE;
  if (!orl::ReplaceFileContents(path, Text())) {
    std::string msg = std::string("The listing could not be saved to \"") + path + "\".";
    AfxMessageBox(msg.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

BOOL CLogList::SaveTo(const char* path) {
  if (!WriteFile(path)) return FALSE;
  m_saveDir = dir_of(path);
  return TRUE;
}

BOOL CLogList::Save() {
  CFileDialog dlg(FALSE, "txt", "listing.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Listing (*.txt)|*.txt|All files (*.*)|*.*||", m_pDlg);
  std::string dir = m_saveDir.IsEmpty() ? Tesmor::GetPersonalPath("").str() : m_saveDir.str();
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  if (dlg.DoModal() != IDOK) return FALSE;
  return SaveTo(dlg.GetPathName().c_str());
}

BOOL CLogList::Print() {
  QPrinter printer(QPrinter::HighResolution);
  orl::tesmor::PrintAnswer a = ask_printer("Print Listing", printer);
  if (!a.ok) return FALSE;
  if (!a.output_file.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(a.output_file));
  } else if (!a.printer.empty()) {
    printer.setPrinterName(QString::fromStdString(a.printer));
  }
  printer.setDocName("Result Listing");
  // Margins a printer can keep on every side; lines longer than the
  // printable width are wrapped, so every word reaches the paper.
  printer.setPageMargins(QMarginsF(kPrintMarginMm, kPrintMarginMm, kPrintMarginMm, kPrintMarginMm),
                         QPageLayout::Millimeter);
  QPainter p;
  if (!p.begin(&printer)) {
    AfxMessageBox("The listing could not be printed.", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  QFont font("DejaVu Sans Mono", 9);
  p.setFont(font);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QFontMetrics fm(font, &printer);
  const int lineH = fm.lineSpacing();
  const int perPage = std::max(1, page.height() / lineH - 2);
  std::vector<QString> lines;
  std::istringstream in(Text());
  for (std::string l; std::getline(in, l);)
    for (QString& piece : wrap_line(QString::fromStdString(l), page.width(),
                                    [&fm](const QString& t) { return fm.horizontalAdvance(t); }))
      lines.push_back(std::move(piece));
  if (lines.empty()) lines.push_back(QString());
  const int pages = (static_cast<int>(lines.size()) + perPage - 1) / perPage;
  for (int pg = 0; pg < pages; ++pg) {
    if (pg > 0) printer.newPage();
    int y = fm.ascent();
    for (int k = pg * perPage; k < std::min<int>(static_cast<int>(lines.size()), (pg + 1) * perPage); ++k) {
      p.drawText(0, y, lines[static_cast<std::size_t>(k)]);
      y += lineH;
    }
    p.drawText(QRect(0, page.height() - lineH, page.width(), lineH), Qt::AlignHCenter,
               QString("Page %1 of %2").arg(pg + 1).arg(pages));
  }
  p.end();
  return TRUE;
}

BOOL CLogList::View() {
  // The viewer's copy lies in the program's private folder; it is no save,
  // so the folder of the next Save stays the user's.
  CString path = Tesmor::GetTempFilePath("listing.txt");
  if (path.IsEmpty() || !WriteFile(path)) return FALSE;
  return Tesmor::OpenDocument(m_pDlg, path) == 0;
}

void CLogList::Serialize(CWRXArchive& ar) {
  if (ar.IsStoring())
    ar << "SaveDirectory" << m_saveDir;
  else
    ar >> "SaveDirectory" >> m_saveDir;
}

void CLogList::Update(int) {
  if (CListBox* lb = List()) {
    lb->ResetContent();
    m_extent = 0;
    m_blank = -1;  // the font may have changed
    show_rows(lb, 0);
  }
  m_shown = m_entries.size();
}
