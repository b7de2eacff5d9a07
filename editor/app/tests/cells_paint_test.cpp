// The cells' faces: the glyph drawn by Lumrik_DisplayOrgBeChar at the
// cell's mapping, the red number in the label band, the selection colour,
// empty cells for characters that cannot be read; and the preview window.
#include <QImage>
#include <QPainter>

#include "display/lumrik.h"
#include "display/lumrik_cells.h"
#include "editor/app/tests/view_fixture.h"

namespace glimret::test {
namespace {

// The first n glyphs of the DejaVu Sans record font, in a font of their own
// (so that the cells keep their 30 × 45 size).
std::string DejaVuSubset(int n) {
  const std::string path = ScratchDir() + "/dejavu_" + std::to_string(n) + ".be";
  if (fs::exists(path)) return path;
  BrennoFileAccessParam from, to;
  std::uint16_t hf[72] = {}, ht[72] = {};
  HGLOBAL fi = nullptr, ti = nullptr;
  int fc = 0, tc = 0;
  std::strncpy(from.m_szFilePath, DejaVuFont().c_str(), sizeof from.m_szFilePath - 1);
  from.m_nUnit = 62;
  from.m_nFlag = 4;
  std::strncpy(to.m_szFilePath, path.c_str(), sizeof to.m_szFilePath - 1);
  to.m_nUnit = 63;
  to.m_nFlag = 1;
  EXPECT_EQ(OpenFont(from, hf, fi, fc), 0);
  EXPECT_EQ(OpenFont(to, ht, ti, tc), 0);
  for (int i = 0; i < n && i < fc; ++i) {
    const int number = IndexCharNumber(fi, i);
    ZKCharData ch;
    if (ReadChar(from, number, ch) == 0) AddChar(to, 1, number, ch);
  }
  ht[kHeaderBodySize] = hf[kHeaderBodySize];
  UpdateHeader(to, ht);
  CloseFont(to, ti);
  CloseFont(from, fi);
  return path;
}

bool Dark(QRgb c) { return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128; }
bool Red(QRgb c) { return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120; }

// The cell's client area as the screen shows it.
QImage ClientImage(CCharCellWnd* cell) {
  cell->Invalidate(TRUE);
  cell->UpdateWindow();
  const QImage whole = orl::gui::test::GrabWindow(*cell).convertToFormat(QImage::Format_RGB32);
  CRect w, c;
  cell->GetWindowRect(&w);
  cell->GetClientRect(&c);
  CPoint origin(0, 0);
  cell->ClientToScreen(&origin);
  return whole.copy(origin.x - w.left, origin.y - w.top, c.Width(), c.Height());
}

class CellsTest : public FontWindowTest {};

TEST_F(CellsTest, GlyphPixelsAreLumriksAtTheCellMappingAndTheLabelSitsInItsBand) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(DejaVuSubset(60), &view);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->m_nCellWidth, 30);
  const int em = doc->m_fontHeader[kHeaderBodySize];
  ASSERT_EQ(em, 2048);
  int checked = 0;
  for (int position : {36, 40, 55}) {  // A, E and T of DejaVu Sans
    CCharCellWnd* cell = view->CellAt(position);
    ASSERT_NE(cell, nullptr);
    const QImage shown = ClientImage(cell);
    shown.scaled(shown.width() * 8, shown.height() * 8)
        .save(QString::fromStdString(std::string(ORL_BINARY_DIR) + "/glimret_cell_" + std::to_string(position) + ".png"));
    CRect client;
    cell->GetClientRect(&client);
    const int band = view->m_nCellWidth / 2;
    // Lumrik's drawing of the same character into a bitmap of the client's
    // size, mapped as the cell maps it.
    const int number = IndexCharNumber(doc->m_hRecordIndex, position);
    ZKCharData ch;
    ASSERT_EQ(ReadChar(doc->m_fileParam, number, ch), 0);
    CClientDC screen(cell);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, client.Width(), client.Height()));
    CBitmap* old = mem.SelectObject(&bmp);
    CBrush white(RGB(255, 255, 255));
    mem.FillRect(&client, &white);
    mem.SetMapMode(MM_ISOTROPIC);
    mem.SetWindowExt(em, em);
    mem.SetViewportExt(client.Width(), -client.Height());
    mem.SetViewportOrg(0, client.bottom - band);
    Lumrik_DisplayOrgBeChar(&mem, &ch, DisplayOutline, RGB(0, 0, 0), em);
    mem.SelectObject(old);
    const QImage ref = bmp.Image()->convertToFormat(QImage::Format_RGB32);
    int glyph = 0;
    for (int y = 0; y < client.bottom - band; ++y)
      for (int x = 0; x < client.Width(); ++x) {
        ASSERT_EQ(Dark(shown.pixel(x, y)), Dark(ref.pixel(x, y))) << "cell " << position << " at " << x << "," << y;
        glyph += Dark(ref.pixel(x, y));
      }
    EXPECT_GT(glyph, 10) << "cell " << position << " shows its glyph";
    // The separating line at bottom − L, from x 0 to W − 2.
    for (int x = 0; x < view->m_nCellWidth - 2 && x < client.Width(); ++x)
      EXPECT_TRUE(Dark(shown.pixel(x, client.bottom - band))) << x;
    // The number: red, inside ((W − 1 − tw) / 2, (W − 1) + (L − th + 1) / 2) + (tw, th).
    CFont label;
    label.CreateFont(-MulDiv(7, 96, 72), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* oldFont = screen.SelectObject(&label);
    const CSize t = screen.GetTextExtent(std::to_string(number));
    screen.SelectObject(oldFont);
    const CRect box((29 - t.cx) / 2, 29 + (band - t.cy + 1) / 2, (29 - t.cx) / 2 + t.cx, 29 + (band - t.cy + 1) / 2 + t.cy);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (Red(shown.pixel(x, y))) {
          ++red;
          EXPECT_TRUE(box.PtInRect(CPoint(x, y))) << "red pixel outside the label box at " << x << "," << y;
        }
    EXPECT_GT(red, 5);
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

TEST_F(CellsTest, SelectionGreysTheCellAndUnreadableCharactersPaintEmpty) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(CopyFont(SyntheticFont(6, 101), "paint.be"), &view);
  ASSERT_NE(view, nullptr);
  CCharCellWnd* a = view->CellAt(1);
  CCharCellWnd* b = view->CellAt(2);
  a->Select();
  EXPECT_EQ(ClientImage(a).pixel(1, 1), qRgb(192, 192, 192));
  b->SendMessage(WM_LBUTTONDOWN);
  EXPECT_EQ(a->m_bSelected, 0);
  EXPECT_EQ(b->m_bSelected, 1);
  EXPECT_EQ(ClientImage(a).pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(ClientImage(b).pixel(1, 1), qRgb(192, 192, 192));

  auto darkAboveLine = [&](CCharCellWnd* cell) {
    const QImage img = ClientImage(cell);
    int n = 0;
    for (int y = 0; y < img.height() - 16; ++y)
      for (int x = 0; x < img.width(); ++x) n += Dark(img.pixel(x, y));
    return n;
  };
  CCharCellWnd* c = view->CellAt(3);
  EXPECT_GT(darkAboveLine(c), 10);
  // An index entry naming a character the font does not hold: no glyph.
  auto* words = static_cast<std::uint16_t*>(GlobalLock(doc->m_hRecordIndex));
  words[3 * 3] = 999;
  GlobalUnlock(doc->m_hRecordIndex);
  EXPECT_EQ(darkAboveLine(c), 0);
  // A position outside the index: neither glyph nor number.
  c->m_nPosition = 77;
  const QImage img = ClientImage(c);
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) red += Red(img.pixel(x, y));
  EXPECT_EQ(red, 0);
}

