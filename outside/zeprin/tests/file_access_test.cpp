// Zeprin (BE) and Krastel (ZK) against the record-file layer: what one
// writes the other reads back, "next " walks every character once, and
// failures are statuses and messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontfiles/font_header.h"
#include "fontfiles/record_font.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "memory/haspin/haspin.h"
#include "outside/krastel/krastel.h"
#include "outside/plindo/font_access.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"

namespace {

namespace fs = std::filesystem;
using orl::rws::Character;
using orl::rws::RecordFont;

// A temporary folder of its own for each test, removed with everything in it at the end. Files
// made through file() therefore never meet those of another test or run.
class Scratch {
 public:
  Scratch() {
    std::string t = (fs::temp_directory_path() / "orl_access_XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable buffer and not a literal.
    dir_ = ::mkdtemp(t.data());
  }
  ~Scratch() {
    std::error_code ec;
    // The owner's rights are restored on the folder first, since entries can be removed only from
    // a folder that may be written. Both calls take an error code, so the destructor does not
    // throw.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return (fs::path(dir_) / name).string(); }

 private:
  std::string dir_;
};

std::vector<unsigned char> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Pt {
  std::int16_t code;
  float x, y;
};

// The test outlines. BE: a square of straight sections, then a contour with
// one cubic section left of the origin. ZK: a square of corners and a
// contour of curve and tangent points, both with x from 0.
const std::vector<Pt> kBEOutline = {{12, 0, 0},     {13, 100, 0},  {13, 100, 100}, {13, 0, 100},   {13, 0, 0},
                                    {12, -50, -20}, {14, -50, 30}, {14, 0, 60},    {15, 40, 60},   {13, 40, -20},
                                    {13, -50, -20}};
// Eight points, four to a contour, with x from 0 to 800 and y from -120 to 700.
// KrastelReadsZIFonts writes these figures out as contour ends and extrema, so a change here must
// be carried over there.
const std::vector<Pt> kZKOutline = {{12, 0, 0},    {13, 300, 0},   {13, 300, 700}, {13, 0, 700},
                                    {12, 400, 50}, {14, 600, 300}, {15, 800, 50},  {14, 600, -120}};

// A ZKCharData holding `pts`, its contour table made from the starts.
void fill(ZKCharData& ch, const std::vector<Pt>& pts, int number) {
  // The old blocks go first, so that the handles allocated below do not overwrite ones still in
  // use and the same character can be filled again.
  ch.ReleaseAll();
  const int n = static_cast<int>(pts.size());
  ASSERT_EQ(GetMemory(&ch.m_hKind, n * 2), 1);
  ASSERT_EQ(GetMemory(&ch.m_hX, n * 4), 1);
  ASSERT_EQ(GetMemory(&ch.m_hY, n * 4), 1);
  ASSERT_EQ(GetMemory(&ch.m_hSelect, n * 4), 1);
  std::vector<ContourEntry> table;
  {
    HandleClass k(ch.m_hKind, 1), x(ch.m_hX, 1), y(ch.m_hY, 1);
    auto* kk = static_cast<std::int16_t*>(k.Lock());
    auto* xx = static_cast<float*>(x.Lock());
    auto* yy = static_cast<float*>(y.Lock());
    for (int i = 0; i < n; ++i) {
      kk[i] = pts[i].code;
      xx[i] = pts[i].x;
      yy[i] = pts[i].y;
      // Kind 12 opens an entry with 0 points and the next statement counts the point into it, the
      // start included. kBEOutline so gives entries of 5 and 6 points. The list has to begin with
      // kind 12, because back() needs an entry to exist.
      if (pts[i].code == 12) table.push_back(ContourEntry{0, 0, 1, 0, 0, 0});
      table.back().points++;
    }
  }
  ch.m_nContours = static_cast<int>(table.size());
  // A table entry takes 12 bytes, so the two contours of either outline need 24.
  ASSERT_EQ(GetMemory(&ch.m_hContours, ch.m_nContours * 12), 1);
  {
    HandleClass c(ch.m_hContours, 1);
    std::memcpy(c.Lock(), table.data(), table.size() * 12);
  }
  // Words not set below stay 0, the extrema among them. The x shift that ZKKeepsXFromTheMinimum
  // expects must therefore come from the points and not from this header.
  std::fill(std::begin(ch.m_header), std::end(ch.m_header), std::uint16_t{0});
  ch.m_header[ZKCharData::kFirstPartLength] = 3;
  ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(number);
  ch.m_header[ZKCharData::kSecondPartLength] = 12;
  ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(n);
  // For kZKOutline the advance is the sum of its parts, 40 + 800 + 60 = 900. For kBEOutline, 150
  // units wide, the parts give only 250, so code that rebuilt the advance from the sum would show
  // up.
  ch.m_header[ZKCharData::kAdvanceWidth] = 900;
  ch.m_header[ZKCharData::kLeftSideBearing] = 40;
  ch.m_header[ZKCharData::kRightSideBearing] = 60;
  ch.m_header[ZKCharData::kScale] = 1;
  ch.m_leftLine = ch.m_rightLine = 0;
}

std::vector<Pt> points_of(const ZKCharData& ch) {
  std::vector<Pt> out;
  const unsigned n = ch.PointCount();
  // A character without points can have null handles, as after reading a missing one, so this
  // returns before any block is locked.
  if (n == 0) return out;
  HandleClass k(ch.m_hKind, 1), x(ch.m_hX, 1), y(ch.m_hY, 1);
  auto* kk = static_cast<const std::int16_t*>(k.Lock());
  auto* xx = static_cast<const float*>(x.Lock());
  auto* yy = static_cast<const float*>(y.Lock());
  for (unsigned i = 0; i < n; ++i) out.push_back({kk[i], xx[i], yy[i]});
  return out;
}

std::vector<Pt> points_of(const Character& c) {
  std::vector<Pt> out;
  for (int i = 0; i < c.size(); ++i) out.push_back({c.codes[i], c.x[i], c.y[i]});
  return out;
}

// Builds the record layer's form of an outline, the counterpart of fill(), so that a test can
// write with one library and read with the other. For kBEOutline the extrema come out as x -50 to
// 100 and y -20 to 100.
Character character_of(const std::vector<Pt>& pts, int number) {
  Character c;
  c.header[orl::rws::kSlotNumber] = static_cast<float>(number);  // the number the layer stores
  for (const Pt& p : pts) c.add(p.code, p.x, p.y);
  // The ZK codec stores y from the y minimum the header gives.
  for (const Pt& p : pts) {
    c.header[orl::rws::kSlotXMin] = std::min(c.header[orl::rws::kSlotXMin], p.x);
    c.header[orl::rws::kSlotXMax] = std::max(c.header[orl::rws::kSlotXMax], p.x);
    c.header[orl::rws::kSlotYMin] = std::min(c.header[orl::rws::kSlotYMin], p.y);
    c.header[orl::rws::kSlotYMax] = std::max(c.header[orl::rws::kSlotYMax], p.y);
  }
  c.header[orl::rws::kSlotAdvance] = 900;
  c.header[orl::rws::kSlotLsb] = 40;
  c.header[orl::rws::kSlotRsb] = 60;
  return c;
}

// Compares point by point, with b expected to lie dx to the right of a. The size check returns
// before the loop, which would otherwise index past the shorter list. As in every helper here, a
// failed ASSERT leaves only the helper and not the test that called it.
void expect_same(const std::vector<Pt>& a, const std::vector<Pt>& b, float dx = 0) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].code, b[i].code) << "point " << i;
    EXPECT_FLOAT_EQ(a[i].x + dx, b[i].x) << "point " << i;
    EXPECT_FLOAT_EQ(a[i].y, b[i].y) << "point " << i;
  }
}

