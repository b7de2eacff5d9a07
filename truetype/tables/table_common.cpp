/*
 * Hands serialised tables to the font container, reads font information items, rounds and clamps
 * numbers, and passes on the builders' messages. Item lookups go through info_item(), which treats
 * a missing and an empty item alike; info_number() falls back on info_text() for items that hold
 * text. The message list and the sink are shared by the whole process, so both outlast a single
 * font.
 */
#include "truetype/tables/table_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orl::truetype {

TtStatus add_table_bytes(SfntFile* f, std::uint32_t tag, const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() > 0xFFFFFFF0u) return kTtBadValue;
  const std::size_t rounded = (bytes.size() + 3) & ~std::size_t(3);
  SfntTable t;
  t.tag = tag;
  t.length = static_cast<std::uint32_t>(bytes.size());
  // An empty table still gets a 4-byte buffer, so a null pointer here means that memory ran out.
  t.data = tt_malloc(rounded == 0 ? 4 : rounded);
  if (t.data == nullptr) return kTtNoMemory;
  if (!bytes.empty()) std::memcpy(t.data, bytes.data(), bytes.size());
  TtStatus st = add_sfnt_table(f, t);
  // The container takes the buffer over only on success, so after a failure it is still ours to
  // free.
  if (st != 0) tt_free(t.data);
  return st;
}

std::int32_t nearest(double x) {
  double r = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
  // NaN is the one value unequal to itself; it becomes 0, because casting it to an integer is
  // undefined.
  if (!(r == r)) return 0;
  if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

std::int32_t scaled_metric(std::int32_t value, float scale) {
  const float product = static_cast<float>(value) * scale;
  return nearest(static_cast<double>(product));
}

std::int16_t clamp_i16(std::int32_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<std::int16_t>(v);
}

const FontInfoItem* info_item(const FontInfoTable& t, int keyword) {
  // Keywords count from 1, so keyword 22 reads items[21]; testing for values below 1 first keeps
  // the cast from wrapping.
  if (keyword < 1 || static_cast<std::size_t>(keyword) > t.items.size()) return nullptr;
  const FontInfoItem& it = t.items[static_cast<std::size_t>(keyword - 1)];
  return it.data_length != 0 ? &it : nullptr;
}

bool info_number(const FontInfoTable& t, int keyword, std::int32_t& out) {
  const FontInfoItem* it = info_item(t, keyword);
  if (it == nullptr) return false;
  if (it->kind == 0) {
    out = static_cast<std::int32_t>(it->number);
    return true;
  }
  std::string text;
  if (!info_text(t, keyword, text)) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // strtol leaves end at the start when it reads no digits: "12 pt" gives 12, "pt" gives false.
  if (end == text.c_str()) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool info_text(const FontInfoTable& t, int keyword, std::string& out) {
  const FontInfoItem* it = info_item(t, keyword);
  if (it == nullptr || it->kind == 0) return false;
  // The smaller of the two lengths keeps the copy inside the bytes held.
  const std::size_t n = std::min<std::size_t>(it->data_length, it->bytes.size());
  out.assign(reinterpret_cast<const char*>(it->bytes.data()), n);
  return true;
}

bool is_true_prefix(std::string_view text) {
  return !text.empty() && text.size() <= 4 && std::string_view("true").substr(0, text.size()) == text;
}

namespace {
std::vector<std::string>& message_list() {
  static std::vector<std::string> list;
  return list;
}
TableMessageSink& message_sink() {
  static TableMessageSink sink = nullptr;
  return sink;
}
}  // namespace

void table_message(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (message_sink() != nullptr) message_sink()(0, text.c_str());
  message_list().push_back(text);
}

TableMessageSink set_table_message_sink(TableMessageSink sink) {
  const TableMessageSink previous = message_sink();
  message_sink() = sink;
  return previous;
}
const std::vector<std::string>& table_messages() { return message_list(); }
void clear_table_messages() { message_list().clear(); }

}  // namespace orl::truetype
