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
#include "platform/core/paths.h"
#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/msgbox.h"

namespace {

bool less_alpha(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    const int ca = lower(static_cast<unsigned char>(a[i])), cb = lower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool same_nocase(const std::string& a, const std::string& b) { return !less_alpha(a, b) && !less_alpha(b, a); }

std::string with_sep(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

bool is_dir(const std::string& p) {
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& p) {
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string dir_of(const std::string& path) {
  std::size_t s = path.find_last_of("/\\");
  return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

std::string name_of(const std::string& path) {
  std::size_t s = path.find_last_of("/\\");
  return s == std::string::npos ? path : path.substr(s + 1);
}

// A mask of '*' and '?' against a name, without regard to case.
bool wildcard(const char* m, const char* s) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (*m == '\0') return *s == '\0';
  if (*m == '*') return wildcard(m + 1, s) || (*s && wildcard(m, s + 1));
  if (*s == '\0') return false;
  return (*m == '?' || lower(*m) == lower(*s)) && wildcard(m + 1, s + 1);
}

std::vector<std::string> drop_paths(HDROP drop) {
  std::vector<std::string> out;
  if (!drop) return out;
  const UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    const UINT len = DragQueryFile(drop, i, nullptr, 0);
    std::string p(len + 1, '\0');
    DragQueryFile(drop, i, p.data(), len + 1);
    p.resize(len);
    out.push_back(p);
  }
  return out;
}

// A list of texts in the settings: a count key, then one key a text made
// from `item_format` with its 1-based number.
void store_list(CWRXArchive& ar, const char* count_key, const char* item_format, const std::vector<std::string>& v) {
  int n = static_cast<int>(v.size());
  ar << count_key << n;
  for (int i = 0; i < n; ++i) {
    CString key;
    key.Format(item_format, i + 1);
    ar << key << CString(v[static_cast<std::size_t>(i)]);
  }
}

// Reads such a list (at most `most` texts; empty texts are dropped).
std::vector<std::string> load_list(CWRXArchive& ar, const char* count_key, const char* item_format, int most) {
  int n = 0;
  ar >> count_key >> n;
  std::vector<std::string> out;
  for (int i = 0; i < std::clamp(n, 0, most); ++i) {
    CString key, value;
    key.Format(item_format, i + 1);
    ar >> key >> value;
    if (!value.IsEmpty()) out.push_back(value.str());
  }
  return out;
}

// The filter in the file dialogs' form "description|masks|...||".
std::string filter_text(const CFileFilter* f) {
  std::string out;
  if (f)
    for (int i = 1; i <= f->GetCount(); ++i) {
      std::string masks;
      for (const std::string& m : f->GetMasks(i)) masks += (masks.empty() ? "" : ";") + m;
      if (masks.empty()) continue;
      out += f->GetDescription(i).str() + "|" + masks + "|";
    }
  out += "All files (*.*)|*||";
  return out;
}

}  // namespace

// ---- CDialogItem -------------------------------------------------------------

CWnd* CDialogItem::Control(int id) const {
  if (!m_pDlg || id < 0 || !m_pDlg->GetSafeHwnd()) return nullptr;
  return m_pDlg->GetDlgItem(id);
}

CWnd* Tesmor::GetWnd(CWnd* dlg, int id) {
  if (!dlg || id < 0 || !dlg->GetSafeHwnd()) return nullptr;
  return dlg->GetDlgItem(id);
}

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

// ---- CFileFilter ---------------------------------------------------------------

CFileFilter::CFileFilter(CWnd* dlg, int initialIndex, int count, const CString* patterns,
                         const CString* descriptions)
    : CDialogItem(dlg) {
  for (int i = 0; i < count && patterns; ++i) {
    m_patterns.push_back(patterns[i].str());
    m_descriptions.push_back(descriptions ? descriptions[i].str() : patterns[i].str());
  }
  m_index = initialIndex >= 0 && initialIndex < count ? initialIndex : 0;
}

int CFileFilter::GetFltIndex() const { return m_patterns.empty() ? 0 : m_index + 1; }

void CFileFilter::SetFltIndex(int index) {
  if (index >= 1 && index <= GetCount()) m_index = index - 1;
}

std::vector<std::string> CFileFilter::GetMasks(int index) const {
  std::vector<std::string> out;
  if (index < 1 || index > GetCount()) return out;
  std::stringstream in(m_patterns[static_cast<std::size_t>(index - 1)]);
  for (std::string m; std::getline(in, m, ';');) {
    m.erase(0, m.find_first_not_of(' '));
    m.erase(m.find_last_not_of(' ') + 1);
    // Four letters without a wildcard or dot: a Macintosh file type.
    const bool mac_type = m.size() == 4 && m.find_first_of("*?.") == std::string::npos;
    if (!m.empty() && !mac_type) out.push_back(m);
  }
  return out;
}

std::vector<std::string> CFileFilter::GetMasks() const {
  std::vector<std::string> m = GetMasks(GetFltIndex());
  if (m.empty()) m.push_back("*");
  return m;
}

CString CFileFilter::GetDescription(int index) const {
  return index >= 1 && index <= GetCount() ? CString(m_descriptions[static_cast<std::size_t>(index - 1)]) : CString();
}

bool CFileFilter::Matches(const char* fileName) const {
  for (const std::string& m : GetMasks())
    if (m == "*.*" || wildcard(m.c_str(), fileName)) return true;
  return false;
}

void CFileFilter::Serialize(CWRXArchive& ar) {
  int index = GetFltIndex();
  if (ar.IsStoring()) {
    ar << "FltIndex" << index;
  } else {
    ar >> "FltIndex" >> index;
    SetFltIndex(index);
  }
}

CFileFltCombo::CFileFltCombo(CWnd* dlg, int comboId, int initialIndex, int count, const CString* patterns,
                             const CString* descriptions)
    : CFileFilter(dlg, initialIndex, count, patterns, descriptions), m_comboId(comboId) {
  Update(0);
}

CComboBox* CFileFltCombo::Combo() const { return static_cast<CComboBox*>(Control(m_comboId)); }

int CFileFltCombo::GetFltIndex() const { return CFileFilter::GetFltIndex(); }

void CFileFltCombo::SetFltIndex(int index) {
  CFileFilter::SetFltIndex(index);
  if (CComboBox* cb = Combo(); cb && GetCount() > 0) cb->SetCurSel(m_index);
}

void CFileFltCombo::OnSelendokComboFlt() {
  if (CComboBox* cb = Combo()) {
    int sel = cb->GetCurSel();
    if (sel >= 0 && sel < GetCount()) m_index = sel;
  }
}

void CFileFltCombo::Update(int) {
  CComboBox* cb = Combo();
  if (!cb) return;
  cb->ResetContent();
  // Entries in their own order, whatever the combo's sort style.
  for (std::size_t i = 0; i < m_descriptions.size(); ++i)
    cb->InsertString(static_cast<int>(i), m_descriptions[i].c_str());
  if (GetCount() > 0) cb->SetCurSel(m_index);
}

void CFileFltCombo::Serialize(CWRXArchive& ar) {
  CFileFilter::Serialize(ar);
  if (!ar.IsStoring()) Update(0);
}

// ---- CLayoutSelector ---------------------------------------------------------------

CLayoutSelector::CLayoutSelector(CWnd* dlg, int layoutComboId, int keyComboId, const char* defaultPath,
                                 const char* defaultKey)
    : CDialogItem(dlg), m_layoutId(layoutComboId), m_keyId(keyComboId) {
  if (defaultPath && *defaultPath && is_file(defaultPath)) SetChaPath(defaultPath);
  if (defaultKey && *defaultKey) SetEncodingKey(defaultKey);
  Update(0);
}

void CLayoutSelector::read_keys() {
  m_keys.clear();
  if (m_path.IsEmpty()) return;
  ChaTable t;
  ChaInit(&t);
  if (ChaRead(m_path, &t) == 0) {
    for (int i = 0; i < t.sNoOfKeys && t.pChaColomn; ++i)
      if (const char* name = t.pChaColomn[i].name) m_keys.emplace_back(name);
  }
  ChaFree(&t);
}

void CLayoutSelector::SetChaPath(const char* path) {
  m_path = path ? path : "";
  if (!m_path.IsEmpty() &&
      std::find(m_files.begin(), m_files.end(), m_path.str()) == m_files.end())
    m_files.push_back(m_path.str());
  read_keys();
  if (!m_keys.empty() && !m_key.IsEmpty() &&
      std::none_of(m_keys.begin(), m_keys.end(), [&](const std::string& k) { return k == m_key.str(); }))
    m_key.Empty();
}

void CLayoutSelector::SetEncodingKey(const char* key) { m_key = key ? key : ""; }

void CLayoutSelector::Copy(const CLayoutSelector& other) {
  m_path = other.m_path;
  m_key = other.m_key;
  m_files = other.m_files;
  m_keys = other.m_keys;
  Update(0);
}

void CLayoutSelector::OnSelendokComboCha() {
  if (auto* cb = static_cast<CComboBox*>(Control(m_layoutId))) {
    int sel = cb->GetCurSel();
    if (sel >= 0) {
      std::string text;
      cb->GetLBText(sel, text);
      SetChaPath(text.c_str());
      Update(0);
    }
  }
}

void CLayoutSelector::OnSelendokComboKey() {
  if (auto* cb = static_cast<CComboBox*>(Control(m_keyId))) {
    int sel = cb->GetCurSel();
    if (sel >= 0) {
      std::string text;
      cb->GetLBText(sel, text);
      m_key = text;
    }
  }
}

void CLayoutSelector::OnButtonBrowse() {
  CFileDialog dlg(TRUE, "cha", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  "Character layouts (*.cha)|*.cha|All files (*.*)|*||", m_pDlg);
  std::string dir = m_path.IsEmpty() ? Tesmor::GetExePath("").str() : dir_of(m_path.str());
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  if (dlg.DoModal() != IDOK) return;
  if (Tesmor::CheckChaFile(dlg.GetPathName().c_str(), "") == 1) {
    std::string msg = "\"" + dlg.GetPathName() + "\" is no character layout file.";
    AfxMessageBox(msg.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SetChaPath(dlg.GetPathName().c_str());
  Update(0);
}

void CLayoutSelector::OnButtonRemove(int what) {
  if (what != 1 || m_path.IsEmpty()) return;
  m_files.erase(std::remove(m_files.begin(), m_files.end(), m_path.str()), m_files.end());
  m_path = m_files.empty() ? CString() : CString(m_files.front());
  read_keys();
  Update(0);
}

void CLayoutSelector::Serialize(CWRXArchive& ar) {
  if (ar.IsStoring()) {
    ar << "ChaPath" << m_path << "EncodingKey" << m_key;
    store_list(ar, "Files", "File_%d", m_files);
    return;
  }
  CString path = m_path, key = m_key;
  ar >> "ChaPath" >> path >> "EncodingKey" >> key;
  std::vector<std::string> files = load_list(ar, "Files", "File_%d", 100);
  if (!files.empty()) m_files = files;
  m_key = key;
  SetChaPath(path);
  Update(0);
}

void CLayoutSelector::Update(int) {
  if (auto* cb = static_cast<CComboBox*>(Control(m_layoutId))) {
    cb->ResetContent();
    for (std::size_t i = 0; i < m_files.size(); ++i) cb->InsertString(static_cast<int>(i), m_files[i].c_str());
    cb->SetCurSel(cb->FindStringExact(-1, m_path));
  }
  if (auto* cb = static_cast<CComboBox*>(Control(m_keyId))) {
    cb->ResetContent();
    for (std::size_t i = 0; i < m_keys.size(); ++i) cb->InsertString(static_cast<int>(i), m_keys[i].c_str());
    cb->SetCurSel(cb->FindStringExact(-1, m_key));
  }
}

// ---- CPathSelector ----------------------------------------------------------------

CPathSelector::CPathSelector(CWnd* dlg, int mode, const char* dir, CFileFilter* filter)
    : CDialogItem(dlg), m_mode(mode), m_dir(with_sep(dir ? dir : "")), m_pFilter(filter) {}

CPathSelector::~CPathSelector() = default;

void CPathSelector::AddMode(int bits, int update) {
  m_mode |= bits;
  if (update) refresh();
}

void CPathSelector::RmvMode(int bits, int update) {
  m_mode &= ~bits;
  if (update) refresh();
}

std::vector<std::string> CPathSelector::selection() const { return m_paths; }

std::vector<std::string> CPathSelector::SelectedPaths() const {
  std::vector<std::string> s = selection();
  std::sort(s.begin(), s.end(), less_alpha);
  s.erase(std::unique(s.begin(), s.end()), s.end());
  return s;
}

int CPathSelector::LoopCount() const { return static_cast<int>(SelectedPaths().size()); }

void CPathSelector::LoopStart() {
  m_loop = SelectedPaths();
  m_loopPos = 0;
}

BOOL CPathSelector::LoopRun() const { return m_loopPos < m_loop.size(); }

CString CPathSelector::LoopGetPath() const { return LoopRun() ? CString(m_loop[m_loopPos]) : CString(); }

void CPathSelector::LoopNext() {
  if (m_loopPos < m_loop.size()) ++m_loopPos;
}

CString CPathSelector::SaveGetPath() const {
  std::vector<std::string> s = SelectedPaths();
  if (s.size() == 1 && !(m_mode & kSelMultiFile)) return CString(s.front());
  return m_dir;
}

CString CPathSelector::OpenGetPath() const {
  std::vector<std::string> s = SelectedPaths();
  return s.empty() ? CString() : CString(s.front());
}

void CPathSelector::SetDirectory(const char* dir) {
  m_dir = with_sep(dir ? dir : "");
  refresh();
}

void CPathSelector::add_path(const std::string& path) {
  if (path.empty()) return;
  for (const std::string& p : m_paths)
    if (p == path) return;
  if (!collects_several()) {
    m_paths.clear();
    m_selected.clear();
  }
  m_paths.push_back(path);
  m_selected.push_back(false);
}

void CPathSelector::OnButtonAddFile(const char* path, int update) {
  if (path) add_path(path);
  if (update) refresh();
}

void CPathSelector::OnButtonAddFiles(CPathSelector* source, int update) {
  if (!source) return;
  std::vector<std::string> got;
  if (auto* standard = dynamic_cast<CPathSelStandard*>(source))
    got = standard->AskFiles(collects_several());
  else
    got = source->SelectedPaths();
  for (const std::string& p : got) add_path(p);
  if (update) refresh();
}

void CPathSelector::OnDropAddFiles(HDROP drop, int update) {
  for (const std::string& p : drop_paths(drop))
    if (is_file(p)) add_path(p);
  if (update) refresh();
}

void CPathSelector::OnButtonRemove(int what, const char* path, int update) {
  std::vector<std::string> keep;
  std::vector<bool> keep_sel;
  for (std::size_t i = 0; i < m_paths.size(); ++i) {
    const bool picked = path ? m_paths[i] == path : m_selected[i];
    const bool stays = what == 1 ? !picked : what == -1 ? picked : false;
    if (stays) {
      keep.push_back(m_paths[i]);
      keep_sel.push_back(false);
    }
  }
  m_paths = keep;
  m_selected = keep_sel;
  if (update) refresh();
}

void CPathSelector::OnButtonSelectAll() { std::fill(m_selected.begin(), m_selected.end(), true); }
void CPathSelector::OnButtonSelectNon() { std::fill(m_selected.begin(), m_selected.end(), false); }

void CPathSelector::Serialize(CWRXArchive& ar) {
  if (ar.IsStoring()) {
    ar << "Directory" << m_dir;
    store_list(ar, "Paths", "Path_%d", (m_mode & kSelKeepSelection) ? m_paths : std::vector<std::string>{});
    return;
  }
  CString dir = m_dir;
  ar >> "Directory" >> dir;
  if (is_dir(dir.str())) m_dir = with_sep(dir.str());
  for (const std::string& p : load_list(ar, "Paths", "Path_%d", 10000))
    if (is_file(p)) add_path(p);
  refresh();
}

void CPathSelector::Update(int) { refresh(); }

// ---- CPathSelStandard -----------------------------------------------------------------

CPathSelStandard::CPathSelStandard(CWnd* dlg, int mode, const char* dir, CFileFilter* filter)
    : CPathSelector(dlg, mode, dir, filter) {}

CPathSelStandard::CPathSelStandard(CWnd* dlg, int mode, const char* dir, int initialIndex, int count,
                                   const CString* patterns, const CString* descriptions)
    : CPathSelector(dlg, mode, dir, nullptr),
      m_pOwnFilter(new CFileFilter(dlg, initialIndex, count, patterns, descriptions)) {
  m_pFilter = m_pOwnFilter;
}

CPathSelStandard::~CPathSelStandard() { delete m_pOwnFilter; }

std::vector<std::string> CPathSelStandard::AskFiles(bool several) {
  std::string filter = filter_text(m_pFilter);
  DWORD flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | (several ? OFN_ALLOWMULTISELECT : 0);
  CFileDialog dlg(TRUE, nullptr, nullptr, flags, filter.c_str(), m_pDlg);
  std::string dir = m_dir.str();
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  dlg.m_ofn.nFilterIndex = m_pFilter && m_pFilter->GetFltIndex() > 0 ? m_pFilter->GetFltIndex() : 1;
  std::vector<std::string> out;
  if (dlg.DoModal() != IDOK) return out;
  for (POSITION pos = dlg.GetStartPosition(); pos;) out.push_back(dlg.GetNextPathName(pos));
  if (!out.empty()) {
    m_dir = with_sep(dir_of(out.front()));
    m_paths = out;
    m_selected.assign(out.size(), false);
  }
  return out;
}

CString CPathSelStandard::OpenGetPath(const char* dir, int count, const CString* patterns,
                                      const CString* descriptions) {
  CFileFilter f(m_pDlg, 0, count, patterns, descriptions);
  CFileFilter* old = m_pFilter;
  if (count > 0) m_pFilter = &f;
  if (dir && *dir) m_dir = with_sep(dir);
  std::vector<std::string> got = AskFiles(false);
  m_pFilter = old;
  return got.empty() ? CString() : CString(got.front());
}

void CPathSelStandard::OnButtonBrowse() { AskFiles((m_mode & kSelMultiFile) != 0); }

// ---- collections ---------------------------------------------------------------------

CPathColMemory::CPathColMemory(CWnd* dlg, int mode, const char* dir, CFileFilter* filter)
    : CPathSelector(dlg, mode, dir, filter) {}

CPathColMemory::CPathColMemory(CWnd* dlg, int mode, const char* dir, int initialIndex, int count,
                               const CString* patterns, const CString* descriptions)
    : CPathSelector(dlg, mode, dir, nullptr),
      m_pOwnFilter(new CFileFilter(dlg, initialIndex, count, patterns, descriptions)) {
  m_pFilter = m_pOwnFilter;
}

CPathColMemory::~CPathColMemory() { delete m_pOwnFilter; }

// A collection's loops walk every collected path.
std::vector<std::string> CPathColMemory::selection() const { return m_paths; }

CPathColControl::CPathColControl(CWnd* dlg, Kind kind, int controlId, int mode, const char* dir,
                                 CFileFilter* filter)
    : CPathColMemory(dlg, mode, dir, filter), m_kind(kind), m_controlId(controlId) {
  refresh();
}

std::vector<std::string> CPathColControl::selection() const { return m_paths; }

void CPathColControl::refresh() {
  // The control shows the collection in loop order; m_paths follows it so
  // that row i is path i.
  std::vector<std::string> sorted = SelectedPaths();
  std::vector<bool> sel(sorted.size(), false);
  for (std::size_t i = 0; i < sorted.size(); ++i)
    for (std::size_t k = 0; k < m_paths.size(); ++k)
      if (m_paths[k] == sorted[i]) sel[i] = m_selected[k];
  m_paths = sorted;
  m_selected = sel;
  CWnd* w = Control(m_controlId);
  if (!w) return;
  switch (m_kind) {
    case kCombo: {
      auto* cb = static_cast<CComboBox*>(w);
      cb->ResetContent();
      for (std::size_t i = 0; i < m_paths.size(); ++i) cb->InsertString(static_cast<int>(i), m_paths[i].c_str());
      if (!m_paths.empty()) cb->SetCurSel(0);
      break;
    }
    case kList: {
      auto* lv = static_cast<CListCtrl*>(w);
      lv->DeleteAllItems();
      if (lv->GetColumnWidth(0) <= 0) lv->InsertColumn(0, "Path");
      for (std::size_t i = 0; i < m_paths.size(); ++i) {
        int row = lv->InsertItem(static_cast<int>(i), m_paths[i].c_str());
        if (m_selected[i]) lv->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      }
      break;
    }
    case kEdit: {
      std::string text;
      for (const std::string& p : m_paths) text += (text.empty() ? "" : "; ") + p;
      w->SetWindowText(text.c_str());
      break;
    }
  }
}

void CPathColControl::take_control_selection() {
  CWnd* w = Control(m_controlId);
  if (!w) return;
  if (m_kind == kList) {
    auto* lv = static_cast<CListCtrl*>(w);
    for (int i = 0; i < lv->GetItemCount(); ++i) {
      std::string text = lv->GetItemText(i, 0);
      for (std::size_t k = 0; k < m_paths.size(); ++k)
        if (m_paths[k] == text) m_selected[k] = (lv->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    }
  } else if (m_kind == kCombo) {
    auto* cb = static_cast<CComboBox*>(w);
    int sel = cb->GetCurSel();
    std::string text;
    if (sel >= 0) cb->GetLBText(sel, text);
    for (std::size_t k = 0; k < m_paths.size(); ++k) m_selected[k] = m_paths[k] == text;
  }
}

void CPathColControl::OnClickListFile() { take_control_selection(); }
void CPathColControl::OnDblclkListFile() { take_control_selection(); }

void CPathColControl::OnButtonRemove(int what, const char* path, int update) {
  take_control_selection();
  CPathColMemory::OnButtonRemove(what, path, update);
}
void CPathColControl::OnSelendokCombo() { take_control_selection(); }

void CPathColControl::OnButtonSelectAll() {
  CPathSelector::OnButtonSelectAll();
  refresh();
}
void CPathColControl::OnButtonSelectNon() {
  CPathSelector::OnButtonSelectNon();
  refresh();
}

// ---- CPathSelDCFL ---------------------------------------------------------------------

namespace {
constexpr const char* kParentEntry = "[..]";
bool is_dir_entry(const std::string& s) { return s.size() > 2 && s.front() == '[' && s.back() == ']'; }
}  // namespace

CPathSelDCFL::CPathSelDCFL(CWnd* dlg, int dirComboId, int fileListId, int nameId, int mode, const char* dir,
                           CFileFilter* filter)
    : CPathSelector(dlg, mode, dir, filter), m_dirId(dirComboId), m_listId(fileListId), m_nameId(nameId) {
  if (!is_dir(m_dir.str())) m_dir = Tesmor::GetPersonalPath("");
  remember_dir();
  refresh();
}

void CPathSelDCFL::remember_dir() {
  const std::string d = m_dir.str();
  m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), d), m_recent.end());
  m_recent.insert(m_recent.begin(), d);
  if (m_recent.size() > 16) m_recent.resize(16);
  if (m_pFilter) {
    const int i = m_pFilter->GetFltIndex();
    if (i >= 1) {
      if (static_cast<int>(m_fltDirs.size()) < i) m_fltDirs.resize(static_cast<std::size_t>(i));
      m_fltDirs[static_cast<std::size_t>(i - 1)] = d;
    }
  }
}

CString CPathSelDCFL::GetFltPath(int index) const {
  if (index >= 1 && index <= static_cast<int>(m_fltDirs.size()) && !m_fltDirs[static_cast<std::size_t>(index - 1)].empty())
    return CString(m_fltDirs[static_cast<std::size_t>(index - 1)]);
  return m_dir;
}

void CPathSelDCFL::SetDirectory(const char* dir) {
  std::string d = with_sep(dir ? dir : "");
  if (!is_dir(d)) return;
  if (d != m_dir.str()) m_picked.clear();
  m_dir = d;
  remember_dir();
  refresh();
}

std::vector<std::string> CPathSelDCFL::selection() const {
  std::vector<std::string> out;
  if (m_mode & kSelAllFiles) {
    if (DIR* d = ::opendir(m_dir.GetString())) {
      while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name, full = m_dir.str() + name;
        if (name != "." && name != ".." && is_file(full) && (!m_pFilter || m_pFilter->Matches(name.c_str())))
          out.push_back(full);
      }
      ::closedir(d);
    }
    return out;
  }
  // A picked file that went away since it was picked stays selected until
  // the list is shown anew, so that the batch names it as missing.
  for (const std::string& n : m_picked) out.push_back(m_dir.str() + n);
  return out;
}

CString CPathSelDCFL::SaveGetPath() const {
  if (m_dir.IsEmpty()) return CString();
  std::string name;
  if (CWnd* e = Control(m_nameId)) e->GetWindowText(name);
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  if (!name.empty() && name.find_first_of("/\\") == std::string::npos) {
    const std::string full = m_dir.str() + name;
    if ((m_mode & kSelNewName) || is_file(full)) return CString(full);
  }
  std::vector<std::string> s = SelectedPaths();
  if (s.size() == 1 && !(m_mode & kSelMultiFile)) return CString(s.front());
  return m_dir;
}

void CPathSelDCFL::refresh() {
  // Drop picks of files that went away, and of all but one without the
  // multi-file mode.
  std::vector<std::string> kept;
  for (const std::string& n : m_picked)
    if (is_file(m_dir.str() + n)) kept.push_back(n);
  if (!(m_mode & kSelMultiFile) && kept.size() > 1) kept.resize(1);
  m_picked = kept;

  if (auto* cb = static_cast<CComboBox*>(Control(m_dirId))) {
    cb->ResetContent();
    for (std::size_t i = 0; i < m_recent.size(); ++i) cb->InsertString(static_cast<int>(i), m_recent[i].c_str());
    cb->SetCurSel(cb->FindStringExact(-1, m_dir));
    if (cb->GetCurSel() < 0) cb->SetWindowText(m_dir);
  }
  auto* lv = static_cast<CListCtrl*>(Control(m_listId));
  if (!lv) return;
  lv->DeleteAllItems();
  if (lv->GetColumnWidth(0) <= 0) lv->InsertColumn(0, "Name");
  std::vector<std::string> files, dirs;
  if (DIR* d = ::opendir(m_dir.GetString())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name, full = m_dir.str() + name;
      if (name == "." || name == "..") continue;
      if (is_dir(full)) {
        if ((m_mode & kSelDirectories) && name[0] != '.') dirs.push_back("[" + name + "]");
      } else if (is_file(full) && (!m_pFilter || m_pFilter->Matches(name.c_str()))) {
        files.push_back(name);
      }
    }
    ::closedir(d);
  }
  std::sort(files.begin(), files.end(), less_alpha);
  std::sort(dirs.begin(), dirs.end(), less_alpha);
  if ((m_mode & kSelDirectories) && m_dir.str() != "/") dirs.insert(dirs.begin(), kParentEntry);
  int row = 0;
  for (const std::string& dname : dirs) lv->InsertItem(row++, dname.c_str());
  for (const std::string& f : files) {
    int r = lv->InsertItem(row++, f.c_str());
    const bool picked = (m_mode & kSelAllFiles) ||
                        std::find(m_picked.begin(), m_picked.end(), f) != m_picked.end();
    if (picked) lv->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  }
}