// An access record on `path` and `unit`, with its buffer.
struct Record {
  BrennoFileAccessParam r;
  std::uint16_t header[72]{};
  // Prepares the record but opens nothing; opening and closing stay with the test. A unit held by
  // another open font is refused, so records that are open together need different units.
  Record(const std::string& path, int unit, int kind = kFileKindBE) {
    std::strncpy(r.m_szFilePath, path.c_str(), sizeof r.m_szFilePath - 1);
    r.m_nUnit = unit;
    // With flag 1 a font can be made and written. Tests that want flag 4 set it between this
    // constructor and the open call.
    r.m_nFlag = 1;
    r.m_nFileKind = kind;
    r.AllocIOBuffer();
  }
  // Copies exactly five bytes and no terminator, so the argument must have five characters. That
  // is why "read " and "next " carry a trailing blank.
  void mode(const char* m) { std::memcpy(r.m_szMode, m, 5); }
};

// The numbers a "next " loop visits, as the check drivers run it.
std::vector<unsigned> walk(Record& rec, bool zk) {
  std::vector<unsigned> seen;
  // The record stays in this mode after the walk; a test that then reads by number sets "read "
  // again.
  rec.mode("next ");
  ZKCharData ch;
  // Starting from -1 asks for the first character, and each number found is passed back to get the
  // one after it. For a font with 65 and 66 the calls carry -1, 65 and 66, and the last brings
  // nothing new, which ends the loop.
  int current = -1;
  for (int guard = 0; guard < 100; ++guard) {
    zk ? Krastel_GetCharKXY(&rec.r, current, &ch) : Zeprin_GetCharKXY(&rec.r, current, &ch);
    // The number is taken unsigned, so 40000 is passed back as 40000 and not as a negative number
    // that could be mistaken for the start value.
    const unsigned got = ch.m_header[ZKCharData::kCharNumber];
    if (static_cast<int>(got) == current || got == 0) break;
    current = static_cast<int>(got);
    seen.push_back(got);
  }
  return seen;
}

// A BE font at `path` holding kBEOutline under each number.
void write_be_font(const std::string& path, int unit, std::initializer_list<int> numbers) {
  Record rec(path, unit);
  ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
  ZKCharData ch;
  fill(ch, kBEOutline, 0);
  // The number given to the save decides where the character goes; the header word filled in above
  // is 0 for all of them.
  for (int n : numbers) ASSERT_EQ(Zeprin_SaveCharKXY(&rec.r, n, &ch), 0);
  ASSERT_EQ(Zeprin_CloseFont(&rec.r), 0);
}

// Every test gets a fresh message box recorder and a fresh folder. The recorder lets a test state
// how many messages the user would have seen, so that expected results such as a missing character
// can be told from real failures.
class FileAccess : public ::testing::Test {
 protected:
  orl::MessageBoxRecorder boxes;
  Scratch dir;
};

