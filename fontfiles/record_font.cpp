/*
 * Turns calls on a font object into the by-reference calls of the record layer, which take
 * fixed-length keywords and separate text lengths. Opening or creating fills the buffer and the
 * mode letter, and both then go along with each character access. Reads and writes of characters
 * share one path: a write lends the character's own vectors to the codec, a read goes through
 * scratch arrays and is copied out on success. The directory scratch serves both directions, so
 * its contents last only until the next access.
 */
#include "fontfiles/record_font.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "fontfiles/be_codec.h"
#include "fontfiles/char_access.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_file.h"
#include "fontfiles/rws_status.h"
#include "fontfiles/zk_codec.h"

namespace orl::rws {

namespace {
constexpr int kOpLen = 5;
// Pads with blanks to the five characters announced as the text length, so "READ" becomes "READ ";
// a longer word is cut.
std::string keyword(std::string_view op) {
  std::string k(op);
  k.resize(kOpLen, ' ');
  return k;
}
std::string code2(std::string_view f) {
  std::string k(f);
  k.resize(2, ' ');
  return k;
}
}  // namespace

// Zero elements still allocate one, because calloc may return null for an empty request and null
// must mean failure here.
template <class T>
ZeroedArray<T>::ZeroedArray(std::size_t n) : p_(static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)))), n_(n) {
  if (p_ == nullptr) throw std::bad_alloc();
}
template class ZeroedArray<std::int16_t>;
template class ZeroedArray<float>;

// The buffer never gets fewer than 2048 words, since rws_file refuses a smaller capacity for every
// operation, even a close.
RecordFont::RecordFont(int unit, int capacity_words, int max_points)
    : unit_(unit),
      buffer_(static_cast<std::size_t>(std::max(capacity_words, kRecordWords))),
      max_points_(max_points),
      dir_(static_cast<std::size_t>(6 * max_points + 2)),
      area_(static_cast<std::size_t>(2 * max_points + 2)),
      codes_(static_cast<std::size_t>(max_points)),
      x_(static_cast<std::size_t>(max_points)),
      y_(static_cast<std::size_t>(max_points)) {}

// Closes without the save operation and drops the status; call save() and close() yourself to
// learn of a write failure.
RecordFont::~RecordFont() { close(); }

int RecordFont::file(int op, const std::string& path) {
  int st = 0, cap = capacity();
  rws_file(&op, &unit_, path.c_str(), buffer_.data(), &cap, &mode_, &st, static_cast<int>(path.size()), 1);
  return st;
}

int RecordFont::open(const std::string& path, bool read_only, bool record_mode) {
  // A blank leaves the choice to the open, which writes the letter it picked back into mode_.
  mode_ = record_mode ? 'b' : ' ';
  return file(read_only ? 4 : 1, path);
}

int RecordFont::create(const std::string& path, std::string_view name, std::string_view format) {
  int st = file(2, path);
  if (st == kOk)
    rws_init_header(buffer_.data(), name.data(), format.data(), static_cast<int>(name.size()),
                    static_cast<int>(format.size()));
  return st;
}

std::int16_t* RecordFont::header() {
  settle_index(buffer_.data());
  return buffer_.data();
}

int RecordFont::save() { return file(3, ""); }
int RecordFont::close() { return file(5, ""); }

std::string RecordFont::format() const { return std::string(header_format(buffer_.data())); }

void RecordFont::prepare_write(Character& c, bool build_dir) {
  c.header[kSlotPoints] = static_cast<float>(c.codes.size());
  if (build_dir) {
    int n = c.size(), cap = static_cast<int>(dir_.size()), st = 0;
    pack_contour_directory(c.codes.data(), c.x.data(), c.y.data(), &n, dir_.data(), &cap, &st);
  } else {
    std::copy(c.dir.begin(), c.dir.end(), dir_.begin());
  }
}

// After a read: the first n points of the scratch arrays and the directory
// go into the character.
void RecordFont::take_points(Character& c, int n) {
  n = std::clamp(n, 0, max_points_);
  c.codes.assign(codes_.begin(), codes_.begin() + n);
  c.x.assign(x_.begin(), x_.begin() + n);
  c.y.assign(y_.begin(), y_.begin() + n);
  // The first two words hold the directory's length in words as high * 2048 + low: {0, 2} gives 2,
  // {1, 5} gives 2053. The clamp keeps both length words and stops a damaged length from reading
  // past the scratch.
  long dlen = static_cast<long>(dir_[0]) * 2048 + dir_[1];
  c.dir.assign(dir_.begin(), dir_.begin() + std::clamp<long>(dlen, 2, static_cast<long>(dir_.size())));
}

int RecordFont::access(bool zk_family, bool plain, float precision, std::string_view op, int* number, Character& c,
                       std::string_view format) {
  std::string k = keyword(op), f = code2(format.empty() ? std::string_view(this->format()) : format);
  const CharOp kind = char_op(k.c_str(), kOpLen);
  const bool read = kind == CharOp::Read || kind == CharOp::Next || kind == CharOp::Prev || kind == CharOp::Other;
  const bool write = kind == CharOp::Write || kind == CharOp::New || (zk_family && kind == CharOp::App);
  int dcap = static_cast<int>(dir_.size()), acap = static_cast<int>(area_.size()), st = 0, cap = capacity();
  // A write hands the character's own arrays to the codec, which changes
  // them as the format says (ZK: x from the x minimum; BE: conics to cubics);
  // a read fills the scratch arrays, large enough for any character.
  std::int16_t* codes = codes_.data();
  float *x = x_.data(), *y = y_.data();
  int pcap = max_points_;
  if (write) {
    if (c.size() > max_points_) return kNoRoom;
    c.header[kSlotPoints] = static_cast<float>(c.size());
    // A character that was read carries its directory, and a BE write reuses it. After changing
    // the points, set c.dir back to {0, 2} to have it rebuilt.
    if (!zk_family) prepare_write(c, directory_contours(c.dir.data()) == 0);
    codes = c.codes.data();
    x = c.x.data();
    y = c.y.data();
    pcap = c.size();
  }
  if (zk_family)
    rws_char_zk(k.c_str(), &unit_, number, &mode_, f.c_str(), buffer_.data(), &cap, c.header.data(), dir_.data(), &dcap,
                area_.data(), &acap, codes, x, y, &pcap, &st, kOpLen, 1, 2);
  else
    (plain ? rwbbe : rws_char_be)(k.c_str(), &unit_, number, &mode_, f.c_str(), &precision, buffer_.data(), &cap,
                                  c.header.data(), dir_.data(), &dcap, area_.data(), &acap, codes, x, y, &pcap, &st,
                                  kOpLen, 1, 2);
  if (read && st == kOk) take_points(c, static_cast<int>(c.header[kSlotPoints]));
  // The ZK codec built the directory in the scratch; a BE write leaves c.dir alone.
  if (write && zk_family) {
    long dlen = static_cast<long>(dir_[0]) * 2048 + dir_[1];
    c.dir.assign(dir_.begin(), dir_.begin() + std::clamp<long>(dlen, 2, static_cast<long>(dir_.size())));
  }
  return st;
}

int RecordFont::zk(std::string_view op, int* number, Character& c, std::string_view format) {
  return access(true, false, 0.0f, op, number, c, format);
}

int RecordFont::be(std::string_view op, int* number, Character& c, bool plain, float precision,
                   std::string_view format) {
  return access(false, plain, precision, op, number, c, format);
}

}  // namespace orl::rws
