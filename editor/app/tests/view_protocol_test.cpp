// The windows' calling protocol on a BE font: open, write with "write"
// around the call, add and reopen, delete with the index reloaded and word
// 58 one less (nothing changed when the font refuses), the index read only
// as far as its block goes, and the font name cut to its field.
#include "editor/app/tests/view_fixture.h"

namespace glimret::test {
namespace {

struct OpenFontFixture {
  explicit OpenFontFixture(const std::string& path, int unit = 70) {
    std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
    rec.m_nUnit = unit;
    rec.m_nFlag = 1;
    status = OpenFont(rec, header, index, count);
  }
  ~OpenFontFixture() { CloseFont(rec, index); }
  BrennoFileAccessParam rec;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  int status = -1;
};

TEST(WindowProtocol, OpenGivesHeaderIndexCountAndReadMode) {
  OpenFontFixture f(SyntheticFont(7, 201));
  ASSERT_EQ(f.status, 0);
  EXPECT_EQ(f.count, 7);
  EXPECT_EQ(f.header[kHeaderCount], 7);
  EXPECT_EQ(IndexEntries(f.index), 7);
  EXPECT_EQ(std::string(f.rec.m_szMode, 5), "read ");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(IndexCharNumber(f.index, i), 201 + i);
  EXPECT_EQ(IndexCharNumber(f.index, -1), -1);
  EXPECT_EQ(IndexCharNumber(f.index, 7), -1);
  EXPECT_EQ(IndexCharNumber(nullptr, 0), -1);
}

TEST(WindowProtocol, WriteRestoresTheModeAndAddThenReopenShowsTheNewCharacter) {
  OpenFontFixture f(CopyFont(SyntheticFont(3, 201), "protocol_add.be"));
  ASSERT_EQ(f.status, 0);
  ZKCharData ch;
  ASSERT_EQ(ReadChar(f.rec, 202, ch), 0);
  std::memcpy(f.rec.m_szMode, "next ", 5);
  EXPECT_EQ(WriteChar(f.rec, 202, ch), 0);
  EXPECT_EQ(std::string(f.rec.m_szMode, 5), "next ");
  std::memcpy(f.rec.m_szMode, "read ", 5);
  bool exists = true;
  EXPECT_EQ(AddChar(f.rec, 1, 300, ch, &exists), 0);
  EXPECT_FALSE(exists);
  AddChar(f.rec, 1, 201, ch, &exists);
  EXPECT_TRUE(exists);  // flag 1 writes nothing over a number the font holds
  ASSERT_EQ(ReopenFont(f.rec, f.header, f.index, f.count), 0);
  EXPECT_EQ(f.count, 4);
  EXPECT_EQ(IndexEntries(f.index), 4);
  ZKCharData back;
  EXPECT_EQ(ReadChar(f.rec, 300, back), 0);
}

TEST(WindowProtocol, DeleteReloadsTheIndexOrChangesNothing) {
  OpenFontFixture f(CopyFont(SyntheticFont(5, 201), "protocol_del.be"));
  ASSERT_EQ(f.status, 0);
  EXPECT_EQ(DeleteChar(f.rec, f.header, f.index, 203), 0);
  EXPECT_EQ(f.header[kHeaderCount], 4);
  EXPECT_EQ(IndexEntries(f.index), 4);
  EXPECT_EQ(IndexCharNumber(f.index, 2), 204);
  EXPECT_EQ(std::string(f.rec.m_szMode, 5), "read ");
  // A number the font does not hold: its status, nothing else changes.
  HGLOBAL before = f.index;
  EXPECT_NE(DeleteChar(f.rec, f.header, f.index, 999), 0);
  EXPECT_EQ(f.index, before);
  EXPECT_EQ(f.header[kHeaderCount], 4);
  EXPECT_EQ(IndexEntries(f.index), 4);
  // Word 58 never goes below 0.
  f.header[kHeaderCount] = 0;
  EXPECT_EQ(DeleteChar(f.rec, f.header, f.index, 201), 0);
  EXPECT_EQ(f.header[kHeaderCount], 0);
}

TEST(WindowProtocol, IndexIsWalkedOnlyAsFarAsItGoes) {
  HGLOBAL index = GlobalAlloc(GHND, 4 * kIndexEntryBytes + 3);  // 4 entries and a torn one
  auto* w = static_cast<std::uint16_t*>(GlobalLock(index));
  for (int i = 0; i < 4; ++i) w[i * 3] = static_cast<std::uint16_t>(65000 + i);
  GlobalUnlock(index);
  struct Case {
    int count, walk;
  } const cases[] = {{0, 0}, {3, 3}, {4, 4}, {58, 4}, {-2, 0}};
  for (const Case& c : cases) EXPECT_EQ(IndexWalkCount(index, c.count), c.walk) << c.count;
  EXPECT_EQ(IndexCharNumber(index, 3), 65003);  // numbers are unsigned
  EXPECT_EQ(IndexCharNumber(index, 4), -1);
  GlobalFree(index);
}

TEST(WindowProtocol, FontNameIsCutToItsFieldAndNulTerminated) {
  struct Case {
    std::size_t length, stored;
  } const cases[] = {{0, 0}, {10, 10}, {77, 77}, {78, 77}, {100, 77}};
  for (const Case& c : cases) {
    std::uint16_t header[72];
    for (int i = 0; i < 72; ++i) header[i] = static_cast<std::uint16_t>(0xA500 + i);
    SetFontName(header, std::string(c.length, 'x'));
    EXPECT_EQ(FontName(header), std::string(c.stored, 'x')) << c.length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(header);
    for (int b = 18 + static_cast<int>(c.stored); b < 96; ++b) EXPECT_EQ(bytes[b], 0) << c.length << " byte " << b;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(header[i], 0xA500 + i);   // bytes 0..17
    for (int i = 48; i < 72; ++i) EXPECT_EQ(header[i], 0xA500 + i);  // words 48 on
  }
}

class ShortIndexTest : public FontWindowTest {};

TEST_F(ShortIndexTest, CellsFollowTheIndexNotAStaleCount) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(6), &view);
  ASSERT_NE(view, nullptr);
  // Word 58 claims more than the index holds: the reopened window makes
  // cells only for the entries there are.
  doc->m_nCharacters = 50;
  view->OnInitialUpdate();
  EXPECT_EQ(view->CellCount(), 6);
  doc->m_nCharacters = 6;
  view->OnInitialUpdate();
  EXPECT_EQ(view->CellCount(), 6);
}

}  // namespace
}  // namespace glimret::test