TEST_F(FileAccess, BEWrittenByZeprinReadsBackThroughTheRecordLayer) {
  const std::string path = dir.file("new.be");
  {
    // The record lives in a block of its own and is closed there, so the record layer below reads
    // what reached the disk and not a buffer still in memory.
    Record rec(path, 98);
    ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
    EXPECT_TRUE(fs::exists(path)) << "a new font exists on disk at once";
    EXPECT_EQ(rec.header[60], 1000) << "BE body size";
    EXPECT_EQ(orl::rws::header_format(reinterpret_cast<std::int16_t*>(rec.header)), "BE");
    ZKCharData ch;
    fill(ch, kBEOutline, 65);
    rec.mode("read ");  // the editor's metrics windows write in this mode
    EXPECT_EQ(Zeprin_SaveCharKXY(&rec.r, 65, &ch), 0);
    // 40000 lies above the signed 16-bit range, which brings the stored form checked at the end of
    // the test into play.
    EXPECT_EQ(Zeprin_SaveCharKXY(&rec.r, 40000, &ch), 0);
    EXPECT_EQ(Zeprin_CloseFont(&rec.r), 0);
  }
  RecordFont f(11);
  ASSERT_EQ(f.open(path, true), 0);
  for (int number : {65, 40000}) {
    Character c;
    int n = number;
    ASSERT_EQ(f.be("READ", &n, c, true), 0) << number;
    EXPECT_EQ(n, number);
    expect_same(kBEOutline, points_of(c));
    EXPECT_EQ(orl::rws::directory_contours(c.dir.data()), 2);
    EXPECT_FLOAT_EQ(c.header[orl::rws::kSlotLsb], 40);
  }
  // Numbers above 32767 are stored as the number minus 65535.
  orl::rws::HeaderLayout l;
  ASSERT_TRUE(orl::rws::header_layout(f.header(), &l));
  ASSERT_EQ(l.n, 2);
  // An index entry is three words, so entries + 3 is the number of the second character. The
  // stored value is 40000 - 65535 = -25535.
  EXPECT_EQ(f.header()[l.entries + 3], 40000 - 65535);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileAccess, BEWrittenByTheRecordLayerReadsBackThroughZeprin) {
  const std::string path = dir.file("layer.be");
  {
    RecordFont f(12);
    ASSERT_EQ(f.create(path, "LAYER", "BE"), 0);
    for (int number : {66, 33000}) {
      Character c = character_of(kBEOutline, number);
      int n = number;
      ASSERT_EQ(f.be("WRITE", &n, c, true), 0);
    }
    ASSERT_EQ(f.save(), 0);
  }
  Record rec(path, 97);
  ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
  for (int number : {66, 33000}) {
    ZKCharData ch;
    // A preset that matches neither number read here, so the check below proves that the read
    // itself set the word.
    ch.m_header[ZKCharData::kCharNumber] = 65535;
    ASSERT_EQ(Zeprin_GetCharKXY(&rec.r, number, &ch), 0);
    EXPECT_EQ(ch.m_header[ZKCharData::kCharNumber], number);
    expect_same(kBEOutline, points_of(ch));
    EXPECT_EQ(ch.m_nContours, 2);
    EXPECT_EQ(ch.SignedWord(ZKCharData::kXMin), -50);
    EXPECT_EQ(ch.SignedWord(ZKCharData::kXMax), 100);
    EXPECT_EQ(ch.SignedWord(ZKCharData::kYMin), -20);
    EXPECT_EQ(ch.SignedWord(ZKCharData::kLeftSideBearing), 40);
    // The left line lies one side bearing left of the x minimum: -50 - 40 = -90.
    EXPECT_EQ(ch.m_leftLine, -90);
    // The right line lies one stored advance (900) from the left one, though
    // the side bearings and the extent add up to less.
    EXPECT_EQ(ch.m_rightLine, 810);
  }
  HGLOBAL index = nullptr;
  ASSERT_EQ(Zeprin_GetRecIndex(&rec.r, rec.header, &index), 0);
  // Word 58 of the header holds the number of characters in the font.
  EXPECT_EQ(rec.header[58], 2);
  {
    HandleClass lock(index, 1);
    auto* e = static_cast<const std::uint16_t*>(lock.Lock());
    EXPECT_EQ(e[0], 66);
    EXPECT_EQ(e[3], 33000) << "index numbers are given unsigned";
  }
  FreeHandle(&index);
  EXPECT_EQ(Zeprin_CloseFont(&rec.r), 0);
}

// Widths an import rounded each on its own (advance 251 where the side
// bearings and the extent add up to 250) go back as they were when the
// character is written as read, and the advance stays when the width words
// are derived anew from the metric lines.
TEST_F(FileAccess, WidthsRoundedOnTheirOwnKeepTheAdvance) {
  const std::string path = dir.file("rounded.be");
  {
    RecordFont f(13);
    ASSERT_EQ(f.create(path, "ROUNDED", "BE"), 0);
    Character c = character_of(kBEOutline, 70);
    c.header[orl::rws::kSlotAdvance] = 251;
    // The extent from -50 to 100 is 150, so the parts add up to 40 + 150 + 60 = 250, one less than
    // the advance set above.
    c.header[orl::rws::kSlotBlack] = 150;
    int n = 70;
    ASSERT_EQ(f.be("WRITE", &n, c, true), 0);
    ASSERT_EQ(f.save(), 0);
  }
  Record rec(path, 96);
  ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
  ZKCharData ch;
  ASSERT_EQ(Zeprin_GetCharKXY(&rec.r, 70, &ch), 0);
  // The distance between the lines follows the stored advance and not the sum of the parts,
  // otherwise it would be 250 here.
  EXPECT_EQ(ch.m_rightLine - ch.m_leftLine, 251);
  rec.mode("write");
  ASSERT_EQ(Zeprin_SaveCharKXY(&rec.r, 70, &ch), 0);
  ZKCharData back;
  rec.mode("read ");
  ASSERT_EQ(Zeprin_GetCharKXY(&rec.r, 70, &back), 0);
  // All four width words must survive as read, including the one unit by which they disagree. A
  // save that evened them out would change a character nobody edited.
  for (int w : {ZKCharData::kAdvanceWidth, ZKCharData::kLeftSideBearing, ZKCharData::kBlackWidth,
                ZKCharData::kRightSideBearing})
    EXPECT_EQ(back.SignedWord(w), ch.SignedWord(w)) << "word " << w;
  // Widths derived anew from the lines (as every edit and the paint derive
  // them) keep the advance and the left side bearing.
  back.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(back.m_rightLine - 100);
  // The left line is at -50 - 40 = -90 and the right one at -90 + 251 = 161. The advance derived
  // from them is again 251, while the right side bearing becomes 161 - 100 = 61: it takes up the
  // unit that rounding had left over.
  back.m_header[ZKCharData::kAdvanceWidth] = static_cast<std::uint16_t>(back.m_rightLine - back.m_leftLine);
  rec.mode("write");
  ASSERT_EQ(Zeprin_SaveCharKXY(&rec.r, 70, &back), 0);
  rec.mode("read ");
  ASSERT_EQ(Zeprin_GetCharKXY(&rec.r, 70, &ch), 0);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kAdvanceWidth), 251);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kLeftSideBearing), 40);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kRightSideBearing), 61);
  EXPECT_EQ(Zeprin_CloseFont(&rec.r), 0);
}

