// The font administration window's painting: the labels of the five
// number displays (ANSI and QUICKDRAW against Python's cp1252 and
// mac_roman codecs), the boxes, and the thumbnails against FreeType's
// anti-aliased rendering of the same outlines.
#include <QImage>
#include <algorithm>
#include <set>

#include "editor/app/tests/font_admin_fixture.h"
#include "outside/contourcheck/tests/freetype_oracle.h"
#include "platform/core/child_process.h"

namespace glimret::test {
namespace {

// Python's decoding of the 256 codes of a code page, one line a code, the
// character as UTF-8 ("?" for a code the page leaves undefined).
std::vector<std::string> PythonCodePage(const char* codec) {
  const std::string script =
      "import sys\n"
      "for c in range(256):\n"
      "  try: s = bytes([c]).decode(sys.argv[1])\n"
      "  except UnicodeDecodeError: s = '?'\n"
      "  sys.stdout.buffer.write(s.encode('utf-8') + b'\\n')\n";
  orl::ChildRun r = orl::run_child({"/usr/bin/python3", "-c", script, codec});
  std::vector<std::string> out;
  if (!r.ok()) {
    ADD_FAILURE() << r.error << r.err;
    return out;
  }
  std::istringstream in(r.out);
  std::string line;
  // Code 10 decodes to a line feed: the split gives it as two empty lines.
  while (std::getline(in, line)) out.push_back(line);
  if (out.size() == 257) out.erase(out.begin() + 11);
  return out;
}

TEST(FontAdminLabels, AnsiAndQuickDrawAgreeWithThePythonCodecsButForTheListedRows) {
  const std::vector<std::string> cp1252 = PythonCodePage("cp1252"), mac = PythonCodePage("mac_roman");
  ASSERT_EQ(cp1252.size(), 256u);
  ASSERT_EQ(mac.size(), 256u);
  // Rows with a name of their own, in both windows.
  std::set<int> ansiRows = {32, 38, 44, 49, 68, 127, 128, 129, 141, 143, 144, 157, 160};
  for (int c = 0; c < 32; ++c) ansiRows.insert(c);
  std::set<int> macRows = {171, 172, 253, 197, 218, 220, 221, 246, 247, 248, 250, 251, 173, 176, 178, 179, 182,
                           183, 184, 185, 186, 189, 195, 198, 219, 222, 223, 240, 202, 215, 245, 249, 254, 255};
  for (bool grid : {false, true}) {
    for (int c = 0; c < 256; ++c) {
      if (!ansiRows.count(c)) EXPECT_EQ(admin::AnsiCharName(c, grid), cp1252[c]) << "ANSI " << c;
      if (c < 128 && !ansiRows.count(c)) EXPECT_EQ(admin::QuickDrawCharName(c, grid), mac[c]) << "QD " << c;
      if (c >= 128 && !macRows.count(c)) EXPECT_EQ(admin::QuickDrawCharName(c, grid), mac[c]) << "QD " << c;
    }
  }
  const struct {
    bool quickdraw, grid;
    int code;
    const char* text;
  } rows[] = {
      {false, false, 0, "NUL"},     {false, false, 24, "CANX"},     {false, false, 27, "ESC "},
      {false, false, 32, "SP"},     {false, false, 38, "&&"},       {false, false, 44, ", "},
      {false, false, 49, "1 "},     {false, false, 68, "D "},       {false, false, 127, "DEL"},
      {false, false, 128, "Euro"},  {false, false, 129, " "},       {false, false, 160, " "},
      {false, true, 128, " "},      {false, true, 160, ""},         {false, true, 157, " "},
      {true, false, 0, "ABC"},      {true, false, 1, "SOH"},        {true, false, 171, "\u2019"},
      {true, false, 172, "\u201D"}, {true, false, 197, "\u02DC="},  {true, false, 173, "!="},
      {true, false, 176, "oo"},     {true, false, 219, "Euro"},     {true, false, 240, "apple"},
      {true, false, 202, " "},      {true, false, 250, "\u00B7"},   {true, true, 0xDB, "\u00A4"},
      {true, true, 0xDE, "fi"},     {true, true, 0xFF, " "},
  };
  for (const auto& r : rows) {
    const std::string& got = r.quickdraw ? admin::QuickDrawCharName(r.code, r.grid) : admin::AnsiCharName(r.code, r.grid);
    EXPECT_EQ(got, r.text) << (r.quickdraw ? "QD " : "ANSI ") << r.code << (r.grid ? " grid" : "");
  }
}

TEST(FontAdminLabels, HexDecimalAndBrennoFollowTheirPages) {
  const struct {
    const char* display;
    int cell, number;
    const char* key;
    int page;
    bool grid;
    const char* text;
  } cases[] = {
      {"HEX", 0x41, 1, "ANNumLat1", 0x12, false, "41"},  // the page counts for UNINum and BrennoNum only
      {"HEX", 0, 0, "UNINum", 1, false, "0100"},         {"HEX", 0x41, 1, "BrennoNum", 4, false, "0441"},
      {"HEX", 0x41, 1, "BrennoNum", 4, true, "41"},      // the grid pages only Unicode
      {"HEX", 0x41, 1, "UNINum", 4, true, "0441"},       {"DECIMAL", 5, 1, "UNINum", 2, false, "517"},
      {"DECIMAL", 5, 1, "QDNum", 2, false, "5"},         {"Brenno", 7, 0, "QDNum", 0, false, "undef"},
      {"Brenno", 7, 70000, "QDNum", 0, false, "4464"},   // the low 16 bits
      {"Brenno", 7, 65, "QDNum", 0, false, "65"},        {"ANSI", 38, 1, "QDNum", 0, false, "&&"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(admin::CellLabel(c.display, c.cell, c.number, c.key, c.page, c.grid), c.text)
        << c.display << " " << c.cell << " " << c.key << " page " << c.page;
}

class AdminPaintTest : public FontAdminTest {};

// The ink of a 28 x 28 grey map (0..255) as a box; empty when none.
struct InkBox {
  int left = 99, top = 99, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
InkBox Ink(const std::vector<int>& v, int threshold) {
  InkBox b;
  for (int row = 0; row < 28; ++row)
    for (int col = 0; col < 28; ++col)
      if (v[row * 28 + col] >= threshold) {
        b.left = std::min(b.left, col);
        b.right = std::max(b.right, col);
        b.top = std::min(b.top, row);
        b.bottom = std::max(b.bottom, row);
      }
  return b;
}

TEST_F(AdminPaintTest, ThumbnailsAgreeWithFreeTypeOnEveryDejaVuGlyph) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(DejaVuFont(), &view);
  ASSERT_NE(doc, nullptr);
  FontAdminFrm* w = OpenAdmin(view);
  ASSERT_NE(w, nullptr);
  const int em = 2048, depth = 483;  // DejaVu Sans: units per em and descender depth
  doc->m_fontHeader[kHeaderDistance] = depth;
  const std::vector<contourcheck::test::Glyph> glyphs =
      contourcheck::test::load_dump(contourcheck::test::font_dump("DejaVuSans"));
  ASSERT_GT(glyphs.size(), 3000u);
  contourcheck::test::FreeTypeOracle ft;
  // The box: 1.2 em a side, depth below the baseline, widened to the
  // glyph's points where they reach past it; 28 pixels a side.
  const double nominal = 1.2 * em;
  int compared = 0, worst = 0;
  std::string worstName;
  for (const auto& g : glyphs) {
    std::uint8_t grey[784], r[16], gr[16], b[16];
    const bool drawn = w->RenderThumbnail(g.number(), grey, r, gr, b);
    if (g.points.kinds.empty()) continue;
    ASSERT_TRUE(drawn) << g.name;
    const auto [xlo, xhi] = std::minmax_element(g.points.x.begin(), g.points.x.end());
    const auto [ylo, yhi] = std::minmax_element(g.points.y.begin(), g.points.y.end());
    const double left = std::min(0.0, double(*xlo)), bottom = std::min(-double(depth), double(*ylo));
    const double right = std::max(nominal, double(*xhi)), top = std::max(nominal - depth, double(*yhi));
    const double scale = 28.0 * 64.0 / std::max(right - left, top - bottom);  // 26.6 units per font unit
    contourcheck::test::FtOutline o(g.points, scale, -left * scale, -bottom * scale);
    std::vector<unsigned char> buf(784, 0);
    FT_Bitmap bm{};
    bm.rows = 28;
    bm.width = 28;
    bm.pitch = 28;
    bm.buffer = buf.data();
    bm.num_grays = 256;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    ASSERT_EQ(FT_Outline_Get_Bitmap(ft.library(), &o.outline, &bm), 0) << g.name;
    std::vector<int> ours(784), theirs(784);
    long diff = 0, inked = 0;
    for (int i = 0; i < 784; ++i) {
      ours[i] = 255 - r[grey[i]];  // the palette colour drawn on white, as ink
      theirs[i] = buf[i];
      if (ours[i] || theirs[i]) {
        diff += std::abs(ours[i] - theirs[i]);
        ++inked;
      }
    }
    if (inked == 0) continue;
    ++compared;
    const int mean = static_cast<int>(diff / inked);
    if (mean > worst) {
      worst = mean;
      worstName = g.name;
    }
    EXPECT_LE(mean, 17) << g.name << ": mean grey difference over " << inked << " pixels";
    // The ink box (pixels at least half covered) of each lies within the
    // other's box of pixels a quarter covered, give or take one pixel.
    auto within = [&](const std::vector<int>& inner, const std::vector<int>& outer) {
      const InkBox a = Ink(inner, 128), t = Ink(outer, 64);
      if (a.empty()) return true;
      return !t.empty() && a.left >= t.left - 1 && a.right <= t.right + 1 && a.top >= t.top - 1 &&
             a.bottom <= t.bottom + 1;
    };
    auto dump = [&] {
      std::string out;
      for (int row = 0; row < 28; ++row) {
        for (int col = 0; col < 28; ++col) out += "0123456789abcdef"[ours[row * 28 + col] / 17];
        out += "  ";
        for (int col = 0; col < 28; ++col) out += "0123456789abcdef"[theirs[row * 28 + col] / 17];
        out += "\n";
      }
      return out;
    };
    EXPECT_TRUE(within(ours, theirs) && within(theirs, ours)) << g.name << "\n" << dump();
    if (HasFailure()) break;
  }
  EXPECT_GT(compared, 3000);
  std::printf("compared %d thumbnails; worst mean difference %d (%s)\n", compared, worst, worstName.c_str());
}

// Tall, deep and wide glyphs keep their whole outline inside the 28 x 28
// box: the ink's box has the proportions of the glyph's box from the font
// (a glyph cut at the box's edge loses rows or columns of ink).
TEST_F(AdminPaintTest, TheWholeGlyphStaysInsideItsThumbnail) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(DejaVuFont(), &view);
  ASSERT_NE(doc, nullptr);
  FontAdminFrm* w = OpenAdmin(view);
  ASSERT_NE(w, nullptr);
  doc->m_fontHeader[kHeaderDistance] = 2048 / 4;  // as the importers set it
  const std::vector<contourcheck::test::Glyph> glyphs =
      contourcheck::test::load_dump(contourcheck::test::font_dump("DejaVuSans"));
  const std::set<std::string> names = {"Aring", "Ccedilla", "Ecircumflex", "j", "braceleft", "bar", "Ohungarumlaut",
                                       "uni2031"};
  int checked = 0;
  for (const auto& g : glyphs) {
    if (!names.count(g.name) || g.points.kinds.empty()) continue;
    ++checked;
    const auto [xlo, xhi] = std::minmax_element(g.points.x.begin(), g.points.x.end());
    const auto [ylo, yhi] = std::minmax_element(g.points.y.begin(), g.points.y.end());
    const double width = *xhi - *xlo, height = *yhi - *ylo;
    std::uint8_t grey[784], r[16], gr[16], b[16];
    ASSERT_TRUE(w->RenderThumbnail(g.number(), grey, r, gr, b)) << g.name;
    std::vector<int> ink(784);
    for (int i = 0; i < 784; ++i) ink[i] = 255 - r[grey[i]];
    const InkBox box = Ink(ink, 32);
    ASSERT_FALSE(box.empty()) << g.name;
    // Scale of the longer side; the other side must show as much.
    const double inkW = box.right - box.left + 1, inkH = box.bottom - box.top + 1;
    const double scale = std::max(inkW / width, inkH / height);
    EXPECT_GE(inkW, width * scale - 2.0) << g.name << " cut at the left or right";
    EXPECT_GE(inkH, height * scale - 2.0) << g.name << " cut at the top or bottom";
    EXPECT_LE(inkH, 28);
  }
  EXPECT_EQ(checked, static_cast<int>(names.size()));
}

// The window's pixels of cell i's box (28 x 28 inside its frame).
std::vector<int> BoxPixels(const QImage& img, const CRect& cell) {
  std::vector<int> v;
  for (int row = 0; row < 28; ++row)
    for (int col = 0; col < 28; ++col) v.push_back(qGray(img.pixel(cell.left + 1 + col, cell.top + 1 + row)));
  return v;
}

TEST_F(AdminPaintTest, CellsShowTheirStateAndThePaintedThumbnail) {
  orl::MessageBoxRecorder boxes;
  // Glyphs 1..40 of DejaVu by Brenno number, cell 45 names a missing one.
  std::vector<LayoutRow> rows;
  for (int k = 1; k <= 40; ++k) rows.push_back({k, "g", 0x20 + k, 0x20 + k, 0x20 + k});
  rows.push_back({60000, "none", 0x60, 0x60, 0x60});
  WriteLayout(LayoutPath(), rows);
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(DejaVuFont(), &view);
  doc->m_fontHeader[kHeaderDistance] = 483;
  FontAdminFrm* w = OpenAdmin(view);
  ASSERT_NE(w, nullptr);
  SetClient(w, 480, 765);
  w->m_pCodePageCombo->SetCurSel(w->m_pCodePageCombo->FindStringExact(-1, "PC-West"));
  w->SendMessage(WM_COMMAND, MAKEWPARAM(kIdCodePageCombo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(w->m_pCodePageCombo->GetSafeHwnd()));
  Click(w, 0x60);                   // a character the font lacks: light red
  Click(w, 0x26, MK_CONTROL);       // a held one: light red with its thumbnail
  w->m_bSelected[0x10] = 1;         // no number: never stays selected
  w->Invalidate(TRUE);
  w->UpdateWindow();
  orl::gui::test::Pump(50);
  const QImage img = orl::gui::test::GrabWindow(*w);
  fs::create_directories(ORL_BINARY_DIR "/test-output");
  img.save(ORL_BINARY_DIR "/test-output/font_admin_window.png");
  auto colour = [&](int cell) {
    const CRect r = w->GetCellRect(cell);
    const QRgb p = img.pixel(r.left + 3, r.top + 3);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  };
  EXPECT_EQ(colour(0x10), RGB(102, 102, 102));  // no number
  EXPECT_EQ(w->m_bSelected[0x10], 0);
  EXPECT_EQ(colour(0x60), RGB(255, 153, 153));  // selected, not in the font
  EXPECT_EQ(colour(0x70), RGB(102, 102, 102));
  // The painted box of a held cell is its thumbnail on white.
  for (int cell : {0x21, 0x30, 0x41 - 0x20 + 0x20}) {
    std::uint8_t grey[784], r[16], g[16], b[16];
    ASSERT_TRUE(w->RenderThumbnail(w->m_nCellNumber[cell], grey, r, g, b));
    const std::vector<int> shown = BoxPixels(img, w->GetCellRect(cell));
    int off = 0;
    for (int i = 0; i < 784; ++i) off += std::abs(shown[i] - r[grey[i]]) > 2;
    EXPECT_EQ(off, 0) << "cell " << cell;
  }
  // A selected held cell: its thumbnail on light red.
  std::uint8_t grey[784], r[16], g[16], b[16];
  ASSERT_TRUE(w->RenderThumbnail(w->m_nCellNumber[0x26], grey, r, g, b));
  const CRect box = w->GetCellRect(0x26);
  int blank = 0;
  for (int i = 0; i < 784; ++i)
    if (grey[i] == 0) {
      const QRgb p = img.pixel(box.left + 1 + i % 28, box.top + 1 + i / 28);
      EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), RGB(255, 153, 153)) << i;
      if (++blank > 20) break;
    }
}

// The row of controls stays whole however the window is sized: the Unicode
// page's low digit box and its text lie inside the client, and the "Unicode
// Page" label has the ink it has in a wide window.
TEST_F(AdminPaintTest, TheControlRowStaysWholeAtEverySize) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  FontAdminFrm* w = OpenAdminOfSquares(4, &view);
  ASSERT_NE(w, nullptr);
  struct Ink {
    int left = 9999, right = -1;
  };
  auto ink = [](const QImage& img, const CRect& r) {
    Ink k;
    for (int y = r.top; y < r.bottom && y < img.height(); ++y)
      for (int x = r.left; x < r.right && x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 110) k.left = std::min(k.left, x), k.right = std::max(k.right, x);
    return k;
  };
  auto shot = [&] {
    w->Invalidate(TRUE);
    w->UpdateWindow();
    orl::gui::test::Pump(20);
    return orl::gui::test::GrabWindow(*w);
  };
  const CRect labelRow(390, 0, 2000, 14);
  SetClient(w, 960, 450);
  const Ink wide = ink(shot(), labelRow);
  ASSERT_GT(wide.right, 400);
  for (int cx : {0, 60, 200, 450, 470, 480, 510}) {
    if (cx > 0) SetClient(w, cx, 450);  // 0: the size the window opens at
    const QImage img = shot();
    CRect box;
    w->m_pPageLowCombo->GetWindowRect(&box);
    w->ScreenToClient(&box);
    EXPECT_LE(box.right, img.width()) << cx;
    const Ink digit = ink(img, CRect(box.left + 2, box.top + 3, box.right - 2, box.bottom - 3));
    EXPECT_GT(digit.right, box.left) << cx;          // the "0" is drawn
    EXPECT_LT(digit.right, img.width() - 2) << cx;   // and the box's right edge with it
    const Ink label = ink(img, labelRow);
    EXPECT_EQ(label.left, wide.left) << cx;
    EXPECT_EQ(label.right, wide.right) << cx;
  }
}

TEST_F(AdminPaintTest, AnOutlinePastThirtyThousandConvertedPointsLeavesAWhiteBox) {
  orl::MessageBoxRecorder boxes;
  WriteLayout(LayoutPath(), SquareRows(3));
  const std::string path = CopyFont(SyntheticFont(2), "many_points.be");
  {
    // Character 3: 1500 cubic sections across the whole em, each flattened
    // into many lines (far more than 30000 in all).
    BrennoFileAccessParam rec;
    rec.m_nFileKind = kFileKindBE;
    std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
    rec.m_nUnit = 61;
    rec.m_nFlag = 1;
    std::uint16_t header[72] = {};
    HGLOBAL index = nullptr;
    int count = 0;
    ASSERT_EQ(OpenFont(rec, header, index, count), 0);
    contourcheck::PointArrays a;
    a.kinds.push_back(12);
    a.x.push_back(0);
    a.y.push_back(0);
    for (int k = 0; k < 1500; ++k) {
      const float flip = (k % 2) ? -1.0f : 1.0f;
      a.kinds.insert(a.kinds.end(), {14, 14, 13});
      a.x.insert(a.x.end(), {0.0f + flip * 900, 1000.0f - flip * 900, 0.0f});
      a.y.insert(a.y.end(), {1000.0f, -1000.0f, 0.0f});
    }
    ZKCharData ch;
    ASSERT_TRUE(contourcheck::store_points(ch, contourcheck::Format::BE, a));
    ch.m_header[ZKCharData::kCharNumber] = 3;
    ASSERT_EQ(AddChar(rec, 1, 3, ch), 0);
    CloseFont(rec, index);
  }
  CGlimretView* view = nullptr;
  Open(path, &view);
  FontAdminFrm* w = OpenAdmin(view);
  ASSERT_NE(w, nullptr);
  SetClient(w, 480, 765);
  std::uint8_t grey[784], r[16], g[16], b[16];
  EXPECT_TRUE(w->RenderThumbnail(1, grey, r, g, b));
  EXPECT_FALSE(w->RenderThumbnail(3, grey, r, g, b));
  w->Invalidate(TRUE);
  w->UpdateWindow();
  orl::gui::test::Pump(20);
  const QImage img = orl::gui::test::GrabWindow(*w);
  const CRect box = w->GetCellRect(3);
  for (int y = box.top + 1; y < box.top + 29; ++y)
    for (int x = box.left + 1; x < box.right - 1; ++x) ASSERT_EQ(qGray(img.pixel(x, y)), 255) << x << "," << y;
}

TEST_F(AdminPaintTest, NothingIsDrawnBeforeTheDocumentIsSet) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  FontAdminFrm* w = OpenAdminOfSquares(4, &view);
  ASSERT_NE(w, nullptr);
  SetClient(w, 180, 180);
  w->SetDocumentWindow(nullptr, nullptr);
  w->Invalidate(TRUE);
  w->UpdateWindow();
  orl::gui::test::Pump(20);
  const QImage img = orl::gui::test::GrabWindow(*w);
  const QRgb face = img.pixel(5, 100);
  for (int y = 46; y < 178; y += 7)
    for (int x = 1; x < 178; x += 7) ASSERT_EQ(img.pixel(x, y), face) << x << "," << y;
}

}  // namespace
}  // namespace glimret::test
