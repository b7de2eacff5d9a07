/*
 * Reads the directory straight from disk, first the count and then one entry at a time, and stops
 * at the first match without reading the table's own data.
 */
#include "import/cff_table.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fontfiles/byte_cursor.h"

namespace {

constexpr int kFound = 0;
constexpr int kCannotOpen = 3;
constexpr int kNotFound = 4;

// unique_ptr calls this only for a non-null handle, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads exactly n bytes at `pos`; false on a seek or short read.
bool read_at(std::FILE* f, long pos, void* out, std::size_t n) {
  return std::fseek(f, pos, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

}  // namespace

int find_cff_table(const char* path, std::int32_t* offset, std::int32_t* length) {
  // Cleared before the first return, so every failure leaves zeros; either pointer may be null.
  if (offset != nullptr) *offset = 0;
  if (length != nullptr) *length = 0;
  if (path == nullptr) return kCannotOpen;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return kCannotOpen;

  std::array<std::uint8_t, 2> count_bytes{};
  if (!read_at(file.get(), 4, count_bytes.data(), count_bytes.size())) return kNotFound;
  const unsigned count = orl::ByteCursor(count_bytes).u16be();

  for (unsigned i = 0; i < count; ++i) {
    std::array<std::uint8_t, 16> entry{};
    // Entry 2 sits at 12 + 16 * 2 = byte 44; a count larger than the file holds ends in a short
    // read here.
    if (!read_at(file.get(), 12 + 16 * static_cast<long>(i), entry.data(), entry.size())) return kNotFound;
    if (std::memcmp(entry.data(), "CFF ", 4) != 0) continue;
    orl::ByteCursor c(entry);
    c.skip(8);  // tag and checksum
    const auto off = static_cast<std::int32_t>(c.u32be());
    const auto len = static_cast<std::int32_t>(c.u32be());
    if (offset != nullptr) *offset = off;
    if (length != nullptr) *length = len;
    return kFound;
  }
  return kNotFound;
}
