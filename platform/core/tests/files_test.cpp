/*
 * Tests file access, the config and data folders, and the INI-style profile functions against real
 * files under one root folder. Input is mostly written as raw bytes, passed through the code under
 * test, and read back raw, so line ends and zero bytes are compared exactly. Within a test the
 * steps build on the file left by the earlier ones, so reordering them changes the expected
 * contents.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/cfile.h"
#include "platform/core/msgbox.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"

namespace {

// The fallback lets the binary run by hand, without the environment variable.
std::string Root() {
  const char* r = std::getenv("ORL_CONFIG_ROOT");
  return r != nullptr ? r : "/tmp/orl_core_tests";
}

std::string Scratch(const std::string& name) {
  std::string dir = Root() + "/scratch";
  orl::EnsureDirectory(dir);
  return dir + "/" + name;
}

// The stream is a temporary and closes before the function returns, so the code under test sees
// the complete file.
void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(CFile, BinaryReadWriteSeekAndErrors) {
  const std::string path = Scratch("binary.dat");
  CFile f;
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
  EXPECT_TRUE(f.Write("abcdef", 6));
  EXPECT_EQ(f.GetLength(), 6);
  EXPECT_EQ(f.Seek(2, CFile::begin), 2);
  char buf[8] = {};
  // Four bytes remain after offset 2, so a request for 8 is cut short. The zeroed buffer supplies
  // the terminator for the next comparison.
  EXPECT_EQ(f.Read(buf, 8), 4u);
  EXPECT_STREQ(buf, "cdef");
  EXPECT_EQ(f.Read(buf, 8), 0u);  // at the end
  EXPECT_EQ(f.Seek(-10, CFile::begin), -1);
  EXPECT_EQ(f.GetFileName(), "binary.dat");
  f.Close();
  // modeNoTruncate keeps the contents.
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
  EXPECT_EQ(f.GetLength(), 6);
  f.Close();
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(f.GetLength(), 0);
  f.Close();

  CFileException e;
  EXPECT_FALSE(f.Open((path + ".missing").c_str(), CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, ENOENT);
  // POSIX lets a folder be opened for reading, so reporting EISDIR at this point takes more than a
  // bare read-only open.
  EXPECT_FALSE(f.Open(Root().c_str(), CFile::modeRead, &e));  // a folder
  EXPECT_EQ(e.m_cause, EISDIR);
  EXPECT_EQ(f.Read(buf, 1), 0u);  // not open: no crash
  EXPECT_FALSE(f.Write("x", 1));
}

TEST(CStdioFile, TextModeDropsTheCROfCRLF) {
  const std::string path = Scratch("lines.txt");
  // Covers a lone CR inside a line, which stays, an empty line, which must not look like the end,
  // and a last line without a line break.
  WriteRaw(path, "first\r\nsec\rond\r\n\r\nlast");
  CStdioFile f;
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
  CString line;
  const char* want[] = {"first", "sec\rond", "", "last"};
  for (const char* w : want) {
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, w);
  }
  EXPECT_FALSE(f.ReadString(line));
  f.Close();

  // Binary mode keeps the CR; the buffer form keeps the '\n'.
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_STREQ(line, "first\r");
  f.Close();
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
  char buf[6];
  // Five characters and the terminator fill the buffer, so the line break is left for the next
  // call. That call returns "\n" without the CR, so opening with modeRead alone acts as text mode.
  EXPECT_STREQ(f.ReadString(buf, sizeof buf), "first");  // cut at 5 bytes
  EXPECT_STREQ(f.ReadString(buf, sizeof buf), "\n");
  f.Close();

  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_TRUE(f.WriteString("one\ntwo\n"));
  f.Close();
  EXPECT_EQ(ReadRaw(path), "one\ntwo\n");
}

TEST(Paths, ConfigRootMovesBothFolders) {
  const std::string root = Root();
  EXPECT_EQ(orl::UserConfigDir("Orlisk"), root + "/config/Orlisk");
  EXPECT_EQ(orl::UserDataDir("Glimret"), root + "/data/Glimret");
  // Both missing levels, a and b, are made by a single call.
  ASSERT_TRUE(orl::EnsureDirectory(orl::UserDataDir("Glimret") + "/a/b"));
  struct stat st {};
  EXPECT_EQ(stat((orl::UserDataDir("Glimret") + "/a/b").c_str(), &st), 0);
}

TEST(Paths, ReplaceFileContentsReplacesOnlyOnSuccess) {
  const std::string path = Scratch("replace.txt");
  WriteRaw(path, "old");
  EXPECT_TRUE(orl::ReplaceFileContents(path, "new contents"));
  EXPECT_EQ(ReadRaw(path), "new contents");
  // A folder that does not exist: failure, nothing left behind.
  EXPECT_FALSE(orl::ReplaceFileContents(Root() + "/no/such/dir/file", "x"));
}

// Gives each test a profile file named after it. The file is deleted before the test and not
// after, so leftovers from an earlier run cannot affect the result and the final contents stay on
// disk.
class Profile : public testing::Test {
 protected:
  // One file per test: CTest runs the tests of this binary in parallel.
  void SetUp() override {
    path_ = Scratch(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
    std::remove(path_.c_str());
  }
  // The default "dflt" lets a caller tell a missing key from an empty value. Values longer than
  // 255 characters would be cut by the buffer.
  std::string Get(const char* section, const char* key, const char* def = "dflt") {
    char buf[256];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, path_.c_str());
    return buf;
  }
  std::string path_;
};

TEST_F(Profile, ReadsWithWindowsRules) {
  WriteRaw(path_,
           "; comment\r\n"
           "[Settings]\r\n"
           "  Path = /fonts/a \r\n"
           "Quoted=\"  padded  \"\r\n"
           "Empty=\r\n"
           "Number= -12abc\r\n"
           "Hex=0x1F\r\n"
           "Word=abc\r\n"
           "[settings]\r\n"
           "Path=second\r\n"
           "[Other]\r\n"
           "Path=other\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* want;
    const char* rule;
  };
  const Case cases[] = {
      {"Settings", "Path", "/fonts/a", "blanks around key and value ignored"},
      {"SETTINGS", "path", "/fonts/a", "names match without case; first section wins"},
      {"Settings", "Quoted", "  padded  ", "a quoted value loses its quotes only"},
      {"Settings", "Empty", "", "an empty value is not the default"},
      {"Settings", "Missing", "dflt", "missing key gives the default"},
      {"Nowhere", "Path", "dflt", "missing section gives the default"},
      {"Other", "Path", "other", "sections are separate"},
  };
  // The rule text is printed on a mismatch, which identifies the failing row.
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.want) << c.rule;
  EXPECT_EQ(Get("Settings", "Missing", "trail   "), "trail");  // default's trailing blanks go
  EXPECT_EQ(Get("Settings", "Missing", nullptr), "");

  // The function returns an unsigned number, so the cast is needed to see -12. Parsing stops at
  // the first character that is not a digit.
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("Settings", "Number", 5, path_.c_str())), -12);
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Hex", 5, path_.c_str()), 31u);
  // A value without digits gives 0, but an empty value counts as missing and gives the default 5.
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Word", 5, path_.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Empty", 5, path_.c_str()), 5u);
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Missing", 5, path_.c_str()), 5u);
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, (path_ + ".none").c_str()), 7u);

  // Lists of sections and keys: 0-separated, ending with a second 0.
  char list[64];
  DWORD n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, path_.c_str());
  // 9 + 9 + 6 = 24 characters: the count includes the zero after each name but not the closing
  // one. Sections that differ only in case are both listed.
  EXPECT_EQ(std::string(list, n), std::string("Settings\0settings\0Other\0", 24));
  EXPECT_EQ(list[n], '\0');
  n = GetPrivateProfileString("Other", nullptr, "", list, sizeof list, path_.c_str());
  EXPECT_EQ(std::string(list, n + 1), std::string("Path\0\0", 6));
  char small[5];
  n = GetPrivateProfileString(nullptr, nullptr, "", small, sizeof small, path_.c_str());
  // With 5 bytes, two are kept for the closing zeros, which leaves "Set".
  EXPECT_EQ(n, 3u);  // cut to size - 2, ending with two 0s
  EXPECT_EQ(std::string(small, 5), std::string("Set\0\0", 5));
  n = GetPrivateProfileString("Settings", "Path", "", small, sizeof small, path_.c_str());
  EXPECT_EQ(n, 4u);  // a value is cut to size - 1
  EXPECT_STREQ(small, "/fon");
}

TEST_F(Profile, WritesKeepOtherLinesAndReplaceSafely) {
  WriteRaw(path_, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  // These four edits are checked together below: z lands before the blank line that ends [A], and
  // [B] stays as a bare header after losing its only key.
  EXPECT_TRUE(WritePrivateProfileString("a", "X", "10", path_.c_str()));   // replace, key keeps its name
  EXPECT_TRUE(WritePrivateProfileString("A", "z", "3", path_.c_str()));    // add to section
  EXPECT_TRUE(WritePrivateProfileString("C", "w", "4", path_.c_str()));    // add section
  EXPECT_TRUE(WritePrivateProfileString("B", "y", nullptr, path_.c_str()));  // delete key
  EXPECT_EQ(ReadRaw(path_), "; keep me\n[A]\nx=10\nz=3\n\n[B]\n[C]\nw=4\n");
  // With a null key the header goes too, while the blank line above it belongs to [A] and stays.
  EXPECT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, path_.c_str()));  // delete section
  EXPECT_EQ(ReadRaw(path_), "; keep me\n[A]\nx=10\nz=3\n\n[C]\nw=4\n");
  EXPECT_EQ(Get("A", "x"), "10");

  // A value with a line break would inject lines: refused, file unchanged.
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "1\n[Evil]", path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("A\n", "x", "1", path_.c_str()));
  EXPECT_EQ(Get("A", "x"), "10");
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "x", "1", path_.c_str()));

  // CRLF files stay CRLF; a missing file is created.
  WriteRaw(path_, "[A]\r\nx=1\r\n");
  // The added line takes its CRLF ending from the file.
  EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", path_.c_str()));
  EXPECT_EQ(ReadRaw(path_), "[A]\r\nx=1\r\ny=2\r\n");
  std::remove(path_.c_str());
  EXPECT_TRUE(WritePrivateProfileString("New", "k", "v", path_.c_str()));
  EXPECT_EQ(ReadRaw(path_), "[New]\nk=v\n");

  // A file that exists but cannot be read is left alone.
  ASSERT_EQ(chmod(path_.c_str(), 0), 0);
  std::ifstream probe(path_);
  if (!probe) {  // (root reads anything; then there is nothing to show)
    // Rewriting needs the old contents, so going ahead without them would lose the other entries.
    EXPECT_FALSE(WritePrivateProfileString("New", "k", "other", path_.c_str()));
    // Access is restored first, because ReadRaw would otherwise return an empty string.
    chmod(path_.c_str(), 0644);
    EXPECT_EQ(ReadRaw(path_), "[New]\nk=v\n");
  }
  chmod(path_.c_str(), 0644);

  // Listing the keys of a missing section gives an empty list.
  char list[8] = "xxxxxxx";
  EXPECT_EQ(GetPrivateProfileString("Nowhere", nullptr, "", list, sizeof list, path_.c_str()), 0u);
  // The buffer was filled with 'x', so both zeros must have been written by the call.
  EXPECT_EQ(list[0], '\0');
  EXPECT_EQ(list[1], '\0');
}

TEST_F(Profile, WholeSectionsAreReadAndReplaced) {
  WriteRaw(path_, "; head\n[Tip]\nStartUp=1\n; note\nFilePos = 12\n\n[Other]\nk=v\n");
  char buf[64];
  DWORD n = GetPrivateProfileSectionNames(buf, sizeof buf, path_.c_str());
  EXPECT_EQ(std::string(buf, n), std::string("Tip\0Other\0", 10));
  n = GetPrivateProfileSection("tip", buf, sizeof buf, path_.c_str());  // any case
  // 10 + 13 = 23 characters: the comment and the blank line are skipped, while the blanks around
  // '=' are kept as written.
  EXPECT_EQ(std::string(buf, n), std::string("StartUp=1\0FilePos = 12\0", 23));
  EXPECT_EQ(buf[n], '\0');
  EXPECT_EQ(GetPrivateProfileSection(" Tip ", buf, sizeof buf, path_.c_str()), n);  // blanks around do not count
  EXPECT_EQ(GetPrivateProfileSection("Missing", buf, sizeof buf, path_.c_str()), 0u);
  EXPECT_EQ(buf[0], '\0');
  char small[8];
  n = GetPrivateProfileSection("Tip", small, sizeof small, path_.c_str());  // cut, two 0s at the end
  // 8 bytes less the two closing zeros leave room for "StartU".
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(small[6], '\0');
  EXPECT_EQ(small[7], '\0');

  // Replacing keeps the other sections and the blank line after the section.
  const char lines[] = "StartUp=0\0TimeStamp=Mon\0";
  // The zero written in the literal and the one the compiler adds form the double zero that ends
  // the list. The old comment and FilePos vanish, since the whole body is replaced.
  EXPECT_TRUE(WritePrivateProfileSection("Tip", lines, path_.c_str()));
  EXPECT_EQ(ReadRaw(path_), "; head\n[Tip]\nStartUp=0\nTimeStamp=Mon\n\n[Other]\nk=v\n");
  // Written while [Other] is still last, so [New] follows it and moves up once [Other] is deleted.
  EXPECT_TRUE(WritePrivateProfileSection("New", "a=1\0", path_.c_str()));
  EXPECT_EQ(Get("New", "a"), "1");
  EXPECT_TRUE(WritePrivateProfileSection("Other", nullptr, path_.c_str()));  // deleted
  EXPECT_EQ(ReadRaw(path_), "; head\n[Tip]\nStartUp=0\nTimeStamp=Mon\n\n[New]\na=1\n");
  // A line holding a break would add lines of its own: refused, unchanged.
  EXPECT_FALSE(WritePrivateProfileSection("Tip", "x=1\n[Evil]\0", path_.c_str()));
  EXPECT_EQ(Get("Tip", "StartUp"), "0");
}

TEST_F(Profile, BareFileNameLivesInTheProgramsConfigFolder) {
  // A bare file name is resolved through the program name, so this must come before the calls that
  // use one.
  orl::SetAppName("ProfileTestApp");
  EXPECT_EQ(orl::ProfilePath("Orlisk.prf"), Root() + "/config/ProfileTestApp/Orlisk.prf");
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "Orlisk.prf"));
  EXPECT_EQ(ReadRaw(Root() + "/config/ProfileTestApp/Orlisk.prf"), "[S]\nk=v\n");
  // The name is shared state, so it is cleared for tests that run later in the same process.
  orl::SetAppName("");
}

}  // namespace
