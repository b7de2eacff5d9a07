// Typed metrics and coordinates: arbitrary text through the whole-number
// reader of the in-place edits, and arbitrary record fields and typed values
// through the info form's commit rule. The reader takes exactly an optional
// '-' and digits within int; the commit stores values inside the record's
// 16-bit fields and keeps total = LSB + width + RSB when the total is
// left as shown.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/app/coord_edit.h"
#include "editor/app/metrics_frame.h"

namespace {
std::uint16_t Word(const std::uint8_t*& p, const std::uint8_t* end) {
  std::uint16_t v = 0;
  for (int i = 0; i < 2 && p < end; ++i) v = static_cast<std::uint16_t>(v | (*p++ << (8 * i)));
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* end = data + size;
  const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::string text(reinterpret_cast<const char*>(data), nul ? static_cast<std::size_t>(nul - data) : size);
  int value = 0;
  if (glimret::ParseWholeNumber(text.c_str(), &value)) {
    const std::size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() <= digits) __builtin_trap();
    for (std::size_t i = digits; i < text.size(); ++i)
      if (text[i] < '0' || text[i] > '9') __builtin_trap();
    if (std::strtoll(text.c_str(), nullptr, 10) != value) __builtin_trap();
  }
  const std::uint8_t* p = nul ? nul + 1 : end;
  ZKCharData ch;
  ch.m_header[ZKCharData::kLeftSideBearing] = Word(p, end);
  ch.m_header[ZKCharData::kRightSideBearing] = Word(p, end);
  ch.m_header[ZKCharData::kBlackWidth] = Word(p, end);
  ch.m_header[ZKCharData::kAdvanceWidth] = Word(p, end);
  const int lsb = static_cast<std::int16_t>(Word(p, end)) * (1 + (Word(p, end) & 3));
  const int rsb = static_cast<std::int16_t>(Word(p, end)) * (1 + (Word(p, end) & 3));
  const int oldTotal = ch.m_header[ZKCharData::kAdvanceWidth];
  const int total = (Word(p, end) & 1) ? oldTotal : static_cast<std::int16_t>(Word(p, end)) * 3;
  const glimret::MetricsValues v = glimret::ApplyMetricsEntry(ch, lsb, rsb, total, oldTotal);
  if (v.lsb < -32768 || v.lsb > 32767 || v.rsb < -32768 || v.rsb > 32767 || v.total < 0 || v.total > 65535)
    __builtin_trap();
  if (ch.SignedWord(ZKCharData::kLeftSideBearing) != v.lsb || ch.SignedWord(ZKCharData::kRightSideBearing) != v.rsb ||
      ch.m_header[ZKCharData::kAdvanceWidth] != v.total)
    __builtin_trap();
  const long sum = static_cast<long>(v.lsb) + ch.m_header[ZKCharData::kBlackWidth] + v.rsb;
  if (total == oldTotal && sum >= 0 && sum <= 65535 && v.total != sum) __builtin_trap();
  return 0;
}
