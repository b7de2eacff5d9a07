// The lookup tables of the character index follow adding, updating,
// deleting and shifting without being rebuilt, and answer like the scans:
// long runs of deletes and re-adds (past the point where the table renumbers
// its entries), shifts, numbers above 32767, and a damaged index with
// repeated numbers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fontfiles/font_header.h"

namespace {

struct Op {
  int op, number, record, word, shift;
};
struct Result {
  int status, number, record, word;
  bool operator==(const Result&) const = default;
};

// Runs the operations on a new header with the tables on or off; the header
// is taken every `every` operations.
std::vector<Result> run(const std::vector<Op>& ops, bool tables, std::vector<std::int16_t>& hd,
                        std::vector<std::vector<std::int16_t>>& snapshots, int every,
                        int damage_at = -1) {
  orl::rws::use_index_tables(tables);
  rws_init_header(hd.data(), "T", "be", 1, 2);
  std::vector<Result> out;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    Op o = ops[k];
    if (static_cast<int>(k) == damage_at) {
      // Two entries get the same number, written straight into the index.
      orl::rws::HeaderLayout l;
      if (orl::rws::header_layout(hd.data(), &l) && l.n >= 2) hd[l.entries + 3] = hd[l.entries];
      orl::rws::forget_index(hd.data());
    }
    Result r{0, o.number, o.record, o.word};
    rws_index(&o.op, &r.number, &r.record, &r.word, hd.data(), &o.shift, &r.status);
    if (r.status != 0 || o.op == 11) r.record = r.word = 0;
    out.push_back(r);
    if (k % every == 0) {
      orl::rws::HeaderLayout l;
      orl::rws::header_layout(hd.data(), &l);
      snapshots.emplace_back(hd.begin(), hd.begin() + l.h);
    }
  }
  orl::rws::use_index_tables(true);
  return out;
}

void expect_same(const std::vector<Op>& ops, int damage_at = -1) {
  std::vector<std::int16_t> a(70000), b(70000);
  std::vector<std::vector<std::int16_t>> sa, sb;
  auto with_tables = run(ops, true, a, sa, 61, damage_at);
  auto with_scans = run(ops, false, b, sb, 61, damage_at);
  for (std::size_t k = 0; k < ops.size(); ++k)
    ASSERT_EQ(with_tables[k], with_scans[k]) << "step " << k << " op " << ops[k].op;
  ASSERT_EQ(sa.size(), sb.size());
  for (std::size_t k = 0; k < sa.size(); ++k) ASSERT_EQ(sa[k], sb[k]) << "header after step " << 61 * k;
  EXPECT_EQ(a, b);
}

TEST(IndexTableUpkeep, DeletesAndReAddsAgreeWithScans) {
  // 3,000 characters spread over the whole number range, then rounds of
  // deleting and re-adding each (as a record appended at the end), finds,
  // next higher and lower, lowest and next by position, end positions and
  // shifts in between.
  std::mt19937 rng(11);
  std::vector<Op> ops;
  std::vector<int> numbers;
  int r = 1, w = 1024;
  auto next_pos = [&] {
    w += 40 + static_cast<int>(rng() % 40);
    if (w > 2048) w -= 2048, ++r;
  };
  for (int i = 0; i < 3000; ++i) {
    numbers.push_back(i * 21 + static_cast<int>(rng() % 21));
    next_pos();
    ops.push_back({3, numbers.back(), r, w, 0});
  }
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      int n = numbers[(i * 7 + round) % numbers.size()];
      ops.push_back({6, n, 0, 0, 0});
      if (i % 5 == 0) ops.push_back({6, n, 0, 0, 0});  // already gone
      next_pos();
      ops.push_back({4, 0, r, w, 0});
      ops.push_back({3, n, r, w, 0});
      if (i % 3 == 0) ops.push_back({1, n + static_cast<int>(rng() % 3), 0, 0, 0});
      if (i % 11 == 0) ops.push_back({2, static_cast<int>(rng() % 66000) - 33000, 0, 0, 0});
      if (i % 13 == 0) ops.push_back({10, static_cast<int>(rng() % 66000), 0, 0, 0});
      if (i % 17 == 0) ops.push_back({5, 0, 0, 0, 0});
      if (i % 19 == 0) ops.push_back({9, 0, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 2048), 0});
      if (i % 23 == 0) ops.push_back({7, 0, 0, 0, 0});
      if (i % 29 == 0) ops.push_back({11, static_cast<int>(rng() % 1000), 0, 0, 0});
      if (i % 499 == 0) ops.push_back({8, 0, 0, 0, 1 + static_cast<int>(rng() % 2048)});
      if (i % 31 == 0) ops.push_back({3, n, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 2048), 0});
    }
  }
  expect_same(ops);
}

TEST(IndexTableUpkeep, DamagedIndexIsServedByScans) {
  std::vector<Op> ops;
  for (int i = 0; i < 200; ++i) ops.push_back({3, i * 300, 1 + i / 20, 1 + (i % 20) * 100, 0});
  for (int i = 0; i < 400; ++i) {
    int op = std::vector<int>{1, 2, 3, 5, 6, 8, 9, 10, 11}[i % 9];
    ops.push_back({op, (i * 397) % 60000, 1 + i % 30, 1 + (i * 37) % 2048, 1 + i % 2048});
  }
  expect_same(ops, 250);
}

TEST(IndexTableUpkeep, ShiftNearTheLastRecordNumber) {
  // Positions in record 32767: a shift that carries a word past 2048 wraps
  // the record number, which the tables leave to the scans.
  std::vector<Op> ops = {{3, 5, 32767, 2000, 0}, {3, 6, 32767, 10, 0}, {3, 7, 100, 1, 0},
                         {8, 0, 0, 0, 100},      {5, 0, 0, 0, 0},       {9, 0, 100, 1, 0},
                         {6, 6, 0, 0, 0},        {1, 5, 0, 0, 0},       {9, 0, 1, 1, 0}};
  expect_same(ops);
}

}  // namespace
