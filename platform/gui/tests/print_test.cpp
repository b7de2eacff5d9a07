// Printing a view: scripted dialog into a PDF read back with pdftoppm,
// cancel, direct printing and the preview.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/frame.h"
#include "platform/gui/harness.h"
#include "platform/gui/print.h"

namespace {

namespace fs = std::filesystem;
std::vector<std::string> g_steps;

// Two pages; page p has a black square 20 mm wide whose left edge is at
// 10 + (p - 1) * 40 mm and top edge at 10 mm from the paper's corner.
class PrintView : public CView {
  ORL_DECLARE_DYNCREATE(PrintView)
 public:
  void OnDraw(CDC*) override {}
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    info->SetMaxPage(2);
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

}  // namespace
