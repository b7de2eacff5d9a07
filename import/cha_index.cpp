// The rows of a layout table by one key (see cha_index.h).
#include "import/cha_index.h"

#include <cstring>

namespace {
constexpr int kText = 0, kShort = 1;
}  // namespace

ChaKeyIndex::ChaKeyIndex(ChaTable table, int key) : table_(table), key_(key) {
  // Only a key of one column: ChaLookup walks its columns one after the
  // other, which a list of rows per value would not keep.
  if (key <= 0 || ChaCountKey(table, key) != 1) return;
  const void* values = ChaGetValueById(table, key);
  if (values == nullptr) return;
  type_ = ChaGetKeyType(table, key);
  const std::int32_t n = ChaGetNoOfEntries(table);
  for (std::int32_t r = 0; r < n; ++r) {
    if (type_ == kText) {
      const char* s = static_cast<char* const*>(values)[r];
      if (s != nullptr && *s != '\0') by_text_[s].push_back(r);
    } else if (type_ == kShort) {
      by_number_[static_cast<const std::int16_t*>(values)[r]].push_back(r);
    } else {
      by_number_[static_cast<const std::int32_t*>(values)[r]].push_back(r);
    }
  }
}

const std::vector<std::int32_t>* ChaKeyIndex::rows_of(const void* value) const {
  if (type_ == kText) {
    const auto it = by_text_.find(static_cast<const char*>(value));
    return it == by_text_.end() ? nullptr : &it->second;
  }
  const std::int32_t v =
      type_ == kShort ? *static_cast<const std::int16_t*>(value) : *static_cast<const std::int32_t*>(value);
  const auto it = by_number_.find(v);
  return it == by_number_.end() ? nullptr : &it->second;
}

std::int16_t ChaKeyIndex::lookup(int dst, const void* value, std::int16_t* count, void* results,
                                 std::int16_t limit) const {
  if (type_ < 0 || count == nullptr || dst == -1 || value == nullptr || results == nullptr || limit <= 0)
    return ChaLookup(table_, key_, dst, value, count, results, limit);
  *count = 0;
  const std::vector<std::int32_t>* rows = rows_of(value);
  if (rows == nullptr) return 0;
  // Each row's present values, as ChaLookup takes them, after those before.
  const int dst_type = dst == 0 ? -1 : ChaGetKeyType(table_, dst);
  const std::size_t size = dst_type == kText ? sizeof(char*) : dst_type == kShort ? sizeof(std::int16_t)
                                                                                  : sizeof(std::int32_t);
  for (const std::int32_t row : *rows) {
    std::int16_t taken = 0;
    ChaLookup(table_, 0, dst, &row, &taken, static_cast<char*>(results) + size * static_cast<std::size_t>(*count),
              static_cast<std::int16_t>(limit - *count));
    *count = static_cast<std::int16_t>(*count + taken);
    if (*count >= limit) return 1;
  }
  return 0;
}
