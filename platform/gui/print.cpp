// Printing and preview of views (print.h).
#include "platform/gui/print.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QPageLayout>
#include <QProgressDialog>
#include <QToolBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPointer>
#include <cstdio>

#include "platform/gui/app.h"
#include "platform/gui/frame.h"

namespace {

// Prints and previews views through Qt printers and keeps the printer setup they share. A print
// command prepares a CPrintInfo, where DoPreparePrinting supplies the printer, and PrintPages then
// calls the view's overrides page by page; the preview runs the same steps on its own printer each
// time it repaints. Function-local statics hold the paper setup, default output file, scripted
// dialog answers and the current preview and progress windows. The setup command changes the
// shared paper setup, which applies to printers made afterwards.
orl::gui::PrintDialogAnswerer& Answerer() {
  static orl::gui::PrintDialogAnswerer a;
  return a;
}
std::string& DefaultFile() {
  static std::string f;
  return f;
}
orl::gui::PrinterSetup& Setup() {
  static orl::gui::PrinterSetup s;
  return s;
}
orl::gui::PrintSetupAnswerer& SetupAnswerer() {
  static orl::gui::PrintSetupAnswerer a;
  return a;
}

// Puts the chosen paper and orientation on a printer.
void ApplySetup(QPrinter* p) {
  const orl::gui::PrinterSetup& s = Setup();
  // Sizes are in tenths of a millimetre, so 2100 by 2970 becomes 210 by 297 mm. Unless both are
  // positive, the printer keeps its own page size.
  if (s.paperLength > 0 && s.paperWidth > 0)
    p->setPageSize(QPageSize(QSizeF(s.paperWidth / 10.0, s.paperLength / 10.0), QPageSize::Millimeter));
  p->setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// A QPointer, so it turns null by itself when the preview deletes itself on close.
QPointer<QPrintPreviewWidget>& Preview() {
  static QPointer<QPrintPreviewWidget> p;
  return p;
}

QPointer<QProgressDialog>& Progress() {
  static QPointer<QProgressDialog> p;
  return p;
}

// Without a default file the printer keeps Qt's default output; with one it writes a PDF there.
// Full page mode puts the origin at the paper's corner instead of the printable area's.
std::unique_ptr<QPrinter> DefaultPrinter() {
  auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!DefaultFile().empty()) {
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QString::fromStdString(DefaultFile()));
  }
  p->setFullPage(true);
  ApplySetup(p.get());
  return p;
}

}  // namespace

// Defined here, where QPrinter is a complete type, so the owned m_printer can be destroyed.
CPrintInfo::CPrintInfo() = default;
CPrintInfo::~CPrintInfo() = default;

namespace orl::gui {

// Returns the previous answerer so that a caller can put it back; an empty one brings the real
// dialog back.
PrintDialogAnswerer SetPrintDialogAnswerer(PrintDialogAnswerer a) {
  PrintDialogAnswerer old = std::move(Answerer());
  Answerer() = std::move(a);
  return old;
}

void SetDefaultPrinterFile(const std::string& path) { DefaultFile() = path; }

void DefaultPaperSize(int* length, int* width) {
  QPrinter p;
  ApplySetup(&p);
  // The paper as it stands upright: orientation does not turn it.
  QSizeF mm = p.pageLayout().pageSize().size(QPageSize::Millimeter);
  // Adding 0.5 before the cast rounds to the nearest tenth of a millimetre: 279.4 mm gives 2794.
  if (length) *length = static_cast<int>(mm.height() * 10 + 0.5);
  if (width) *width = static_cast<int>(mm.width() * 10 + 0.5);
}

QPrintPreviewWidget* LastPrintPreview() { return Preview().data(); }
QProgressDialog* CurrentPrintProgress() { return Progress().data(); }

PrinterSetup CurrentPrinterSetup() { return Setup(); }
void SetPrinterSetup(const PrinterSetup& setup) { Setup() = setup; }
PrintSetupAnswerer SetPrintSetupAnswerer(PrintSetupAnswerer a) {
  PrintSetupAnswerer old = std::move(SetupAnswerer());
  SetupAnswerer() = std::move(a);
  return old;
}

}  // namespace orl::gui

