// Test fonts for the checker: written and read back through the font-file
// libraries (Zeprin for BE, Krastel for ZK), with outlines of known faults.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/krastel/krastel.h"
#include "outside/plindo/plindo.h"
#include "outside/zeprin/zeprin.h"

namespace orlisk::test {

namespace fs = std::filesystem;
using contourcheck::Format;
using contourcheck::PointArrays;
using contourcheck::test::arrays;
using contourcheck::test::same;

// Each object owns one directory: the constructor makes it and the destructor removes it with its
// contents. A copy would hold the same path, and the first of the two destroyed would delete the
// files of both.
class Scratch {
 public:
  Scratch() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable local string
    // rather than a literal.
    std::string t = (fs::temp_directory_path() / "orlisk_drv_XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
  }
  ~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return (fs::path(dir_) / name).string(); }

 private:
  std::string dir_;
};

using Font = std::map<unsigned, PointArrays>;

// The outlines, by fault. BE and ZK share the square's corner form.
const PointArrays kOpenSquare = arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}});
// The fifth point returns to (0, 0); that return is all that kOpenSquare lacks.
const PointArrays kClosedSquare = arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}});
const PointArrays kSquareAndStray =
    arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}, {12, 300, 300}});
const PointArrays kBigSquare = arrays({{12, 0, 0}, {13, 0, 700}, {13, 600, 700}, {13, 600, 0}, {13, 0, 0}});
// A cubic arch whose top (an extreme) has no anchor.
const PointArrays kArch = arrays({{12, 0, 0}, {14, 0, 70}, {14, 100, 70}, {15, 100, 0}, {13, 0, 0}});

// The ASSERT macros return from this void function only; the calling test runs on unless it looks
// for the failure itself. Characters are saved in ascending number, the order of the map.
void write_font(const std::string& path, Format f, const Font& chars) {
  BrennoFileAccessParam r;
  if (f == Format::ZK) r.m_nFileKind = kFileKindZK;
  std::snprintf(r.m_szFilePath, sizeof r.m_szFilePath, "%s", path.c_str());
  r.m_nUnit = 40;
  r.m_nFlag = 1;
  ASSERT_EQ(r.AllocIOBuffer(), 1);
  std::uint16_t header[kFontHeaderWords];
  auto open = f == Format::ZK ? Krastel_OpenFont : Zeprin_OpenFont;
  auto save = f == Format::ZK ? Krastel_SaveCharKXY : Zeprin_SaveCharKXY;
  auto close = f == Format::ZK ? Krastel_CloseFont : Zeprin_CloseFont;
  ASSERT_EQ(open(&r, header), 0);
  for (const auto& [n, pts] : chars) {
    ZKCharData ch;
    // The header word has 16 bits, so keys must stay within 65535; 65537 would be saved as 1.
    ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(n);
    ASSERT_TRUE(contourcheck::store_points(ch, f, pts));
    ASSERT_EQ(save(&r, static_cast<std::int32_t>(n), &ch), 0);
  }
  ASSERT_EQ(close(&r), 0);
}

// Returns an empty map when the font can't be opened, so a test should compare the content and not
// just call this.
Font read_font(const std::string& path, Format f, std::string* header_name = nullptr) {
  Font out;
  BrennoFileAccessParam r;
  if (f == Format::ZK) r.m_nFileKind = kFileKindZK;
  std::snprintf(r.m_szFilePath, sizeof r.m_szFilePath, "%s", path.c_str());
  r.m_nUnit = 41;
  r.m_nFlag = 4;
  r.AllocIOBuffer();
  std::uint16_t header[kFontHeaderWords] = {};
  auto open = f == Format::ZK ? Krastel_OpenFont : Zeprin_OpenFont;
  auto get = f == Format::ZK ? Krastel_GetCharKXY : Zeprin_GetCharKXY;
  auto close = f == Format::ZK ? Krastel_CloseFont : Zeprin_CloseFont;
  if (open(&r, header) != 0) return out;
  if (header_name) *header_name = reinterpret_cast<const char*>(header) + 18;
  // Copies exactly five characters, blank included and without a terminating zero.
  std::memcpy(r.m_szMode, "next ", 5);
  long n = -1;
  for (;;) {
    ZKCharData ch;
    if (get(&r, static_cast<std::int32_t>(n), &ch) != 0) break;
    unsigned got = ch.m_header[ZKCharData::kCharNumber];
    // A number of 0 or the number just asked for also ends the loop; without this test a repeated
    // answer would keep it running for good.
    if (got == 0 || static_cast<long>(got) == n) break;
    n = got;
    // Indexing creates the entry first, so a character that was read is in the map even if it
    // yields no points.
    contourcheck::load_points(ch, out[got]);
  }
  close(&r);
  return out;
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace orlisk::test
