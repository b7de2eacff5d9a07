// Work on an import's items by several threads with the results used in
// item order: for every thread count, what the calling thread sees is what
// a plain loop gives, errors included.
#include <gtest/gtest.h>
#include <sched.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "import/ordered_work.h"

namespace {

struct Scratch {
  std::thread::id owner;
  int calls = 0;
};

struct Result {
  int item = -1;
  long value = 0;
};

long value_of(int i) { return 7L * i * i + 3; }

TEST(OrderedWork, ResultsAreUsedInItemOrderForEveryThreadCount) {
  const std::thread::id caller = std::this_thread::get_id();
  for (int threads : {1, 2, 3, 8}) {
    for (int n : {0, 1, 15, 16, 17, 1000}) {
      std::vector<Scratch> scratch(static_cast<std::size_t>(threads));
      std::vector<int> seen;
      bool on_caller = true;
      orl::import::for_each_in_order<Result>(
          n, scratch,
          [&](int i, Result& r, Scratch& s) {
            ++s.calls;
            r.item = i;
            r.value = value_of(i);
          },
          [&](int i, Result& r) {
            on_caller = on_caller && std::this_thread::get_id() == caller;
            EXPECT_EQ(r.item, i);
            EXPECT_EQ(r.value, value_of(i));
            seen.push_back(i);
          });
      ASSERT_EQ(static_cast<int>(seen.size()), n) << threads;
      for (int i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
      EXPECT_TRUE(on_caller);
      int calls = 0;
      for (const Scratch& s : scratch) calls += s.calls;
      EXPECT_EQ(calls, n);
    }
  }
}

TEST(OrderedWork, AnErrorStopsTheWorkAfterTheItemsBeforeIt) {
  // A throw while preparing item 500 (inside a run of items) or while using
  // item 300: the items before it are used, none after, and the exception
  // reaches the caller once every thread has ended.
  struct Case {
    int threads;
    bool in_prepare;
    int at;
  };
  for (const Case c : {Case{1, true, 500}, Case{4, true, 500}, Case{4, true, 0}, Case{1, false, 300},
                       Case{4, false, 300}}) {
    std::vector<Scratch> scratch(static_cast<std::size_t>(c.threads));
    int used = 0;
    EXPECT_THROW(orl::import::for_each_in_order<Result>(
                     2000, scratch,
                     [&](int i, Result& r, Scratch&) {
                       if (c.in_prepare && i == c.at) throw std::runtime_error("prepare");
                       r.item = i;
                     },
                     [&](int i, Result& r) {
                       if (!c.in_prepare && i == c.at) throw std::runtime_error("use");
                       EXPECT_EQ(r.item, i);
                       EXPECT_EQ(i, used);
                       ++used;
                     }),
                 std::runtime_error);
    EXPECT_EQ(used, c.at) << c.threads << " " << c.in_prepare;
  }
}

TEST(OrderedWork, ThreadCountSetting) {
  const int automatic = orl::import::import_threads();
  EXPECT_GE(automatic, 1);
  EXPECT_LE(automatic, orl::import::kMostImportThreads);
  orl::import::set_import_threads(3);
  EXPECT_EQ(orl::import::import_threads(), 3);
  orl::import::set_import_threads(0);
  EXPECT_EQ(orl::import::import_threads(), automatic);
}

// A process allowed on fewer cores (taskset, a container's CPU set) starts
// no more threads than it may run at once.
TEST(OrderedWork, DefaultThreadsFollowTheCoresAllowed) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = -1, second = -1;
  for (int c = 0; c < CPU_SETSIZE && second < 0; ++c)
    if (CPU_ISSET(c, &saved)) (first < 0 ? first : second) = c;
  for (int want : {1, 2}) {
    if (want == 2 && second < 0) break;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (want == 2) CPU_SET(second, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(orl::import::import_threads(), want);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  }
}

}  // namespace