// Fills info->m_printer and returns TRUE, or returns FALSE when there is no info or the dialog was
// declined. Direct printing and preview ask nothing; otherwise an installed answerer stands in for
// the print dialog and its answer is written as a PDF.
BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  if (!info) return FALSE;
  if (info->m_bDirect || info->m_bPreview) {
    info->m_printer = DefaultPrinter();
    return TRUE;
  }
  if (Answerer()) {
    orl::gui::PrintDialogRequest req{info->GetMinPage(), info->GetMaxPage()};
    orl::gui::PrintDialogAnswer a = Answerer()(req);
    if (!a.ok) return FALSE;
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QString::fromStdString(a.pdfPath));
    p->setFullPage(true);
    ApplySetup(p.get());
    info->m_nFromPage = a.fromPage, info->m_nToPage = a.toPage;
    info->m_printer = std::move(p);
    return TRUE;
  }
  auto p = DefaultPrinter();
  QPrintDialog dlg(p.get(), GetWidget());
  // The dialog takes int page numbers, so an open-ended maximum such as 0xFFFF is capped at 32767.
  dlg.setMinMax(static_cast<int>(info->GetMinPage()), static_cast<int>(std::min(info->GetMaxPage(), 0x7FFFu)));
  if (dlg.exec() != QDialog::Accepted) return FALSE;
  // Without an explicit page range, the range already in info stands.
  if (dlg.printRange() == QAbstractPrintDialog::PageRange)
    info->m_nFromPage = static_cast<UINT>(dlg.fromPage()), info->m_nToPage = static_cast<UINT>(dlg.toPage());
  info->m_printer = std::move(p);
  return TRUE;
}

void CView::PrintPages(CPrintInfo& info, QPrinter* device) {
  CDC dc;
  // A failure here returns before OnBeginPrinting, so OnEndPrinting is not owed either.
  if (!dc.AttachDevice(device, true) || dc.StartDoc(GetDocument() ? GetDocument()->GetTitle().GetString() : "") < 0)
    return;
  // The overrides and the event processing below can run arbitrary code, so the token is tested
  // before the view is used again.
  auto life = LifeToken();
  OnBeginPrinting(&dc, &info);
  // Read after OnBeginPrinting, so an override can still set the page range there.
  const UINT from = info.GetFromPage(), to = info.GetToPage();
  // From the second page on, a print shows its progress and can be
  // cancelled (the preview draws on its own, without one).
  std::unique_ptr<QProgressDialog> progress;
  bool first = true;
  for (UINT page = from; page <= to && *life; ++page) {
    if (page > from && !info.m_bPreview) {
      if (!progress) {
        // An end of 0xFFFF or more counts as unknown length; a maximum of 0 then makes the dialog
        // a busy indicator.
        const bool counted = to < 0xFFFF;
        progress = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0,
                                                     counted ? static_cast<int>(to - from + 1) : 0, GetWidget());
        progress->setWindowTitle(QStringLiteral("Printing"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoReset(false);
        progress->setAutoClose(false);
        Progress() = progress.get();
      }
      progress->setLabelText(to < 0xFFFF ? QStringLiteral("Printing page %1 of %2").arg(page).arg(to - from + 1)
                                         : QStringLiteral("Printing page %1").arg(page));
      // The value counts finished pages: for pages 5 to 7 the maximum is 3, and starting page 6
      // sets 1.
      if (to < 0xFFFF) progress->setValue(static_cast<int>(page - from));
      // This loop blocks the event loop, so events are pumped here for the dialog to paint and a
      // click on Cancel to register.
      QApplication::processEvents();
      if (!*life || progress->wasCanceled()) break;
    }
    info.m_nCurPage = page;
    // The mapping is reset for each page, so that origins or modes set by OnPrepareDC or OnPrint
    // do not carry over to the next one.
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    OnPrepareDC(&dc, &info);
    // OnPrepareDC can end a job of unknown length by clearing this flag. The test comes before
    // StartPage, so no blank page is left at the end.
    if (!info.m_bContinuePrinting) break;
    // The first page is already open after StartDoc; only later ones need starting.
    if (!first) dc.StartPage();
    first = false;
    info.m_rectDraw = CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    // Converted after OnPrepareDC, so the rectangle is in the logical units that OnPrint draws
    // with.
    dc.DPtoLP(&info.m_rectDraw);
    OnPrint(&dc, &info);
    dc.EndPage();
    if (page == 0xFFFF) break;
  }
  progress.reset();
  // Also runs after a cancel, so whatever OnBeginPrinting set up can be released.
  if (*life) OnEndPrinting(&dc, &info);
  dc.EndDoc();
}

void CView::OnFilePrint() {
  CPrintInfo info;
  // Both tests matter: an OnPreparePrinting override may return TRUE without having set a printer.
  if (!OnPreparePrinting(&info) || !info.m_printer) return;
  PrintPages(info, info.m_printer.get());
}

void CView::OnFilePrintDirect() {
  CPrintInfo info;
  info.m_bDirect = TRUE;
  if (!OnPreparePrinting(&info) || !info.m_printer) return;
  PrintPages(info, info.m_printer.get());
}

void CView::OnFilePrintPreview() {
  // The preview draws the pages through the same steps on its own printer.
  auto* printer = new QPrinter(QPrinter::HighResolution);
  printer->setFullPage(true);
  ApplySetup(printer);
  auto* w = new QPrintPreviewWidget(printer, nullptr);
  w->setAttribute(Qt::WA_DeleteOnClose);
  // destroyed is emitted from the QObject base destructor, after the preview widget's own
  // destructor has run, so the printer outlives its user.
  QObject::connect(w, &QObject::destroyed, [printer]() { delete printer; });
  auto life = LifeToken();
  // The preview has no parent and can outlive the view, hence the token check before this is
  // touched. The slot runs at every repaint request, with a fresh CPrintInfo each time.
  QObject::connect(w, &QPrintPreviewWidget::paintRequested, w, [this, life](QPrinter* p) {
    if (!*life) return;
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info)) return;
    PrintPages(info, p);  // the preview's printer is drawn on instead
  });
  // Its buttons: print the pages, leaf through them, zoom, close.
  auto* bar = new QToolBar(w);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(QStringLiteral("Print..."), w, [this, life, w]() {
    if (!*life) return;
    // Closing only schedules the widget's deletion, so this handler can carry on and open the
    // print dialog.
    w->close();
    OnFilePrint();
  });
  bar->addSeparator();
  // Pages count from 1; both buttons clamp, so they do nothing at the first or last page.
  bar->addAction(QStringLiteral("Previous Page"), w, [w]() { w->setCurrentPage(std::max(1, w->currentPage() - 1)); });
  bar->addAction(QStringLiteral("Next Page"), w,
                 [w]() { w->setCurrentPage(std::min(w->pageCount(), w->currentPage() + 1)); });
  bar->addSeparator();
  bar->addAction(QStringLiteral("Zoom In"), w, [w]() { w->zoomIn(); });
  bar->addAction(QStringLiteral("Zoom Out"), w, [w]() { w->zoomOut(); });
  bar->addAction(QStringLiteral("Fit Page"), w, [w]() { w->fitInView(); });
  bar->addSeparator();
  bar->addAction(QStringLiteral("Close"), w, [w]() { w->close(); });
  if (auto* box = qobject_cast<QBoxLayout*>(w->layout())) box->insertWidget(0, bar);
  w->setWindowTitle(QStringLiteral("Print Preview"));
  // Keeps a single preview open: the earlier one is closed before the pointer moves to the new
  // one.
  if (QPrintPreviewWidget* old = Preview().data()) old->close();
  Preview() = w;
  w->resize(700, 900);
  w->show();
  w->updatePreview();
}