TEST_F(FileAccess, ZKRoundTripsBetweenKrastelAndTheRecordLayer) {
  const std::string by_krastel = dir.file("k.zk"), by_layer = dir.file("l.zk");
  {
    Record rec(by_krastel, 90, kFileKindZK);
    ASSERT_EQ(Krastel_OpenFont(&rec.r, rec.header), 0);
    EXPECT_EQ(rec.header[60], 15000) << "ZK body size";
    ZKCharData ch;
    fill(ch, kZKOutline, 72);
    EXPECT_EQ(Krastel_SaveCharKXY(&rec.r, 72, &ch), 0);
    EXPECT_EQ(Krastel_CloseFont(&rec.r), 0);
  }
  {
    RecordFont f(13);
    ASSERT_EQ(f.create(by_layer, "L", "ZK"), 0);
    // The outline has its x minimum at 0, so the ZK record, which stores x from the minimum, gives
    // it back without a shift and the points can be compared directly.
    Character c = character_of(kZKOutline, 72);
    int n = 72;
    ASSERT_EQ(f.zk("WRITE", &n, c), 0);
    ASSERT_EQ(f.save(), 0);
  }
  // Krastel's font through the layer.
  {
    RecordFont f(14);
    ASSERT_EQ(f.open(by_krastel, true), 0);
    EXPECT_EQ(f.format(), "ZK");
    Character c;
    int n = 72;
    ASSERT_EQ(f.zk("READ", &n, c), 0);
    expect_same(kZKOutline, points_of(c));
  }
  // The layer's font through Krastel, and through Zeprin (which follows the
  // file's format code).
  for (bool zeprin : {false, true}) {
    // Both passes use unit 91 on the same file, so the close at the end of the first pass has to
    // free the unit for the second.
    Record rec(by_layer, 91, kFileKindZK);
    ASSERT_EQ(zeprin ? Zeprin_OpenFont(&rec.r, rec.header) : Krastel_OpenFont(&rec.r, rec.header), 0);
    ZKCharData ch;
    ASSERT_EQ(zeprin ? Zeprin_GetCharKXY(&rec.r, 72, &ch) : Krastel_GetCharKXY(&rec.r, 72, &ch), 0);
    expect_same(kZKOutline, points_of(ch));
    EXPECT_EQ(ch.m_nContours, 2);
    Krastel_CloseFont(&rec.r);
  }
}

TEST_F(FileAccess, ZKKeepsXFromTheMinimum) {
  // The ZK record stores x from the character's x minimum: a character that
  // starts left of 0 reads back shifted, with its side bearing kept.
  const std::string path = dir.file("shift.zk");
  std::vector<Pt> shifted = kZKOutline;
  // The outline now runs from x = -100 to 700.
  for (Pt& p : shifted) p.x -= 100;
  Record rec(path, 92, kFileKindZK);
  ASSERT_EQ(Krastel_OpenFont(&rec.r, rec.header), 0);
  ZKCharData ch;
  fill(ch, shifted, 5);
  ASSERT_EQ(Krastel_SaveCharKXY(&rec.r, 5, &ch), 0);
  ZKCharData back;
  ASSERT_EQ(Krastel_GetCharKXY(&rec.r, 5, &back), 0);
  // Stored from the minimum of -100, the points come back from 0 to 800. The 100 is added to the
  // points written, so the start at -100 is expected at 0.
  expect_same(shifted, points_of(back), 100);
  EXPECT_EQ(back.SignedWord(ZKCharData::kLeftSideBearing), 40);
  Krastel_CloseFont(&rec.r);
}

TEST_F(FileAccess, NextWalksEveryCharacterOnce) {
  const std::string be = dir.file("walk.be"), zk = dir.file("walk.zk");
  // Deliberately out of order, and on both sides of the signed 16-bit limit. The walk must return
  // them in ascending unsigned order, with 40000 last, although a BE font stores it as a negative
  // word.
  const std::vector<int> numbers = {300, 1, 40000, 65, 32767};
  for (bool is_zk : {false, true}) {
    Record rec(is_zk ? zk : be, 80, is_zk ? kFileKindZK : kFileKindBE);
    ASSERT_EQ(is_zk ? Krastel_OpenFont(&rec.r, rec.header) : Zeprin_OpenFont(&rec.r, rec.header), 0);
    ZKCharData ch;
    fill(ch, is_zk ? kZKOutline : kBEOutline, 0);
    for (int n : numbers) ASSERT_EQ(is_zk ? Krastel_SaveCharKXY(&rec.r, n, &ch) : Zeprin_SaveCharKXY(&rec.r, n, &ch), 0);
    is_zk ? Krastel_CloseFont(&rec.r) : Zeprin_CloseFont(&rec.r);

    // The font is opened anew, so the count and the order come from the index in the file and not
    // from the state the saves left behind.
    Record again(is_zk ? zk : be, 81, is_zk ? kFileKindZK : kFileKindBE);
    ASSERT_EQ(is_zk ? Krastel_OpenFont(&again.r, again.header) : Zeprin_OpenFont(&again.r, again.header), 0);
    EXPECT_EQ(again.header[58], numbers.size());
    EXPECT_EQ(walk(again, is_zk), (std::vector<unsigned>{1, 65, 300, 32767, 40000})) << (is_zk ? "ZK" : "BE");
    is_zk ? Krastel_CloseFont(&again.r) : Zeprin_CloseFont(&again.r);
  }
  // An empty font ends the loop at once.
  Record empty(dir.file("empty.be"), 82);
  ASSERT_EQ(Zeprin_OpenFont(&empty.r, empty.header), 0);
  // With no character to find, the first read leaves number 0, which ends the walk before anything
  // is added.
  EXPECT_TRUE(walk(empty, false).empty());
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileAccess, MissingCharacterReadsEmptyWithTheCallersNumber) {
  Record rec(dir.file("miss.be"), 83);
  ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
  ZKCharData ch;
  fill(ch, kBEOutline, 7);
  ASSERT_EQ(Zeprin_SaveCharKXY(&rec.r, 7, &ch), 0);
  ch.m_header[ZKCharData::kCharNumber] = 65535;  // the callers' preset
  // Status 18 stands for a number the font does not hold. It is both returned and kept in the
  // record, and the caller's preset number stays, so a caller can tell the miss from either.
  EXPECT_EQ(Zeprin_GetCharKXY(&rec.r, 8, &ch), 18);
  EXPECT_EQ(rec.r.m_nStatus, 18);
  EXPECT_EQ(ch.m_header[ZKCharData::kCharNumber], 65535);
  EXPECT_EQ(ch.PointCount(), 0u);
  EXPECT_EQ(ch.m_hKind, nullptr) << "the old blocks are released";
  // Cut to 16 bits, 70000 would become 4464. The request must be answered as missing and not wrap
  // round to another character.
  EXPECT_EQ(Zeprin_GetCharKXY(&rec.r, 70000, &ch), 18) << "beyond the numbers of a font";
  EXPECT_TRUE(boxes.boxes().empty()) << "a missing character is no failure";
}

