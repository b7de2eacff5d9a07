// Printing a view: scripted dialog into a PDF read back with pdftoppm,
// cancel, direct printing and the preview.
#include <gtest/gtest.h>

#include <QImage>
#include <QAction>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QToolBar>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/frame.h"
#include "platform/gui/harness.h"
#include "platform/gui/print.h"

namespace {

namespace fs = std::filesystem;
std::vector<std::string> g_steps;
UINT g_maxPage = 2;     // the pages the view prints
UINT g_cancelAt = 0;    // the page at which OnPrint presses the progress's Cancel
bool g_progressShown[10] = {};

// Two pages; page p has a black square 20 mm wide whose left edge is at
// 10 + (p - 1) * 40 mm and top edge at 10 mm from the paper's corner.
class PrintView : public CView {
  ORL_DECLARE_DYNCREATE(PrintView)
 public:
  void OnDraw(CDC*) override {}
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    info->SetMaxPage(g_maxPage);
    g_steps.push_back("prepare");
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC*, CPrintInfo*) override { g_steps.push_back("begin"); }
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override {
    if (info) g_steps.push_back("dc" + std::to_string(info->m_nCurPage));
    dc->SetMapMode(MM_LOMETRIC);
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    g_steps.push_back("print" + std::to_string(info->m_nCurPage));
    QProgressDialog* progress = orl::gui::CurrentPrintProgress();
    if (info->m_nCurPage < 10) g_progressShown[info->m_nCurPage] = progress != nullptr && progress->isVisible();
    if (info->m_nCurPage == g_cancelAt && progress != nullptr) progress->cancel();
    int x = 100 + static_cast<int>(info->m_nCurPage - 1) * 400;
    CBrush black(RGB(0, 0, 0));
    dc->FillRect(CRect(x, -100, x + 200, -300), &black);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { g_steps.push_back("end"); }
};
ORL_IMPLEMENT_DYNCREATE(PrintView, CView, 0xFFFF)

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    g_steps.clear();
    g_maxPage = 2;
    g_cancelAt = 0;
    std::fill(std::begin(g_progressShown), std::end(g_progressShown), false);
    dir = fs::temp_directory_path() / ("orl_print_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    frame = new CFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(PrintView);
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, &ctx));
    frame->InitialUpdateFrame(nullptr, TRUE);
    ASSERT_NE(frame->GetActiveView(), nullptr);
  }
  void TearDown() override {
    orl::gui::SetPrintDialogAnswerer({});
    orl::gui::SetDefaultPrinterFile("");
    orl::gui::SetPrintSetupAnswerer({});
    orl::gui::SetPrinterSetup({});
    frame->DestroyWindow();
    orl::gui::test::Pump();
    fs::remove_all(dir);
  }
  // Page `page` of the PDF at 254 dots an inch: one pixel is 0.1 mm.
  QImage Render(const fs::path& pdf, int page) {
    std::string prefix = (dir / "page").string();
    QProcess p;
    p.start("pdftoppm", {"-r", "254", "-gray", "-f", QString::number(page), "-l", QString::number(page),
                         QString::fromStdString(pdf.string()), QString::fromStdString(prefix)});
    EXPECT_TRUE(p.waitForFinished(30000));
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".pgm" && e.path().stem().string().ends_with(std::to_string(page))) {
        QImage img(QString::fromStdString(e.path().string()));
        fs::remove(e.path());
        return img;
      }
    return {};
  }
  fs::path dir;
  CFrameWnd* frame = nullptr;
};

