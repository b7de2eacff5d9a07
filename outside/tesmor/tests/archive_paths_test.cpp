// The settings archive and the static path helpers of Tesmor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "outside/tesmor/tesmor.h"
#include "platform/core/msgbox.h"
#include "platform/core/paths.h"

namespace {

namespace fs = std::filesystem;

// Owns a fresh directory for one test and deletes it with its contents at the end of the scope.
class Scratch {
 public:
  Scratch() {
    std::string t = (fs::temp_directory_path() / "orl_tesmor_XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
  }
  ~Scratch() {
    std::error_code ec;
    // A test may have taken away write permission, without which the entries could not be deleted.
    // Errors go into ec, so the destructor does not throw.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// Reads the whole file in binary mode; a file that can't be opened gives an empty string.
std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The initial values double as the defaults that the load tests expect to find again when a key
// yields nothing.
struct Settings {
  int count = 3;
  int negative = -17;
  unsigned body = 1000;
  float tol = 0.1f;
  float tiny = 1.0e-7f;
  CString dir = "/home/user/fonts/";
  CString padded = "  two blanks  ";
  CString empty = "";
};

// Serves both directions, so that storing and loading go through the same sections and keys. The
// values are spread over two sections to cover a change of section in mid-archive.
void serialize(CWRXArchive& ar, Settings& s) {
  ar.ChangeSection("BaseDialogEntries");
  if (ar.IsStoring()) {
    ar << "Count" << s.count << "Negative" << s.negative << "BodySize" << s.body << "Tol" << s.tol << "Tiny"
       << s.tiny << "Dir" << s.dir;
    ar.ChangeSection("Other");
    ar << "Padded" << s.padded << "Empty" << s.empty;
  } else {
    ar >> "Count" >> s.count >> "Negative" >> s.negative >> "BodySize" >> s.body >> "Tol" >> s.tol >> "Tiny" >>
        s.tiny >> "Dir" >> s.dir;
    ar.ChangeSection("Other");
    ar >> "Padded" >> s.padded >> "Empty" >> s.empty;
  }
}

TEST(WRXArchive, RoundTripsEveryValueKind) {
  Scratch d;
  const std::string path = d.file("Tool.prf");
  Settings out;
  out.count = 42;
  out.negative = -2147483647;
  // Larger than the greatest 32-bit signed int, 2147483647, so reading it back through a signed
  // type would not do.
  out.body = 4000000000u;
  out.tol = 0.3f;
  out.tiny = 3.14159274e-20f;
  out.dir = "/a b/c;d/";
  out.padded = " lead and trail ";
  out.empty = "";
  {
    // The first argument selects the direction, 0 to store and 1 to load. The block ends the
    // storing archive before the file is opened for loading.
    CWRXArchive ar(0, path.c_str());
    serialize(ar, out);
  }
  Settings in;
  // A different start value shows that a stored empty string really replaces the old text, unlike
  // the empty number in the next test.
  in.empty = "not yet";
  CWRXArchive ar(1, path.c_str());
  serialize(ar, in);
  EXPECT_EQ(in.count, 42);
  EXPECT_EQ(in.negative, -2147483647);
  EXPECT_EQ(in.body, 4000000000u);
  EXPECT_EQ(in.tol, 0.3f) << "floats read back exactly";
  EXPECT_EQ(in.tiny, 3.14159274e-20f);
  EXPECT_STREQ(in.dir, "/a b/c;d/");
  EXPECT_STREQ(in.padded, " lead and trail ") << "blanks at the ends are kept";
  EXPECT_STREQ(in.empty, "");
}

TEST(WRXArchive, MissingOrUnreadableKeysLeaveValuesUnchanged) {
  Scratch d;
  const std::string path = d.file("Part.prf");
  {
    std::ofstream f(path);
    // Each line tries one case: other letter case and blanks around "=", a word for a float, a
    // minus sign for an unsigned, and no value at all. "Dir" and the section "Other" are left out
    // on purpose.
    f << "[basedialogentries]\nCOUNT = 7\nTol=abc\nBodySize=-5\nNegative=\n";
  }
  Settings s;  // defaults
  CWRXArchive ar(1, path.c_str());
  serialize(ar, s);
  EXPECT_EQ(s.count, 7) << "sections and keys match without case";
  EXPECT_EQ(s.tol, 0.1f) << "a value that is no number";
  EXPECT_EQ(s.body, 1000u) << "a negative unsigned";
  EXPECT_EQ(s.negative, -17) << "an empty value";
  EXPECT_STREQ(s.dir, "/home/user/fonts/") << "a missing key";
  EXPECT_STREQ(s.padded, "  two blanks  ") << "a missing section";
  // No file at all: everything keeps its default.
  Settings t;
  // Loading from a path that does not exist must be harmless: the values checked below are still
  // the defaults, 3 and 1000.
  CWRXArchive none(1, d.file("none.prf").c_str());
  serialize(none, t);
  EXPECT_EQ(t.count, 3);
  EXPECT_EQ(t.body, 1000u);
}

TEST(WRXArchive, StoreKeepsWhatItDoesNotWrite) {
  Scratch d;
  const std::string path = d.file("Keep.prf");
  {
    std::ofstream f(path);
    // The file holds a section and a key that the store below never mentions; only "Count" is to
    // change, from 1 to 2.
    f << "[Foreign]\nKey=kept\n[BaseDialogEntries]\nCount=1\nExtra=also kept\n";
  }
  {
    CWRXArchive ar(0, path.c_str());
    ar.ChangeSection("BaseDialogEntries");
    ar << "Count" << 2;
  }
  CWRXArchive ar(1, path.c_str());
  CString foreign, extra;
  int count = 0;
  ar.ChangeSection("Foreign");
  ar >> "Key" >> foreign;
  ar.ChangeSection("BaseDialogEntries");
  ar >> "Count" >> count >> "Extra" >> extra;
  EXPECT_STREQ(foreign, "kept");
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(extra, "also kept");
  // A CString key (the "ExportPath_%d" keys) works as a text key.
  CString key;
  // Gives "ExportPath_1". The same CString object is the key for the store and for the load.
  key.Format("ExportPath_%d", 1);
  {
    CWRXArchive st(0, path.c_str());
    st.ChangeSection("BaseDialogEntries");
    st << key << CString("/x/");
  }
  CWRXArchive again(1, path.c_str());
  again.ChangeSection("BaseDialogEntries");
  CString value;
  again >> key >> value;
  EXPECT_STREQ(value, "/x/");
}

TEST(WRXArchive, ReadOnlyFolderFallsBackToTheUserCopy) {
  // Permission bits do not stop root, so the store would succeed in the folder itself and the
  // fallback would not be exercised.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only folders";
  Scratch d;
  const std::string path = d.file("RO.prf");
  ::chmod(d.dir().c_str(), 0555);
  {
    CWRXArchive ar(0, path.c_str());
    ar.ChangeSection("S");
    ar << "K" << 5;
    EXPECT_TRUE(ar.Close());
    // Close reports success although the requested folder refused the file, and FilePath then
    // names the place really used.
    EXPECT_NE(ar.FilePath(), path);
  }
  // Opened with the original path, not the fallback's: loading has to find the user's copy by
  // itself.
  CWRXArchive ar(1, path.c_str());
  int k = 0;
  ar.ChangeSection("S");
  ar >> "K" >> k;
  EXPECT_EQ(k, 5);
  ::chmod(d.dir().c_str(), 0755);
}

TEST(WRXArchive, ArchiveInTheUserFolderSurvivesItsOwnStore) {
  // The user's copy of an archive kept in the user's folder is the archive
  // itself: storing must not remove it.
  const std::string dir = orl::UserConfigDir(orl::AppName().empty() ? "orlisk-suite" : orl::AppName());
  ASSERT_TRUE(orl::EnsureDirectory(dir));
  const std::string path = dir + "/Own.prf";
  {
    CWRXArchive ar(0, path.c_str());
    ar.ChangeSection("S");
    ar << "K" << 7;
    EXPECT_TRUE(ar.Close());
  }
  // Checked before the load, so that a file deleted by its own store is reported as such and not
  // as a wrong value.
  ASSERT_TRUE(fs::exists(path));
  CWRXArchive ar(1, path.c_str());
  int k = 0;
  ar.ChangeSection("S");
  ar >> "K" >> k;
  EXPECT_EQ(k, 7);
}

TEST(TesmorPaths, SplitAndBuild) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/fonts/Times.be", "/fonts/", "Times", ".be"},    // plain
      {"C:\\fonts\\Times.BE", "C:\\fonts\\", "Times", ".BE"},  // the tools' own separator
      {"Times", "", "Times", ""},                        // no directory, no extension
      {"/a.b/c", "/a.b/", "c", ""},                      // a dot in the directory only
      {"/x/.hidden", "/x/", ".hidden", ""},              // a leading dot belongs to the name
      {"/x/a.tar.gz", "/x/", "a.tar", ".gz"},            // the last dot
      {"/x/", "/x/", "", ""},                            // a directory
  };
  for (const Case& c : cases) {
    // The drive starts with junk because SplitPath must empty it in every case, even for
    // "C:\fonts\", where "C:" remains part of the directory.
    CString dir, name, ext, drive = "junk";
    Tesmor::SplitPath(c.path, drive, dir, name, ext);
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
    EXPECT_STREQ(drive, "");
  }
  EXPECT_STREQ(Tesmor::BuildOutputPath("/src/Times.be", "/out/", ".vtm"), "/out/Times.vtm");
  // The directory without its final slash must give the same form of path as the one with it
  // above.
  EXPECT_STREQ(Tesmor::BuildOutputPath("/src/Times.be", "/out", ".zk"), "/out/Times.zk");
}

TEST(TesmorPaths, ProgramPersonalAndTemporaryPaths) {
  CString exe = Tesmor::GetExePath("");
  EXPECT_EQ(exe.Right(1), "/");
  EXPECT_TRUE(fs::is_directory(exe.GetString()));
  EXPECT_STREQ(Tesmor::GetExePath("Orlisk.prf"), exe + "Orlisk.prf");
  CString home = Tesmor::GetPersonalPath(nullptr);
  EXPECT_EQ(home.Right(1), "/");

  // Without a name each call creates a new file, so two calls in a row must differ.
  CString a = Tesmor::GetTempFilePath(nullptr), b = Tesmor::GetTempFilePath(nullptr);
  ASSERT_FALSE(a.IsEmpty());
  EXPECT_NE(a, b) << "fresh paths";
  EXPECT_TRUE(Tesmor::DoesFileExist(a)) << "made atomically";
  struct stat st {};
  CString dir, name, ext;
  Tesmor::SplitPath(a, dir, name, ext);
  ASSERT_EQ(::stat(dir.GetString(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "a private folder";
  ::unlink(a);
  ::unlink(b);

  CString t = Tesmor::MakeTempDirectory();
  ASSERT_FALSE(t.IsEmpty());
  // A file and a subdirectory inside make sure that the removal is recursive; the returned path
  // ends in a slash, so the names are appended directly.
  std::ofstream(std::string(t.GetString()) + "inner.txt") << "x";
  fs::create_directory(std::string(t.GetString()) + "sub");
  EXPECT_EQ(Tesmor::RemoveTempDirectory(t), 0);
  EXPECT_FALSE(fs::exists(t.GetString()));
  // Only what it made: a foreign directory stays.
  Scratch other;
  // The directory exists and could be deleted, but MakeTempDirectory did not record it, so the
  // call must refuse and leave it in place.
  EXPECT_NE(Tesmor::RemoveTempDirectory(other.dir().c_str()), 0);
  EXPECT_TRUE(fs::exists(other.dir()));
  EXPECT_NE(Tesmor::RemoveTempDirectory(""), 0);
}

TEST(TesmorPaths, ExistenceAndUsability) {
  Scratch d;
  const std::string f = d.file("font.be");
  std::ofstream(f) << "x";
  EXPECT_TRUE(Tesmor::DoesFileExist(f.c_str()));
  EXPECT_FALSE(Tesmor::DoesFileExist(d.dir().c_str())) << "a directory is no file";
  EXPECT_FALSE(Tesmor::DoesFileExist(d.file("none").c_str()));
  EXPECT_FALSE(Tesmor::DoesFileExist(""));

  EXPECT_EQ(Tesmor::CheckPathName(d.dir().c_str(), 1, 1), 0);
  EXPECT_NE(Tesmor::CheckPathName(f.c_str(), 1, 1), 0);
  EXPECT_NE(Tesmor::CheckPathName(d.file("none").c_str(), 1, 1), 0);
  EXPECT_EQ(Tesmor::CheckPathName(d.file("new.be").c_str(), 0, 0), 0) << "a new file in an existing folder";
  EXPECT_EQ(Tesmor::CheckPathName(f.c_str(), 0, 0), 0);
  // Neither the file nor its parent "no/such" exists, so the path could not be created by just
  // opening the file.
  EXPECT_NE(Tesmor::CheckPathName(d.file("no/such/x.be").c_str(), 0, 0), 0);
  EXPECT_NE(Tesmor::CheckPathName(d.dir().c_str(), 0, 0), 0) << "a directory is no file path";
  // With a trailing slash SplitPath leaves name and extension empty, which is refused before the
  // file system is asked.
  EXPECT_NE(Tesmor::CheckPathName((d.dir() + "/").c_str(), 0, 0), 0);
  EXPECT_NE(Tesmor::CheckPathName(d.file("new.be").c_str(), 0, 1), 0);
}

TEST(TesmorPaths, CheckChaFileFindsColumns) {
  Scratch d;
  const std::string cha = d.file("test.cha");
  {
    std::ofstream f(cha);
    // A small table with three columns. "ANNum" is present but "ANNumLat1" is not, so a match on
    // the beginning of a column name would be noticed.
    f << "Version 002.000\nStarttable\nBrennoNum;PSName;ANNum\n65;A;65\n66;B;66\nEndtable\n";
  }
  EXPECT_EQ(Tesmor::CheckChaFile(cha.c_str(), "PSName"), 0);
  EXPECT_EQ(Tesmor::CheckChaFile(cha.c_str(), "ANNumLat1"), 2);
  EXPECT_EQ(Tesmor::CheckChaFile(d.file("none.cha").c_str(), "PSName"), 1);
}

TEST(TesmorPaths, OpenDocumentPassesThePathAsOneArgument) {
  Scratch d;
  // A stand-in opener on PATH records its arguments.
  const std::string bin = d.file("bin"), log = d.file("args.txt");
  fs::create_directory(bin);
  {
    std::ofstream s(bin + "/xdg-open");
    // The script writes its argument count and its first argument, one to a line, into the log
    // file.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << log << "'\nexit 0\n";
  }
  ::chmod((bin + "/xdg-open").c_str(), 0755);
  const char* old = std::getenv("PATH");
  // Copied at once, because the pointer from getenv may become invalid when setenv changes the
  // variable.
  std::string saved = old ? old : "";
  ::setenv("PATH", (bin + ":" + saved).c_str(), 1);
  // A shell would split this name at the blank and the semicolon and run the command in "$(...)";
  // the quote would upset its parsing as well.
  const std::string odd = d.file("a b;$(touch pwned)'.be");
  orl::MessageBoxRecorder boxes;
  EXPECT_EQ(Tesmor::OpenDocument(nullptr, odd.c_str()), 0);
  // A count of 1 and the unchanged name show that the path arrived whole.
  EXPECT_EQ(text_of(log), "1\n" + odd + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
  // An opener that fails is reported.
  {
    std::ofstream s(bin + "/xdg-open", std::ios::trunc);
    s << "#!/bin/sh\nexit 3\n";
  }
  EXPECT_NE(Tesmor::OpenDocument(nullptr, odd.c_str()), 0);
  // The recorder covers both calls, so a single box means that the successful one showed none.
  EXPECT_EQ(boxes.boxes().size(), 1u);
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