TEST_F(FileAccess, AddOnlyAndDelete) {
  Record rec(dir.file("add.be"), 84);
  ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
  ZKCharData ch, other;
  fill(ch, kBEOutline, 9);
  fill(other, kZKOutline, 9);
  std::int32_t o1 = -1, o2 = -1;
  // A first argument of 1 only adds: a number already in the font is refused with 19. With 0 the
  // character is replaced. The first output repeats the returned status.
  EXPECT_EQ(Zeprin_SaveCharKXY_New(1, &rec.r, 9, &ch, &o1, &o2), 0);
  EXPECT_EQ(o1, 0);
  EXPECT_EQ(o2, 1);
  EXPECT_EQ(Zeprin_SaveCharKXY_New(1, &rec.r, 9, &other, &o1, &o2), 19);
  EXPECT_EQ(o1, 19);
  ZKCharData back;
  ASSERT_EQ(Zeprin_GetCharKXY(&rec.r, 9, &back), 0);
  expect_same(kBEOutline, points_of(back));  // nothing was written
  EXPECT_EQ(Zeprin_SaveCharKXY_New(0, &rec.r, 9, &other, &o1, &o2), 0);
  ASSERT_EQ(Zeprin_GetCharKXY(&rec.r, 9, &back), 0);
  // The replacement has 8 points against the 11 of the first outline, so the count alone shows
  // which one is stored.
  EXPECT_EQ(back.PointCount(), kZKOutline.size());
  EXPECT_EQ(Zeprin_DeleteChar(&rec.r, 9, nullptr), 0);
  EXPECT_EQ(Zeprin_GetCharKXY(&rec.r, 9, &back), 18);
  // The second delete finds nothing and reports 18, like a read of a missing character, and raises
  // no message either.
  EXPECT_EQ(Zeprin_DeleteChar(&rec.r, 9, nullptr), 18);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileAccess, HeaderHelperFillsAndUpdatesTheHeader) {
  const std::string path = dir.file("head.be");
  {
    Record rec(path, 85);
    ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
    ZKCharData ch;
    fill(ch, kBEOutline, 65);
    ASSERT_EQ(Zeprin_SaveCharKXY(&rec.r, 65, &ch), 0);
    // The check driver's target: metric words and the name from byte 18.
    std::uint16_t h[72];
    std::memcpy(h, rec.header, sizeof h);
    // Each word gets a value of its own, 590 for word 59 up to 670 for word 67, so a word copied
    // to the wrong place would be noticed on reading back.
    for (int k = 59; k <= 67; ++k) h[k] = static_cast<std::uint16_t>(k * 10);
    std::strcpy(reinterpret_cast<char*>(h) + 18, "Target.be");
    // Stale structural words must not reach the index.
    h[0] = h[58] = h[69] = 0;
    // The update works on the font's I/O buffer, which has to be locked while its address is in
    // use. The close that follows carries the change to the file, so the order is update, unlock,
    // close.
    HandleClass lock(rec.r.m_hIOBuffer, 1);
    EXPECT_EQ(Plindo_UpdateFontHeader(h, lock.Lock()), 0);
    lock.Unlock();
    EXPECT_EQ(Zeprin_CloseFont(&rec.r), 0);
  }
  Record rec(path, 86);
  ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
  // The 72 words are the file's first 72 words.
  std::vector<unsigned char> file = bytes_of(path);
  // 72 words are 144 bytes. The check stops the test before the comparison below could read past
  // the end of a shorter file.
  ASSERT_GE(file.size(), 144u);
  EXPECT_EQ(std::memcmp(file.data(), rec.header, 144), 0);
  for (int k = 59; k <= 67; ++k) EXPECT_EQ(rec.header[k], k * 10) << k;
  EXPECT_STREQ(reinterpret_cast<const char*>(rec.header) + 18, "Target.be");
  // The count is still 1 although the header passed to the update had 0 there, which shows that
  // structural words are not taken over from the caller.
  EXPECT_EQ(rec.header[58], 1);
  ZKCharData ch;
  EXPECT_EQ(Zeprin_GetCharKXY(&rec.r, 65, &ch), 0);
  // A buffer without a valid header is refused.
  std::vector<std::int16_t> junk(100, 0);
  // The status is the same 3 that opening a file with a damaged header gives.
  EXPECT_EQ(Plindo_UpdateFontHeader(rec.header, junk.data()), 3);
}