TEST_F(PrintTest, ScriptedDialogPrintsPagesAtTheirMillimetres) {
  fs::path pdf = dir / "out.pdf";
  int asked = 0;
  orl::gui::SetPrintDialogAnswerer([&](const orl::gui::PrintDialogRequest& r) {
    ++asked;
    EXPECT_EQ(r.maxPage, 2u);
    return orl::gui::PrintDialogAnswer{true, pdf.string(), 0, 0};
  });
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g_steps, (std::vector<std::string>{"prepare", "begin", "dc1", "print1", "dc2", "print2", "end"}));
  ASSERT_TRUE(fs::exists(pdf));
  for (int page = 1; page <= 2; ++page) {
    QImage img = Render(pdf, page);
    ASSERT_FALSE(img.isNull()) << page;
    const int left = 100 + (page - 1) * 400;  // 0.1 mm = one pixel
    // Inside the square black, 1 mm outside it white.
    EXPECT_LT(qGray(img.pixel(left + 100, 200)), 64) << page;
    EXPECT_LT(qGray(img.pixel(left + 5, 105)), 64) << page;
    EXPECT_GT(qGray(img.pixel(left - 10, 200)), 192) << page;
    EXPECT_GT(qGray(img.pixel(left + 210, 200)), 192) << page;
    EXPECT_GT(qGray(img.pixel(left + 100, 90)), 192) << page;
    EXPECT_GT(qGray(img.pixel(left + 100, 310)), 192) << page;
  }
}

TEST_F(PrintTest, CancelPrintsNothingAndDirectAsksNothing) {
  int asked = 0;
  orl::gui::SetPrintDialogAnswerer([&](const orl::gui::PrintDialogRequest&) {
    ++asked;
    return orl::gui::PrintDialogAnswer{};  // cancelled
  });
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g_steps, std::vector<std::string>{"prepare"});

  fs::path pdf = dir / "direct.pdf";
  orl::gui::SetDefaultPrinterFile(pdf.string());
  g_steps.clear();
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
  EXPECT_EQ(asked, 1);  // no dialog
  EXPECT_EQ(g_steps.back(), "end");
  ASSERT_TRUE(fs::exists(pdf));
  QImage img = Render(pdf, 2);
  ASSERT_FALSE(img.isNull());
  EXPECT_LT(qGray(img.pixel(600, 200)), 64);

  int length = 0, width = 0;
  orl::gui::DefaultPaperSize(&length, &width);
  EXPECT_GT(length, width);  // portrait paper, in tenths of a millimetre
  EXPECT_GT(width, 1000);
}

TEST_F(PrintTest, PreviewShowsTheSamePages) {
  int asked = 0;
  orl::gui::SetPrintDialogAnswerer([&](const orl::gui::PrintDialogRequest&) {
    ++asked;
    return orl::gui::PrintDialogAnswer{};
  });
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  orl::gui::test::Pump(50);
  QPrintPreviewWidget* preview = orl::gui::LastPrintPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pageCount(), 2);
  EXPECT_EQ(asked, 0);
  auto it = std::find(g_steps.begin(), g_steps.end(), "print2");
  EXPECT_NE(it, g_steps.end());
  preview->close();
  orl::gui::test::Pump(10);
}

// A print of several pages shows its progress from the second page on, and
// its Cancel ends the print after the page under way; the document is
// finished (its pages so far kept) and the progress window goes.
TEST_F(PrintTest, LongPrintShowsProgressAndCancelStopsIt) {
  g_maxPage = 6;
  g_cancelAt = 3;
  fs::path pdf = dir / "long.pdf";
  orl::gui::SetPrintDialogAnswerer(
      [&](const orl::gui::PrintDialogRequest&) { return orl::gui::PrintDialogAnswer{true, pdf.string(), 0, 0}; });
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  EXPECT_EQ(g_steps, (std::vector<std::string>{"prepare", "begin", "dc1", "print1", "dc2", "print2", "dc3", "print3",
                                               "end"}));
  EXPECT_FALSE(g_progressShown[1]);
  EXPECT_TRUE(g_progressShown[2]);
  EXPECT_TRUE(g_progressShown[3]);
  EXPECT_EQ(orl::gui::CurrentPrintProgress(), nullptr);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_FALSE(Render(pdf, 3).isNull());
  EXPECT_TRUE(Render(pdf, 4).isNull());
}