class PreviewHost : public FakeEditorHost {
 public:
  ZKCharData* ActiveCharacter(int* em) override {
    if (active) *em = 1000;
    return active;
  }
  ZKCharData* active = nullptr;
};

TEST_F(CellsTest, PreviewShowsTheActiveCharacterFilledOrOnlyItsBackground) {
  PreviewHost h;
  struct Colours : TestApp {
    COLORREF PreviewBackground() const override { return RGB(0, 0, 255); }
    COLORREF PreviewText() const override { return RGB(0, 255, 0); }
  };
  SetWindows(nullptr);
  Colours colours;
  CCharPreviewWnd preview;
  ASSERT_TRUE(preview.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 102, 102), main, 4321));
  auto count = [&](QRgb colour) {
    preview.Invalidate(TRUE);
    preview.UpdateWindow();
    const QImage img = orl::gui::test::GrabWindow(preview).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == colour;
    return n;
  };
  EXPECT_EQ(count(qRgb(0, 255, 0)), 0);
  EXPECT_GT(count(qRgb(0, 0, 255)), 9000);
  ZKCharData square;
  MakeSquare(square, 0);  // x 100..500, y 0..400 of an em of 1000
  h.active = &square;
  const int filled = count(qRgb(0, 255, 0));
  EXPECT_GT(filled, 1200);  // about 40 × 40 pixels
  EXPECT_LT(filled, 2000);
  preview.DestroyWindow();
  SetWindows(app.get());
}

}  // namespace
}  // namespace glimret::test