void CPathSelDCFL::take_list_selection() {
  auto* lv = static_cast<CListCtrl*>(Control(m_listId));
  if (!lv) return;
  m_picked.clear();
  for (int i = 0; i < lv->GetItemCount(); ++i) {
    if (!(lv->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    std::string text = lv->GetItemText(i, 0);
    if (!is_dir_entry(text)) m_picked.push_back(text);
  }
  if (!(m_mode & kSelMultiFile) && m_picked.size() > 1) m_picked.resize(1);
  if ((m_mode & kSelNameFollows) && m_picked.size() == 1)
    if (CWnd* e = Control(m_nameId)) e->SetWindowText(m_picked.front().c_str());
}

void CPathSelDCFL::OnSelendokComboDir() {
  auto* cb = static_cast<CComboBox*>(Control(m_dirId));
  if (!cb) return;
  int sel = cb->GetCurSel();
  if (sel < 0) return;
  std::string text;
  cb->GetLBText(sel, text);
  SetDirectory(text.c_str());
}

void CPathSelDCFL::OnKillFocusComboDir() {
  CWnd* cb = Control(m_dirId);
  if (!cb) return;
  std::string text;
  cb->GetWindowText(text);
  if (text.empty() || with_sep(text) == m_dir.str()) return;
  if (is_dir(text)) {
    SetDirectory(text.c_str());
  } else {
    std::string msg = "\"" + text + "\" is no directory.";
    AfxMessageBox(msg.c_str(), MB_OK | MB_ICONEXCLAMATION);
    refresh();
  }
}

void CPathSelDCFL::OnClickListFile() { take_list_selection(); }

void CPathSelDCFL::OnDblclkListFile() {
  auto* lv = static_cast<CListCtrl*>(Control(m_listId));
  if (!lv) return;
  const int i = lv->GetNextItem(-1, LVNI_FOCUSED) >= 0 ? lv->GetNextItem(-1, LVNI_FOCUSED)
                                                       : lv->GetNextItem(-1, LVNI_SELECTED);
  std::string text = i >= 0 ? lv->GetItemText(i, 0) : std::string();
  if (is_dir_entry(text)) {
    std::string d = m_dir.str();
    if (text == kParentEntry) {
      d.pop_back();
      d = dir_of(d);
    } else {
      d += text.substr(1, text.size() - 2);
    }
    if (!d.empty()) SetDirectory(d.c_str());
    return;
  }
  take_list_selection();
}

void CPathSelDCFL::OnSelendokComboFlt() {
  m_picked.clear();
  const int i = m_pFilter ? m_pFilter->GetFltIndex() : 0;
  if (i >= 1 && i <= static_cast<int>(m_fltDirs.size()) && is_dir(m_fltDirs[static_cast<std::size_t>(i - 1)]))
    m_dir = m_fltDirs[static_cast<std::size_t>(i - 1)];
  remember_dir();
  refresh();
}

void CPathSelDCFL::OnButtonBrowse() {
  char name[MAX_PATH] = {};
  BROWSEINFO bi;
  bi.hwndOwner = m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr;
  bi.pszDisplayName = name;
  bi.lpszTitle = "Choose a directory";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  // The browse starts in the directory the combo shows.
  ITEMIDLIST start{m_dir.str()};
  bi.pidlRoot = &start;
  LPITEMIDLIST id = SHBrowseForFolder(&bi);
  if (!id) return;
  char path[MAX_PATH] = {};
  if (SHGetPathFromIDList(id, path)) SetDirectory(path);
  CoTaskMemFree(id);
}

void CPathSelDCFL::OnButtonAddFile(const char* path, int update) {
  if (!path || !is_file(path)) return;
  const std::string d = dir_of(path), n = name_of(path);
  if (with_sep(d) != m_dir.str()) {
    m_dir = with_sep(d);
    m_picked.clear();
    remember_dir();
  }
  if (!(m_mode & kSelMultiFile)) m_picked.clear();
  if (std::find(m_picked.begin(), m_picked.end(), n) == m_picked.end()) m_picked.push_back(n);
  if (update) refresh();
}

void CPathSelDCFL::OnDropAddFiles(HDROP drop, int update) {
  for (const std::string& p : drop_paths(drop)) OnButtonAddFile(p.c_str(), 0);
  if (update) refresh();
}

void CPathSelDCFL::OnButtonRemove(int what, const char* path, int update) {
  take_list_selection();
  std::vector<std::string> keep;
  if (what == -1) keep = m_picked;  // the others are not picked anyway
  if (what == 1 && path) {
    keep = m_picked;
    keep.erase(std::remove(keep.begin(), keep.end(), name_of(path)), keep.end());
  }
  m_picked = keep;
  if (update) refresh();
}

void CPathSelDCFL::OnButtonSelectAll() {
  if (!(m_mode & kSelMultiFile)) return;
  auto* lv = static_cast<CListCtrl*>(Control(m_listId));
  m_picked.clear();
  if (lv) {
    for (int i = 0; i < lv->GetItemCount(); ++i) {
      std::string text = lv->GetItemText(i, 0);
      if (!is_dir_entry(text)) m_picked.push_back(text);
    }
  }
  refresh();
}

void CPathSelDCFL::OnButtonSelectNon() {
  m_picked.clear();
  refresh();
}

void CPathSelDCFL::Serialize(CWRXArchive& ar) {
  if (ar.IsStoring()) {
    ar << "Directory" << m_dir;
    store_list(ar, "FltDirs", "FltDir_%d", m_fltDirs);
    store_list(ar, "Picked", "Picked_%d", (m_mode & kSelKeepSelection) ? m_picked : std::vector<std::string>{});
    return;
  }
  CString dir = m_dir;
  ar >> "Directory" >> dir;
  std::vector<std::string> flt = load_list(ar, "FltDirs", "FltDir_%d", 64);
  if (!flt.empty()) m_fltDirs = flt;
  if (is_dir(dir.str())) {
    m_dir = with_sep(dir.str());
    remember_dir();
  }
  m_picked = load_list(ar, "Picked", "Picked_%d", 10000);
  refresh();
}
