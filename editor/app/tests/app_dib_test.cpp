// CDibImage: 1-, 4-, 8- and 24-bit images written and read back by QImage
// and ImageMagick pixel for pixel; ImageMagick's BMPs of each depth read;
// bad headers refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/dib_image.h"
#include "platform/core/child_process.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

namespace fs = std::filesystem;

const char* const kMagick = "/usr/bin/convert";

// The folder is made once, on the first call, and its name carries the process id, so test runs
// side by side do not overwrite each other's files.
std::string Scratch(const std::string& name) {
  static const std::string dir = [] {
    fs::path p = fs::temp_directory_path() / ("glimret_dib_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p.string();
  }();
  return dir + "/" + name;
}

// The common form in which pixels from CDibImage, QImage and ImageMagick are compared; ints take
// the values of all three without narrowing.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The pixel at (x, y), y counted from the top, of an image with aligned rows.
Rgb PixelOf(const CDibImage& img, int x, int y) {
  const int bits = img.BitCount();
  // Rows are stored bottom up: in an image 7 high, y = 0 is stored row 6. The step is the padded
  // row length, so this does not fit an image whose rows are packed.
  const std::uint8_t* row = img.m_pBits + static_cast<std::size_t>(img.Height() - 1 - y) * img.AlignedRowBytes();
  // 24-bit pixels are stored blue, green, red.
  if (bits == 24) return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
  int index = 0;
  if (bits == 8) index = row[x];
  // The left pixel of a pair is in the high half: x = 3 reads byte 1, low four bits.
  if (bits == 4) index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
  // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
  if (bits == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
  const RGBQUAD& q = img.m_pInfo->bmiColors[index];
  return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// ImageMagick's reading of an image file as rows of RGB.
std::vector<Rgb> MagickPixels(const std::string& path, int* w, int* h) {
  // Depth 8 makes each sample one byte, which the byte-wise reading below relies on.
  orl::ChildRun r = orl::run_child({kMagick, path, "-depth", "8", "ppm:-"});
  EXPECT_TRUE(r.ok()) << r.err << r.error;
  std::istringstream in(r.out);
  std::string magic;
  int maxval = 0;
  in >> magic >> *w >> *h >> maxval;
  // One whitespace byte separates the PPM header from the binary samples. Skipping more with >>
  // could swallow samples that happen to look like whitespace.
  in.get();
  std::vector<Rgb> px;
  for (int i = 0; i < *w * *h; ++i) {
    const int R = in.get(), G = in.get(), B = in.get();
    px.push_back({R, G, B});
  }
  return px;
}

// An image of the given depth, w × h, with a pattern of its colours.
void MakeImage(CDibImage& img, int bits, int w, int h) {
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biBitCount = static_cast<WORD>(bits);
  const int colors = bits <= 8 ? 1 << bits : 0;
  // Rows are rounded up to 4 bytes: 13 pixels at 24 bits are 312 bits, (312 + 31) / 32 = 10 words,
  // so 40 bytes.
  const std::size_t row = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
  // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes a colour: 54 +
  // 1024 = 1078 at 8 bits.
  fh.bfOffBits = 54 + 4 * colors;
  fh.bfSize = static_cast<DWORD>(fh.bfOffBits + row * h);
  RGBQUAD table[256];
  for (int i = 0; i < 256; ++i) {
    table[i].rgbRed = static_cast<BYTE>((i * 37) & 0xFF);
    table[i].rgbGreen = static_cast<BYTE>((i * 91 + 17) & 0xFF);
    // Blue differs for every index, so no two entries are alike and a wrong index shows up as a
    // wrong colour.
    table[i].rgbBlue = static_cast<BYTE>(255 - i);
  }
  // Must start zeroed, since the 4-bit and 1-bit branches OR their pixels into shared bytes.
  std::vector<std::uint8_t> rows(row * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* r = rows.data() + static_cast<std::size_t>(y) * row;
      // Varies along both axes, so swapped or shifted rows are noticed; with two colours it
      // becomes a checkerboard.
      const int v = (x * 7 + y * 3) % (colors ? colors : 256);
      if (bits == 24) {
        r[x * 3] = static_cast<std::uint8_t>(x * 20);
        r[x * 3 + 1] = static_cast<std::uint8_t>(y * 30);
        r[x * 3 + 2] = static_cast<std::uint8_t>(v);
      } else if (bits == 8) {
        r[x] = static_cast<std::uint8_t>(v);
      } else if (bits == 4) {
        r[x / 2] |= static_cast<std::uint8_t>(v << (x % 2 ? 0 : 4));
      } else {
        r[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
      }
    }
  ASSERT_TRUE(img.CreateFromMemory(&fh, &ih, table, rows.data(), rows.size()));
}

TEST(DibImageTest, WrittenImagesReadPixelEqualInQImageAndImageMagick) {
  orl::gui::test::InitApplication();
  for (int bits : {1, 4, 8, 24}) {
    CDibImage img;
    // At 1, 4, 8 and 24 bits the 13 pixels need 2, 7, 13 and 39 bytes, padded to 4, 8, 16 and 40.
    MakeImage(img, bits, 13, 7);  // rows of odd lengths need padding
    const std::string path = Scratch("written" + std::to_string(bits) + ".bmp");
    ASSERT_TRUE(img.SaveFile(path.c_str())) << bits;
    const int colors = bits <= 8 ? 1 << bits : 0;
    // At 8 bits that is 54 + 4 * 256 + 16 * 7 = 1190 bytes.
    EXPECT_EQ(fs::file_size(path), 54u + 4 * colors + static_cast<std::size_t>(img.AlignedRowBytes()) * 7) << bits;
    QImage q(QString::fromStdString(path));
    ASSERT_FALSE(q.isNull()) << bits;
    int w = 0, h = 0;
    const auto magick = MagickPixels(path, &w, &h);
    // The sizes are asserted before the loops, which index the pixel list by them.
    ASSERT_EQ(w, 13);
    ASSERT_EQ(h, 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        const Rgb want = PixelOf(img, x, y);
        const QRgb got = q.pixel(x, y);
        EXPECT_EQ((Rgb{qRed(got), qGreen(got), qBlue(got)}), want) << bits << " bits at " << x << "," << y;
        // Two independent readers must agree with the image in memory, so an error shared by
        // SaveFile and LoadFile cannot hide.
        EXPECT_EQ(magick[static_cast<std::size_t>(y * 13 + x)], want) << bits << " bits at " << x << "," << y;
      }
    // And back through Read.
    CDibImage back;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    EXPECT_EQ(back.BitCount(), bits);
    EXPECT_EQ(back.ColorCount(), colors);
    // A palette belongs to images with a colour table, up to 8 bits.
    EXPECT_EQ(back.m_pPalette != nullptr, bits <= 8);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) EXPECT_EQ(PixelOf(back, x, y), PixelOf(img, x, y));
  }
}

// Covers the reading side on files CDibImage did not write; ImageMagick also supplies the expected
// pixels.
TEST(DibImageTest, ReadsImageMagicksBmpsOfEachDepth) {
  const struct {
    int bits;
    std::vector<std::string> args;
  } cases[] = {
      {1, {"-size", "21x9", "pattern:checkerboard", "-monochrome", "-type", "Bilevel"}},
      {4, {"-size", "21x9", "gradient:red-blue", "-colors", "16", "-type", "Palette"}},
      {8, {"-seed", "7", "-size", "20x9", "plasma:fractal", "-colors", "200", "-type", "Palette"}},
      {24, {"-size", "21x9", "gradient:green-white", "-type", "TrueColor"}},
  };
  for (const auto& c : cases) {
    const std::string path = Scratch("magick" + std::to_string(c.bits) + ".bmp");
    std::vector<std::string> argv = {kMagick};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Rows as they are (ImageMagick run-length codes 8-bit images otherwise,
    // which the reader refuses).
    argv.push_back("-compress");
    argv.push_back("None");
    // The BMP3 prefix asks for the 40-byte info header; the longer version 4 header is among those
    // the reader refuses.
    argv.push_back("BMP3:" + path);
    orl::ChildRun r = orl::run_child(argv);
    ASSERT_TRUE(r.ok()) << r.err << r.error;
    CDibImage img;
    ASSERT_TRUE(img.LoadFile(path.c_str())) << c.bits;
    // Confirms that ImageMagick really wrote the depth the case is meant to test.
    EXPECT_EQ(img.BitCount(), c.bits);
    int w = 0, h = 0;
    const auto magick = MagickPixels(path, &w, &h);
    ASSERT_EQ(img.Width(), w);
    ASSERT_EQ(img.Height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(PixelOf(img, x, y), magick[static_cast<std::size_t>(y * w + x)]) << c.bits << " at " << x << "," << y;
  }
}

// Builds little-endian bytes by hand, so the test files do not depend on the layout of the header
// structures.
std::string le16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>(v >> 16)); }

// A BMP of 4 × 2 pixels at 8 bits with two colours, with fields to spoil.
struct Bmp {
  std::string type = "BM";
  // Pixels start after 54 header bytes and two 4-byte colours, at 62. The default rows are 2 * 4 =
  // 8 bytes, which makes a file of 70.
  std::uint32_t off = 54 + 8, infoSize = 40, width = 4, height = 2, compression = 0, used = 2;
  int bits = 8, planes = 1;
  int rowsBytes = 8;
  std::string bytes() const {
    std::string s = type + le32(off + 8) + le32(0) + le32(off);
    s += le32(infoSize) + le32(width) + le32(height) + le16(planes) + le16(bits) + le32(compression) + le32(0) +
         le32(0) + le32(0) + le32(used) + le32(0);
    // Colours are stored blue first: 0x00FF0000 becomes bytes 00 00 FF 00, which is red, and
    // 0x000000FF becomes FF 00 00 00, which is blue.
    s += le32(0x00FF0000) + le32(0x000000FF);
    // Every pixel byte is 1 and so selects the second colour; a smaller rowsBytes cuts the file
    // short.
    s += std::string(static_cast<std::size_t>(rowsBytes), '\x01');
    return s;
  }
};

TEST(DibImageTest, BadHeadersAreRefusedAndLeaveTheImageEmpty) {
  {
    // The unspoiled file must be accepted first; otherwise the refusals below could come from a
    // mistake in the template.
    CDibImage ok;
    const std::string b = Bmp().bytes();
    ASSERT_TRUE(ok.ReadMemory(reinterpret_cast<const unsigned char*>(b.data()), b.size()));
    EXPECT_EQ(PixelOf(ok, 0, 0), (Rgb{0, 0, 255}));  // index 1: the second colour
  }
  // Each case starts from a fresh valid file and changes what it names, so the refusal can be
  // traced to that change.
  auto spoil = [](auto f) {
    Bmp b;
    f(b);
    return b.bytes();
  };
  // Some values: width 0xFFFFFFFC is -4 as a signed number, 300 colours exceed the 256 that 8 bits
  // can index, and 60000 x 60000 needs 3.6 billion bytes, more than a signed 32-bit size can hold.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not BM", spoil([](Bmp& b) { b.type = "MB"; })},
      {"OS/2 header", spoil([](Bmp& b) { b.infoSize = 12; })},
      {"version 4 header", spoil([](Bmp& b) { b.infoSize = 108; })},
      {"bits beyond the file", spoil([](Bmp& b) { b.off = 5000; })},
      {"bits inside the headers", spoil([](Bmp& b) { b.off = 20; })},
      {"rows cut short", spoil([](Bmp& b) { b.rowsBytes = 5; })},
      {"negative width", spoil([](Bmp& b) { b.width = 0xFFFFFFFCu; })},
      {"zero height", spoil([](Bmp& b) { b.height = 0; })},
      {"huge image", spoil([](Bmp& b) { b.width = 60000; b.height = 60000; })},
      {"too many colours", spoil([](Bmp& b) { b.used = 300; })},
      {"compressed", spoil([](Bmp& b) { b.compression = 1; })},
      {"sixteen bits", spoil([](Bmp& b) { b.bits = 16; })},
      {"two planes", spoil([](Bmp& b) { b.planes = 2; })},
      {"headers only", std::string("BM") + std::string(20, '\0')},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    CDibImage img;
    // A good image first: a refused read must leave it empty.
    const std::string good = Bmp().bytes();
    ASSERT_TRUE(img.ReadMemory(reinterpret_cast<const unsigned char*>(good.data()), good.size()));
    EXPECT_FALSE(img.ReadMemory(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size())) << c.what;
    // All three pointers must be null, which shows that nothing of the earlier good image remains.
    EXPECT_EQ(img.m_pInfo, nullptr) << c.what;
    EXPECT_EQ(img.m_pBits, nullptr) << c.what;
    EXPECT_EQ(img.m_pPalette, nullptr) << c.what;
  }
  CDibImage missing;
  EXPECT_FALSE(missing.LoadFile(Scratch("none.bmp").c_str()));
}

TEST(DibImageTest, PackedRowsAreSpreadWhenWritten) {
  CDibImage img;
  MakeImage(img, 24, 5, 3);
  // The same pixels packed (15 bytes a row instead of 16).
  std::vector<std::uint8_t> packed;
  // Copies 15 bytes of each row and leaves out the padding byte at its end.
  for (int r = 0; r < 3; ++r)
    packed.insert(packed.end(), img.m_pBits + r * img.AlignedRowBytes(), img.m_pBits + r * img.AlignedRowBytes() + 15);
  CDibImage p;
  MakeImage(p, 24, 5, 3);
  // The 45 packed bytes fit in the 48 that MakeImage's aligned rows take up.
  std::memcpy(p.m_pBits, packed.data(), packed.size());
  // Marks the rows as packed. PixelOf assumes aligned rows, so the check below compares the file
  // read back with img and not with p.
  p.m_bAlignedRows = 0;
  const std::string path = Scratch("packed.bmp");
  ASSERT_TRUE(p.SaveFile(path.c_str()));
  CDibImage back;
  ASSERT_TRUE(back.LoadFile(path.c_str()));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelOf(back, x, y), PixelOf(img, x, y));
}

}  // namespace

