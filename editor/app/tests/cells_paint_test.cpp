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
    CClientDC screen(cell);
    // The glyph above the rule, the number's line under it: the em from a
    // quarter em under the baseline up fits the area inside a pixel's margin.
    const int band = CellLabelHeight(&screen, view->m_nCellWidth);
    const int rule = client.bottom - band - 1;
    const CRect area(1, 1, client.right - 1, rule - 1);
    const int size = static_cast<int>(std::min(area.Width() / double(em), area.Height() / (1.25 * em)) * em);
    // Lumrik's drawing of the same character into a bitmap of the client's
    // size, mapped and clipped as the cell maps it.
    const int number = IndexCharNumber(doc->m_hRecordIndex, position);
    ZKCharData ch;
    ASSERT_EQ(ReadChar(doc->m_fileParam, number, ch), 0);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, client.Width(), client.Height()));
    CBitmap* old = mem.SelectObject(&bmp);
    CBrush white(RGB(255, 255, 255));
    mem.FillRect(&client, &white);
    mem.IntersectClipRect(&area);
    mem.SetMapMode(MM_ISOTROPIC);
    mem.SetWindowExt(em, em);
    mem.SetViewportExt(size, -size);
    mem.SetViewportOrg(area.left + (area.Width() - size) / 2, area.bottom - static_cast<int>(0.25 * size));
    Lumrik_DisplayOrgBeChar(&mem, &ch, DisplayOutline, RGB(0, 0, 0), em);
    mem.SelectObject(old);
    const QImage ref = bmp.Image()->convertToFormat(QImage::Format_RGB32);
    int glyph = 0;
    for (int y = 0; y < rule; ++y)
      for (int x = 0; x < client.Width(); ++x) {
        ASSERT_EQ(Dark(shown.pixel(x, y)), Dark(ref.pixel(x, y))) << "cell " << position << " at " << x << "," << y;
        glyph += Dark(ref.pixel(x, y));
      }
    EXPECT_GT(glyph, 10) << "cell " << position << " shows its glyph";
    // The rule between glyph and number, from x 0 to W − 2.
    for (int x = 0; x < view->m_nCellWidth - 2 && x < client.Width(); ++x)
      EXPECT_TRUE(Dark(shown.pixel(x, rule))) << x;
    // The number: red, in its line under the glyph.
    const CRect box(0, rule + 1, client.Width(), client.bottom);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (Red(shown.pixel(x, y))) {
          ++red;
          EXPECT_TRUE(box.PtInRect(CPoint(x, y))) << "red pixel outside the label line at " << x << "," << y;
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

  // The glyph's pixels: above the rule over the number's line.
  auto darkGlyph = [&](CCharCellWnd* cell) {
    const QImage img = ClientImage(cell);
    CClientDC dc(cell);
    int n = 0;
    for (int y = 0; y < img.height() - CellLabelHeight(&dc, view->m_nCellWidth) - 1; ++y)
      for (int x = 0; x < img.width(); ++x) n += Dark(img.pixel(x, y));
    return n;
  };
  CCharCellWnd* c = view->CellAt(3);
  EXPECT_GT(darkGlyph(c), 10);
  // An index entry naming a character the font does not hold: no glyph.
  auto* words = static_cast<std::uint16_t*>(GlobalLock(doc->m_hRecordIndex));
  words[3 * 3] = 999;
  GlobalUnlock(doc->m_hRecordIndex);
  EXPECT_EQ(darkGlyph(c), 0);
  // A position outside the index: neither glyph nor number.
  c->m_nPosition = 77;
  const QImage img = ClientImage(c);
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) red += Red(img.pixel(x, y));
  EXPECT_EQ(red, 0);
}

// A glyph box past both ends of the em (1000): x 100..900, y -300..1100,
// so that any glyph ink the cell shows reaches as far as it can.
void MakeTallBox(ZKCharData& ch) {
  contourcheck::PointArrays a;
  const float pts[5][2] = {{100, -300}, {900, -300}, {900, 1100}, {100, 1100}, {100, -300}};
  for (int i = 0; i < 5; ++i) {
    a.kinds.push_back(i == 0 ? contourcheck::kStart : contourcheck::kCorner);
    a.x.push_back(pts[i][0]);
    a.y.push_back(pts[i][1]);
  }
  contourcheck::store_points(ch, contourcheck::Format::BE, a);
}

// The number has its own line: its red pixels stay clear of every glyph
// pixel (a row apart at least) and inside the cell's width less a pixel on
// each side (the neighbours overlap by one), for 1 to 5 digits in both
// cell sizes.
TEST_F(CellsTest, NumbersHaveALineOfTheirOwnClearOfTheGlyphAndTheNeighbours) {
  ZKCharData box;
  MakeTallBox(box);
  CClientDC screen(main);
  for (int w : {30, 20})
    for (int number : {7, 42, 345, 6789, 54321}) {
      SCOPED_TRACE("cell width " + std::to_string(w) + ", number " + std::to_string(number));
      const CRect client(0, 0, w - 2, w * 3 / 2 - 2);  // inside the border
      CDC mem;
      ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
      CBitmap bmp;
      ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, client.Width(), client.Height()));
      CBitmap* old = mem.SelectObject(&bmp);
      CBrush white(RGB(255, 255, 255));
      mem.FillRect(&client, &white);
      DrawCellFace(&mem, client, w, number, &box, 1000);
      mem.SelectObject(old);
      const QImage img = bmp.Image()->convertToFormat(QImage::Format_RGB32);
      img.scaled(img.width() * 8, img.height() * 8)
          .save(QString::fromStdString(std::string(ORL_BINARY_DIR) + "/glimret_cell_label_" + std::to_string(w) + "_" +
                                       std::to_string(number) + ".png"));
      int redTop = img.height(), redBottom = -1, redLeft = img.width(), redRight = -1;
      int glyphTop = img.height(), glyphBottom = -1, glyph = 0;
      for (int y = 0; y < img.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < img.width(); ++x) dark += Dark(img.pixel(x, y));
        const bool rule = dark >= img.width() - 1;  // the line under the number
        for (int x = 0; x < img.width(); ++x) {
          if (Red(img.pixel(x, y))) {
            redTop = std::min(redTop, y), redBottom = std::max(redBottom, y);
            redLeft = std::min(redLeft, x), redRight = std::max(redRight, x);
          } else if (!rule && Dark(img.pixel(x, y))) {
            glyphTop = std::min(glyphTop, y), glyphBottom = std::max(glyphBottom, y);
            ++glyph;
          }
        }
      }
      ASSERT_GE(redBottom, 0) << "no number drawn";
      ASSERT_GT(glyph, 10) << "no glyph drawn";
      EXPECT_TRUE(redBottom + 1 < glyphTop || glyphBottom + 1 < redTop)
          << "number rows " << redTop << ".." << redBottom << ", glyph rows " << glyphTop << ".." << glyphBottom;
      EXPECT_GE(redLeft, 1);
      EXPECT_LE(redRight, w - 4) << "the number reaches the cell's edge";
    }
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
