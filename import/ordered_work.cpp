// The thread count of the imports (see ordered_work.h).
#include "import/ordered_work.h"

#include <atomic>

namespace orl::import {

namespace {
std::atomic<int> g_threads{0};  // 0: the default
}

int import_threads() {
  const int set = g_threads.load(std::memory_order_relaxed);
  if (set >= 1) return set;
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(cores), 1, 8);
}

void set_import_threads(int n) { g_threads.store(n >= 1 ? n : 0, std::memory_order_relaxed); }

}  // namespace orl::import