namespace {

TEST(DibImageTest, DrawsDarkeningAndCopiesFromTheTop) {
  orl::gui::test::InitApplication();
  CDibImage img;
  MakeImage(img, 24, 5, 3);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap target;
  // A 32-bit target keeps the colours exact, so GetPixel can be compared for equality.
  ASSERT_TRUE(target.CreateBitmap(20, 20, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&target);
  dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  // SRCAND on white gives the image's own pixels.
  ASSERT_TRUE(img.DrawAt(&dc, 2, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const COLORREF c = dc.GetPixel(2 + x, 3 + y);
      EXPECT_EQ((Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}), PixelOf(img, x, y)) << x << "," << y;
    }
  // On black, SRCAND leaves black.
  dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
  // Stretches 5 x 3 to 10 x 6, so the pixel tested at (4, 4) lies inside the painted area.
  ASSERT_TRUE(img.StretchPaint(&dc, 0, 0, 10, 6));
  EXPECT_EQ(dc.GetPixel(4, 4), RGB(0, 0, 0));
  // Paint copies a source rectangle counted from the top.
  dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  // The source is two pixels of the last row from the top, copied without scaling. Pixel (3, 2) is
  // (21, 0, 60); counting rows from the bottom would give (27, 60, 60).
  ASSERT_TRUE(img.Paint(&dc, CRect(10, 10, 12, 11), CRect(3, 2, 5, 3)));
  const COLORREF c = dc.GetPixel(10, 10);
  EXPECT_EQ((Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}), PixelOf(img, 3, 2));
  // The old bitmap goes back in before target is destroyed.
  dc.SelectObject(old);
  // An empty image draws nothing.
  CDibImage empty;
  EXPECT_FALSE(empty.DrawAt(&dc, 0, 0));
  EXPECT_FALSE(empty.SaveFile(Scratch("empty.bmp").c_str()));
}

TEST(DibImageTest, TakesTheBitsOfABitmapResource) {
  orl::gui::test::InitApplication();
  QImage pic(7, 4, QImage::Format_RGB32);
  // Red grows with x and green with y, so a mirrored or upside-down image would fail the
  // comparison.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) pic.setPixel(x, y, qRgb(x * 30, y * 60, 200));
  orl::res::AddBitmap(4711, pic, 24);
  CDibImage img;
  ASSERT_TRUE(img.LoadFromResource(4711));
  EXPECT_EQ(img.Width(), 7);
  EXPECT_EQ(img.Height(), 4);
  EXPECT_EQ(img.BitCount(), 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(PixelOf(img, x, y), (Rgb{x * 30, y * 60, 200})) << x << "," << y;
  // No bitmap was added under this id here, so loading has to report failure.
  EXPECT_FALSE(img.LoadFromResource(4712));
}

}  // namespace
