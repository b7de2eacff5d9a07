#include "fontfiles/record_font.h"

#include <algorithm>
#include <cstring>

#include "fontfiles/be_codec.h"
#include "fontfiles/char_access.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_file.h"
#include "fontfiles/rws_status.h"
#include "fontfiles/zk_codec.h"

namespace orl::rws {

namespace {
constexpr int kOpLen = 5;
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

RecordFont::RecordFont(int unit, int capacity_words, int max_points)
    : unit_(unit),
      buffer_(static_cast<std::size_t>(std::max(capacity_words, kRecordWords)), 0),
      max_points_(max_points),
      dir_(static_cast<std::size_t>(6 * max_points + 2), 0),
      area_(static_cast<std::size_t>(2 * max_points + 2), 0) {}

RecordFont::~RecordFont() { close(); }

int RecordFont::file(int op, const std::string& path) {
  int st = 0, cap = capacity();
  rws_file(&op, &unit_, path.c_str(), buffer_.data(), &cap, &mode_, &st, static_cast<int>(path.size()), 1);
  return st;
}

int RecordFont::open(const std::string& path, bool read_only, bool record_mode) {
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

void RecordFont::take_points(Character& c, int n) {
  c.codes.resize(static_cast<std::size_t>(n));
  c.x.resize(static_cast<std::size_t>(n));
  c.y.resize(static_cast<std::size_t>(n));
  long dlen = static_cast<long>(dir_[0]) * 2048 + dir_[1];
  c.dir.assign(dir_.begin(), dir_.begin() + std::clamp<long>(dlen, 2, static_cast<long>(dir_.size())));
}

int RecordFont::zk(std::string_view op, int* number, Character& c, std::string_view format) {
  std::string k = keyword(op), f = code2(format.empty() ? std::string_view(this->format()) : format);
  const int n = std::min(c.size(), max_points_);
  // The arrays the codec reads or fills: the character's own, grown to the
  // largest character for a read.
  c.codes.resize(static_cast<std::size_t>(max_points_));
  c.x.resize(static_cast<std::size_t>(max_points_));
  c.y.resize(static_cast<std::size_t>(max_points_));
  int dcap = static_cast<int>(dir_.size()), acap = static_cast<int>(area_.size()), pcap = max_points_, st = 0,
      cap = capacity();
  c.header[kSlotPoints] = static_cast<float>(n);
  rws_char_zk(k.c_str(), &unit_, number, &mode_, f.c_str(), buffer_.data(), &cap, c.header.data(), dir_.data(),
              &dcap, area_.data(), &acap, c.codes.data(), c.x.data(), c.y.data(), &pcap, &st, kOpLen, 1, 2);
  CharOp kind = char_op(k.c_str(), kOpLen);
  bool read = kind == CharOp::Read || kind == CharOp::Next || kind == CharOp::Prev;
  take_points(c, read && st == kOk ? static_cast<int>(c.header[kSlotPoints]) : n);
  return st;
}

int RecordFont::be(std::string_view op, int* number, Character& c, bool plain, float precision,
                   std::string_view format) {
  std::string k = keyword(op), f = code2(format.empty() ? std::string_view(this->format()) : format);
  const int n = std::min(c.size(), max_points_);
  CharOp kind = char_op(k.c_str(), kOpLen);
  bool write = kind == CharOp::Write || kind == CharOp::New;
  if (write) prepare_write(c, directory_contours(c.dir.data()) == 0);
  c.codes.resize(static_cast<std::size_t>(max_points_));
  c.x.resize(static_cast<std::size_t>(max_points_));
  c.y.resize(static_cast<std::size_t>(max_points_));
  c.header[kSlotPoints] = static_cast<float>(n);
  int dcap = static_cast<int>(dir_.size()), acap = static_cast<int>(area_.size()), pcap = max_points_, st = 0,
      cap = capacity();
  auto call = plain ? rwbbe : rws_char_be;
  call(k.c_str(), &unit_, number, &mode_, f.c_str(), &precision, buffer_.data(), &cap, c.header.data(),
       dir_.data(), &dcap, area_.data(), &acap, c.codes.data(), c.x.data(), c.y.data(), &pcap, &st, kOpLen, 1, 2);
  bool read = kind == CharOp::Read || kind == CharOp::Next || kind == CharOp::Prev;
  take_points(c, read && st == kOk ? static_cast<int>(c.header[kSlotPoints]) : n);
  return st;
}

}  // namespace orl::rws