TEST_F(FileAccess, ReadingLeavesTheFileUntouched) {
  const std::string path = dir.file("source.be");
  write_be_font(path, 87, {3});
  const std::vector<unsigned char> before = bytes_of(path);
  {
    Record rec(path, 87);
    // The font is opened with the writable flag 1 on purpose: without a change, even a writable
    // open and close must leave every byte as it was.
    ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
    EXPECT_EQ(walk(rec, false), std::vector<unsigned>{3});
    EXPECT_EQ(Zeprin_CloseFont(&rec.r), 0);
  }
  EXPECT_EQ(bytes_of(path), before);
}

TEST_F(FileAccess, ContourHeaderCopy) {
  ZKCharData ch;
  fill(ch, kBEOutline, 1);
  // Room for the 2 leading words and two entries of 6 words, then 4 spare words. The 0xEEEE fill
  // makes a write beyond the expected 14 words visible.
  std::vector<std::uint16_t> out(2 + 6 * 2 + 4, 0xEEEE);
  EXPECT_EQ(Plindo_CopyContourHeader(&ch, out.data()), 2 * 12 + 4);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 14) << "directory length 2 + 6n";
  EXPECT_EQ(out[2 + 5], 5) << "first contour's point count";
  // The entries start at word 2 and are 6 words long with the point count last, so the counts are
  // words 7 and 13. The 5 and 6 are the points of the two contours of kBEOutline.
  EXPECT_EQ(out[8 + 5], 6);
  EXPECT_EQ(out[14], 0xEEEE) << "nothing past n * 12 + 4 bytes";
  ZKCharData empty;
  // Without contours only the two leading words remain: 0 * 12 + 4 = 4 bytes.
  EXPECT_EQ(Plindo_CopyContourHeader(&empty, out.data()), 4);
  // The character header block: the 19 words, the two lines, zeros.
  ch.m_leftLine = -40;
  ch.m_rightLine = 860;
  // Filled with 0xEE, so that the zero found in the last byte must have been written by the copy.
  std::vector<unsigned char> block(400, 0xEE);
  EXPECT_EQ(Plindo_CopyCharHeader(&ch, block.data()), 400);
  EXPECT_EQ(std::memcmp(block.data(), ch.m_header, 38), 0);
  std::int32_t lines[2];
  // The lines begin at byte 38, right after the 19 header words. That is no multiple of 4, so they
  // are copied out and not read through an int pointer.
  std::memcpy(lines, block.data() + 38, 8);
  EXPECT_EQ(lines[0], -40);
  EXPECT_EQ(lines[1], 860);
  EXPECT_EQ(block[399], 0);
  EXPECT_EQ(Plindo_CopyContourHeader(nullptr, out.data()), -1);
}

