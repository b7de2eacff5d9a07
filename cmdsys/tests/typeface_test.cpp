// Typeface paths through the archives of the registry store, typeface and
// character access in the ZK record form, and the access reports.
#include <gtest/gtest.h>

#include <vector>

#include "cmdsys/typeface.h"
#include "cmdsys_fixture.h"
#include "fontfiles/zi_char.h"
#include "platform/core/registry.h"

namespace orl::cmdsys {
namespace {

using testing::CmdsysTest;
using testing::read_file;
using testing::rtrim;

// Fixture that removes the registry store before and after each test, so archives stored by one
// test cannot change the paths another one gets.
class Typefaces : public CmdsysTest {
 protected:
  void SetUp() override {
    CmdsysTest::SetUp();
    std::filesystem::remove(RegistryStorePath());
    testing::set_field(iofile.title, "tf", false);
  }
  void TearDown() override {
    std::filesystem::remove(RegistryStorePath());
    CmdsysTest::TearDown();
  }
  // Writes archive values as the editor's font administration does.
  static void store(const char* name, const std::string& dir) {
    // Creating a key that exists just opens it, so repeated calls add archives side by side to the
    // same store.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenno\\Tormane\\ARCHIVES", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes its terminating null, hence the extra one.
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                            static_cast<DWORD>(dir.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Builds the fixed fields the path routines take: 4, 10 and 2 characters, padded with blanks and
  // without a terminating null. An empty archive thus becomes four blanks. The arguments must not
  // be longer than their fields, since the copies are not bounded by them.
  static std::string path(const char* archive, const char* name, const char* ext = "zi") {
    char a[4], n[10], e[2];
    std::memset(a, ' ', 4);
    std::memset(n, ' ', 10);
    std::memset(e, ' ', 2);
    std::memcpy(a, archive, std::strlen(archive));
    std::memcpy(n, name, std::strlen(name));
    std::memcpy(e, ext, std::strlen(ext));
    std::vector<char> field(kPathLength);
    typeface_cpath(a, n, e, field.data());
    return std::string(field.data(), strnlen(field.data(), kPathLength));
  }
  static std::string RegistryStorePath() { return orl::RegistryStorePath(); }
};

TEST_F(Typefaces, PathsThroughTheArchives) {
  EXPECT_EQ(path("9999", "wrxfont"), "./wrxfont.zi") << "9999 needs no store";
  // The store was removed in SetUp, so its absence here shows that the lookup did not create it
  // either.
  EXPECT_FALSE(std::filesystem::exists(RegistryStorePath()));
  EXPECT_EQ(path("", "wrxfont", "zk"), "wrxfont.zk") << "no archive: relative";
  EXPECT_EQ(path("0012", "abc"), "abc.zi") << "an archive the store lacks";
  // The four values differ on purpose in the case of the name, in the kind of separator and in
  // whether one ends the folder; the table below expects the same form of path from all.
  store("AR0012", "D:\\fonts");
  store("AR2000", "/srv/tf2000/");
  store("Ar2001", "/srv/tf2001");
  store("AR2002", "/srv/tf2002\\");
  // In archive 2000, abc3 ends in a digit from 0 to 5, so its folders are a, then a0bc: the first
  // letter, a 0, and the name between first letter and last digit. The name abc9 does not qualify
  // and gets its whole name as the second folder.
  struct Case {
    const char* archive;
    const char* name;
    const char* ext;
    const char* path;
    const char* rule;
  } cases[] = {
      {"0012", "abc", "zi", "D:/fonts/abc.zi", "found without regard to case; \\ is the separator"},
      {"2000", "abc3", "zi", "/srv/tf2000/a/a0bc/abc3.zi", "last digit 0..5: F, 0 and the middle"},
      {"2000", "hcabc", "zi", "/srv/tf2000/h/h0abc/hcabc.zi", "second letter c becomes 0"},
      {"2001", "hxabc", "zi", "/srv/tf2001/h/hxabc/hxabc.zi", "other second letters stay"},
      {"2001", "abc9", "zi", "/srv/tf2001/a/abc9/abc9.zi", "a last digit above 5"},
      {"2002", "abc3", "zi", "/srv/tf2002/a/abc3/abc3.zi", "2002: F and the name"},
      {"9999", "x", "", "./x. ", "a blank extension is one blank"},
  };
  for (const auto& c : cases) EXPECT_EQ(path(c.archive, c.name, c.ext), c.path) << c.rule;
  // Archive 0012 stored only under its short name.
  std::filesystem::remove(RegistryStorePath());
  // Archive 0012 is now found only without its leading zeros, and again without regard to case.
  store("ar12", "/short\\");
  EXPECT_EQ(path("0012", "abc"), "/short/abc.zi");
  // A folder with and without its trailing separator.
  store("AR0044", "D:\\fonts\\");
  store("AR0045", "D:\\fonts");
  EXPECT_EQ(path("0044", "f"), path("0045", "f"));
}

// A path longer than any path may be (the system's PATH_MAX) is refused,
// never cut, with a message that names it whole.
TEST_F(Typefaces, OverlongPathIsRefusedByName) {
  // A folder the store can hold, which the name makes too long.
  const std::string folder = "/" + std::string(kPathLength - 8, 'd');
  // The folder has kPathLength - 7 characters and fits by itself. The separator and toolong.zi add
  // 11, giving kPathLength + 4, which is 5 more than the longest path allowed.
  store("AR0077", folder);
  std::string p = path("0077", "toolong");
  EXPECT_EQ(p, "") << "refused, not cut";
  const std::string whole = folder + "/toolong.zi";
  EXPECT_NE(out_.find("!f017! illegal file name"), std::string::npos);
  EXPECT_NE(out_.find("file name too long (" + std::to_string(whole.size()) + " characters, at most " +
                      std::to_string(kPathLength - 1) + "): " + whole),
            std::string::npos)
      << "the message names the whole path";
  EXPECT_EQ(path_too_long_text("/a/b.zi", 4), "file name too long (7 characters, at most 4): /a/b.zi");
  std::vector<char> field(kPathLength);
  char a[4] = {'0', '0', '7', '7'}, n[10], e[2] = {'z', 'i'};
  std::memcpy(n, "toolong   ", 10);
  typeface_cpath(a, n, e, field.data());
  ZiFile* f = nullptr;
  int32_t fn = 2, max = 0, st = 0;
  // Opening with the refused path must fail and leave the file pointer null, so that a caller who
  // ignores the message still creates nothing.
  RWSZI(fn, f, field.data(), max, st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(f, nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "toolong.zi")) << "nothing made under a cut name";
  // The blank-padded form is refused the same way.
  std::vector<char> padded(kPathLength);
  // This variant fills the rest of the field with blanks instead of ending it with a null, so a
  // refusal shows as a wholly blank field.
  typeface_path(a, n, e, padded.data());
  EXPECT_EQ(rtrim(std::string(padded.data(), kPathLength)), "");
}

// A ZK record: two contours (4 and 3 points).
struct ZkRecord {
  // The values agree with each other: 7 points, bearings and extent 120 + 460 + 120 = 700 as the
  // advance, and a box of 120 to 580 by -10 to 690 that matches the points below.
  float header[17] = {0, 0, 3, 65, 0, 12, 1, 7, 700, 120, 460, 120, 120, 580, -10, 690, 1};
  // Two words and six for each of the two contours. It starts as zero, and the keywords that store
  // a record accept it so.
  int16_t dir[14] = {};
  // A code 12 opens each contour, here at index 0 and index 4.
  int16_t codes[7] = {12, 13, 13, 13, 12, 14, 15};
  float x[7] = {120, 580, 580, 120, 200, 300, 250};
  float y[7] = {0, 0, 690, 690, -10, 100, 300};
};

// A folder of any length a path may have: the typeface is found and made
// there, whatever the length (here over 300 characters).
TEST_F(Typefaces, LongArchiveFoldersHoldTheirTypefaces) {
  // Each step adds a separator and 60 characters, so the whole path grows long while every added
  // folder name stays well within the usual limit for a single name.
  std::filesystem::path deep = dir_;
  while (deep.string().size() < 300) deep /= std::string(60, 'd');
  std::filesystem::create_directories(deep);
  store("AR0076", deep.string());
  const std::string p = path("0076", "long");
  EXPECT_EQ(p, (deep / "long.zi").string());
  std::vector<char> field(kPathLength);
  char a[4] = {'0', '0', '7', '6'}, n[10], e[2] = {'z', 'i'};
  std::memcpy(n, "long      ", 10);
  typeface_cpath(a, n, e, field.data());
  ZiFile* f = nullptr;
  int32_t fn = 2, max = 300000, st = 0;
  RWSZI(fn, f, field.data(), max, st);
  ASSERT_EQ(st, 0);
  ZkRecord r;
  uint32_t code = 65;
  rwbzi("write", 5, f, code, r.header, r.dir, 14, r.codes, r.x, r.y, 7, st);
  ASSERT_EQ(st, 0);
  // Function 3 and then 6 finish the typeface before the test looks for it on disk.
  fn = 3;
  RWSZI(fn, f, field.data(), max, st);
  EXPECT_EQ(st, 0);
  fn = 6;
  RWSZI(fn, f, field.data(), max, st);
  EXPECT_TRUE(std::filesystem::exists(deep / "long.zi"));
  std::vector<char> padded(kPathLength);
  typeface_path(a, n, e, padded.data());
  EXPECT_EQ(rtrim(std::string(padded.data(), kPathLength)), p);
}

// Follows one small typeface through the keywords and their statuses: 19 for a code already
// present, 99 for an unknown keyword, 18 when no character follows, 30 for short arrays and 22 for
// a read-only file. The bytes saved after the first session are the reference for the later ones,
// so none of those may change the file.
TEST_F(Typefaces, CharacterAccessByKeyword) {
  const std::string file = (dir_ / "font.zi").string();
  ZiFile* f = nullptr;
  int32_t fn = 2, max = 300000, st = 0;
  RWSZI(fn, f, file.c_str(), max, st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(f, nullptr);
  ZkRecord r;
  uint32_t code = 65;
  // "chk" only rebuilds the directory: no file is needed.
  rwbzi("chk ", 4, nullptr, code, r.header, r.dir, 14, r.codes, r.x, r.y, 7, st);
  EXPECT_EQ(st, 0);
  // Two leading words plus 2 * 6 for the contours.
  EXPECT_EQ(r.dir[1], 14) << "the directory's own length";
  rwbzi("write", 5, f, code, r.header, r.dir, 14, r.codes, r.x, r.y, 7, st);
  ASSERT_EQ(st, 0);
  ZkRecord again;
  rwbzi("new", 3, f, code, again.header, again.dir, 14, again.codes, again.x, again.y, 7, st);
  EXPECT_EQ(st, 19);
  ZkRecord third;
  // Passed by reference: 0 goes in, and the code under which the record was stored comes out.
  uint32_t app = 0;
  rwbzi("app", 3, f, app, third.header, third.dir, 14, third.codes, third.x, third.y, 7, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(app, 66u) << "the next free code";
  rwbzi("bogus", 5, f, code, r.header, r.dir, 14, r.codes, r.x, r.y, 7, st);
  EXPECT_EQ(st, 99);
  fn = 3;
  RWSZI(fn, f, file.c_str(), max, st);
  ASSERT_EQ(st, 0);
  fn = 6;
  RWSZI(fn, f, file.c_str(), max, st);
  // The reference holds characters 65 and 66, the written and the appended one.
  const std::string saved = read_file(file);

  // Read back what was written; an identical write changes no byte.
  fn = 1;
  RWSZI(fn, f, file.c_str(), max, st);
  ASSERT_EQ(st, 0);
  ZkRecord back;
  // No x of the record is negative, so the comparison below cannot pass on the initial values; the
  // read must have filled them.
  std::fill(std::begin(back.x), std::end(back.x), -1.0f);
  code = 65;
  rwbzi("read", 4, f, code, back.header, back.dir, 14, back.codes, back.x, back.y, 7, st);
  ASSERT_EQ(st, 0);
  // Compared with the record as "write" left it, not with its initial values, because a write may
  // shift x.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(back.codes[i], r.codes[i]);
    EXPECT_EQ(back.x[i], r.x[i]);
    EXPECT_EQ(back.y[i], r.y[i]);
  }
  rwbzi("write", 5, f, code, back.header, back.dir, 14, back.codes, back.x, back.y, 7, st);
  EXPECT_EQ(st, 0);
  code = 65;
  // The code is both start and result: from 65 the call moves to 66, and from 66 the second call
  // finds nothing further.
  rwbzi("next", 4, f, code, back.header, back.dir, 14, back.codes, back.x, back.y, 7, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(code, 66u);
  rwbzi("next", 4, f, code, back.header, back.dir, 14, back.codes, back.x, back.y, 7, st);
  EXPECT_EQ(st, 18);
  ZkRecord tiny;
  code = 65;
  // The character has 7 points, but the call announces room for only 6.
  rwbzi("read", 4, f, code, tiny.header, tiny.dir, 14, tiny.codes, tiny.x, tiny.y, 6, st);
  EXPECT_EQ(st, 30) << "point arrays too small";
  fn = 3;
  RWSZI(fn, f, file.c_str(), max, st);
  fn = 6;
  RWSZI(fn, f, file.c_str(), max, st);
  EXPECT_EQ(read_file(file), saved);

  // Read-only: every write is refused with 22.
  fn = 4;
  RWSZI(fn, f, file.c_str(), max, st);
  ASSERT_EQ(st, 0);
  for (const char* kw : {"write", "new  ", "app  "}) {
    ZkRecord w;
    // Makes the record differ from the stored ones, so a write that got through would show in the
    // byte comparison at the end.
    w.y[1] = 5;
    uint32_t c = 90;
    rwbzi(kw, 5, f, c, w.header, w.dir, 14, w.codes, w.x, w.y, 7, st);
    EXPECT_EQ(st, 22) << kw;
  }
  std::int16_t header[72];
  // A value that none of the checked words should have, so that words the call leaves alone can be
  // told from those it sets.
  std::fill(std::begin(header), std::end(header), std::int16_t(-7));
  // Needs the typeface still open, since the words are taken from it; the ascent is compared with
  // the one in its own header.
  zi_font_header(*f, header);
  EXPECT_EQ(header[0], 72);
  EXPECT_EQ(header[1], 55);
  EXPECT_EQ(header[49], 23115);
  EXPECT_EQ(header[56], 12);
  EXPECT_EQ(header[60], 15000);
  EXPECT_EQ(header[59], f->fohd.ascent);
  EXPECT_EQ(header[71], 1024);
  EXPECT_EQ(header[2], -7) << "other words are left";
  fn = 6;
  RWSZI(fn, f, file.c_str(), max, st);
  EXPECT_EQ(read_file(file), saved);
}

// The reports print the name with its padding, while the status texts trim it and add the
// extension. Numbers without a text of their own still give a message, so an unexpected status is
// not lost.
TEST_F(Typefaces, AccessReports) {
  const char name[] = "ROMAN     ";
  rwserr(name, "zi", 2);
  EXPECT_NE(out_.find("!f025! typeface  ROMAN     .zi   not found"), std::string::npos);
  rwserr(name, "zi", 42);
  EXPECT_NE(out_.find("ROMAN     zi rwserr : unknown error"), std::string::npos);
  rwberr(name, "zi", 65, 18);
  EXPECT_NE(out_.find("?f087? typeface  ROMAN     .zi   character      65 not found"), std::string::npos);
  rwberr(name, "zi", 65, 4);
  EXPECT_NE(out_.find("!f121! character     65 codeerror during write"), std::string::npos);
  rwberr(name, "zi", 65, 42);
  EXPECT_NE(out_.find("!f999! ROMAN     zi    65 rwberr : unknown error"), std::string::npos);
  rwberr(name, "zi", 65, 17);
  EXPECT_NE(out_.find("!f156! no sufficient data buffer"), std::string::npos);
  // The protocol is closed before its text is read back.
  protocol_close();
  EXPECT_NE(protocol_text().find("rwberr : unknown error"), std::string::npos) << "reports reach the protocol";
  EXPECT_EQ(typeface_status_text(2, "0012", name), "arc 0012, typ ROMAN.zi : file not found");
  EXPECT_EQ(char_status_text(18, "0012", name, 65), "arc 0012, typ ROMAN.zi, char 65 : character not found");
  // With a negative status the text is the same, but the code is split into two halves of 16 bits:
  // 65 * 65536 + 2 = 4259842 is shown as 65;2.
  EXPECT_EQ(char_status_text(-18, "0012", name, 65 * 65536 + 2),
            "arc 0012, typ ROMAN.zi, char 65;2 : character not found");
  EXPECT_EQ(typeface_status_text(77, "9999", name), "arc 9999, typ ROMAN.zi : unknown error 77");
}

}  // namespace
}  // namespace orl::cmdsys