// The preview's tool bar: Next and Previous Page leaf, Zoom In zooms,
// Print... asks the print dialog, Close closes the preview.
TEST_F(PrintTest, PreviewHasItsButtons) {
  int asked = 0;
  orl::gui::SetPrintDialogAnswerer([&](const orl::gui::PrintDialogRequest&) {
    ++asked;
    return orl::gui::PrintDialogAnswer{};
  });
  auto action = [](QPrintPreviewWidget* w, const char* text) -> QAction* {
    for (QToolBar* bar : w->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (a->text() == QString::fromUtf8(text)) return a;
    return nullptr;
  };
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  orl::gui::test::Pump(50);
  QPrintPreviewWidget* preview = orl::gui::LastPrintPreview();
  ASSERT_NE(preview, nullptr);
  for (const char* text : {"Print...", "Previous Page", "Next Page", "Zoom In", "Zoom Out", "Fit Page", "Close"})
    ASSERT_NE(action(preview, text), nullptr) << text;
  EXPECT_EQ(preview->currentPage(), 1);
  action(preview, "Next Page")->trigger();
  EXPECT_EQ(preview->currentPage(), 2);
  action(preview, "Next Page")->trigger();
  EXPECT_EQ(preview->currentPage(), 2);
  action(preview, "Previous Page")->trigger();
  EXPECT_EQ(preview->currentPage(), 1);
  const qreal zoom = preview->zoomFactor();
  action(preview, "Zoom In")->trigger();
  EXPECT_GT(preview->zoomFactor(), zoom);
  action(preview, "Close")->trigger();
  orl::gui::test::Pump(10);
  EXPECT_EQ(orl::gui::LastPrintPreview(), nullptr);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  orl::gui::test::Pump(50);
  preview = orl::gui::LastPrintPreview();
  ASSERT_NE(preview, nullptr);
  action(preview, "Print...")->trigger();
  orl::gui::test::Pump(10);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(orl::gui::LastPrintPreview(), nullptr);
}

// An application whose table has the print setup command.
class SetupApp : public CWinApp {
 protected:
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SetupApp, CWinApp)
  ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

TEST_F(PrintTest, PrintSetupChoosesThePaperOfLaterPrints) {
  SetupApp app;
  std::vector<orl::gui::PrinterSetup> asked;
  std::optional<orl::gui::PrinterSetup> answer = orl::gui::PrinterSetup{2100, 1480, true};  // A5 across
  orl::gui::SetPrintSetupAnswerer([&](const orl::gui::PrinterSetup& current) {
    asked.push_back(current);
    return answer;
  });
  // The command reaches the application's table from the frame.
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].paperLength, 0);  // nothing chosen before
  int length = 0, width = 0;
  orl::gui::DefaultPaperSize(&length, &width);
  EXPECT_EQ(length, 2100);  // the paper itself, not turned
  EXPECT_EQ(width, 1480);
  // The same as the application's printer defaults.
  PRINTDLG pd;
  ASSERT_TRUE(app.GetPrinterDeviceDefaults(&pd));
  ASSERT_NE(pd.hDevMode, nullptr);
  auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->dmPaperLength, 2100);
  EXPECT_EQ(dm->dmPaperWidth, 1480);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  GlobalUnlock(pd.hDevMode);

  // Direct printing now prints A5 landscape pages.
  fs::path pdf = dir / "a5.pdf";
  orl::gui::SetDefaultPrinterFile(pdf.string());
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
  ASSERT_TRUE(fs::exists(pdf));
  QImage img = Render(pdf, 1);
  ASSERT_FALSE(img.isNull());
  EXPECT_NEAR(img.width(), 2100, 2);  // 0.1 mm a pixel
  EXPECT_NEAR(img.height(), 1480, 2);
  EXPECT_LT(qGray(img.pixel(200, 200)), 64);  // the square 10 mm from the corner

  // Cancelling changes nothing; the dialog starts from the last choice.
  answer.reset();
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].paperLength, 2100);
  EXPECT_TRUE(asked[1].landscape);
  orl::gui::DefaultPaperSize(&length, &width);
  EXPECT_EQ(length, 2100);
  EXPECT_TRUE(orl::gui::CurrentPrinterSetup().landscape);
}

}  // namespace