TEST_F(FileAccess, FailuresAreStatusesAndMessages) {
  // A path in a folder that does not exist cannot be created.
  {
    Record rec(dir.file("no/such/dir/x.be"), 70);
    EXPECT_NE(Zeprin_OpenFont(&rec.r, rec.header), 0);
    EXPECT_NE(rec.r.m_nStatus, 0);
    EXPECT_EQ(rec.header[60], 0) << "the header is cleared";
    ZKCharData ch;
    // After a failed open the other calls report kNotOpen without a message of their own, and the
    // close still returns 0. That is why only one message is counted after this block.
    EXPECT_EQ(Zeprin_GetCharKXY(&rec.r, 1, &ch), plindo::kNotOpen);
    EXPECT_EQ(Zeprin_SaveCharKXY(&rec.r, 1, &ch), plindo::kNotOpen);
    EXPECT_EQ(Zeprin_CloseFont(&rec.r), 0);
  }
  EXPECT_EQ(boxes.boxes().size(), 1u);
  // A unit held by another open font is refused; the first font stays open.
  {
    Record first(dir.file("first.be"), 69), second(dir.file("second.be"), 69);
    ASSERT_EQ(Zeprin_OpenFont(&first.r, first.header), 0);
    // The refusal is the second message of the test. It must not disturb the font that holds the
    // unit, which the save through the first record then checks.
    EXPECT_EQ(Zeprin_OpenFont(&second.r, second.header), 5);
    ZKCharData ch;
    fill(ch, kBEOutline, 1);
    EXPECT_EQ(Zeprin_SaveCharKXY(&first.r, 1, &ch), 0);
    EXPECT_EQ(Zeprin_CloseFont(&first.r), 0);
    EXPECT_EQ(Zeprin_OpenFont(&second.r, second.header), 0) << "free again after the close";
  }
  EXPECT_EQ(boxes.boxes().size(), 2u);
  // No I/O buffer.
  {
    // The record is built by hand here, because the Record helper would allocate the buffer whose
    // absence is being tested.
    BrennoFileAccessParam r;
    std::strcpy(r.m_szFilePath, dir.file("nobuf.be").c_str());
    r.m_nUnit = 71;
    EXPECT_EQ(Zeprin_OpenFont(&r, nullptr), plindo::kNoBuffer);
  }
  // A truncated file: a damaged header, never a new font over it.
  const std::string cut = dir.file("cut.be");
  {
    std::ofstream out(cut, std::ios::binary);
    out << "BEFONT";
  }
  {
    Record rec(cut, 72);
    // Six bytes cannot hold the 144-byte header, so the open reports 3. Only a missing or an empty
    // file is turned into a new font; anything else may be a user's damaged work.
    EXPECT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 3);
  }
  EXPECT_EQ(bytes_of(cut).size(), 6u) << "the damaged file is kept";
  // A damaged character record: a status, one message, and the loop ends.
  const std::string bad = dir.file("bad.be");
  write_be_font(bad, 73, {4});
  // Where the character lies: its index entry (record, word).
  std::size_t at = 0;
  {
    Record rec(bad, 73);
    ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
    HGLOBAL index = nullptr;
    ASSERT_EQ(Zeprin_GetRecIndex(&rec.r, rec.header, &index), 0);
    HandleClass lock(index, 1);
    auto* e = static_cast<const std::uint16_t*>(lock.Lock());
    // The entry gives a record and a word, both counted from 1, with records of 4096 bytes and
    // words of 2. Record 2, word 5 would be byte 4096 + 8 = 4104.
    at = (e[1] - 1) * 4096u + (e[2] - 1) * 2u;
    lock.Unlock();
    FreeHandle(&index);
  }
  std::vector<unsigned char> b = bytes_of(bad);
  ASSERT_GT(b.size(), at + 40);
  // Overwrites the first 20 words of the character and leaves the header and the index intact, so
  // the font still opens and the failure appears only when the character is read.
  for (std::size_t i = at; i < at + 40; ++i) b[i] = 0x7F;  // the character's own words
  {
    std::ofstream out(bad, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Messages from the earlier parts are dropped, so the count at the end belongs to the damaged
  // character alone.
  boxes.clear();
  {
    Record rec(bad, 74);
    ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
    ZKCharData ch;
    EXPECT_NE(Zeprin_GetCharKXY(&rec.r, 4, &ch), 0);
    EXPECT_EQ(ch.PointCount(), 0u);
    // The walk meets the same damaged character again. It must stop without a number and without a
    // second message, or a loop over a damaged font would bury the user in message boxes.
    EXPECT_TRUE(walk(rec, false).empty());
  }
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(FileAccess, ReadOnlyFontReadsButRefusesWrites) {
  const std::string path = dir.file("ro.be");
  write_be_font(path, 75, {2});
  const std::vector<unsigned char> before = bytes_of(path);
  // Flag 4 (background and merge reads) opens read-only; so does a file the
  // user may not write (not testable as root).
  const bool root = ::geteuid() == 0;
  if (!root) ::chmod(path.c_str(), 0444);
  Record rec(path, 76);
  if (root) rec.r.m_nFlag = 4;
  ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
  ZKCharData ch;
  ASSERT_EQ(Zeprin_GetCharKXY(&rec.r, 2, &ch), 0);
  // The write is refused with status 1 although the open and the read succeeded, and the bytes
  // compared after the close show that nothing reached the file.
  EXPECT_EQ(Zeprin_SaveCharKXY(&rec.r, 2, &ch), 1);
  EXPECT_EQ(Zeprin_CloseFont(&rec.r), 0);
  EXPECT_EQ(bytes_of(path), before);
  // Flag 4 never makes a font where there is none.
  Record none(dir.file("none.be"), 77);
  none.r.m_nFlag = 4;
  // Flag 1 would make the missing font. With flag 4 the open reports 2, and the next check makes
  // sure no empty file was left behind.
  EXPECT_EQ(Zeprin_OpenFont(&none.r, none.header), 2);
  EXPECT_FALSE(fs::exists(dir.file("none.be")));
}

TEST_F(FileAccess, EmptyFileBecomesANewFontAndKeepsBufferChanges) {
  // The check driver's temporary target is made empty (mkstemp); File New
  // writes the body size into the live header and relies on the close.
  const std::string path = dir.file("temp-target");
  { std::ofstream touch(path); }
  {
    Record rec(path, 60);
    ASSERT_EQ(Zeprin_OpenFont(&rec.r, rec.header), 0);
    EXPECT_EQ(orl::rws::header_format(reinterpret_cast<std::int16_t*>(rec.header)), "BE");
    HandleClass lock(rec.r.m_hIOBuffer, 1);
    // The body size is changed directly in the buffer, with no save call in between. The close has
    // to notice or write it regardless, and reopening the font shows that it did.
    static_cast<std::uint16_t*>(lock.Lock())[60] = 2048;
    lock.Unlock();
    EXPECT_EQ(Zeprin_CloseFont(&rec.r), 0);
  }
  Record again(path, 61);
  ASSERT_EQ(Zeprin_OpenFont(&again.r, again.header), 0);
  EXPECT_EQ(again.header[60], 2048);
  EXPECT_EQ(again.header[58], 0);
}

TEST_F(FileAccess, KrastelReadsZIFonts) {
  const std::string path = dir.file("font.zi");
  {
    ZiFile* f = nullptr;
    std::int32_t fn = 2, size = 0, st = 0;
    zi_file(fn, f, path.c_str(), size, st);
    ASSERT_EQ(st, 0);
    // Written in descending order, so that the ascending index and walk checked below cannot
    // simply be the order of writing.
    for (std::uint32_t code : {66u, 65u}) {
      ZiChar c;
      zi_char_init(c);
      zi_contours_grow(c.contours, 2);
      zi_points_grow(c.points, 8);
      c.code = code;
      for (int i = 0; i < 8; ++i) {
        c.points.code[i] = kZKOutline[i].code;
        c.points.x[i] = kZKOutline[i].x;
        c.points.y[i] = kZKOutline[i].y;
      }
      c.contours.count = 2;
      // Contours are given here by the index of their last point and not by a count: 3 and 7 for
      // two contours of four points.
      c.contours.last[0] = 3;
      c.contours.last[1] = 7;
      c.contours.orientation[0] = 1;
      c.contours.orientation[1] = -1;
      c.contours.nesting[1] = 0;
      c.points.count = c.point_count = 8;
      // The metrics agree with the outline: 40 + 800 + 60 = 900, and the extrema below are those
      // of kZKOutline.
      c.advance = 900;
      c.lsb = 40;
      c.extent = 800;
      c.rsb = 60;
      c.xmax = 800;
      c.ymin = -120;
      c.ymax = 700;
      c.pairs = f->pairs.get();
      std::uint32_t k = code;
      ASSERT_EQ(zi_char_access(3, *f, c, k), 0);
      zi_char_free(c);
    }
    fn = 3;
    zi_file(fn, f, path.c_str(), size, st);
    ASSERT_EQ(st, 0);
    fn = 6;
    zi_file(fn, f, path.c_str(), size, st);
  }
  // Taken once the font is finished, so the comparison at the end covers all that Krastel does
  // with the file, including the refused save.
  const std::vector<unsigned char> before = bytes_of(path);
  Record rec(path, 62, kFileKindZI);
  ASSERT_EQ(Krastel_OpenFont(&rec.r, rec.header), 0);
  EXPECT_EQ(rec.header[58], 2);
  EXPECT_EQ(rec.header[60], 15000);
  HGLOBAL index = nullptr;
  ASSERT_EQ(Krastel_GetRecIndex(&rec.r, rec.header, &index), 0);
  {
    HandleClass lock(index, 1);
    auto* e = static_cast<const std::uint16_t*>(lock.Lock());
    EXPECT_EQ(e[0], 65);
    EXPECT_EQ(e[3], 66);
  }
  FreeHandle(&index);
  EXPECT_EQ(walk(rec, true), (std::vector<unsigned>{65, 66}));
  rec.mode("read ");
  ZKCharData ch;
  ASSERT_EQ(Krastel_GetCharKXY(&rec.r, 66, &ch), 0);
  expect_same(kZKOutline, points_of(ch));
  EXPECT_EQ(ch.m_nContours, 2);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kLeftSideBearing), 40);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kYMin), -120);
  EXPECT_EQ(Krastel_GetCharKXY(&rec.r, 67, &ch), 18);
  // The record has the writable flag, so the refusal comes from the file kind. It is the one
  // message counted below; the missing character 67 adds none.
  EXPECT_EQ(Krastel_SaveCharKXY(&rec.r, 67, &ch), 1) << "ZI fonts are read only here";
  EXPECT_EQ(Krastel_CloseFont(&rec.r), 0);
  EXPECT_EQ(bytes_of(path), before);
  EXPECT_EQ(boxes.boxes().size(), 1u);  // the refused write
}

