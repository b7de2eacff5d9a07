// The registry store shared by the suite's programs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/core/registry.h"

namespace {

const char* kArchives = "SOFTWARE\\Brenno\\Tormane\\ARCHIVES";

// Each test starts and ends without a store file, so no values pass from one test to another
// through the disk.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(orl::RegistryStorePath()); }
  void TearDown() override { std::filesystem::remove(orl::RegistryStorePath()); }
  // The size counts the terminating zero, as REG_SZ data requires. A failed ASSERT here leaves
  // only this helper; the calling test goes on.
  static void set(HKEY key, const char* name, const std::string& value) {
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
  }
  // Collects the values by asking for index 0, 1, 2 and so on until the store reports that there
  // are no more items.
  static std::map<std::string, std::string> values(HKEY key) {
    std::map<std::string, std::string> out;
    for (DWORD i = 0;; ++i) {
      char name[256];
      BYTE data[512];
      // Both lengths go in as buffer sizes and come back as used sizes, so they must be set anew
      // in each round; otherwise a short value would shrink the room for the next.
      DWORD nlen = sizeof name, dlen = sizeof data, type = 0;
      LONG rc = RegEnumValue(key, i, name, &nlen, nullptr, &type, data, &dlen);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, ERROR_SUCCESS);
      EXPECT_EQ(type, REG_SZ);
      // The returned name length leaves out the terminating zero.
      EXPECT_EQ(nlen, std::strlen(name));
      out[name] = reinterpret_cast<char*>(data);
    }
    return out;
  }
};

TEST_F(Registry, WrittenValuesAreFoundByAnyProgram) {
  HKEY key = nullptr;
  // Opening does not create: a missing key gives an error and a null handle.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kArchives, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kArchives, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  set(key, "AR0012", "D:\\fonts");
  set(key, "AR2000", "/srv/archive/");
  set(key, "AR0012", "D:\\fonts\\new");  // replaces
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Another opener, another spelling of the path.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software/brenno/tormane/archives", 0, KEY_READ, &key), ERROR_SUCCESS);
  auto v = values(key);
  // Three writes leave two values, because the second write to AR0012 replaced the first.
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(v["AR0012"], "D:\\fonts\\new");
  EXPECT_EQ(v["AR2000"], "/srv/archive/");
  // A read-only key refuses writes.
  EXPECT_EQ(RegSetValueEx(key, "AR1", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_ACCESS_DENIED);
  // Small buffers are reported, not overrun.
  char name[3];
  // Both names have six characters, so three bytes are too few whichever value comes first.
  DWORD nlen = sizeof name;
  EXPECT_EQ(RegEnumValue(key, 0, name, &nlen, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  char name2[16];
  BYTE data[4];
  DWORD n2 = sizeof name2, dlen = sizeof data;
  EXPECT_EQ(RegEnumValue(key, 0, name2, &n2, nullptr, nullptr, data, &dlen), ERROR_MORE_DATA);
  // The length comes back as more than the four bytes offered, which tells the caller that a
  // larger buffer is needed.
  EXPECT_GT(dlen, 4u);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(orl::RegistryStorePath()));
}

// Writes that the store would not be able to give back unchanged are refused with an error instead
// of being stored in part.
TEST_F(Registry, RefusesWhatTheStoreCannotHold) {
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "bad[key]", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char* two_lines = "a\nb";
  // The four bytes are 'a', the line break, 'b' and the terminating zero, so the line break is the
  // reason for the refusal and not a missing terminator.
  EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(two_lines), 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(key, "a=b", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(key, "v", 0, 4 /* REG_DWORD */, reinterpret_cast<const BYTE*>("x"), 2),
            ERROR_INVALID_PARAMETER);
  // A created key without values opens in this process.
  HKEY again = nullptr;
  // The key was created in capitals and is opened in lower case while the first handle is still
  // open.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\t", 0, KEY_READ, &again), ERROR_SUCCESS);
  RegCloseKey(again);
  RegCloseKey(key);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // Only handles from an open or create call can be closed; the predefined roots are refused just
  // like null.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ForeignStoreFindsNothingAndStaysAsItIs) {
  // The fixture removes only the file, and the folder may not exist yet when this test runs first.
  std::filesystem::create_directories(std::filesystem::path(orl::RegistryStorePath()).parent_path());
  // The length is passed explicitly because the text begins with a zero byte, which would
  // otherwise end the string at once.
  const std::string junk("\x00\x01garbage without sections\xff\n=x\n", 30);
  {
    // The inner scope closes the stream, so the bytes are on disk before the registry reads them.
    std::ofstream out(orl::RegistryStorePath(), std::ios::binary);
    out << junk;
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Foreign", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  std::ifstream in(orl::RegistryStorePath(), std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A lookup in a store it cannot make sense of must not rewrite or tidy the file.
  EXPECT_EQ(back, junk);
}

}  // namespace
