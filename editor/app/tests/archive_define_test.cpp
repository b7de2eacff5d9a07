// Font archives in the suite's registry store: assigning a folder to an
// archive number (folder browser, then dialog 171), reading it back with
// its trailing separator, case-sensitive names here, and the command
// system finding the same archive through typeface_cpath.
#include <cstring>
#include <vector>

#include "cmdsys/typeface.h"
#include "editor/app/dlg_archive.h"
#include "editor/app/tests/app_fixture.h"
#include "platform/core/registry.h"

namespace glimret::test {
namespace {

using orl::gui::FileDialogAnswer;
using orl::gui::test::DialogDriver;
using orl::gui::test::ExpectModal;
using orl::gui::test::ScriptedFileDialogs;

class ArchiveDefineTest : public AppTest {
 protected:
  void SetUp() override {
    fs::remove(orl::RegistryStorePath());
    AppTest::SetUp();
    ASSERT_TRUE(Start());
  }
  void TearDown() override {
    AppTest::TearDown();
    fs::remove(orl::RegistryStorePath());
  }
  // Runs DefineArchive with `folder` chosen and `number` typed (OK); the
  // returned name in *name, the boxes in `boxes`.
  BOOL Define(CFontArchiveList& list, const std::string& folder, const std::string& number, CString* name,
              bool cancelDialog = false) {
    ScriptedFileDialogs dialogs({FileDialogAnswer{true, {folder}, 1}});
    ExpectModal([&](DialogDriver& d) {
      EXPECT_EQ(d.Text(1021), folder);  // the folder above the number
      EXPECT_EQ(d.Text(1022), "0");
      d.SetText(1022, number);
      if (cancelDialog) {
        d.Click(IDCANCEL);
        return;
      }
      d.Click(IDOK);
      // A number out of range keeps the dialog open.
      if (d.Window().IsWindowVisible()) d.Click(IDCANCEL);
    });
    CString out;
    const BOOL ok = list.DefineArchive(out);
    if (name) *name = out;
    return ok;
  }
  std::string Stored(const char* value) {
    CString s;
    CRegistryAccess().ReadStringValue(CFontArchiveList::kKeyPath, value, s);
    return s.GetString();
  }
};

TEST_F(ArchiveDefineTest, NumbersBecomeFourDigitValueNamesAndTheRangeIsHeld) {
  const std::string folder = dir + "/fonts7";
  fs::create_directories(folder);
  CFontArchiveList list;
  CString name, probe;
  EXPECT_FALSE(list.GetFirstArchive(probe)) << "an empty archive key gives an empty list";
  EXPECT_TRUE(probe.IsEmpty());
  struct Row {
    const char* typed;
    BOOL ok;
    const char* value;  // the value name written ("" none)
  };
  const Row rows[] = {
      {"7", TRUE, "AR0007"},     // four digits, leading zeros
      {"9999", TRUE, "AR9999"},  // the highest number
      {"0", TRUE, "AR0000"},
      {"10000", FALSE, ""},      // refused by the dialog's range check
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    orl::MessageBoxRecorder boxes;
    EXPECT_EQ(Define(list, folder, r.typed, &name), r.ok);
    EXPECT_EQ(std::string(name.GetString()), r.value);
    if (*r.value) {
      EXPECT_EQ(Stored(r.value), folder);  // stored as the browser gave it
      EXPECT_TRUE(boxes.boxes().empty()) << Boxes(boxes);
    } else {
      ASSERT_EQ(boxes.boxes().size(), 1u) << "the range message";
      EXPECT_NE(boxes.boxes()[0].text.find("9999"), std::string::npos) << Boxes(boxes);
    }
  }
  // The list holds the assigned names, in assignment order, once each.
  std::vector<std::string> names;
  for (BOOL more = list.GetFirstArchive(name); more; more = list.GetNextArchive(name)) names.push_back(name.GetString());
  EXPECT_EQ(names, (std::vector<std::string>{"AR0007", "AR9999", "AR0000"}));
  // A new list reads them from the store.
  CFontArchiveList again;
  EXPECT_EQ(again.GetCount(), 3);
  // Cancel in the folder browser or in the dialog changes nothing.
  {
    ScriptedFileDialogs dialogs({FileDialogAnswer{false, {}, 1}});
    EXPECT_FALSE(list.DefineArchive(name));
    EXPECT_TRUE(name.IsEmpty());
  }
  EXPECT_FALSE(Define(list, folder, "12", &name, true));
  EXPECT_EQ(Stored("AR0012"), "");
}

TEST_F(ArchiveDefineTest, ReassigningAsksWithTheOldFolderAndNoKeepsIt) {
  const std::string oldDir = dir + "/old", newDir = dir + "/new";
  fs::create_directories(oldDir);
  fs::create_directories(newDir);
  CFontArchiveList list;
  CString name;
  ASSERT_TRUE(Define(list, oldDir, "7", &name));
  {
    orl::MessageBoxRecorder boxes({IDNO});
    EXPECT_FALSE(Define(list, newDir, "7", &name));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "This archive number has already been assigned! Do you want  to replace the old definition?\r\n" +
                  oldDir);
    EXPECT_EQ(boxes.boxes()[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(Stored("AR0007"), oldDir);
  }
  orl::MessageBoxRecorder boxes({IDYES});
  EXPECT_TRUE(Define(list, newDir, "7", &name));
  EXPECT_EQ(Stored("AR0007"), newDir);
  EXPECT_EQ(list.GetCount(), 1) << "a re-assigned name is listed once";
}

TEST_F(ArchiveDefineTest, StoredFoldersReadBackWithOneTrailingSeparator) {
  CRegistryAccess reg;
  struct Row {
    const char* value;
    const char* stored;
    const char* read;  // GetArchivePath's directory
  };
  const Row rows[] = {
      {"AR0001", "D:\\Fonts", "D:/Fonts/"},  // '\' reads as '/', one separator appended
      {"AR0002", "D:\\Fonts\\", "D:/Fonts/"},
      {"AR0003", "/srv/fonts/", "/srv/fonts/"},
      {"AR0004", "", ""},  // an empty folder stays empty, still found
  };
  for (const Row& r : rows) ASSERT_TRUE(reg.WriteStringValue(CFontArchiveList::kKeyPath, r.value, r.stored));
  CFontArchiveList list;
  for (const Row& r : rows) {
    CString d = "x";
    EXPECT_TRUE(list.GetArchivePath(r.value, d)) << r.value;
    EXPECT_EQ(std::string(d.GetString()), r.read) << r.value;
  }
  // Names compare case-sensitively here; the store keeps one value a name.
  CString d = "x", s;
  EXPECT_FALSE(list.GetArchivePath("ar0001", d));
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_FALSE(reg.ReadStringValue(CFontArchiveList::kKeyPath, "ar0001", s));
  EXPECT_FALSE(list.GetArchivePath("AR0009", d));
  EXPECT_FALSE(reg.ReadStringValue("SOFTWARE\\Brenno\\Tormane\\NOKEY", "AR0001", s));
}

TEST_F(ArchiveDefineTest, AnArchiveDefinedHereIsFoundByTheCommandSystem) {
  const std::string folder = dir + "/zi";
  fs::create_directories(folder);
  CFontArchiveList list;
  CString name;
  ASSERT_TRUE(Define(list, folder, "42", &name));
  ASSERT_EQ(std::string(name.GetString()), "AR0042");
  std::vector<char> path(orl::cmdsys::kPathLength);
  orl::cmdsys::typeface_cpath("0042", "roman     ", "zi", path.data());
  EXPECT_EQ(std::string(path.data()), folder + "/roman.zi");
  std::string d;
  EXPECT_EQ(orl::cmdsys::archive_directory("ar0042", d), 0);
  EXPECT_EQ(d, folder + "/");
  CString mine;
  ASSERT_TRUE(list.GetArchivePath(name, mine));
  EXPECT_EQ(std::string(mine.GetString()), d);
}

}  // namespace
}  // namespace glimret::test