// Every placement of a page table, and the table freed as the view frees it.
std::vector<PrintPlacement> take_placements(PrintPageTable& t, std::vector<int>* lines_per_page = nullptr) {
  std::vector<PrintPlacement> out;
  for (int p = 0; p < t.pageCount; ++p) {
    if (lines_per_page) lines_per_page->push_back(t.pages[p].count);
    for (int l = 0; l < t.pages[p].count; ++l) {
      out.insert(out.end(), t.pages[p].lines[l].placements, t.pages[p].lines[l].placements + t.pages[p].lines[l].count);
      std::free(t.pages[p].lines[l].placements);
    }
    std::free(t.pages[p].lines);
  }
  std::free(t.pages);
  return out;
}

TEST(KrastelPrintPos, PlacesEveryCharacterInLinesAndPages) {
  std::vector<std::int32_t> numbers(30);
  for (int i = 0; i < 30; ++i) numbers[static_cast<std::size_t>(i)] = 65 + i;
  const float size = 10.0f;
  // 100 mm wide, 10 mm characters with 2 mm spacing: six to a line.
  std::int32_t layout[8] = {30, 230, 300, 1000, 2700, 1, 20, 20};
  PrintPageTable t{};
  t.one = 1;
  ASSERT_EQ(Krastel_PrintPos_mfm(nullptr, nullptr, 0, 0, numbers.data(), &size, layout, &t), 0);
  std::vector<int> lines;
  std::vector<PrintPlacement> all = take_placements(t, &lines);
  ASSERT_EQ(all.size(), 30u);
  // Thirty characters at six a line make 5 lines, and all of them fit on one page.
  EXPECT_EQ(lines, std::vector<int>{5});
  EXPECT_EQ(all[0].number, 65);
  EXPECT_EQ(all[0].x, 200 * 1000) << "20 mm from the left edge, in 1/10000 mm";
  EXPECT_EQ(all[0].y, (2700 - 100) * 1000) << "the first line below the upper limit";
  EXPECT_EQ(all[1].x, (200 + 120) * 1000);
  EXPECT_EQ(all[6].y, (2700 - 100 - 120) * 1000) << "the next line";
  for (const PrintPlacement& p : all) {
    // 100000 is the character's width of 10 mm in 1/10000 mm, so the right edge is tested and not
    // just the start.
    EXPECT_LE(p.x + 100000, 1000 * 1000) << "inside the right limit";
    EXPECT_EQ(p.font, 0);
  }
  // A short page: two lines a page; a proof font repeats each line.
  layout[4] = 500;
  ASSERT_EQ(Krastel_PrintPos_mfm(nullptr, nullptr, 1, 1, numbers.data(), &size, layout, &t), 0);
  lines.clear();
  all = take_placements(t, &lines);
  EXPECT_EQ(all.size(), 60u);
  EXPECT_EQ(lines, (std::vector<int>{2, 2, 2, 2, 2}));
  // With six characters a line, placement 6 opens the second line. It starts again at 65 but in
  // font 1, so a line and its proof stand directly under each other.
  EXPECT_EQ(all[6].number, 65) << "the first line again";
  EXPECT_EQ(all[6].font, 1);
  // Nothing to place, or a page too small for one character.
  layout[0] = 0;
  EXPECT_EQ(Krastel_PrintPos_mfm(nullptr, nullptr, 0, 0, numbers.data(), &size, layout, &t), 0);
  EXPECT_EQ(t.pageCount, 0);
  layout[0] = 30;
  // The first character would run from 200 to 300, past a right limit of 250. As not even one
  // fits, the call reports 1 and leaves no page block for the caller to free.
  layout[3] = 250;
  EXPECT_EQ(Krastel_PrintPos_mfm(nullptr, nullptr, 0, 0, numbers.data(), &size, layout, &t), 1);
  EXPECT_EQ(t.pages, nullptr);
}

}  // namespace
