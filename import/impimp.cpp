// Outline improvement on import (see impimp.h).
#include "import/impimp.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "outside/jastro/jastro_improve.h"
#include "outside/molvar/molvar_improve.h"

namespace {
// Read by import threads while set only between imports.
std::atomic<int> g_identity{0};
// The characters whose points the passes changed, summed over the threads.
std::atomic<long> g_changed{0};
}  // namespace

// Relaxed order is enough because the counter guards no other data; a caller that reads it after
// joining its worker threads sees all their additions.
void impimp_reset_changed_count() { g_changed.store(0, std::memory_order_relaxed); }
long impimp_changed_count() { return g_changed.load(std::memory_order_relaxed); }

// A directory's first length word is never negative.
void impimp_mark_unbuilt(std::int16_t* dir) { dir[0] = -1; }
bool impimp_directory_built(const std::int16_t* dir) { return dir[0] >= 0; }

void impimp_set_identity(int on) { g_identity.store(on, std::memory_order_relaxed); }
int impimp_identity() { return g_identity.load(std::memory_order_relaxed); }

const char* impimp_message(int result) {
  switch (result) {
    case 1:
      return "*** impimp error : unknown outline format ***";
    case 2:
      return "*** impimp error : out of memory ***";
    default:
      return nullptr;
  }
}

int impimp(std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x, float* y, int* count,
           int point_capacity, const char* format, MsgProcedure cb) {
  const bool be = format && std::strcmp(format, "be") == 0;
  const bool zk = format && std::strcmp(format, "zk") == 0;
  if (!be && !zk) {
    if (cb) cb(0, impimp_message(1));
    return 1;
  }
  // Reached only with a known format, so a call that ends with 1 leaves the earlier callback in
  // place. A null cb is stored too. The write is process-wide and unguarded, so calls of impimp
  // must not overlap.
  p_msg_procedure = cb;
  const int r = impimp_passes(dir, dir_capacity, codes, x, y, count, point_capacity, format);
  if (r != 0 && cb) cb(0, impimp_message(r));
  return r;
}

int impimp_passes(std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x, float* y, int* count,
                  int point_capacity, const char* format) {
  const bool be = format && std::strcmp(format, "be") == 0;
  const bool zk = format && std::strcmp(format, "zk") == 0;
  if (!be && !zk) return 1;
  // The passes' work array, kept from call to call.
  thread_local std::vector<std::int32_t> work;
  try {
    // The array only grows: after a 100-point character it holds 101 words, and a 40-point one
    // reuses them. The extra word keeps data() non-null for an empty outline.
    if (static_cast<std::size_t>(*count > 0 ? *count : 0) + 1 > work.size())
      work.resize(static_cast<std::size_t>(*count > 0 ? *count : 0) + 1);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  // Placed after the format check, so an unknown format still gives 1 when the passes are turned
  // off.
  if (impimp_identity()) return 0;
  // The points as they came, to tell whether the passes changed them.
  thread_local std::vector<std::int16_t> codes_before;
  thread_local std::vector<float> x_before, y_before;
  const int n_before = *count > 0 ? *count : 0;
  try {
    // Copied before the first pass runs, so running out of memory here returns with the caller's
    // outline untouched.
    codes_before.assign(codes, codes + n_before);
    x_before.assign(x, x + n_before);
    y_before.assign(y, y + n_before);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  // The fixed settings, each in its own variable, passed by reference.
  int key = 101;
  float t1 = 3.0f, t2 = 3.0f, t3 = 3.0f, t4 = 3.0f;
  int z1 = 0, z2 = 0;
  static constexpr int kModes[3][3] = {{1, 2, 0}, {3, 2, 0}, {3, 1, 0}};
  // Each pass works on the outline the one before it left, so the order of the rows matters.
  for (const auto& m : kModes) {
    int m1 = m[0], m2 = m[1], m3 = m[2];
    if (be)
      imbe1xx_(&key, count, codes, x, y, dir, &dir_capacity, work.data(), &t1, &t2, &t3, &t4, nullptr, nullptr,
               nullptr, &z1, &z2, &m1, &m2, &m3);
    else
      imzk1xx_(&key, count, codes, x, y, &point_capacity, dir, &dir_capacity, work.data(), &t1, &t2, &t3, &t4,
               nullptr, nullptr, nullptr, &z1, &z2, &m1, &m2, &m3);
  }
  const std::size_t n = static_cast<std::size_t>(n_before);
  // The count is compared first because the copies hold only n_before points. The arrays are
  // compared by bytes, so 0.0 turned into -0.0 counts as a change, while a new directory alone
  // does not. A character adds one however many passes changed it.
  if (*count != n_before ||
      (n > 0 && (std::memcmp(codes, codes_before.data(), n * sizeof *codes) != 0 ||
                 std::memcmp(x, x_before.data(), n * sizeof *x) != 0 || std::memcmp(y, y_before.data(), n * sizeof *y) != 0)))
    g_changed.fetch_add(1, std::memory_order_relaxed);
  return 0;
}
