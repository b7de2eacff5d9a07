// Work on the items of an import (glyphs) by several threads, with the
// results used one by one in item order on the calling thread.
//
//   orl::import::for_each_in_order<Result, Scratch>(n, threads, scratch,
//       [&](int i, Result& r, Scratch& s) { ... },   // any thread: item i
//       [&](int i, Result& r) { ... });              // calling thread, i = 0..n-1
//
// `prepare` must depend on its item and its own scratch alone; `use` runs
// on the calling thread in item order, each result after its `prepare`,
// so what `use` does (messages, record writes) happens exactly as in a
// plain loop. scratch holds one object per thread (threads = its size, at
// least 1; 1 runs the plain loop). A result slot is reused for later items,
// so `prepare` sets every field it reads later. An exception of `prepare`
// or `use` stops the other threads and is passed on once they have ended.
//
// import_threads() is the number of threads the imports use: by default the
// cores the process may run on (its CPU affinity), at most
// kMostImportThreads; set_import_threads(n) sets it for the process
// (n < 1 goes back to the default); 1 runs every import on the calling
// thread alone.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orl::import {

inline constexpr int kMostImportThreads = 4;

int import_threads();
void set_import_threads(int n);

template <class Result, class Scratch, class Prepare, class Use>
void for_each_in_order(int n, std::vector<Scratch>& scratch, Prepare prepare, Use use) {
  const int threads = std::min<int>(static_cast<int>(scratch.size()), n);
  if (threads <= 1) {
    Result r;
    for (int i = 0; i < n; ++i) {
      prepare(i, r, scratch[0]);
      use(i, r);
    }
    return;
  }
  // Items go to the threads in runs of kRun; a window of result slots lets
  // run k be prepared once run k - runs has been used.
  constexpr int kRun = 16;
  const int run_count = (n + kRun - 1) / kRun;
  const int runs = threads * 4;
  std::vector<Result> slots(static_cast<std::size_t>(runs) * kRun);
  std::vector<int> done(static_cast<std::size_t>(runs), -1);
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(runs));
  std::vector<int> failed_at(static_cast<std::size_t>(runs), 0);  // the item that threw
  std::mutex mu;
  std::condition_variable ready, room;
  int next = 0, used = 0;  // runs handed out, runs used
  bool stop = false;
  auto work = [&](Scratch& s) {
    for (;;) {
      int run;
      {
        std::unique_lock<std::mutex> lk(mu);
        if (stop || next >= run_count) return;
        run = next++;
        room.wait(lk, [&] { return stop || run < used + runs; });
        if (stop) return;
      }
      const std::size_t k = static_cast<std::size_t>(run % runs);
      std::exception_ptr e;
      int i = run * kRun;
      try {
        for (; i < std::min(n, (run + 1) * kRun); ++i)
          prepare(i, slots[k * kRun + static_cast<std::size_t>(i - run * kRun)], s);
      } catch (...) {
        e = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lk(mu);
        errors[k] = e;
        failed_at[k] = i;
        done[k] = run;
      }
      ready.notify_one();  // only the calling thread waits for results
    }
  };
  std::vector<std::thread> pool;
  auto finish = [&] {
    {
      std::lock_guard<std::mutex> lk(mu);
      stop = true;
    }
    room.notify_all();
    for (auto& t : pool) t.join();
  };
  try {
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, std::ref(scratch[static_cast<std::size_t>(t)]));
    for (int run = 0; run < run_count; ++run) {
      const std::size_t k = static_cast<std::size_t>(run % runs);
      std::exception_ptr e;
      int end = std::min(n, (run + 1) * kRun);
      {
        std::unique_lock<std::mutex> lk(mu);
        ready.wait(lk, [&] { return done[k] == run; });
        e = errors[k];
        if (e) end = failed_at[k];
      }
      // The items before one whose preparing threw are used, as in a plain loop.
      for (int i = run * kRun; i < end; ++i) use(i, slots[k * kRun + static_cast<std::size_t>(i - run * kRun)]);
      if (e) std::rethrow_exception(e);
      {
        std::lock_guard<std::mutex> lk(mu);
        used = run + 1;
      }
      room.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace orl::import
