/*
 * Rounds reals to integers, packs numbers into byte buffers and condenses measured stem values
 * into line lists. For the condensing, group_stem_values sorts the values beside their 25-unit
 * steps, equal_value_run walks the runs of equal steps, and add_value_group appends one entry per
 * group, calling line_list_grow when the list is full. The read_ and put_ routines that take a
 * position return the one behind the bytes handled, so calls can be chained. The settings defined
 * at the top are not used by the routines here.
 */
#include "stems/stem_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stems/point_routines.h"
#include "stems/stem_memory.h"

namespace orl::stems {

int16_t stem_option_word = 0;
float stem_x_width_setting = 0.0f;
float stem_y_width_setting = 0.0f;

// memmove allows the two ranges to overlap; a count of 0 skips the call, so the pointers are then
// not looked at.
void* stem_copy_bytes(const void* src, void* dst, std::size_t count) {
  if (count) std::memmove(dst, src, count);
  return dst;
}

int stem_compare_bytes(const void* a, const void* b, std::size_t count) {
  return count ? std::memcmp(a, b, count) : 0;
}

namespace {
// The limits lie just inside the 64-bit range (about 9.22e18), because casting a double outside it
// is undefined. 2.5 gives 3 and -2.5 gives -3.
int64_t nint64(double v) {
  if (std::isnan(v)) return 0;
  double r = v >= 0 ? v + 0.5 : v - 0.5;
  if (r >= 9.2e18) return INT64_MAX;
  if (r <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(r);  // truncates toward zero
}
}  // namespace

double round_half_away(double v) { return std::trunc(v >= 0 ? v + 0.5 : v - 0.5); }

// The cast through the unsigned type keeps the low bits. A saturated value therefore does not stay
// large: INT64_MAX ends as -1 and INT64_MIN as 0, here and in round_to_long.
int16_t round_to_int(double v) { return static_cast<int16_t>(static_cast<uint16_t>(nint64(v))); }
int32_t round_to_long(double v) { return static_cast<int32_t>(static_cast<uint32_t>(nint64(v))); }

// Keeps the low byte but forces the sign bit for negative input: -200 (0xFF38) gives 0xB8, that is
// -72. A positive value with bit 7 set still turns negative: 200 gives -56.
int8_t to_signed_byte(int16_t v) {
  uint8_t b = static_cast<uint8_t>(v & 0xFF);
  if (v < 0) b |= 0x80;
  return static_cast<int8_t>(b);
}

int16_t peek_short(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

int32_t read_long_bytes(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

const uint8_t* read_short(int16_t& out, const uint8_t* p) {
  out = peek_short(p);
  return p + 2;
}

const uint8_t* read_long(int32_t& out, const uint8_t* p) {
  out = read_long_bytes(p);
  return p + 4;
}

uint8_t* put_short(int16_t v, uint8_t* p) {
  std::memcpy(p, &v, 2);
  return p + 2;
}

uint8_t* put_long(int32_t v, uint8_t* p) {
  std::memcpy(p, &v, 4);
  return p + 4;
}

uint8_t* put_float(double v, uint8_t* p) {
  float f = static_cast<float>(v);
  std::memcpy(p, &f, 4);
  return p + 4;
}

// The product wraps to 16 bits: 20000 with factor 2 is stored as -25536. Only the destination
// position is returned, so the caller advances src itself.
uint8_t* scale_short(const uint8_t* src, double factor, uint8_t* dst) {
  return put_short(round_to_int(peek_short(src) * factor), dst);
}

// Insertion sort by signed key that carries each tag along; the strict comparison keeps equal keys
// in their former order.
void sort_bytes_tagged(int8_t* keys, uint8_t* tags, int16_t count) {
  for (int i = 1; i < count; ++i) {
    int8_t k = keys[i];
    uint8_t t = tags[i];
    int j = i - 1;
    for (; j >= 0 && keys[j] > k; --j) {
      keys[j + 1] = keys[j];
      tags[j + 1] = tags[j];
    }
    keys[j + 1] = k;
    tags[j + 1] = t;
  }
}

int16_t line_list_grow(StemLineList& l) {
  std::size_t old_n = l.capacity > 0 ? static_cast<std::size_t>(l.capacity) : 0;
  std::size_t new_n = old_n + 50;
  // A list loaded from a hint job holds one first value behind its capacity.
  if (!grow_array(l.first, old_n + 1, new_n + 1) || !grow_array(l.second, old_n, new_n) ||
      !grow_array(l.third, old_n, new_n))
    return kStemNoMemory;
  // Raised only after all three arrays have grown, so the capacity never promises room that one of
  // them lacks.
  l.capacity = static_cast<int32_t>(new_n);
  return kStemOk;
}

int16_t add_value_group(int16_t type, int32_t e, StemLineList& l, const double* v, int32_t a, int32_t s) {
  if (l.count >= l.capacity && line_list_grow(l) != kStemOk) return kStemNoMemory;
  double centre, half;
  int32_t rounded;
  if (type == 0 || type == 4) {
    centre = v[0];
    half = 0.0;
    rounded = round_to_long(v[0]);
  } else {
    const double* run = v;
    int32_t run_n = e;
    if (type != 3 && a > s) {
      run_n = a;
    } else if (type != 3 && s > a) {
      run = v + a;
      run_n = s;
    }
    centre_and_half_range(run, run_n, centre, half);
    rounded = round_to_long(centre);
    // The larger run gives only the rounded centre; centre and half range
    // always cover the whole group.
    if (run_n != e) centre_and_half_range(v, e, centre, half);
  }
  int32_t k = l.count++;
  l.first[k] = centre;
  l.second[k] = half + 1.0;
  l.third[k] = rounded;
  return kStemOk;
}

// The caller sets size to 1 for the value at index. With {4, 4, 5} from index 0 it ends at size 2,
// index 1, diff 1 and returns 101. On 100 diff keeps its old value, so test the result before
// using diff.
int16_t equal_value_run(int32_t& size, int32_t& index, const int32_t* v, int32_t n, int32_t& diff) {
  while (index + 1 < n) {
    if (v[index + 1] != v[index]) {
      diff = v[index + 1] - v[index];
      return 101;
    }
    ++size;
    ++index;
  }
  return 100;
}

int compare_doubles(const void* a, const void* b) {
  double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int compare_ints(const void* a, const void* b) {
  int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int16_t group_stem_values(const StemValueList& values, StemLineList& lines, const void* /*params*/,
                          int32_t start, int32_t /*flag*/) {
  int32_t n = values.count - start;
  if (n <= 0) return kStemOk;
  double* v = nullptr;
  int32_t* steps = nullptr;
  if (!alloc_array(v, n) || !alloc_array(steps, n)) {
    release_array(v);
    return kStemNoMemory;
  }
  for (int32_t i = 0; i < n; ++i) {
    v[i] = values.values[start + i];
    // Values and steps are sorted separately below, yet steps[i] still belongs to v[i], since
    // rounding does not reverse the order of values whose steps fit 32 bits.
    steps[i] = round_to_long(v[i] / 25.0);
  }
  int16_t status = kStemOk;
  bool joined = false;
  if (n == 1) {
    status = add_value_group(0, 1, lines, v, 1, 1);
  } else {
    std::sort(v, v + n);
    std::sort(steps, steps + n);
    lines.count = 0;
    int16_t last_run = 100;
    int32_t i = 0;
    // Values 100, 105, 125, 150, 300 have steps 4, 4, 5, 6, 12. The first four form one type 3
    // group, and 300 is left for the single entry after the loop.
    while (i < n - 1) {
      int32_t f = i, a = 1, s = 1, diff = 0;
      int16_t type;
      last_run = equal_value_run(a, i, steps, n, diff);
      if (last_run == 100) {
        type = 0;
      } else if (diff == 1 || diff == 2) {
        type = diff == 1 ? 1 : 2;
        joined = true;
        ++i;
        // Overwrites diff, so type had to be chosen before this call.
        last_run = equal_value_run(s, i, steps, n, diff);
        if (type == 1 && last_run == 101 && diff == 1) {
          type = 3;
          int32_t third = 1;
          ++i;
          last_run = equal_value_run(third, i, steps, n, diff);
        }
      } else {
        type = a > 1 ? 1 : 0;
      }
      status = add_value_group(type, i - f + 1, lines, v + f, a, s);
      if (status != kStemOk) break;
      ++i;
    }
    // The last value left on its own after a differing value.
    if (status == kStemOk && last_run == 101 && i == n - 1)
      status = add_value_group(0, 1, lines, v + i, 1, 1);
  }
  release_array(v);
  release_array(steps);
  if (status != kStemOk) return status;
  return joined ? kStemGroupsJoined : kStemOk;
}

// A result of 0 in first is also a valid position; only occurrences tells a match there from no
// match.
void find_index_value(const StemValueList& list, int32_t value, int32_t& first, int32_t& occurrences) {
  first = 0;
  occurrences = 0;
  for (int32_t k = 0; k < list.count; ++k) {
    if (list.indexes[k] != value) continue;
    if (occurrences++ == 0) first = k;
  }
}

}  // namespace orl::stems
