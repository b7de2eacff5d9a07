// A checked cursor over a byte range, and a growing byte sink.
//
// Every reader of an outside file (record files, ZI files, tables) takes its
// numbers through ByteCursor, so that bounds checking is written once: a read
// that would run past the end returns 0, leaves the position where it was and
// clears ok(); all later reads then fail as well, so a reader may check ok()
// once after a group of reads. Byte order is explicit in every getter.
//
//   ByteCursor c(bytes);
//   auto tag = c.u16le(); auto len = c.u32be();
//   if (!c.ok()) return kDamaged;
//
// ByteSink appends numbers in either byte order to a std::vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace orl {

class ByteCursor {
 public:
  ByteCursor() = default;
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : data_(bytes) {}
  ByteCursor(const void* p, std::size_t n) : data_(static_cast<const std::uint8_t*>(p), n) {}

  bool ok() const { return ok_; }
  std::size_t size() const { return data_.size(); }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  // True when n more bytes can be read.
  bool has(std::size_t n) const { return ok_ && n <= data_.size() - pos_; }

  // Moves to an absolute offset; an offset past the end fails the cursor.
  bool seek(std::size_t off) {
    if (!ok_ || off > data_.size()) return fail();
    pos_ = off;
    return true;
  }
  bool skip(std::size_t n) {
    if (!has(n)) return fail();
    pos_ += n;
    return true;
  }

  std::uint8_t u8() { return has(1) ? data_[pos_++] : (fail(), 0); }
  std::uint16_t u16le() { return static_cast<std::uint16_t>(get(2, false)); }
  std::uint16_t u16be() { return static_cast<std::uint16_t>(get(2, true)); }
  std::uint32_t u32le() { return static_cast<std::uint32_t>(get(4, false)); }
  std::uint32_t u32be() { return static_cast<std::uint32_t>(get(4, true)); }
  std::int16_t i16le() { return static_cast<std::int16_t>(u16le()); }
  std::int16_t i16be() { return static_cast<std::int16_t>(u16be()); }
  std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
  std::int32_t i32be() { return static_cast<std::int32_t>(u32be()); }
  // Reads in the order chosen at run time (big_endian true: most significant first).
  std::uint16_t u16(bool big_endian) { return big_endian ? u16be() : u16le(); }
  std::uint32_t u32(bool big_endian) { return big_endian ? u32be() : u32le(); }

  // Copies n bytes out; on failure nothing is copied.
  bool bytes(void* out, std::size_t n) {
    if (!has(n)) return fail();
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  // A view of the next n bytes (empty and failing when they are not there).
  std::span<const std::uint8_t> view(std::size_t n) {
    if (!has(n)) return (fail(), std::span<const std::uint8_t>{});
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  bool fail() {
    ok_ = false;
    return false;
  }
  std::uint64_t get(int n, bool big) {
    if (!has(static_cast<std::size_t>(n))) return (fail(), 0);
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      std::uint64_t b = data_[pos_ + i];
      v |= big ? b << (8 * (n - 1 - i)) : b << (8 * i);
    }
    pos_ += static_cast<std::size_t>(n);
    return v;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

class ByteSink {
 public:
  std::vector<std::uint8_t>& bytes() { return out_; }
  const std::vector<std::uint8_t>& bytes() const { return out_; }
  std::size_t size() const { return out_.size(); }

  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v, bool big_endian) { put(v, 2, big_endian); }
  void u32(std::uint32_t v, bool big_endian) { put(v, 4, big_endian); }
  void u16le(std::uint16_t v) { put(v, 2, false); }
  void u16be(std::uint16_t v) { put(v, 2, true); }
  void u32le(std::uint32_t v) { put(v, 4, false); }
  void u32be(std::uint32_t v) { put(v, 4, true); }
  void append(const void* p, std::size_t n) {
    auto b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // Overwrites a number already written at byte offset `at` (no growth).
  bool patch_u32(std::size_t at, std::uint32_t v, bool big_endian) {
    if (at > out_.size() || out_.size() - at < 4) return false;
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<std::uint8_t>(v >> (8 * (big_endian ? 3 - i : i)));
    return true;
  }

 private:
  void put(std::uint64_t v, int n, bool big) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * (big ? n - 1 - i : i))));
  }
  std::vector<std::uint8_t> out_;
};

}  // namespace orl