void CWinApp::OnFilePrintSetup() {
  orl::gui::PrinterSetup current = Setup();
  if (SetupAnswerer()) {
    // An empty answer means cancelled and leaves the setup as it was.
    if (std::optional<orl::gui::PrinterSetup> chosen = SetupAnswerer()(current)) Setup() = *chosen;
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  ApplySetup(&printer);
  CWnd* main = AfxGetMainWnd();
  QPageSetupDialog dlg(&printer, main ? main->GetWidget() : nullptr);
  if (dlg.exec() != QDialog::Accepted) return;
  // The page size is the upright paper; landscape is stored separately, so width and length are
  // not swapped.
  QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
  Setup().paperWidth = static_cast<int>(mm.width() * 10 + 0.5);
  Setup().paperLength = static_cast<int>(mm.height() * 10 + 0.5);
  Setup().landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pd) {
  if (!pd) return FALSE;
  // Allocated on the first call and reused; later calls overwrite the same block with the current
  // setup.
  if (!m_hDevMode) m_hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
  auto* dm = m_hDevMode ? static_cast<DEVMODE*>(GlobalLock(m_hDevMode)) : nullptr;
  if (!dm) return FALSE;
  int length = 0, width = 0;
  orl::gui::DefaultPaperSize(&length, &width);
  *dm = DEVMODE{};
  std::snprintf(dm->dmDeviceName, sizeof dm->dmDeviceName, "%s", "PDF");
  // Tells the reader which members hold values; the rest of the structure is zero.
  dm->dmFields = DM_ORIENTATION | DM_PAPERLENGTH | DM_PAPERWIDTH;
  dm->dmOrientation = Setup().landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  dm->dmPaperLength = static_cast<short>(length);
  dm->dmPaperWidth = static_cast<short>(width);
  GlobalUnlock(m_hDevMode);
  // The caller receives the application's own handle, not a copy, so freeing it would leave
  // m_hDevMode dangling.
  pd->hDevMode = m_hDevMode;
  return TRUE;
}
