// Typed C++ access to a record-file font, over the by-reference routines.
//
//   orl::rws::RecordFont f(11);               // unit 11, default buffer
//   if (f.create(path, "FONT", "zk")) ...     // statuses are RwsStatus
//   orl::rws::Character c = ...;              // header, codes, x, y
//   int n = 65; f.write_zk("WRITE", &n, c);
//   f.save(); f.close();                      // the destructor also closes
//
// A RecordFont owns the unit's buffer and mode letter and scratch arrays
// for the directory and the point area; one object per open unit.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fontfiles/char_record.h"

namespace orl::rws {

// One character as the codecs see it.
struct Character {
  std::array<float, kCharHeaderSlots> header{};
  std::vector<std::int16_t> dir{0, 2};  // ContourDirectory words
  std::vector<std::int16_t> codes;      // PointKind per point
  std::vector<float> x, y;

  Character() {
    header[kSlotM] = 3;
    header[kSlotPartB] = 12;
    header[kSlotScale] = 1;
  }
  int number() const { return static_cast<int>(header[kSlotNumber]); }
  int size() const { return static_cast<int>(codes.size()); }
  void add(std::int16_t code, float px, float py) {
    codes.push_back(code);
    x.push_back(px);
    y.push_back(py);
    header[kSlotPoints] = static_cast<float>(codes.size());
  }
};

// An array of zeros taken from the allocator already zeroed (calloc): a
// large one comes as fresh pages that the system zeroes when they are first
// touched, so the part of a buffer a font never fills costs nothing.
template <class T>
class ZeroedArray {
 public:
  explicit ZeroedArray(std::size_t n);
  T* data() const { return p_.get(); }
  std::size_t size() const { return n_; }
  T* begin() const { return p_.get(); }
  T* end() const { return p_.get() + n_; }
  T& operator[](std::size_t i) const { return p_.get()[i]; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> p_;
  std::size_t n_;
};

class RecordFont {
 public:
  explicit RecordFont(int unit, int capacity_words = 400000, int max_points = 65535);
  ~RecordFont();
  RecordFont(const RecordFont&) = delete;
  RecordFont& operator=(const RecordFont&) = delete;

  int open(const std::string& path, bool read_only = false, bool record_mode = false);
  int create(const std::string& path, std::string_view name, std::string_view format);
  int save();
  int close();

  int unit() const { return unit_; }
  char mode() const { return mode_; }
  // The header words, its index entries in their stored order.
  std::int16_t* header();
  int capacity() const { return static_cast<int>(buffer_.size()); }
  std::string format() const;  // header word 49

  // ZK family (the format of the header unless given): READ/NEXT/PREV fill
  // c, WRITE/NEW/APP store it (its directory is built by the codec). The
  // codecs encode only for these keywords: OVER stores the point area as it
  // stands and is meant for rws_char itself.
  int zk(std::string_view op, int* number, Character& c, std::string_view format = {});
  // BE family through rws_char_be (conic segments in, x from the x minimum
  // out) or, with plain = true, through rwbbe (points as they are). WRITE and
  // NEW store; the directory is built from the points unless c.dir holds one.
  int be(std::string_view op, int* number, Character& c, bool plain = false, float precision = 1000.0f,
         std::string_view format = {});

 private:
  int file(int op, const std::string& path);
  void prepare_write(Character& c, bool build_dir);
  void take_points(Character& c, int n);
  int access(bool zk_family, bool plain, float precision, std::string_view op, int* number, Character& c,
             std::string_view format);

  int unit_;
  ZeroedArray<std::int16_t> buffer_;
  char mode_ = ' ';
  int max_points_;
  ZeroedArray<std::int16_t> dir_, area_;
  ZeroedArray<std::int16_t> codes_;  // read scratch of max_points
  ZeroedArray<float> x_, y_;
};

}  // namespace orl::rws
