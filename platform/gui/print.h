// Printing a view: the print commands, CPrintInfo, the print dialog and
// the preview.
//
// A view prints with the standard commands, which CView handles:
//   ID_FILE_PRINT (57607)         asks the print dialog, then prints
//   ID_FILE_PRINT_DIRECT (57608)  prints on the default printer, asking nothing
//   ID_FILE_PRINT_PREVIEW (57609) shows the pages in a preview window
// The application's ID_FILE_PRINT_SETUP (57606, CWinApp::OnFilePrintSetup)
// chooses the paper and orientation of the default printer for all of them.
// and calls, in order: OnPreparePrinting (which calls DoPreparePrinting: the
// dialog, or the default printer when direct; FALSE cancels and nothing is
// printed), OnBeginPrinting, then per page from the first to the last page
// OnPrepareDC and OnPrint (m_nCurPage set; OnPrepareDC may clear
// m_bContinuePrinting to stop), then OnEndPrinting. From the second page on
// a progress window with Cancel shows the page being printed. Each page starts with
// the default mapping (MM_TEXT in printer pixels, origin at the paper's top
// left corner: the page is printed full-page).
//
// Qt printers have no raster operations: on a printer every ROP other than
// copy draws as copy.
//
// Tests and batch runs script the dialog (SetPrintDialogAnswerer): the
// answer cancels or prints into a PDF file; SetDefaultPrinterFile makes the
// default printer a PDF file (direct printing, preview); the setup dialog is
// scripted with SetPrintSetupAnswerer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/docview.h"

class QPrinter;
class QPrintPreviewWidget;
class QProgressDialog;

class CPrintInfo {
 public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT page) { m_nMinPage = page; }
  void SetMaxPage(UINT page) { m_nMaxPage = page; }
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }
  // The pages to print: what the dialog chose, else min .. max.
  UINT GetFromPage() const { return m_nFromPage ? m_nFromPage : m_nMinPage; }
  UINT GetToPage() const { return m_nToPage ? m_nToPage : m_nMaxPage; }

  BOOL m_bDirect = FALSE;
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;
  void* m_lpUserData = nullptr;
  CRect m_rectDraw;          // the page in logical units of the current page
  CString m_strPageDesc;
  UINT m_nFromPage = 0, m_nToPage = 0;  // from the dialog (0: all)
  std::unique_ptr<QPrinter> m_printer;  // set by DoPreparePrinting

 private:
  UINT m_nMinPage = 1, m_nMaxPage = 0xFFFF;
};

// The application's printer defaults (CWinApp::GetPrinterDeviceDefaults):
// hDevMode is a global-memory block holding a DEVMODE, kept by the
// application (callers lock and unlock it, never free it).
constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
constexpr DWORD DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8;
struct DEVMODE {
  char dmDeviceName[32] = {};
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = 0;    // 0: given by length and width
  short dmPaperLength = 0;  // 1/10 mm
  short dmPaperWidth = 0;   // 1/10 mm
};
struct PRINTDLG {
  DWORD lStructSize = sizeof(PRINTDLG);
  HWND hwndOwner = nullptr;
  HGLOBAL hDevMode = nullptr;
  HGLOBAL hDevNames = nullptr;
  DWORD Flags = 0;
};

namespace orl::gui {

struct PrintDialogRequest {
  UINT minPage = 1, maxPage = 0xFFFF;
};
struct PrintDialogAnswer {
  bool ok = false;         // false: cancelled
  std::string pdfPath;     // where the pages go
  UINT fromPage = 0, toPage = 0;  // 0: all pages
};
using PrintDialogAnswerer = std::function<PrintDialogAnswer(const PrintDialogRequest&)>;
// Installs the answerer (empty: the real dialog); the previous one.
PrintDialogAnswerer SetPrintDialogAnswerer(PrintDialogAnswerer answerer);
// A PDF file as the default printer ("" : the system's default printer).
void SetDefaultPrinterFile(const std::string& pdfPath);
// The default printer's paper length and width in 1/10 mm (of the paper
// itself, whatever the orientation).
void DefaultPaperSize(int* lengthTenthMm, int* widthTenthMm);

// What print setup chooses for the default printer.
struct PrinterSetup {
  int paperLength = 0, paperWidth = 0;  // 1/10 mm; 0: the printer's own paper
  bool landscape = false;
};
PrinterSetup CurrentPrinterSetup();
// Sets it directly (tests; "no choice" again with a default PrinterSetup).
void SetPrinterSetup(const PrinterSetup& setup);
// The setup dialog's scripted answer: the new setup, or nullopt (cancel);
// it gets the present one. Empty: the real dialog. Returns the previous.
using PrintSetupAnswerer = std::function<std::optional<PrinterSetup>(const PrinterSetup& current)>;
PrintSetupAnswerer SetPrintSetupAnswerer(PrintSetupAnswerer answerer);
// The preview window the last ID_FILE_PRINT_PREVIEW opened (null: none);
// its tool bar holds Print..., Previous Page, Next Page, Zoom In, Zoom Out,
// Fit Page and Close.
QPrintPreviewWidget* LastPrintPreview();
// The progress window of the print under way (from its second page on;
// null otherwise): its Cancel ends the print after the page being printed.
QProgressDialog* CurrentPrintProgress();

}  // namespace orl::gui
